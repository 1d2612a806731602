#pragma once

// What the screen tests share: a model with a fake desktop, ways to bring the model into a
// given state through fake engine answers, and waits that never rely on timing.

#include "desktop.h"
#include "fake_engine.h"
#include "model.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace screens_test {

// Records what the model asks of the desktop; the open panel answers with `chosen`.
class FakeDesktop final : public Desktop {
public:
    void openFile(const QString& path) override { opened.append(path); }
    void showFile(const QString& path, std::function<void()> failed) override {
        shown.append(path);
        if (!showable) {
            failed();
        }
    }
    std::optional<QList<QUrl>> chooseFiles(bool folders, const QString& confirm) override {
        panels.append({folders, confirm});
        return chosen;
    }

    struct Panel {
        bool folders;
        QString confirm;
    };
    QStringList opened;
    QStringList shown;
    // Whether a file manager or the folder opens when a file is shown.
    bool showable = true;
    QList<Panel> panels;
    std::optional<QList<QUrl>> chosen;
};

// Runs the event loop until `done` holds; fails the test after a minute, far beyond any real wait.
bool waitFor(const std::function<bool()>& done, int seconds = 60);

// Lets posted work, layouts and deferred deletions run until nothing is left of them.
void settle();

// A desk line as the engine prints it. `extra` is more JSON members, with a leading comma.
QByteArray desk(const QString& mode, bool practice = false, bool canSeal = true, const QByteArray& extra = {});

// An answer line: good ones are "VERIFIED" and "Verified"; others are not ok.
QByteArray answer(const QString& file, const QString& status, const QString& label, const QString& reason,
                  const QByteArray& extra = {});
QByteArray good(const QString& file, const QByteArray& extra = {});
QByteArray files(const QStringList& paths);
QByteArray done(const QString& summary);

// Loads the model with the engine answering `line`, and waits for it.
void load(Model& m, const QByteArray& line);
// Runs a check whose engine prints `lines`, and waits for its end.
void check(Model& m, const QStringList& paths, const QList<QByteArray>& lines, bool example = false);
// Starts a check whose engine prints `lines` and then stalls, and waits for the counts.
void checkBusy(Model& m, const QStringList& paths, const QList<QByteArray>& lines, int done, int total);

// A widget shown in a window of its own, `width` wide, laid out and painted.
void showAt(QWidget& widget, int width, int height = 0);
QImage shot(QWidget& widget);
QColor pixel(QWidget& widget, QPoint at);

// The children of `root` of type T that show while `root` shows, in the order they were made.
template <class T>
QList<T*> shown(const QWidget& root) {
    QList<T*> all;
    for (T* child : root.findChildren<T*>()) {
        if (child->isVisibleTo(&root)) {
            all.append(child);
        }
    }
    return all;
}
// The words of the kit's texts on show, and the labels of the pills on show.
QStringList texts(const QWidget& root);
QStringList pills(const QWidget& root);

// The first child of `root` of type T whose accessible or visible text is `text`.
template <class T>
T* find(QWidget& root, const QString& text) {
    for (T* child : root.findChildren<T*>()) {
        if (child->accessibleName() == text || child->property("text").toString() == text) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace screens_test
