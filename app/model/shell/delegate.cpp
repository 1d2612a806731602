#include "delegate.h"

#include "file_urls.h"
#include "model.h"
#include "system_desktop.h"

Model& Delegate::model() {
    // Made once, by whoever asks first; the application never destroys them.
    static Model* const one = new Model(*new SystemDesktop);
    return *one;
}

void Delegate::opened(const QList<QUrl>& urls) {
    const QStringList paths = localPaths(urls);
    if (!paths.isEmpty()) {
        model().received(paths);
    }
}
