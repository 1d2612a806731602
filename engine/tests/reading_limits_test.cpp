// The readers the engine starts are held to limits of their own: a reading that never ends gives
// the file a sentence, and a reader never outlives the engine that started it. The stand-in
// reader here truly never ends, so nothing depends on how fast the machine is.
#include "harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

namespace {

using nlohmann::json;

// A short wall clock for the readings of one run, so that a reader that never ends is stopped
// at once; honest readings are not run under it.
const Mac::Options shortReadings{.environment = {"CORVELLSEAL_READING_SECONDS=1"}};

class ReadingLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { company_.join(mac_); }

    // A sealed lease whose bytes were then changed to `extra`, so that checking it reads it again.
    std::string changedLease(const std::string& extra) {
        const json made = mac_.sealOne(mac_.write("lease.pdf", fakePdf({"Lease", "Rent: 1,200"})));
        EXPECT_EQ(made["ok"], true) << made.dump();
        const std::string sealed = mac_.read(made.value("out", ""));
        const std::string seal = sealed.substr(sealed.rfind("\n%TOLVANE-SEAL 2\n"));
        return mac_.write("changed.pdf", fakePdf({"Lease", "Rent: 1,900"}, extra) + seal);
    }

    Company company_;
    Mac mac_;
};

// Whether process `pid` has ended: gone, or a zombie that nobody reaps.
bool ended(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t close = all.rfind(')');
    return !stat.is_open() || all.empty() || (close != std::string::npos && all.substr(close + 2, 1) == "Z");
}

TEST_F(ReadingLimitsTest, AReadingThatNeverEndsGivesTheFileASentence) {
    for (const char* never : {"%FAKE hang ", "%FAKE spin\n"}) {
        std::string extra = never;
        if (extra.back() == ' ') extra += mac_.path("hanging.pid") + "\n";
        const std::string path = changedLease(extra);
        const auto run = mac_.window({"check", "--", path}, shortReadings);
        ASSERT_EQ(run.lines.size(), 3u) << never << run.out;
        const json& answer = run.lines[1];
        EXPECT_EQ(answer["status"], "CHANGED") << never;
        EXPECT_EQ(answer["content"]["explain"], "Tolvane could not read this file in time to compare what it shows.")
            << never << answer.dump();
        EXPECT_EQ(run.lines[2]["done"], true);
        std::remove(mac_.path("hanging.pid").c_str());
    }
}

TEST_F(ReadingLimitsTest, AFileThatCannotBeReadInTimeIsNotSealed) {
    const std::string path = mac_.write("slow.pdf", fakePdf({"Lease"}, "%FAKE spin\n"));
    const auto run = mac_.window({"seal", "--made-for", "Ana", "--made-by", "Ben", "--", path}, shortReadings);
    ASSERT_EQ(run.lines.size(), 1u) << run.out;
    EXPECT_EQ(run.lines[0]["ok"], false);
    EXPECT_EQ(run.lines[0]["error"],
              "Tolvane could not read this file in time to see what it shows, so it was not sealed.");
}

TEST_F(ReadingLimitsTest, TheReaderRunsUnderProcessorMemoryAndCoreLimits) {
    const std::string path = changedLease("%FAKE limits\n");
    const json answer = mac_.checkOne(path);
#if defined(__SANITIZE_ADDRESS__)
    // A sanitized reader reserves far more address space than it uses, so it runs without the
    // memory limit.
    const std::string data = "none";
#else
    const std::string data = std::to_string(4ull << 30);
#endif
    const std::string expected = "cpu 20 data " + data + " core 0";
    EXPECT_NE(answer["content"].dump().find(expected), std::string::npos) << answer["content"].dump();
}

TEST_F(ReadingLimitsTest, AReaderEndsWithTheEngineThatStartedIt) {
    const std::string pidFile = mac_.path("hanging.pid");
    const std::string path = changedLease("%FAKE hang " + pidFile + "\n");
    const auto run = mac_.window({"check", "--", path}, {.killWhenThere = pidFile});
    ASSERT_TRUE(run.killed);
    std::ifstream in(pidFile);
    std::string pid;
    in >> pid;
    ASSERT_FALSE(pid.empty());
    // The system ends it at once; the deadline is only there so that a fault fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!ended(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool stillThere = !ended(pid);
    if (stillThere) ::kill(std::stoi(pid), SIGKILL);
    EXPECT_FALSE(stillThere) << "the reader ran on alone after its engine was killed";
}

}  // namespace
