// Writes the reader's system-call filter, built by libseccomp, as a C++ header holding the
// BPF program:  reader_filter_maker OUTPUT-HEADER

#include <linux/filter.h>
#include <seccomp.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "filter_rules.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reader_filter_maker OUTPUT-HEADER\n");
        return 1;
    }
    const scmp_filter_ctx filter = reader::makeFilter();
    std::FILE* program = std::tmpfile();
    if (filter == nullptr || program == nullptr || seccomp_export_bpf(filter, fileno(program)) != 0) {
        std::fprintf(stderr, "reader_filter_maker: libseccomp could not build the filter\n");
        return 1;
    }
    seccomp_release(filter);
    std::rewind(program);

    std::ofstream header(argv[1]);
    header << "// Made by reader_filter_maker from filter_rules.cpp; not to be edited.\n"
              "#pragma once\n\n#include <linux/filter.h>\n\nnamespace reader {\n\n"
              "inline constexpr sock_filter filterProgram[] = {\n";
    sock_filter instruction{};
    while (std::fread(&instruction, sizeof instruction, 1, program) == 1) {
        char line[64];
        std::snprintf(line, sizeof line, "    {0x%04x, %u, %u, 0x%08x},\n", instruction.code,
                      instruction.jt, instruction.jf, instruction.k);
        header << line;
    }
    header << "};\n\n}  // namespace reader\n";
    std::fclose(program);
    return header ? 0 : 1;
}
