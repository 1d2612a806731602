#pragma once

#include "harness.h"

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <vector>

// What a test of the folder watcher needs of a desktop session: a session bus of its own, a
// stand-in notification service on it that keeps what it was sent, and the watcher as a process.

// Waits for a condition, checked again every few milliseconds, for at most a minute; fails the
// test with `what` when it never holds.
bool waitUntil(const std::function<bool()>& holds, const std::string& what);

class SessionBus final {
public:
    explicit SessionBus(const std::string& folder);
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    ~SessionBus();
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

class NotificationServer final {
public:
    // `answersCapabilities`: whether it says at once what it can show, or only when told to.
    explicit NotificationServer(const std::string& address, bool markup = false, bool answersCapabilities = true);
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;
    ~NotificationServer();

    struct Notice {
        std::uint32_t id = 0;
        std::string app, icon, title, body;
        std::vector<std::string> actions;
        std::chrono::steady_clock::time_point at;  // when it came
    };
    std::vector<Notice> notices() const;
    // The first `count` notices, once they have come.
    std::vector<Notice> waitFor(std::size_t count) const;
    // The user chose the action on notice `id`.
    void invoke(std::uint32_t id, const std::string& action) const;
    // Says what it can show, for a server that waits to be told to.
    void answerCapabilities();

private:
    static void called(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    bool markup_;
    bool answersCapabilities_;
    GDBusMethodInvocation* askedCapabilities_ = nullptr;
    GMainContext* context_;
    GMainLoop* loop_;
    GDBusConnection* bus_ = nullptr;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Notice> notices_;
    bool ready_ = false;
};

// `corvellseal watch` on a Mac, as the session starts it, but without the power to read past
// file permissions, as an ordinary user has none.
class WatchProcess final {
public:
    explicit WatchProcess(const Mac& mac);
    WatchProcess(const WatchProcess&) = delete;
    WatchProcess& operator=(const WatchProcess&) = delete;
    ~WatchProcess();

    pid_t pid() const { return pid_; }
    void signal(int number) const;
    // Its exit status once it has ended.
    int wait();

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

// A signed-in user's computer: a runtime folder and a session bus, and a stand-in for the
// window's program that notes the files it was opened on.
class Desktop final {
public:
    explicit Desktop(Mac::Reader reader = Mac::Reader::fake);

    const Mac& mac() const { return mac_; }
    const SessionBus& bus() const { return bus_; }
    std::string sealFolder() const { return mac_.home() + "/Tolvane Seal"; }
    std::string checkFolder() const { return mac_.home() + "/Tolvane Check"; }
    std::string lock() const { return mac_.root() + "/run/tolvane/watch.lock"; }

    // Joins the company's department; approved unless asked not to. Gives the waiting key. The
    // watcher that joining starts is ended: the tests start theirs as they need it.
    std::string join(const Company& company, const std::vector<std::string>& flags, bool approve = true) const;

    // A file that arrives whole in `folder`: written elsewhere, then moved in.
    std::string arrive(const std::string& folder, const std::string& name, const std::string& bytes,
                       mode_t mode = 0644) const;

    // What the watcher's log says, one record a line.
    std::vector<nlohmann::json> log() const;
    // The files the stand-in for the window was opened on, one a line.
    std::string opened() const;

private:
    Mac mac_;
    SessionBus bus_;
};
