#include "expect.h"
#include "lines.h"
#include "records.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

namespace {

// Short enough that small inputs reach the limit too.
constexpr qsizetype lineLimit = 512;

// Every kind of record the application reads, from the one line.
void decodeAll(QByteArrayView line) {
    Line::decode(line);
    Desk::decode(line);
    Plan::decode(line);
    Sealed::decode(line);
    if (const std::optional<Answer> answer = Answer::decode(line)) {
        answer->good();
        answer->sound();
        nameOf(answer->file);
    }
}

}  // namespace

// The input is an engine's whole output, cut into lines as the bridge cuts it and each line
// decoded as every record; the whole input is decoded as one line as well.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (signal(SIGPIPE, SIG_IGN), true);
    (void)quiet;
    const char* bytes = reinterpret_cast<const char*>(data);
    decodeAll(QByteArrayView(bytes, static_cast<qsizetype>(size)));

    int output[2];
    int wake[2];
    expect(pipe2(output, O_CLOEXEC) == 0 && pipe2(wake, O_CLOEXEC) == 0, "pipes can be made");
    // Written from a thread of its own, as the input may not fit in the pipe.
    std::thread engine([&] {
        for (std::size_t written = 0; written < size;) {
            const ssize_t n = write(output[1], bytes + written, size - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        close(output[1]);
    });
    Lines lines(output[0], wake[0], lineLimit);
    qsizetype total = 0;
    for (Lines::Next next = lines.next(); next == Lines::Next::line; next = lines.next()) {
        const QByteArrayView line = lines.line();
        expect(!line.isEmpty() && line.size() <= lineLimit, "a line is neither empty nor too long");
        expect(!line.contains('\n'), "a line holds no line feed");
        total += line.size();
        expect(total <= static_cast<qsizetype>(size), "the lines come from the input");
        decodeAll(line);
    }
    // A reader that stopped early lets the writer finish on a broken pipe.
    close(output[0]);
    engine.join();
    close(wake[0]);
    close(wake[1]);
    return 0;
}
