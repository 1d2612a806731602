/*
 * Holds notices back until it is known how their text must be written, then sends them without
 * waiting for the answer. tell() queues while asking_ is set; the service's reply, a failed reply
 * or the absence of the service releases the queue through showHeld(). The answer to each Notify
 * call brings an id, under which remember() keeps the files of that notice. A later ActionInvoked
 * signal with the same id finds them and starts the program. The callbacks share this state
 * without a lock, so they must stay on one thread.
 */
#include "fronts/watch/notifier.h"

#include "base/detached.h"
#include "base/files.h"
#include "operations/watching.h"

#include <memory>
#include <unistd.h>

namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* object = "/org/freedesktop/Notifications";
constexpr std::size_t rememberedActions = 100;

// Travels with one Notify call as its user data, because the id that the files are kept under is
// known only when the reply comes; shown() takes ownership and frees it.
struct Pending {
    Notifier* notifier;
    std::vector<std::string> files;
};

// The window's program: in the bundle beside the engine's folder, else the launcher on the path.
std::string tolvaneProgram() {
    // Two steps up from the running program: /x/Contents/Helpers/tool gives /x/Contents/Helpers,
    // then /x/Contents, and so /x/Contents/MacOS/Tolvane. An empty result means that no program
    // was found, and show() then offers no action.
    const std::string helpers = files::folderOf(watching::program());
    const std::string bundled = files::join(files::folderOf(helpers), "MacOS/Tolvane");
    if (::access(bundled.c_str(), X_OK) == 0) return bundled;
    gchar* found = g_find_program_in_path("tolvane");
    std::string path = found != nullptr ? found : "";
    g_free(found);
    return path;
}

}  // namespace

Notifier::Notifier(std::function<void()> signedOut) : signedOut_(std::move(signedOut)), tolvane_(tolvaneProgram()) {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus_ == nullptr) return;
    // GLib would otherwise end the process when the session bus closes, before signedOut_ could
    // finish the work in hand.
    g_dbus_connection_set_exit_on_close(bus_, FALSE);
    g_signal_connect(bus_, "closed", G_CALLBACK(closed), this);
    // GLib calls one of appeared and vanished soon after this even if nothing changes, so the
    // first notices do not wait in held_ for a service that is absent.
    nameWatch_ = g_bus_watch_name_on_connection(bus_, service, G_BUS_NAME_WATCHER_FLAGS_NONE, appeared, vanished, this,
                                                nullptr);
    subscription_ = g_dbus_connection_signal_subscribe(bus_, service, service, nullptr, object, nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, signal, this, nullptr);
}

Notifier::~Notifier() {
    if (bus_ == nullptr) return;
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    g_bus_unwatch_name(nameWatch_);
    g_signal_handlers_disconnect_by_data(bus_, this);
    g_object_unref(bus_);
}

void Notifier::appeared(GDBusConnection* bus, const gchar*, const gchar* owner, gpointer self) {
    auto* notifier = static_cast<Notifier*>(self);
    notifier->owner_ = owner;
    // A new owner may treat markup differently from the last one, so notices are held again until
    // it has answered.
    notifier->asking_ = true;
    g_dbus_connection_call(bus, service, object, service, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, capabilities, self);
}

void Notifier::vanished(GDBusConnection*, const gchar*, gpointer self) {
    auto* notifier = static_cast<Notifier*>(self);
    notifier->owner_.clear();
    // The ids were given out by the service that has gone; a successor may use the same numbers
    // for other notices, and a click there must not open these files.
    notifier->actions_.clear();
    notifier->order_.clear();
    // Sent all the same: the bus may start a service for them.
    notifier->markup_ = false;
    notifier->showHeld();
}

void Notifier::capabilities(GObject* bus, GAsyncResult* result, gpointer self) {
    auto* notifier = static_cast<Notifier*>(self);
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (reply == nullptr) {
        // An error in place of the list still has to release the queue; the text then goes out
        // unescaped, as for a service without "body-markup".
        notifier->markup_ = false;
        notifier->showHeld();
        return;
    }
    GVariantIter* all = nullptr;
    const gchar* capability = nullptr;
    g_variant_get(reply, "(as)", &all);
    bool markup = false;
    while (g_variant_iter_loop(all, "&s", &capability)) markup = markup || g_strcmp0(capability, "body-markup") == 0;
    g_variant_iter_free(all);
    g_variant_unref(reply);
    notifier->markup_ = markup;
    notifier->showHeld();
}

