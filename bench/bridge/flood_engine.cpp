// A stand-in engine for the benchmarks: asked for the state, it answers with a desk that may
// check; asked anything else, it prints the file list of a check of many files, one answer per
// file and the closing line, as fast as it can.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void writeAll(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data() + at, bytes.size() - at);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            std::exit(1);
        }
        at += written;
    }
}

std::string path(int index) {
    char name[64];
    std::snprintf(name, sizeof name, "/Users/ann/Documents/Leases/lease-%06d.pdf", index);
    return name;
}

std::string answer(int index) {
    const std::string file = path(index);
    const bool good = index % 5 != 0;
    std::string line = R"({"file":")" + file + R"(","name":")" + file.substr(file.rfind('/') + 1) + R"(",)";
    line += good ? R"("status":"VERIFIED","ok":true,"label":"Verified",)"
                 : R"("status":"CHANGED","ok":false,"label":"Changed",)";
    line += R"("reason":"Sealed by Sales at Harbour Lettings on 3 March. Nothing changed since.",)";
    line += R"("facts":[["Sealed by","Sales, Harbour Lettings"],["Made for","Bob Client"],["Sealed on","3 March 2025"]]})";
    return line + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[2]) == "state") {
        writeAll(R"({"mode":"ready","practice":false,"canCheck":true,"canSeal":true})" "\n");
        return 0;
    }
    const int count = argc > 1 && std::string(argv[1]) != "window" ? std::atoi(argv[1]) : 100000;
    std::string out = R"({"files":[)";
    for (int i = 0; i < count; ++i) {
        out += (i ? ",\"" : "\"") + path(i) + "\"";
    }
    out += "]}\n";
    for (int i = 0; i < count; ++i) {
        out += answer(i);
        if (out.size() > (1 << 20)) {
            writeAll(out);
            out.clear();
        }
    }
    out += R"({"done":true,"summary":"All files are what their seals say."})" "\n";
    writeAll(out);
    return 0;
}
