/*
 * Runs reader::writeAll against real pipes. In one test a second thread writes while the test
 * drains the other end; in the other the reading end is closed before the write.
 */
#include "base/channels.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// A non-blocking pipe of one page takes a large result in many short pieces.
TEST(WriteAll, DeliversEveryByteThroughANarrowNonBlockingPipe) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    std::string sent(1 << 20, '\0');
    // Without i / 4096 every page would hold the same bytes, and a lost or swapped page would go
    // unseen: byte 0 is 0, byte 4096 is 1.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 4096);

    bool delivered = false;
    std::thread writer([&] {
        delivered = reader::writeAll(ends[1], sent);
        // The read loop ends only when the last writing end is closed.
        close(ends[1]);
    });
    std::string received;
    char piece[1000];
    ssize_t got = 0;
    while ((got = read(ends[0], piece, sizeof piece)) > 0) received.append(piece, static_cast<std::size_t>(got));
    writer.join();
    close(ends[0]);

    EXPECT_TRUE(delivered);
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

TEST(WriteAll, ReportsAReaderThatWentAway) {
    // Left at its default, SIGPIPE would end the test program before writeAll could return false.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    EXPECT_FALSE(reader::writeAll(ends[1], std::string_view("closed\n")));
    close(ends[1]);
    signal(SIGPIPE, previous);
}

}  // namespace
