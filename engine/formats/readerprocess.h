#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Runs corvellseal-reader, the sandboxed program beside the engine that says what a PDF or a
// picture shows. It is given a mode, a path and a byte count; it ends with 0 and its output, 2
// without a word when it cannot read the file as asked, or 3 with a sentence for a person.
namespace readerprocess {

struct Ending {
    enum class Kind {
        done,        // status 0; the whole output went to the sink
        unreadable,  // status 2, or anything else that gave no usable output
        declined,    // status 3; `sentence` says why
        absent,      // there is no reader beside the engine
        slow,        // it did not finish in time and was stopped
    };
    Kind kind = Kind::unreadable;
    std::string sentence;
};

// The sink takes the output piece by piece; returning false stops the reader (unreadable).
using Sink = std::function<bool(std::string_view)>;

Ending run(const char* mode, const std::string& path, std::uint64_t count, const Sink& sink);

// Where the reader is: beside this program.
std::string program();

}  // namespace readerprocess
