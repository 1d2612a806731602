#include "launch_files.h"

#include <QDir>
#include <QFileInfo>

namespace {

QUrl asPath(const QString& argument, const QDir& folder) {
    return QUrl::fromLocalFile(QDir::cleanPath(folder.absoluteFilePath(argument)));
}

// "file:///a", "https://b": a scheme of two or more letters before the colon. A file of that
// name in the folder still counts as a file.
bool looksLikeUrl(const QString& argument, const QDir& folder) {
    const QUrl url(argument);
    return url.isValid() && url.scheme().size() > 1 && !QFileInfo::exists(folder.absoluteFilePath(argument));
}

}  // namespace

QList<QUrl> launchFiles(const QStringList& arguments, const QString& folder) {
    const QDir here(folder);
    QList<QUrl> urls;
    bool options = true;
    for (const QString& argument : arguments) {
        if (argument.isEmpty()) {
            continue;
        }
        if (options && argument == "--") {
            options = false;
        } else if (options && argument.startsWith('-')) {
            continue;
        } else if (options && looksLikeUrl(argument, here)) {
            urls.append(QUrl(argument));
        } else {
            urls.append(asPath(argument, here));
        }
    }
    return urls;
}
