#pragma once

#include "fronts/watch/telling.h"

#include <gio/gio.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Desktop notifications through the freedesktop notification service on the session bus, with
// an action that opens Tolvane on the files told of. Runs on the main loop's thread. Without a
// session bus or a notification service it tells nothing; the log keeps the outcomes then.
class Notifier final {
public:
    // `signedOut` is called when the session bus goes away: the user has signed out.
    explicit Notifier(std::function<void()> signedOut);
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    ~Notifier();

    void tell(const Notice& notice);
    // Hands what was told to the bus before the watcher ends.
    void send();

private:
    static void appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer self);
    static void vanished(GDBusConnection*, const gchar*, gpointer self);
    static void capabilities(GObject* bus, GAsyncResult* result, gpointer self);
    static void shown(GObject* bus, GAsyncResult* result, gpointer pending);
    static void signal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* member,
                       GVariant* parameters, gpointer self);
    static void closed(GDBusConnection*, gboolean, GError*, gpointer self);

    void show(const Notice& notice);
    void showHeld();
    void remember(std::uint32_t id, std::vector<std::string> files);
    void open(const std::vector<std::string>& files) const;

    std::function<void()> signedOut_;
    GDBusConnection* bus_ = nullptr;
    guint nameWatch_ = 0;
    guint subscription_ = 0;
    std::string owner_;  // the unique name that holds the service now; only it is listened to
    bool markup_ = false;
    // Until the service says whether it reads markup, or that there is none, notices wait: sent
    // too soon, a name's "&" or "<" would be taken for markup.
    bool asking_ = true;
    std::vector<Notice> held_;
    std::map<std::uint32_t, std::vector<std::string>> actions_;
    std::deque<std::uint32_t> order_;
    std::string tolvane_;
};