void Notifier::showHeld() {
    // Cleared before the queue is sent, so that a later tell() goes straight to show().
    asking_ = false;
    std::vector<Notice> held = std::move(held_);
    held_.clear();
    for (const Notice& notice : held) show(notice);
}

void Notifier::tell(const Notice& notice) {
    if (bus_ == nullptr) return;
    if (asking_) {
        held_.push_back(notice);
        return;
    }
    show(notice);
}

void Notifier::show(const Notice& notice) {
    // A server that reads markup would take a file name's "<" or "&" for it.
    gchar* body = markup_ ? g_markup_escape_text(notice.body.c_str(), -1) : g_strdup(notice.body.c_str());
    // The list holds pairs, a key followed by its label, so the strings must be added two at a
    // time. The keys are the ones that signal() compares.
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    if (!tolvane_.empty() && !notice.open.empty()) {
        // A click on the notice, and a button for the desktops that show no button for a click.
        g_variant_builder_add(&actions, "s", "default");
        g_variant_builder_add(&actions, "s", "Open in Tolvane");
        g_variant_builder_add(&actions, "s", "open");
        g_variant_builder_add(&actions, "s", "Open in Tolvane");
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("org.tolvane.Tolvane"));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
    // The variant takes over both builders and copies the strings, which is why body can be freed
    // right after. The 0 replaces no earlier notice, and the -1 leaves the time on screen to the
    // service.
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", "Tolvane", 0u, "org.tolvane.Tolvane",
                                         notice.title.c_str(), body, &actions, &hints, -1);
    g_free(body);
    g_dbus_connection_call(bus_, service, object, service, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, shown, new Pending{this, notice.open});
}

void Notifier::send() {
    // The calls made by show() are only queued on the connection; a process that ended without
    // this flush could lose them.
    if (bus_ != nullptr && !g_dbus_connection_is_closed(bus_)) g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
}

void Notifier::shown(GObject* bus, GAsyncResult* result, gpointer pending) {
    // Owned from the first line, so that it is freed on the early return for a failed call too.
    std::unique_ptr<Pending> told(static_cast<Pending*>(pending));
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (reply == nullptr) return;
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    told->notifier->remember(id, std::move(told->files));
}

// Keeps the newest 100 ids: the 101st pushes out the oldest. An id whose notice was closed earlier
// is still in order_ and counts towards the 100; erasing it again from actions_ does nothing.
void Notifier::remember(std::uint32_t id, std::vector<std::string> files) {
    actions_[id] = std::move(files);
    order_.push_back(id);
    while (order_.size() > rememberedActions) {
        actions_.erase(order_.front());
        order_.pop_front();
    }
}

void Notifier::signal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* member,
                      GVariant* parameters, gpointer self) {
    auto* notifier = static_cast<Notifier*>(self);
    // Anyone on the bus may send a signal that looks like the service's; only its owner counts.
    if (notifier->owner_.empty() || g_strcmp0(sender, notifier->owner_.c_str()) != 0) return;
    // The type is checked before unpacking, because g_variant_get treats a format that does not
    // fit the value as a programming error. The same holds for the other signal below.
    if (g_strcmp0(member, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        guint32 id = 0;
        const gchar* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        auto found = notifier->actions_.find(id);
        const bool opens = g_strcmp0(action, "default") == 0 || g_strcmp0(action, "open") == 0;
        // An id that is not in the map is ignored: the service broadcasts the clicks on other
        // programs' notices as well.
        if (found != notifier->actions_.end() && opens) notifier->open(found->second);
    } else if (g_strcmp0(member, "NotificationClosed") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 id = 0, reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        notifier->actions_.erase(id);
    }
}

void Notifier::open(const std::vector<std::string>& files) const {
    // The program comes first and each path is a word of its own, so a name with spaces stays one
    // argument.
    std::vector<std::string> words = {tolvane_};
    words.insert(words.end(), files.begin(), files.end());
    startDetached(words);
}

void Notifier::closed(GDBusConnection*, gboolean, GError*, gpointer self) { static_cast<Notifier*>(self)->signedOut_(); }
