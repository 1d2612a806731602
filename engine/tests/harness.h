#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a test runs the engine.
struct RunOptions {
    std::optional<std::chrono::microseconds> killAfter{};  // SIGKILL after this long
    bool terminateOnFirstLine = false;                     // SIGTERM once a line arrives
    std::string killWhenThere{};                           // SIGKILL once this file exists
    std::vector<std::string> environment{};                // more NAME=value settings for the engine
    bool withoutOverride = false;  // no power to read or write past file permissions, even as root
};

// A Mac of its own for each test: a home and a data folder in a scratch folder that goes with
// it, and a bundle's Helpers folder holding the engine and the reader the test chooses.
class Mac final {
public:
    enum class Reader { none, fake, real };
    explicit Mac(Reader reader = Reader::fake);
    Mac(const Mac&) = delete;
    Mac& operator=(const Mac&) = delete;
    ~Mac();

    struct Run {
        std::vector<nlohmann::json> lines;  // every line of standard output, each parsed
        std::string out;
        std::string err;
        int status = -1;
        bool killed = false;

        // The last line, which is the answer of the commands without files.
        const nlohmann::json& last() const;
    };

    using Options = RunOptions;

    Run window(const std::vector<std::string>& arguments, const Options& options = {}) const;
    Run admin(const std::vector<std::string>& arguments, const Options& options = {}) const;

    // Shortcuts for the commands tests use most.
    nlohmann::json state() const { return window({"state"}).last(); }
    std::vector<nlohmann::json> check(const std::vector<std::string>& paths) const;
    nlohmann::json checkOne(const std::string& path) const;
    nlohmann::json seal(const std::vector<std::string>& paths, const std::string& what = "A paper") const;
    nlohmann::json sealOne(const std::string& path, const std::string& what = "A paper") const;

    // Paths inside this Mac's scratch folder.
    std::string path(const std::string& relative) const;
    std::string write(const std::string& relative, std::string_view bytes) const;
    std::string read(const std::string& path) const;

    // Adds a variable to the environment every engine of this Mac starts with ("NAME=value").
    void putEnvironment(std::string variable) { extra_.push_back(std::move(variable)); }
    // The environment its engines start with.
    std::vector<std::string> environment() const;

    const std::string& root() const { return root_; }
    std::string home() const { return root_ + "/home"; }
    std::string data() const { return root_ + "/data"; }
    std::string helpers() const { return root_ + "/Tolvane.app/Contents/Helpers"; }
    std::string engineFolder() const { return data() + "/tolvane/engine"; }

private:
    // Window runs answer in JSON lines, each of which is parsed; admin runs answer in words.
    Run start(const std::vector<std::string>& arguments, const Options& options, bool lines) const;

    std::string root_;
    std::vector<std::string> extra_;
};

// A company with its share folder, made with the admin commands on a Mac of its own.
class Company final {
public:
    explicit Company(const std::string& name = "Example Company");

    std::string setupLine(const std::string& department, const std::vector<std::string>& flags = {}) const;
    // Approves the key a waiting Mac shows; gives the admin command's output.
    Mac::Run approve(const std::string& key) const;
    Mac::Run withdraw(const std::string& key) const;

    // Joins `mac` to the department and approves it, leaving it ready to seal.
    void join(const Mac& mac, const std::string& department = "Marketing") const;

    const Mac& it() const { return it_; }
    const std::string& share() const { return share_; }

private:
    Mac it_;
    std::string share_;
};

// The three signals of an answer agree: ok, status "VERIFIED" and label "Verified".
bool sound(const nlohmann::json& answer);

// A sealed copy's bytes with its seal written again in the first format, which held the seal's
// text as it is, as someone who wants the text read as part of the file would write it.
std::string inFirstFormat(const std::string& sealedCopy);
// The sealed copy as engines before the second format sealed it, signed again with the key of
// `mac` that sealed it.
std::string sealedBefore(const Mac& mac, const std::string& sealedCopy);

// A small PDF of text lines that the fake reader reads: "%FAKE line" for each line.
std::string fakePdf(const std::vector<std::string>& lines, const std::string& extra = "");
