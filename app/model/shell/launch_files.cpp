#include "launch_files.h"

#include "path_bytes.h"

#include <QDir>

#include <sys/stat.h>

namespace {

// The path an argument names, taken from `folder` when relative; only the text is worked on,
// so the path keeps its bytes.
QString absolute(const QString& argument, const QString& folder) {
    return QDir::cleanPath(argument.startsWith(u'/') ? argument : folder + u'/' + argument);
}

QUrl asPath(const QString& argument, const QString& folder) { return paths::toUrl(absolute(argument, folder)); }

bool exists(const QString& path) {
    struct stat info {};
    return ::stat(paths::toBytes(path).constData(), &info) == 0;
}

// "file:///a", "https://b": a scheme of two or more letters before the colon. A file of that
// name in the folder still counts as a file.
bool looksLikeUrl(const QString& argument, const QString& folder) {
    const QUrl url(argument);
    return url.isValid() && url.scheme().size() > 1 && !exists(absolute(argument, folder));
}

}  // namespace

QList<QUrl> launchFiles(const QStringList& arguments, const QString& folder) {
    const QString& here = folder;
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
