// Writes the reader's system-call filters, built by libseccomp, as a C++ header holding the two
// BPF programs:  reader_filter_maker OUTPUT-HEADER

#include <linux/filter.h>
#include <seccomp.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "closure/filter_rules.h"
#include "closure/own_pid.h"

namespace {

// The program of a filter, or nothing when libseccomp cannot build it.
std::vector<sock_filter> programOf(scmp_filter_ctx filter) {
    std::vector<sock_filter> program;
    // libseccomp exports a program to a descriptor, so it passes through a temporary file that
    // vanishes when closed.
    std::FILE* file = std::tmpfile();
    if (filter == nullptr || file == nullptr || seccomp_export_bpf(filter, fileno(file)) != 0) {
        if (file != nullptr) std::fclose(file);
        // An empty program is the sign of failure that main tests for.
        return program;
    }
    seccomp_release(filter);
    // The export left the shared file offset at the end; without going back, the loop would read
    // nothing and the program would look unbuildable.
    std::rewind(file);
    sock_filter instruction{};
    while (std::fread(&instruction, sizeof instruction, 1, file) == 1) program.push_back(instruction);
    std::fclose(file);
    return program;
}

// Uses the same test as loadFilter, instruction code and value together, so what is found here is
// what gets replaced there. The opening program must hold no marker, since loadOpeningFilter
// replaces nothing.
bool namesOwnPid(const std::vector<sock_filter>& program) {
    for (const sock_filter& instruction : program) {
        if (instruction.code == (BPF_JMP | BPF_JEQ | BPF_K) && instruction.k == reader::ownPidMarker) return true;
    }
    return false;
}

void write(std::ofstream& header, const char* name, const std::vector<sock_filter>& program) {
    header << "inline constexpr sock_filter " << name << "[] = {\n";
    for (const sock_filter& instruction : program) {
        // The longest row takes 36 characters and a terminator: the code has four hex digits, the
        // two jumps at most three decimal digits each, the value eight hex digits.
        char line[64];
        std::snprintf(line, sizeof line, "    {0x%04x, %u, %u, 0x%08x},\n", instruction.code, instruction.jt,
                      instruction.jf, instruction.k);
        header << line;
    }
    header << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reader_filter_maker OUTPUT-HEADER\n");
        return 1;
    }
    // Both programs are built and checked before the output is opened, so a failure up to there
    // leaves an earlier header untouched.
    const std::vector<sock_filter> closure = programOf(reader::makeFilter());
    const std::vector<sock_filter> opening = programOf(reader::makeOpeningFilter());
    if (closure.empty() || opening.empty()) {
        std::fprintf(stderr, "reader_filter_maker: libseccomp could not build the filters\n");
        return 1;
    }
    // The loader finds the rules about the reader's own process by the marker alone.
    if (!namesOwnPid(closure) || namesOwnPid(opening)) {
        std::fprintf(stderr, "reader_filter_maker: the own-process marker is not where the loader looks\n");
        return 1;
    }
    std::ofstream header(argv[1]);
    header << "// Made by reader_filter_maker from filter_rules.cpp; not to be edited.\n"
              "#pragma once\n\n#include <linux/filter.h>\n\nnamespace reader {\n\n";
    write(header, "closureProgram", closure);
    write(header, "openingProgram", opening);
    header << "}  // namespace reader\n";
    // A stream that failed to open or write stays failed, so one test at the end covers the writes
    // before it.
    return header ? 0 : 1;
}
