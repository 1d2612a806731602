// What the window relies on: each command's record on one line, every failure one error line,
// and a quiet end when the window terminates the engine.
#include "harness.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using nlohmann::json;

// The order of the tests matters: the type is known before a key is looked up, and the key before
// its text is taken. Searching the dump finds a "file" key at any depth, while the same word
// quoted inside the message does not match, because its quotes are escaped there.
bool isErrorLine(const json& line) {
    return line.is_object() && line.contains("error") && line["error"].is_string() && !line.contains("files") &&
           line.dump().find("\"file\":") == std::string::npos && !line["error"].get<std::string>().empty();
}

// A failed ASSERT leaves only this function, so the calling test goes on after it.
void expectDesk(const json& desk) {
    ASSERT_TRUE(desk.is_object()) << desk.dump();
    EXPECT_TRUE(desk["mode"].is_string());
    for (const char* key : {"practice", "canCheck", "canSeal"}) EXPECT_TRUE(desk[key].is_boolean()) << key;
    for (const char* key : {"company", "department", "madeBy", "madeFor", "key", "note", "sealNote", "version"}) {
        // These keys may be absent, but one that is present has to be text.
        if (desk.contains(key)) {
            EXPECT_TRUE(desk[key].is_string()) << key;
        }
    }
}

TEST(ContractTest, ANewMacAnswersTheStateWithModeNew) {
    Mac mac;
    auto run = mac.window({"state"});
    ASSERT_EQ(run.lines.size(), 1u);
    expectDesk(run.last());
    EXPECT_EQ(run.last()["mode"], "new");
    EXPECT_EQ(run.last()["practice"], false);
    EXPECT_EQ(run.last()["canSeal"], false);
    EXPECT_EQ(run.last()["canCheck"], false);
    EXPECT_EQ(run.err, "");
}

// Each case runs on a Mac that has joined no company, and has to end in exactly one line on
// standard output.
TEST(ContractTest, BadCommandLinesEndWithOneErrorSentence) {
    Mac mac;
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"state", "--verbose"},
        {"state", "extra"},
        {"read-line"},
        {"read-line", "--line"},
        {"join", "--line", "x"},
        {"check"},
        {"check", "--"},
        {"seal", "--made-by", "B", "--", "/tmp/x"},
        {"seal", "--made-for", "A", "--", "/tmp/x"},
        {"seal", "--made-for", " ", "--made-by", "B", "--", "/tmp/x"},
        {"seal", "--made-for", "A", "--made-by", "B"},
        {"seal", "--made-for", "A", "--made-by", "B", "--", "/tmp/x"},
        {"seal", "--made-for", "A", "--made-by", "B", "--colour", "red", "--", "/tmp/x"},
    };
    for (const auto& arguments : cases) {
        auto run = mac.window(arguments);
        // Only for the failure messages, to show which command line went wrong.
        std::string shown;
        for (const auto& a : arguments) shown += a + " ";
        ASSERT_EQ(run.lines.size(), 1u) << shown << run.out;
        EXPECT_TRUE(isErrorLine(run.last())) << shown << run.out;
        const std::string sentence = run.last()["error"];
        EXPECT_TRUE(sentence.back() == '.') << sentence;
        EXPECT_EQ(run.err, "") << "nothing on standard error: " << shown;
    }
    // The one case whose exact wording is fixed.
    EXPECT_EQ(mac.window({}).last()["error"], "The engine was started without a command.");
}

TEST(ContractTest, SettingsThatCannotBeReadEndEachCommandWithOneErrorSentence) {
    Mac mac;
    const std::string file = mac.write("a.txt", "a");
    // The settings stop in the middle of a value, as after a broken write, so they cannot be
    // parsed as JSON.
    mac.write("data/tolvane/engine/state.json", "{\"v\": 1, \"company\": ");
    const std::vector<std::vector<std::string>> cases = {
        {"state"},
        {"check", "--", file},
        {"seal", "--made-for", "A", "--made-by", "B", "--", file},
    };
    for (const auto& arguments : cases) {
        auto run = mac.window(arguments);
        ASSERT_EQ(run.lines.size(), 1u) << arguments[0] << ": " << run.out;
        EXPECT_TRUE(isErrorLine(run.last())) << run.out;
        // A fragment is enough, so the rest of the sentence may differ between commands.
        EXPECT_NE(run.last().value("error", "").find("cannot be read"), std::string::npos) << run.out;
    }
}

TEST(ContractTest, CheckListsItsFilesFirstAnswersInThatOrderAndEndsWithDone) {
    Mac mac;
    // The empty file is there on purpose: a file without content gets an answer like the others.
    const std::string a = mac.write("in/a.txt", "a"), b = mac.write("in/sub/b.txt", "b"), c = mac.write("c.txt", "");
    // The folder is replaced by its files, subfolders included, while a path that does not exist
    // stays in the list and gets its own answer.
    auto lines = mac.check({mac.path("in"), c, mac.path("missing")});
    // One line with the list, four answers, one closing line.
    ASSERT_EQ(lines.size(), 6u);
    const std::vector<std::string> expected = {a, b, c, mac.path("missing")};
    // The whole object is compared, so the first line may carry nothing but the list.
    EXPECT_EQ(lines[0], json({{"files", expected}}));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const json& answer = lines[i + 1];
        EXPECT_EQ(answer["file"], expected[i]);
        EXPECT_EQ(answer["name"], expected[i].substr(expected[i].rfind('/') + 1));
        for (const char* key : {"status", "label", "reason"}) EXPECT_TRUE(answer[key].is_string()) << key;
        EXPECT_TRUE(answer["ok"].is_boolean());
        EXPECT_TRUE(sound(answer)) << answer.dump();
    }
    EXPECT_EQ(lines[5]["done"], true);
    // The missing path is counted too.
    EXPECT_EQ(lines[5]["summary"], "None of the 4 files is verified");
}

TEST(ContractTest, TerminationEndsTheEngineQuietlyInTheMiddleOfACheck) {
    Mac mac;
    // Enough files that the check should still be busy when its first line has been seen.
    for (int i = 0; i < 3000; ++i) mac.write("many/" + std::to_string(i) + ".txt", std::string(2000, 'x'));
    Mac::Options options;
    options.terminateOnFirstLine = true;
    auto run = mac.window({"check", "--", mac.path("many")}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // How many answers get out before the end depends on timing, so only the first line is
    // certain.
    ASSERT_GE(run.lines.size(), 1u);
    EXPECT_TRUE(run.lines[0].contains("files"));
}

TEST(ContractTest, WithoutTheWindowArgumentItOnlyExplainsItself) {
    Mac mac;
    // Called this way the streams swap roles: standard output stays empty and the explanation goes
    // to standard error, with a status other than 0.
    auto run = mac.admin({});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("corvellseal:"), std::string::npos);
}

}  // namespace
