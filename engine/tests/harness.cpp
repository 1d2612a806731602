/*
 * Gives each test a throwaway folder with the engine program linked into it, runs that program
 * there as a child process and turns its output into JSON. Every run goes through start, which
 * forks, drains both output pipes and only then collects the exit status; check and seal build on
 * window, which parses the lines, while admin leaves them raw. A Company runs its commands on a
 * Mac of its own and meets other Macs through a setup line and the key they answer with. The
 * functions at the end make fake PDFs and rewrite sealed copies. Paths handed out stop working
 * once their Mac is destroyed.
 */
#include "harness.h"

#include "base/crypto.h"
#include "formats/sealblock.h"
#include "storage/keystore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The bytes of names that are not UTF-8 come as escapes of lone surrogates, which JSON parsers
// refuse: each is read through a stand-in and made its byte again, as the window does.
void restoreBytes(nlohmann::json& value) {
    if (value.is_string()) {
        std::string& text = value.get_ref<std::string&>();
        std::string bytes;
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '\x01' && at + 2 < text.size()) {
                bytes += static_cast<char>(std::stoi(text.substr(at + 1, 2), nullptr, 16));
                at += 2;
            } else {
                bytes += text[at];
            }
        }
        text = bytes;
    } else if (value.is_structured()) {
        // Only values are restored; the keys of an object stay as they were parsed.
        for (auto& item : value) restoreBytes(item);
    }
}

nlohmann::json parseAnswer(std::string line) {
    for (std::size_t at = 0; at + 1 < line.size(); ++at) {
        if (line[at] != '\\') continue;
        if (line.compare(at + 1, 3, "udc") == 0) line.replace(at, 4, "\\u0001");
        ++at;  // the escaped character, a backslash among them
    }
    // Parsing without exceptions gives a discarded value for bad input. restoreBytes leaves that
    // alone, and start reports it because it is not an object.
    nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
    restoreBytes(value);
    return value;
}

