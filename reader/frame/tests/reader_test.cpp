// The reader program as its caller sees it: command line, exit status, the two outputs.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "launch.h"
#include "scratch.h"

namespace {

const std::string reader = READER_PROGRAM;
// This program and the next are put in front of the reader's own command line and start it under a
// kernel feature refused.
const std::string refusingFilters = REFUSE_FILTERS_PROGRAM;
const std::string refusingLandlock = REFUSE_LANDLOCK_PROGRAM;
const std::string sandboxSentence =
    "The file was not opened, because this computer would not close the reader off from the "
    "network first.";

// Inside this namespace the name hides the system's read, which is why Fifo has to call ::read.
Ended read(const std::vector<std::string>& arguments) {
    std::vector<std::string> line{reader};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return launch(line);
}

// Bad arguments, a missing file and a short input all look the same to the caller, so only the
// text in what tells the failing case apart.
void expectUnreadable(const Ended& ended, const std::string& what) {
    EXPECT_EQ(ended.status, 2) << what;
    EXPECT_EQ(ended.out, "") << what;
    EXPECT_EQ(ended.err, "") << what;
}

// A named pipe that the test holds open at both ends, filled with bytes: whatever the reader
// leaves in it afterwards is what it did not read.
class Fifo final {
public:
    Fifo(const Scratch& scratch, const std::string& bytes) : path_((scratch.path() / "fifo").string()) {
        if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("no fifo");
        // Opening for both directions does not wait for a second party, and it keeps a writer on
        // the pipe, so the reader's own open does not wait either. O_NONBLOCK lets left() stop at
        // an empty pipe, and O_CLOEXEC keeps this descriptor out of the launched reader.
        fd_ = open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0 || write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("fifo not filled");
        }
    }
    ~Fifo() { close(fd_); }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    const std::string& path() const { return path_; }

    // Takes the bytes out of the pipe as it reports them, so a second call returns an empty
    // string. The loop ends when the empty pipe makes the read fail instead of waiting.
    std::string left() const {
        std::string rest;
        char buffer[256];
        ssize_t got = 0;
        while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) rest.append(buffer, static_cast<std::size_t>(got));
        return rest;
    }

private:
    std::string path_;
    int fd_ = -1;
};

TEST(Reader, RefusesAnythingButThreeArguments) {
    const Scratch scratch;
    const std::string input = scratch.file("in", "0123456789").string();
    // The program's name is added in front, so run, which wants four entries, gets 1, 2, 3, 5 and
    // 5 here. The last line shows that an empty argument still counts as one.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"closed-off"},
        {"closed-off", input},
        {"closed-off", input, "4", "4"},
        {"closed-off", input, "4", ""},
    };
    for (const auto& line : lines) {
        expectUnreadable(read(line), std::to_string(line.size()) + " arguments");
    }
}

TEST(Reader, TakesTheByteCountByItsOwnStrictRule) {
    const Scratch scratch;
    const std::string twelve = scratch.file("twelve", "abcdefghijkl").string();
    const std::string eleven = scratch.file("eleven", "abcdefghijk").string();
    const std::string seven = scratch.file("seven", "abcdefg").string();
    struct Case {
        std::string path;
        std::string count;
        int status;
    };
    // The files' sizes tell a refused count from a short input. "1e1" taken as ten would fit in
    // twelve bytes, so its status 2 comes from the count rule; "+12" is a valid count, and fails
    // only on the file of eleven bytes.
    const Case cases[] = {
        {twelve, "+12", 0},  {eleven, "+12", 2}, {seven, "007", 0},   {twelve, "12", 0},
        {twelve, "0", 2},    {twelve, "-1", 2},  {twelve, "-12", 2},  {twelve, "+", 2},
        {twelve, "-", 2},    {twelve, "", 2},    {twelve, " 12", 2},  {twelve, "12 ", 2},
        {twelve, "1e1", 2},  {twelve, "0x10", 2}, {twelve, "99999999999999999999", 2},
    };
    for (const Case& c : cases) {
        const Ended ended = read({"closed-off", c.path, c.count});
        EXPECT_EQ(ended.status, c.status) << '"' << c.count << '"';
        EXPECT_EQ(ended.out, c.status == 0 ? "closed\n" : "") << '"' << c.count << '"';
        EXPECT_EQ(ended.err, "") << '"' << c.count << '"';
    }
}

TEST(Reader, NeedsAReadableInputOfAtLeastTheCount) {
    const Scratch scratch;
    const std::string empty = scratch.file("empty", "").string();
    const std::string shorter = scratch.file("short", "abc").string();
    const std::string exact = scratch.file("exact", "abc").string();
    expectUnreadable(read({"closed-off", empty, "1"}), "empty file");
    expectUnreadable(read({"closed-off", shorter, "4"}), "short file");
    expectUnreadable(read({"closed-off", (scratch.path() / "missing").string(), "1"}), "no file");
    // A directory can be opened for reading, so this case gets past the open and fails at the
    // read, unlike the missing file before it.
    expectUnreadable(read({"closed-off", scratch.path().string(), "1"}), "a directory");
    EXPECT_EQ(read({"closed-off", exact, "3"}).status, 0);
}

