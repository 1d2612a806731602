// A stand-in for the reader's frame, so that the mode can be run on its own: the same command
// line ("pdf", path, byte count), the same limits and the same endings, without the closure.
#include "frame.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace reader {

std::int64_t maxPoints = 0;
std::int64_t maxPages = 0;
std::int64_t maxFinePages = 0;
std::int64_t maxNotes = 0;
std::int64_t invisible = 0;
std::int64_t pictures = 0;
std::int64_t depth = 0;
std::int64_t streams = 0;

void stop(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fflush(stderr);
    std::_Exit(3);
}

void unreadable() { std::_Exit(2); }

void writeResult(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(1, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            std::_Exit(2);
        }
        done += static_cast<std::size_t>(written);
    }
}

void closedOff() { unreadable(); }
void picture(Content) { unreadable(); }

}  // namespace reader

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "pdf") {
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    if (!file || std::to_string(bytes.size()) != argv[3]) {
        return 2;
    }
    reader::maxPoints = 120000000;
    reader::maxPages = 300;
    reader::maxFinePages = 20;
    reader::maxNotes = 5000;
    reader::pdf(bytes);
    return 0;
}
