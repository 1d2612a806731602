/*
 * Gives tests of the watcher a small desktop session: a private message bus, a notification
 * service on it, the watcher as a child process and a script in place of the app. Desktop starts
 * the bus and puts its address and folders into the Mac's environment, which WatchProcess hands to
 * its child, so the Desktop has to exist first. Notices arrive on the notification server's own
 * thread and are shared with the test under a mutex. What the watcher did is read back from those
 * notices, from its log and from the file the script leaves behind.
 */
#include "desktop.h"

#include "base/filelock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Asks every 5 milliseconds for up to a minute. The condition is not asked again once it has held,
// so it may have an effect of its own, such as collecting an ended process. A timeout marks the
// test as failed and returns false, and the caller decides whether to go on.
bool waitUntil(const std::function<bool()>& holds, const std::string& what) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "still waiting for " << what;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The daemon writes its address into a pipe once it is up, so returning from here means that
// clients can connect.
SessionBus::SessionBus(const std::string& folder) {
    int told[2];
    if (::pipe(told) != 0) throw std::runtime_error("pipe");
    const std::string listen = "--address=unix:path=" + folder + "/bus";
    // The child inherits the pipe under the same number, and the number stays valid across exec.
    const std::string print = "--print-address=" + std::to_string(told[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(told[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", listen.c_str(), print.c_str(),
                 nullptr);
        ::_exit(127);
    }
    ::close(told[1]);
    char buffer[512];
    std::string line;
    ssize_t n;
    // An address may come in pieces, so reading goes on to the line break. If the daemon dies,
    // read returns 0 and the loop ends; that works only because the parent has closed its own
    // writing end.
    while (line.find('\n') == std::string::npos && (n = ::read(told[0], buffer, sizeof buffer)) > 0) {
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(told[0]);
    address_ = line.substr(0, line.find('\n'));
    if (address_.empty()) throw std::runtime_error("dbus-daemon did not start");
}

// Waiting after the signal collects the child, so no dead process is left behind.
SessionBus::~SessionBus() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

namespace {

// GLib checks incoming calls against these signatures before it passes them on, so the types for
// Notify must stay in step with the format string in called().
const char* const interfaceXml =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    "</interface></node>";

// The list is wrapped in a tuple because a D-Bus reply is one. The result is a floating reference,
// taken over by the call that sends it.
GVariant* capabilities(bool markup) {
    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&all, "s", "actions");
    g_variant_builder_add(&all, "s", "body");
    if (markup) g_variant_builder_add(&all, "s", "body-markup");
    return g_variant_new("(as)", &all);
}

}  // namespace

// Returns only when the service is registered and has asked for its name, so a watcher started
// afterwards finds it.
NotificationServer::NotificationServer(const std::string& address, bool markup, bool answersCapabilities)
    : markup_(markup), answersCapabilities_(answersCapabilities), context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
    std::promise<void> started;
    thread_ = std::thread([&] {
        // Has to come before the object is registered: GLib delivers the calls to the context that
        // is the thread's default at that moment.
        g_main_context_push_thread_default(context_);
        bus_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(interfaceXml, nullptr);
        static const GDBusInterfaceVTable table = {called, nullptr, nullptr, {}};
        // The object is put up before the name is requested, so whoever sees the name can already
        // call it.
        g_dbus_connection_register_object(bus_, "/org/freedesktop/Notifications", node->interfaces[0], &table, this,
                                          nullptr, nullptr);
        g_dbus_node_info_unref(node);
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            nullptr);
        if (reply != nullptr) g_variant_unref(reply);
        started.set_value();
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    });
    started.get_future().wait();
}

NotificationServer::~NotificationServer() {
    // The thread uses the bus and the loop, so it is stopped and joined before they are released.
    g_main_loop_quit(loop_);
    thread_.join();
    g_object_unref(bus_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

// Runs on the server's thread, while the test reads from its own; hence the lock around what they
// share.
void NotificationServer::called(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* server = static_cast<NotificationServer*>(self);
    if (g_strcmp0(method, "Notify") == 0) {
        const gchar *app, *icon, *title, *body;
        guint32 replaces;
        GVariantIter* actions;
        GVariant* hints;
        gint32 timeout;
        // The strings point into the parameters and are not freed here, whereas the iterator and
        // the hints belong to this function and are released below.
        g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &title, &body, &actions, &hints,
                      &timeout);
        Notice notice{0, app, icon, title, body, {}, std::chrono::steady_clock::now()};
        const gchar* action;
        while (g_variant_iter_loop(actions, "&s", &action)) notice.actions.emplace_back(action);
        g_variant_iter_free(actions);
        g_variant_unref(hints);
        {
            std::lock_guard lock(server->mutex_);
            // The first notice gets 1, the second 2, so an id is the place in the list plus one,
            // and 0 is not given out. A notice that replaces another also gets a new entry.
            notice.id = static_cast<std::uint32_t>(server->notices_.size() + 1);
            server->notices_.push_back(notice);
        }
        server->changed_.notify_all();
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", notice.id));
    } else if (g_strcmp0(method, "GetCapabilities") == 0) {
        // The same lock as in answerCapabilities(), so a question is either answered at once or
        // stored where that call will find it.
        std::lock_guard lock(server->mutex_);
        if (server->answersCapabilities_) {
            g_dbus_method_invocation_return_value(invocation, capabilities(server->markup_));
        } else {
            // Kept without a reply, so the asker goes on waiting until answerCapabilities() is
            // called.
            server->askedCapabilities_ = invocation;
        }
    } else if (g_strcmp0(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "stand-in", "tests", "1", "1.2"));
    } else {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

void NotificationServer::answerCapabilities() {
    std::lock_guard lock(mutex_);
    // Questions that come later are answered straight away; the one already waiting is answered
    // next and then forgotten, because replying gives up the invocation.
    answersCapabilities_ = true;
    if (askedCapabilities_ != nullptr) g_dbus_method_invocation_return_value(askedCapabilities_, capabilities(markup_));
    askedCapabilities_ = nullptr;
}

std::vector<NotificationServer::Notice> NotificationServer::notices() const {
    std::lock_guard lock(mutex_);
    return notices_;
}

// Waits for at least this many. After a minute it fails the test but still returns what came,
// which may be fewer, so check the size before using an index.
std::vector<NotificationServer::Notice> NotificationServer::waitFor(std::size_t count) const {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::minutes(1), [&] { return notices_.size() >= count; })) {
        ADD_FAILURE() << "still waiting for notice " << count << "; " << notices_.size() << " came";
    }
    return notices_;
}