TEST(Reader, ReadsExactlyTheCountAndNotAByteMore) {
    const Scratch scratch;
    const Fifo fifo(scratch, "abcdefghij");
    const Ended ended = read({"closed-off", fifo.path(), "4"});
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.out, "closed\n");
    EXPECT_EQ(ended.err, "");
    // For a pipe the first room is the smaller of the count and 65536, here 4, so the single read
    // asks for four bytes and the other six stay.
    EXPECT_EQ(fifo.left(), "efghij");
}

TEST(Reader, LooksAtTheModeOnlyAfterTheRead) {
    const Scratch scratch;
    // Modes are compared byte for byte, so a change of case or a trailing space makes an unknown
    // one.
    for (const std::string mode : {"CLOSED-OFF", "Closed-off", "closed", "PDF", "Picture", "pdf ", ""}) {
        const Fifo fifo(scratch, "abcde");
        expectUnreadable(read({mode, fifo.path(), "5"}), '"' + mode + '"');
        // The status alone would be the same if the mode were refused early; the emptied pipe
        // shows that all five bytes were read first.
        EXPECT_EQ(fifo.left(), "") << '"' << mode << "\" was dispatched before the read";
        // The destructor only closes the descriptor. The name has to go too, or mkfifo would fail
        // on it in the next round.
        unlink(fifo.path().c_str());
    }
}

TEST(Reader, ReadsNothingForACountItRefuses) {
    const Scratch scratch;
    const Fifo fifo(scratch, "abcde");
    expectUnreadable(read({"closed-off", fifo.path(), "0"}), "count 0");
    // The count is checked before the input is opened, so the pipe is still full.
    EXPECT_EQ(fifo.left(), "abcde");
}

// The system-call filter holds alone where the kernel has no Landlock.
TEST(Reader, SelfTestFindsThisMachineClosedAndLeavesNoTrace) {
    // The first round starts the reader directly, the second through the program that refuses
    // Landlock; the 0 or 1 in a failure message tells which.
    for (const std::vector<std::string>& start : {std::vector<std::string>{}, {refusingLandlock}}) {
        const Scratch scratch;
        const std::string input = scratch.file("report.pdf", "%PDF-1.7\n").string();
        std::vector<std::string> line = start;
        line.insert(line.end(), {reader, "closed-off", input, "9"});
        const Ended ended = launch(line);
        EXPECT_EQ(ended.status, 0) << start.size();
        EXPECT_EQ(ended.out, "closed\n") << start.size();
        EXPECT_EQ(ended.err, "") << start.size();
        // The writing probe would leave a report.pdf.written beside the input if it got through,
        // so the directory must still hold the input alone.
        EXPECT_EQ(scratch.names(), std::set<std::string>{"report.pdf"}) << start.size();
    }
}

TEST(Reader, ARefusedClosureStopsWithTheSandboxSentenceHavingReadNothing) {
    const Scratch scratch;
    const Fifo fifo(scratch, "abc");
    const Ended ended = launch({refusingFilters, reader, "closed-off", fifo.path(), "3"});
    EXPECT_EQ(ended.status, 3);
    EXPECT_EQ(ended.out, "");
    EXPECT_EQ(ended.err, sandboxSentence);
    // The closure is asked for after the open but before the read, so a refusal leaves all three
    // bytes in place.
    EXPECT_EQ(fifo.left(), "abc");
}

// A caller that closed a standard stream does not get its input read in that stream's place.
TEST(Reader, ReadsWithAStandardStreamClosed) {
    const Scratch scratch;
    const std::string input = scratch.file("in", "abc").string();
    for (const std::string closing : {"<&-", "2>&-", "<&- 2>&-"}) {
        // The shell takes the two words after the script as $0 and $1, so the paths need no
        // quoting of their own, and exec makes the status the reader's.
        const Ended ended = launch({"/bin/sh", "-c", "exec \"$0\" closed-off \"$1\" 3 " + closing, reader, input});
        EXPECT_EQ(ended.status, 0) << closing;
        EXPECT_EQ(ended.out, "closed\n") << closing;
    }
    // With standard output closed there is no result to compare, so this case stands outside the
    // loop and checks the status and the silence on standard error.
    const Ended silent = launch({"/bin/sh", "-c", "exec \"$0\" closed-off \"$1\" 3 >&-", reader, input});
    EXPECT_EQ(silent.status, 0);
    EXPECT_EQ(silent.err, "");
}

TEST(Reader, AResultNobodyTakesEndsWithStatus2) {
    const Scratch scratch;
    const std::string input = scratch.file("in", "abc").string();
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    // With the reading end gone before the launch, a write to the pipe fails with EPIPE. As run
    // ignores SIGPIPE, the reader lives on to end with status 2 instead of being killed by the
    // signal.
    close(ends[0]);
    const Ended ended = launch({reader, "closed-off", input, "3"}, ends[1]);
    close(ends[1]);
    EXPECT_EQ(ended.status, 2);
    EXPECT_EQ(ended.err, "");
}

}  // namespace
