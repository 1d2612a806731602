/*
 * Runs `Lines` over real pipes and checks how it splits bytes into lines, keeps to its limit and
 * stops when woken. A `Stream` holds one pipe for the output and one for the wake, and `readAll`
 * collects lines until `next()` gives something other than a line. The end of the output is seen
 * only once the write end is closed, so a printer closes it when it is done. Output that may be
 * larger than a pipe holds is written from a second thread while the test reads.
 */
#include "fd.h"
#include "lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Owns both ends of both pipes. `Lines` is given only the bare descriptors, so the stream must
// outlive the reader.
struct Stream {
    Pipe output = *Pipe::open();
    Pipe wake = *Pipe::open();

    void print(const std::string& bytes) {
        for (size_t at = 0; at < bytes.size();) {
            // A write may take only part of the bytes, so the loop goes on from where it got to.
            // It blocks while the pipe is full, and then only a reader can free it.
            const ssize_t written = ::write(output.write.get(), bytes.data() + at, bytes.size() - at);
            ASSERT_GT(written, 0);
            at += written;
        }
    }
};

// `last` is the first result that was not a line, which tells why the reading stopped: the end, a
// line too long or a wake.
struct Read {
    std::vector<std::string> lines;
    Lines::Next last;
};

Read readAll(Stream& stream, qsizetype limit) {
    Lines lines(stream.output.read.get(), stream.wake.read.get(), limit);
    Read read;
    while ((read.last = lines.next()) == Lines::Next::line) {
        // Copied by length into a string of its own, so zero bytes inside a line are kept.
        read.lines.emplace_back(lines.line().data(), lines.line().size());
    }
    return read;
}

// Prints `bytes` from a thread of its own, so that output larger than a pipe holds can be read.
Read readPrinted(const std::string& bytes, qsizetype limit = Lines::defaultLimit) {
    Stream stream;
    std::thread printer([&] {
        stream.print(bytes);
        stream.output.write.close();
    });
    Read read = readAll(stream, limit);
    stream.output.read.close();
    // The printer uses `bytes` and `stream` by reference, so it must have ended before this
    // function returns.
    printer.join();
    return read;
}

TEST(Lines, SplitAtLineFeedsOnly) {
    struct Case {
        std::string output;
        std::vector<std::string> lines;
    };
    // Empty lines are left out, and just one carriage return before a line feed is dropped, so
    // "a\r\r\n" gives "a\r". A carriage return with no line feed after it stays. So do the Unicode
    // line separators, the vertical tab, the form feed and the zero byte, which split nothing.
    const std::vector<Case> cases = {
        {"a\nb\r\nc", {"a", "b", "c"}},
        {"\n\r\n\n", {}},
        {"a\r\r\n", {"a\r"}},
        {"a\rb\n\r", {"a\rb", "\r"}},
        {"x\xe2\x80\xa8y\xe2\x80\xa9z\xc2\x85w\x0b\x0cv\n", {"x\xe2\x80\xa8y\xe2\x80\xa9z\xc2\x85w\x0b\x0cv"}},
        {std::string("n\0l\n", 4), {std::string("n\0l", 3)}},
    };
    for (const Case& c : cases) {
        const Read read = readPrinted(c.output);
        EXPECT_EQ(read.lines, c.lines) << c.output;
        EXPECT_EQ(read.last, Lines::Next::end);
    }
}

// With a limit of 8, eight bytes pass whether a line feed, "\r\n" or the end of the output
// follows, and nine fail with or without a line feed. Lines before the long one are still handed
// out.
TEST(Lines, ALineMayReachTheLimitButNotPassIt) {
    EXPECT_EQ(readPrinted("12345678\n", 8).lines, std::vector<std::string>{"12345678"});
    EXPECT_EQ(readPrinted("12345678\r\n", 8).lines, std::vector<std::string>{"12345678"});
    EXPECT_EQ(readPrinted("12345678", 8).lines, std::vector<std::string>{"12345678"});

    const Read over = readPrinted("ok\n123456789\nnever\n", 8);
    EXPECT_EQ(over.lines, std::vector<std::string>{"ok"});
    EXPECT_EQ(over.last, Lines::Next::tooLong);
    EXPECT_EQ(readPrinted("123456789", 8).last, Lines::Next::tooLong);
}

// The carriage return before a line feed is no part of the line, also when it arrives first.
TEST(Lines, ACarriageReturnWaitingForItsLineFeedDoesNotCount) {
    Stream stream;
    stream.print("12345678\r");
    std::thread printer([&] {
        int waiting = 1;
        // `FIONREAD` gives the number of bytes not yet read. Waiting for 0 makes sure that the
        // reader has taken all nine bytes before the line feed is sent, so it has to hold the
        // carriage return past a limit of 8 without giving up.
        while (waiting > 0 && ::ioctl(stream.output.read.get(), FIONREAD, &waiting) == 0) {
            std::this_thread::yield();
        }
        stream.print("\n");
        stream.output.write.close();
    });
    const Read read = readAll(stream, 8);
    printer.join();
    EXPECT_EQ(read.lines, std::vector<std::string>{"12345678"});
    EXPECT_EQ(read.last, Lines::Next::end);
}

TEST(Lines, LongLinesArriveWholeAcrossManyReads) {
    const std::string first(300'000, 'a');
    const std::string second(70'000, 'b');
    std::string many;
    for (int i = 0; i < 5000; ++i) {
        many += std::to_string(i) + "\n";
    }
    // The first line is longer than a Linux pipe holds by default, so it has to be put together
    // from several reads, while the short lines come many to a read. Two long lines and 5000
    // numbers make 5002, so index 5001 holds "4999".
    const Read read = readPrinted(first + "\r\n" + second + "\n" + many, 400'000);
    ASSERT_EQ(read.lines.size(), 5002u);
    EXPECT_EQ(read.lines[0], first);
    EXPECT_EQ(read.lines[1], second);
    EXPECT_EQ(read.lines[5001], "4999");
    EXPECT_EQ(read.last, Lines::Next::end);
}

TEST(Lines, AnEndlessLineStopsAtTheLimit) {
    Stream stream;
    std::atomic<bool> stop = false;
    std::thread printer([&] {
        const std::string chunk(4096, 'x');
        while (!stop && ::write(stream.output.write.get(), chunk.data(), chunk.size()) > 0) {
        }
        stream.output.write.close();
    });
    const Read read = readAll(stream, 1024 * 1024);
    // The flag must be set before the draining. The printer may be blocked on a full pipe;
    // emptying it lets the write return, the printer sees the flag and closes its end, and the
    // read then gives 0. Joining without the draining could wait for ever.
    stop = true;
    char drain[4096];
    while (::read(stream.output.read.get(), drain, sizeof drain) > 0) {
    }
    printer.join();
    EXPECT_TRUE(read.lines.empty());
    EXPECT_EQ(read.last, Lines::Next::tooLong);
}

TEST(Lines, AWakeStopsTheReadingWhileTheOutputIsSilent) {
    Stream stream;
    stream.print("first\n");
    Lines lines(stream.output.read.get(), stream.wake.read.get());
    ASSERT_EQ(lines.next(), Lines::Next::line);
    // Writes one byte, the zero that ends the empty literal. The output's write end stays open, so
    // only this byte can end the second `next()`.
    std::thread waker([&] { ASSERT_EQ(::write(stream.wake.write.get(), "", 1), 1); });
    EXPECT_EQ(lines.next(), Lines::Next::woken);
    waker.join();
}

}  // namespace
