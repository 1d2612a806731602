#pragma once

// What the tests of the seal and setup pages share: a desktop that records what it is asked, a
// model fed by a fake engine, an engine that keeps every call it gets, and ways to look at a
// page the way a person sees it.

#include "desktop.h"
#include "model.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>

class Pill;

namespace pages {

// Records the paths it was asked to show or open; the open panel is always cancelled.
class FakeDesktop final : public Desktop {
public:
    void openFile(const QString& path) override { opened.append(path); }
    void showFile(const QString& path, std::function<void()>) override { shown.append(path); }
    std::optional<QList<QUrl>> chooseFiles(bool, const QString&) override { return std::nullopt; }

    QStringList opened;
    QStringList shown;
};

// A desk line of this computer's state, with the optional keys given as JSON members
// (for instance R"("madeBy":"Ana")").
QByteArray deskLine(const QString& mode, bool canSeal, const QStringList& members = {});

// Makes the fake engine print `line` and has the model load it, waiting until it has.
void loadDesk(Model& m, const QByteArray& line);

// An engine that keeps the arguments of every call it gets, then runs `body` (shell). In the
// body, $4 is the setup line of a "read-line" call.
void engine(const QByteArray& body);
// The calls the engine of `engine` got, oldest first, each as its arguments.
QList<QStringList> calls();

// Runs the event loop until `done` holds or `limit` has passed; says whether it holds.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));
// Runs the event loop for `time`.
void pass(std::chrono::milliseconds time);

// Shows `page` in a window of its own at the width of the window's page column.
void present(QWidget& page, int width = 576);

// Every text a person can see in `page`, top to bottom: titles, words and button labels.
QStringList shownTexts(const QWidget& page);
// The visible button labelled `label`, or null.
Pill* button(const QWidget& page, const QString& label);
// The labels of the visible buttons, in order.
QStringList buttons(const QWidget& page);

}  // namespace pages
