/*
 * Drives the model with fake engine output for the screen tests and reads back what its widgets
 * show. The JSON helpers build single lines, which load, check and checkBusy give to the fake
 * engine before they call the model. They then pump the event loop through waitFor until the
 * expected state is seen. On success it ends with settle, so a test looks at widgets whose posted
 * work has run.
 */
#include "screen_world.h"

#include "kit/pill.h"
#include "kit/text.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace screens_test {

bool waitFor(const std::function<bool()>& done, int seconds) {
    QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        // The condition is tested before the clock, so one that already holds succeeds even with
        // zero seconds.
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "waited too long";
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the loop from using a whole processor while other work goes on.
        QTest::qSleep(2);
    }
    settle();
    return true;
}

void settle() {
    for (int round = 0; round < 4; ++round) {
        // A plain processEvents call leaves deferred deletions waiting, so they are sent by hand.
        // Several rounds are run because a deletion or a layout can post further work.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QByteArray desk(const QString& mode, bool practice, bool canSeal, const QByteArray& extra) {
    QJsonObject o{{"mode", mode}, {"practice", practice}, {"canCheck", true}, {"canSeal", canSeal}};
    QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (!extra.isEmpty()) {
        // The closing brace comes off so that members can follow: {"a":1} with the extra ,"b":2
        // becomes {"a":1,"b":2}.
        line.chop(1);
        line += extra + "}";
    }
    return line;
}

QByteArray answer(const QString& file, const QString& status, const QString& label, const QString& reason,
                  const QByteArray& extra) {
    // Both words must match: "VERIFIED" with another label still gives ok as false.
    const bool ok = status == "VERIFIED" && label == "Verified";
    QJsonObject o{{"file", file}, {"name", file.section('/', -1)}, {"status", status}, {"ok", ok},
                  {"label", label}, {"reason", reason}};
    QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (!extra.isEmpty()) {
        line.chop(1);
        line += extra + "}";
    }
    return line;
}

QByteArray good(const QString& file, const QByteArray& extra) {
    return answer(file, "VERIFIED", "Verified", "Sealed by Legal, and nothing changed since.", extra);
}

QByteArray files(const QStringList& paths) {
    return QJsonDocument(QJsonObject{{"files", QJsonArray::fromStringList(paths)}}).toJson(QJsonDocument::Compact);
}

QByteArray done(const QString& summary) {
    return QJsonDocument(QJsonObject{{"done", true}, {"summary", summary}}).toJson(QJsonDocument::Compact);
}

void load(Model& m, const QByteArray& line) {
    fake::prints({line});
    // A flag works whether the callback runs inside load or later from the event loop.
    bool finished = false;
    m.load([&] { finished = true; });
    waitFor([&] { return finished; });
}

void check(Model& m, const QStringList& paths, const QList<QByteArray>& lines, bool example) {
    fake::prints(lines);
    m.check(paths, example);
    // Every state other than Busy counts as the end, so the wait is over at once if the model is
    // not busy when check returns.
    waitFor([&] { return !std::holds_alternative<checking::Busy>(m.checking()); });
}

void checkBusy(Model& m, const QStringList& paths, const QList<QByteArray>& lines, int done, int total) {
    fake::stalls(lines);
    m.check(paths, false);
    waitFor([&] {
        // The pointer is fetched anew in each round, since it is null outside Busy and the state
        // may change between rounds.
        const auto* busy = std::get_if<checking::Busy>(&m.checking());
        return busy && busy->done == done && busy->total == total;
    });
}

void showAt(QWidget& widget, int width, int height) {
    // Qt answers -1 for a widget whose height does not follow its width, hence the floor of 1.
    widget.resize(width, height > 0 ? height : std::max(1, widget.heightForWidth(width)));
    widget.show();
    // Measured again once shown, because showing applies styles and layouts that can change the
    // height.
    if (height <= 0 && widget.hasHeightForWidth()) {
        widget.resize(width, widget.heightForWidth(width));
    } else if (height <= 0) {
        widget.resize(width, widget.sizeHint().height());
    }
    settle();
}

QStringList texts(const QWidget& root) {
    QStringList all;
    for (const Text* text : shown<Text>(root)) {
        all.append(text->text());
    }
    return all;
}

QStringList pills(const QWidget& root) {
    QStringList all;
    for (const Pill* pill : shown<Pill>(root)) {
        all.append(pill->text());
    }
    return all;
}

QImage shot(QWidget& widget) { return widget.grab().toImage(); }

QColor pixel(QWidget& widget, QPoint at) {
    const QImage image = shot(widget);
    // Widget points are logical and image points physical: at a ratio of 2, the point (10, 5)
    // reads the pixel (20, 10).
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(QPoint(int(at.x() * ratio), int(at.y() * ratio)));
}

}  // namespace screens_test
