/*
 * Asks the file manager over the session bus to select a file, and falls back to opening its
 * folder. The fallback runs at once when there is no bus, otherwise from the reply handler when
 * the call ends in an error.
 */
#include "show_in_file_manager.h"

#include "path_bytes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

namespace {

void openFolderOf(const QString& path, const std::function<void()>& failed) {
    // "/a/b.pdf" has its last slash at 2 and gives "/a"; "/b.pdf" has it at 0, where the text
    // before it would be empty, so the root is opened.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (!QDesktopServices::openUrl(paths::toUrl(slash > 0 ? path.first(slash) : QStringLiteral("/"))) && failed) {
        failed();
    }
}

}  // namespace

// Linux: the file managers' shared D-Bus interface.
void showInFileManager(const QString& path, std::function<void()> failed) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path, failed);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{paths::toUrl(path).toString(QUrl::FullyEncoded)} << QString();
    // Asked without waiting, so a slow file manager never holds up the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path, failed = std::move(failed)](QDBusPendingCallWatcher* done) {
        if (QDBusPendingReply<>(*done).isError()) {
            openFolderOf(path, failed);
        }
        // The watcher has no parent, so it must be released here, and later, since it is still
        // emitting its signal.
        done->deleteLater();
    });
}
