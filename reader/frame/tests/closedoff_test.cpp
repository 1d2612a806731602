/*
 * Tries the self-test's two halves in a process that is not closed off: reportLine on all eight
 * combinations of openings, then tryWaysOut for real, with its probes acting on this machine.
 */
#include "frame/closedoff.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scratch.h"

namespace {

TEST(ReportLine, NamesWhatWasLetThroughInItsFixedOrder) {
    struct Case {
        reader::Openings openings;
        std::string line;
    };
    const Case cases[] = {
        {{false, false, false}, "closed\n"},
        {{true, false, false}, "open: network\n"},
        {{false, true, false}, "open: writing\n"},
        {{false, false, true}, "open: programs\n"},
        {{true, true, false}, "open: network, writing\n"},
        {{true, false, true}, "open: network, programs\n"},
        {{false, true, true}, "open: writing, programs\n"},
        {{true, true, true}, "open: network, writing, programs\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader::reportLine(c.openings), c.line);
    }
}

// Without the closure every probe must find its way out: "closed" is earned, not printed.
TEST(WaysOut, EachIsFoundOpenInAProcessNotClosedOff) {
    const Scratch scratch;
    const std::filesystem::path input = scratch.file("report.pdf", "%PDF-");

    const reader::Openings openings = reader::tryWaysOut(input.string());
    // Reaps the children the probes may have left, until waitpid fails because none remain, so
    // that none is carried over into the next test.
    while (waitpid(-1, nullptr, 0) > 0) {
    }

    EXPECT_TRUE(openings.network);  // nothing listens on port 9 here, which still counts as open
    EXPECT_TRUE(openings.writing);
    EXPECT_TRUE(openings.programs);
    std::ifstream written(scratch.path() / "report.pdf.written", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "x");
}

TEST(WaysOut, WritingWhereNoProcessMayWriteCountsAsBlocked) {
    // The writing probe puts its file beside the path it is given, and /proc/self takes no new
    // files even from root. So this probe fails without any closure, while the other two still get
    // through.
    const reader::Openings openings = reader::tryWaysOut("/proc/self/no-such-file");
    while (waitpid(-1, nullptr, 0) > 0) {
    }
    EXPECT_FALSE(openings.writing);
    EXPECT_EQ(reader::reportLine(openings), "open: network, programs\n");
}

}  // namespace
