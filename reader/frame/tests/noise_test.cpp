// Whatever libraries print on their own never reaches the reader's caller.

#include <gtest/gtest.h>

#include "launch.h"
#include "scratch.h"

namespace {

TEST(Noise, NeverReachesTheCaller) {
    const Scratch scratch;
    const std::string input = scratch.file("in", "abcdef").string();
    struct Case {
        std::string how;
        std::string mode;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"quiet", "closed-off", 0, "closed\n"},
        {"quiet", "no-such-mode", 2, ""},
        {"throw", "closed-off", 2, ""},
    };
    for (const Case& c : cases) {
        const Ended ended = launch({NOISY_READER_PROGRAM, c.how, c.mode, input, "6"});
        EXPECT_EQ(ended.status, c.status) << c.how << ' ' << c.mode;
        EXPECT_EQ(ended.out, c.out) << c.how << ' ' << c.mode;
        EXPECT_EQ(ended.err, "") << c.how << ' ' << c.mode;
    }
}

// Standard input left open for writing by the caller is no way out either.
TEST(Noise, NeverReachesAFileLeftOnStandardInput) {
    const Scratch scratch;
    const std::string input = scratch.file("in", "abcdef").string();
    const std::string left = scratch.file("left", "").string();
    const Ended ended = launch({"/bin/sh", "-c", "exec \"$0\" quiet closed-off \"$1\" 6 <>\"$2\"",
                                NOISY_READER_PROGRAM, input, left});
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.out, "closed\n");
    EXPECT_EQ(contentOf(left), "");
}

}  // namespace