void NotificationServer::invoke(std::uint32_t id, const std::string& action) const {
    g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                  "ActionInvoked", g_variant_new("(us)", id, action.c_str()), nullptr);
    // Sends the signal out before returning, so the test need not wait for the connection to get
    // round to it.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
}

WatchProcess::WatchProcess(const Mac& mac) {
    const std::string program = mac.helpers() + "/corvellseal";
    const std::vector<std::string> variables = mac.environment();
    std::vector<char*> envp;
    // Built before the fork, since memory should not be allocated in the child of a process with
    // several threads. The pointers lead into the strings above, which must therefore live until
    // execve.
    for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    const std::string said = mac.root() + "/watch.err";
    pid_ = ::fork();
    // The two capabilities are dropped so that file permissions hold for the watcher even when the
    // tests run as root.
    if (pid_ == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int err = ::open(said.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        // As a session starts it: none of the test's own files open, which would keep a file
        // the test is writing from ever being closed.
        ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
        ::prctl(PR_CAPBSET_DROP, 1 /* CAP_DAC_OVERRIDE */, 0, 0, 0);
        ::prctl(PR_CAPBSET_DROP, 2 /* CAP_DAC_READ_SEARCH */, 0, 0, 0);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("watch"), nullptr};
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
}

WatchProcess::~WatchProcess() {
    // Once wait() has collected the process its number may belong to another one, which must not
    // be killed.
    if (ended_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void WatchProcess::signal(int number) const { ::kill(pid_, number); }

// Returns the exit code, or 128 plus the signal that ended it, so SIGKILL (9) gives 137. On a
// timeout it returns -1 and leaves ended_ unset, so the destructor still kills the process.
int WatchProcess::wait() {
    int status = 0;
    if (!waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, "the watcher to end")) return -1;
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {

std::string privateFolder(const std::string& folder) {
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

}  // namespace

// The folder is made inside the initializer because the bus puts its socket there as soon as it is
// constructed.
Desktop::Desktop(Mac::Reader reader) : mac_(reader), bus_(privateFolder(mac_.root() + "/run")) {
    mac_.putEnvironment("XDG_RUNTIME_DIR=" + mac_.root() + "/run");
    mac_.putEnvironment("XDG_CONFIG_HOME=" + mac_.home() + "/.config");
    mac_.putEnvironment("DBUS_SESSION_BUS_ADDRESS=" + bus_.address());
    const std::string tolvane = "Tolvane.app/Contents/MacOS/Tolvane";
    std::filesystem::create_directories(mac_.path("Tolvane.app/Contents/MacOS"));
    // Writes one path per line to a temporary file and then renames it, so opened() sees either
    // nothing or the complete list.
    mac_.write(tolvane,
               "#!/bin/sh\nfor f in \"$@\"; do printf '%s\\n' \"$f\"; done >> \"$HOME/opened.tmp\"\n"
               "mv \"$HOME/opened.tmp\" \"$HOME/opened\"\n");
    ::chmod(mac_.path(tolvane).c_str(), 0755);
    std::filesystem::create_directories(mac_.path("staging"));
}

// Returns the key of this Mac. Without approval the Mac stays in the waiting state.
std::string Desktop::join(const Company& company, const std::vector<std::string>& flags, bool approve) const {
    const nlohmann::json desk =
        mac_.window({"join", "--line", company.setupLine("Marketing", flags), "--department", "Marketing"}).last();
    EXPECT_EQ(desk.value("mode", ""), "waiting") << desk.dump();
    const std::string key = desk.value("key", "");
    if (approve) {
        EXPECT_EQ(company.approve(key).status, 0);
        EXPECT_EQ(mac_.state().value("mode", ""), "ready");
    }
    // Joining may already have started a watcher. It is killed and its lock awaited, so that one
    // started by the test does not find the lock taken.
    if (auto started = FileLock::holder(lock())) {
        ::kill(*started, SIGKILL);
        waitUntil([&] { return !FileLock::holder(lock()); }, "the started watcher to end");
    }
    return key;
}

// The file is written and given its mode in staging and then renamed, so it appears in the folder
// complete and in one step, as a finished download does.
std::string Desktop::arrive(const std::string& folder, const std::string& name, const std::string& bytes,
                            mode_t mode) const {
    const std::string staged = mac_.write("staging/" + name, bytes);
    ::chmod(staged.c_str(), mode);
    const std::string path = folder + "/" + name;
    std::filesystem::rename(staged, path);
    return path;
}

// A log that does not exist yet gives an empty list; a line that is not valid JSON throws.
std::vector<nlohmann::json> Desktop::log() const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(mac_.engineFolder() + "/watch.log");
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Empty as long as the script has not run.
std::string Desktop::opened() const {
    std::ifstream in(mac_.home() + "/opened");
    return std::string(std::istreambuf_iterator<char>(in), {});
}
