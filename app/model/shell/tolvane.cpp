#include "tolvane.h"

#include "engines.h"
#include "delegate.h"
#include "file_urls.h"
#include "launch_files.h"
#include "path_bytes.h"
#include "single_instance.h"
#include "window.h"

#include <QIcon>
#include <QStyle>
#include <QStyleFactory>

#include <unistd.h>

#include <memory>

namespace {

// The token a launcher hands the program it starts, so that its window may come to the front.
// Read before Qt starts, since Qt removes the X11 one from the environment.
QString activationToken() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(name);
        if (!token.isEmpty()) {
            return token;
        }
    }
    return {};
}

}  // namespace

Tolvane::Tolvane(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tolvane"));
    setDesktopFileName(QStringLiteral("org.tolvane.Tolvane"));
    setWindowIcon(QIcon(QStringLiteral(":/tolvane/icon.png")));
    // Tolvane has a light look only: Fusion with its own light palette, not the desktop's.
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    setPalette(style()->standardPalette());
    // The window closing does not end the application at once: a seal still under way would
    // lose what it has not written yet.
    setQuitOnLastWindowClosed(false);
    connect(this, &QGuiApplication::lastWindowClosed, this, &Tolvane::leave);
}

void Tolvane::leave() {
    emit leaving();
    // Called from a worker thread, so the quit is posted to this one; nothing here waits.
    Core::close([this] { QMetaObject::invokeMethod(this, &QCoreApplication::quit, Qt::QueuedConnection); });
}

int Tolvane::run(int argc, char** argv, const Content& content) {
    const QString token = activationToken();
    Tolvane application(argc, argv);
    // From the raw command line and working folder, not Qt's text of them, so that a file name
    // that is not UTF-8 keeps its bytes. Qt has taken its own options out of argv by now.
    QStringList given;
    for (int at = 1; at < argc; ++at) {
        given.append(paths::fromBytes(argv[at]));
    }
    const std::unique_ptr<char, decltype(&::free)> here(::getcwd(nullptr, 0), &::free);
    const QList<QUrl> urls = launchFiles(given, here ? paths::fromBytes(here.get()) : QStringLiteral("/"));

    SingleInstance instance;
    switch (instance.start(localPaths(urls), token)) {
    case SingleInstance::Launch::handedOff:
        return 0;
    case SingleInstance::Launch::unanswered:
        return 1;
    case SingleInstance::Launch::first:
        break;
    }

    Delegate::opened(urls);
    // A launch from now on starts a Tolvane of its own instead of handing its files to one leaving.
    connect(&application, &Tolvane::leaving, &instance, &SingleInstance::stop);
    Window window(content(Delegate::model()));
    connect(&instance, &SingleInstance::received, &window, [&window](const QStringList& paths, const QString& token) {
        window.bringToFront(token);
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls.append(paths::toUrl(path));
        }
        Delegate::opened(urls);
    });
    window.show();
    return exec();
}
