#include "window.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QVBoxLayout>

Window::Window(QWidget* content) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Tolvane"));

    // The layout gives the window its content's minimum size.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);

    // The standard window and application commands; there is no New and no Help.
    auto* close = new QAction(this);
    close->setShortcuts(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
    auto* quit = new QAction(this);
    // Qt's theme for an unknown desktop gives Quit no key; people expect Ctrl+Q there too.
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty()) {
        quitKeys = {QKeySequence(Qt::CTRL | Qt::Key_Q)};
    }
    quit->setShortcuts(quitKeys);
    // Quitting is closing the one window, so that it ends the way closing does.
    connect(quit, &QAction::triggered, this, &QWidget::close, Qt::QueuedConnection);
    addAction(quit);

    resize(760, 700);
}

void Window::bringToFront(const QString& token) {
    // Qt's Wayland client takes the token from here on the next activation and then drops it.
    if (!token.isEmpty() && QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    }
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}
