/*
 * Tests each URL by scheme, host and path in turn; one that fails is skipped silently, so the
 * result may be shorter or empty.
 */
#include "file_urls.h"

#include "path_bytes.h"

#include <QDir>

QStringList localPaths(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            continue;
        }
        const QString host = url.host();
        if (!host.isEmpty() && host != QLatin1String("localhost")) {
            continue;
        }
        const QString path = paths::fromUrl(url);
        if (QDir::isAbsolutePath(path)) {
            paths.append(path);
        }
    }
    return paths;
}