void place(const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    // A hard link keeps the program's own path inside the bundle, which is how it finds the reader.
    if (::link(from.c_str(), to.c_str()) != 0) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

Mac::Mac(Reader reader) {
    std::string pattern = (fs::temp_directory_path() / "corvellseal-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root_ = pattern;
    fs::create_directories(home());
    fs::create_directories(data());
    place(ENGINE_PROGRAM, helpers() + "/corvellseal");
    // With Reader::none neither line applies, and the program runs with no reader beside it.
    if (reader == Reader::fake) place(FAKE_READER, helpers() + "/corvellseal-reader");
    if (reader == Reader::real) place(REAL_READER, helpers() + "/corvellseal-reader");
}

Mac::~Mac() {
    std::error_code ignored;
    // Tests may have taken permissions away; give them back so that everything can go.
    for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // A folder gets its permissions back before the increment steps into it, so locked folders
        // can be walked too. nofollow keeps a link left by a test from changing a file outside the
        // root.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
    }
    // The walk lists what is inside the root but not the root itself, hence a call of its own.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

// This is all the child gets, apart from what the options of a single run add: of the test's own
// environment only PATH passes through, so the user's real home and data folders stay out of
// reach.
std::vector<std::string> Mac::environment() const {
    const char* path = std::getenv("PATH");
    std::vector<std::string> variables = {"HOME=" + home(), "XDG_DATA_HOME=" + data(),
                                          std::string("PATH=") + (path ? path : "/usr/bin:/bin"), "TZ=UTC"};
    variables.insert(variables.end(), extra_.begin(), extra_.end());
    return variables;
}

const nlohmann::json& Mac::Run::last() const {
    // Static, so that the returned reference outlives the call when there were no lines. It is a
    // JSON null, on which value() throws.
    static const nlohmann::json none;
    return lines.empty() ? none : lines.back();
}

Mac::Run Mac::start(const std::vector<std::string>& arguments, const Options& options, bool lines) const {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const std::string program = helpers() + "/corvellseal";
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv and envp point into words and variables, so neither vector may change between here and
    // execve.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment();
    variables.insert(variables.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> envp;
    for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (options.withoutOverride) {
            // Root reads and writes anything; without these two powers it meets permissions like
            // anyone else, once the program starts.
            ::prctl(PR_CAPBSET_DROP, 1 /* CAP_DAC_OVERRIDE */, 0, 0, 0);
            ::prctl(PR_CAPBSET_DROP, 2 /* CAP_DAC_READ_SEARCH */, 0, 0, 0);
        }
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);

    Run run;
    const auto started = std::chrono::steady_clock::now();
    bool outOpen = true, errOpen = true, signalled = false;
    char buffer[65536];
    // Ends when no process holds the write end of either pipe. The parent closed its own copies
    // just above; otherwise end of file would never come. Reading both pipes together keeps the
    // child from blocking on a full one.
    while (outOpen || errOpen) {
        int wait = -1;
        if (options.killAfter && !signalled) {
            auto left = *options.killAfter - (std::chrono::steady_clock::now() - started);
            // Rounded up, so that 0.4 ms left waits 1 ms instead of polling with 0 over and over
            // until the time is reached.
            wait = static_cast<int>(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
            if (left.count() <= 0) {
                ::kill(pid, SIGKILL);
                signalled = run.killed = true;
                // After the kill there is no deadline left, only remaining output to drain until
                // the pipes close.
                wait = -1;
            }
        }
        if (!options.killWhenThere.empty() && !signalled) {
            if (fs::exists(options.killWhenThere)) {
                ::kill(pid, SIGKILL);
                signalled = run.killed = true;
            } else {
                wait = 10;  // looked for again soon
            }
        }
        // poll passes over an entry whose descriptor is -1 and leaves its revents at 0, so a
        // closed pipe is not read again.
        pollfd watched[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        if (::poll(watched, 2, wait) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // Anything in revents leads to a read, not only POLLIN: a hang-up is then seen as a
            // read of 0 bytes, which closes that side.
            if (watched[i].fd < 0 || watched[i].revents == 0) continue;
            ssize_t n = ::read(watched[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                (i == 0 ? outOpen : errOpen) = false;
                continue;
            }
            (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
        }
        if (options.terminateOnFirstLine && !signalled && run.out.find('\n') != std::string::npos) {
            ::kill(pid, SIGTERM);
            // killed stays false here: a program asked to end may finish its output, so its last
            // line is parsed even without a newline.
            signalled = true;
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal is told as a shell does: SIGKILL gives 128 + 9 = 137. A failed execve
    // shows as 127.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    if (!lines) return run;
    std::istringstream output(run.out);
    std::string line;
    while (std::getline(output, line)) {
        if (output.eof() && run.killed) break;  // a line cut by the kill
        nlohmann::json value = parseAnswer(line);
        // The failure does not stop the run, and the bad value is still kept, so the count of
        // lines stays true to the output.
        if (!value.is_object()) ADD_FAILURE() << "not one JSON object: " << line;
        run.lines.push_back(value);
    }
    return run;
}

Mac::Run Mac::window(const std::vector<std::string>& arguments, const Options& options) const {
    std::vector<std::string> words = {"window"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return start(words, options, true);
}

Mac::Run Mac::admin(const std::vector<std::string>& arguments, const Options& options) const {
    std::vector<std::string> words = {"admin"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return start(words, options, false);
}

std::vector<nlohmann::json> Mac::check(const std::vector<std::string>& paths) const {
    std::vector<std::string> words = {"check", "--"};
    words.insert(words.end(), paths.begin(), paths.end());
    return window(words).lines;
}

nlohmann::json Mac::checkOne(const std::string& path) const {
    auto lines = check({path});
    EXPECT_EQ(lines.size(), 3u) << "a files line, one answer, a done line";
    // A wrong count has already failed the test; the null keeps the index from reaching past the
    // end.
    return lines.size() == 3 ? lines[1] : nlohmann::json();
}

nlohmann::json Mac::seal(const std::vector<std::string>& paths, const std::string& what) const {
    std::vector<std::string> words = {"seal", "--made-for", "Ana Example", "--made-by", "Ben Example"};
    if (!what.empty()) words.insert(words.end(), {"--what", what});
    words.push_back("--");
    words.insert(words.end(), paths.begin(), paths.end());
    // The vector of lines becomes one JSON array, with an element for each line.
    return window(words).lines;
}

nlohmann::json Mac::sealOne(const std::string& path, const std::string& what) const {
    auto lines = seal({path}, what);
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? nlohmann::json() : lines[0];
}

std::string Mac::path(const std::string& relative) const { return root_ + "/" + relative; }

std::string Mac::write(const std::string& relative, std::string_view bytes) const {
    const std::string where = path(relative);
    fs::create_directories(fs::path(where).parent_path());
    std::ofstream(where, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return where;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Mac::read(const std::string& where) const {
    std::ifstream in(where, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Company::Company(const std::string& name) : it_(Mac::Reader::none), share_(it_.path("share")) {
    auto made = it_.admin({"new-company", "--name", name, "--share", share_});
    EXPECT_EQ(made.status, 0) << made.err;
}

std::string Company::setupLine(const std::string& department, const std::vector<std::string>& flags) const {
    std::vector<std::string> words = {"setup-line", "--share", share_, "--department", department};
    words.insert(words.end(), flags.begin(), flags.end());
    auto made = it_.admin(words);
    EXPECT_EQ(made.status, 0) << made.err;
    std::string line = made.out;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

Mac::Run Company::approve(const std::string& key) const {
    return it_.admin({"approve", "--share", share_, "--key", key});
}

Mac::Run Company::withdraw(const std::string& key) const {
    return it_.admin({"withdraw", "--share", share_, "--key", key});
}

// The order matters: the key to approve comes from the waiting answer, and the state is ready only
// after approval. A failed ASSERT leaves this function only, so the calling test goes on.
void Company::join(const Mac& mac, const std::string& department) const {
    auto desk = mac.window({"join", "--line", setupLine(department), "--department", department}).last();
    ASSERT_EQ(desk.value("mode", ""), "waiting") << desk.dump();
    auto approved = approve(desk.value("key", ""));
    ASSERT_EQ(approved.status, 0) << approved.err;
    ASSERT_EQ(mac.state().value("mode", ""), "ready");
}

// The three fields must agree: all say verified or none does. An answer with ok false but the
// label "Verified" is unsound; a missing ok counts as false.
bool sound(const nlohmann::json& answer) {
    const bool ok = answer.value("ok", false);
    return (answer.value("status", "") == "VERIFIED") == ok && (answer.value("label", "") == "Verified") == ok;
}

// The opening line is what the fake reader demands of a PDF. extra goes in as it stands, so it
// must end with its own newline or it runs into %%EOF.
std::string fakePdf(const std::vector<std::string>& lines, const std::string& extra) {
    std::string pdf = "%PDF-1.4\n";
    for (const auto& line : lines) pdf += "%FAKE line " + line + "\n";
    return pdf + extra + "%%EOF\n";
}

namespace {

struct Parts {
    std::string original, tail;
    Signed seal;
};

Parts partsOf(const std::string& sealedCopy) {
    // The last marker is taken, so an earlier one inside the original stays part of the original.
    const std::size_t start = sealedCopy.rfind("\n%TOLVANE-SEAL 2\n");
    // The marker is 17 characters long with both newlines. With start at 100 the hex text begins
    // at 117; if it is 40 long, its newline is at 157 and the signature begins at 158.
    const std::size_t textAt = start + 17;
    const std::size_t signatureAt = sealedCopy.find('\n', textAt) + 1;
    const std::size_t closing = sealedCopy.find("\n%TOLVANE-SEAL-END ", signatureAt);
    // closing is the newline before the end marker; searching from one past it finds the newline
    // that finishes the marker's line, and the tail follows.
    const std::size_t tailAt = sealedCopy.find('\n', closing + 1) + 1;
    auto text = crypto::fromHex(std::string_view(sealedCopy).substr(textAt, signatureAt - 1 - textAt));
    auto signature = crypto::fixed<64>(crypto::fromHex(std::string_view(sealedCopy).substr(signatureAt, closing - signatureAt)));
    if (start == std::string::npos || !text || !signature) throw std::runtime_error("not a sealed copy");
    return {sealedCopy.substr(0, start), sealedCopy.substr(tailAt), Signed{*text, *signature}};
}

}  // namespace

// The signed text and its signature are carried over untouched; only the block around them is
// written as version 1.
std::string inFirstFormat(const std::string& sealedCopy) {
    const Parts parts = partsOf(sealedCopy);
    return parts.original + sealblock::make(parts.seal, parts.tail, 1);
}

// Removing a field changes the signed text, so the old signature no longer fits and the body is
// signed again. mac must therefore be the one whose key folder holds the secret for the key named
// in the seal.
std::string sealedBefore(const Mac& mac, const std::string& sealedCopy) {
    const Parts parts = partsOf(sealedCopy);
    nlohmann::json body = parts.seal.body();
    body.erase("format");
    const auto key = crypto::fixed<32>(crypto::fromBase64(body.value("key", "")));
    const auto secret = key ? keystore::find(mac.engineFolder() + "/keys", *key) : std::nullopt;
    if (!secret) throw std::runtime_error("the key that sealed it is not on this computer");
    return parts.original + sealblock::make(Signed::make(contexts::seal, body, *secret), parts.tail, 1);
}
