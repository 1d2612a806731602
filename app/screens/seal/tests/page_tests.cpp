/*
 * Sets up a page for a test and reads back what it shows and what it asked of the engine. deskLine
 * builds the state that loadDesk feeds to the model through the fake engine. engine() swaps that
 * program for a shell script which writes the arguments of each run to a file of its own, and
 * calls() reads those files back, so both must agree on the folder and the format. The reading
 * helpers share visible(), which fixes the order in which widgets are reported.
 */
#include "page_tests.h"

#include "fake_engine.h"
#include "kit/pill.h"
#include "kit/text.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTest>

#include <algorithm>

namespace pages {
namespace {

QString callsFolder() {
    return QFileInfo(fake::enginePath()).absolutePath() + "/calls";
}

// Widgets of type T that a person can see in `page`, top to bottom, then left to right.
template <class T>
QList<T*> visible(const QWidget& page) {
    QList<T*> found;
    for (T* widget : page.findChildren<T*>()) {
        if (widget->isVisibleTo(&page)) {
            found.append(widget);
        }
    }
    // Positions are mapped to the page because pos() is relative to each widget's own parent.
    // Widgets at the same point keep the order findChildren gave them.
    std::stable_sort(found.begin(), found.end(), [&page](T* a, T* b) {
        const QPoint pa = a->mapTo(&page, QPoint());
        const QPoint pb = b->mapTo(&page, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

}  // namespace

QByteArray deskLine(const QString& mode, bool canSeal, const QStringList& members) {
    QStringList all = {QStringLiteral(R"("mode":"%1")").arg(mode), QStringLiteral(R"("practice":false)"),
                       QStringLiteral(R"("canCheck":true)"),
                       QStringLiteral(R"("canSeal":%1)").arg(canSeal ? "true" : "false")};
    all += members;
    return ("{" + all.join(',') + "}").toUtf8();
}

void loadDesk(Model& m, const QByteArray& line) {
    fake::prints({line});
    QEventLoop loop;
    bool loaded = false;
    m.load([&] {
        loaded = true;
        loop.quit();
    });
    // The callback may already have run inside load; quit() does nothing before exec(), so
    // entering the loop then would hang.
    if (!loaded) {
        loop.exec();
    }
}

void engine(const QByteArray& body) {
    QDir(callsFolder()).removeRecursively();
    QDir().mkpath(callsFolder());
    // printf repeats its format for each argument and ends each with a NUL, so spaces and line
    // breaks inside an argument survive.
    const QByteArray script = "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$(mktemp '" + callsFolder().toUtf8() +
                              "/call-XXXXXXXX')\"\n" + body + "\n";
    QSaveFile file(fake::enginePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
        !file.commit()) {
        qFatal("cannot write the fake engine");
    }
}

QList<QStringList> calls() {
    QFileInfoList files = QDir(callsFolder()).entryInfoList(QDir::Files);
    // mktemp picks random names, so only the modification time tells which call came first.
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.fileTime(QFileDevice::FileModificationTime) < b.fileTime(QFileDevice::FileModificationTime);
    });
    QList<QStringList> all;
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        QList<QByteArray> parts = file.readAll().split('\0');
        // The NUL after the last argument leaves an empty piece: a, NUL, b, NUL splits into a, b
        // and an empty one. Dropping just that piece keeps arguments that are themselves empty.
        parts.removeLast();
        QStringList arguments;
        for (const QByteArray& part : parts) {
            arguments.append(QString::fromUtf8(part));
        }
        all.append(arguments);
    }
    return all;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return QTest::qWaitFor(done, int(limit.count()));
}

void pass(std::chrono::milliseconds time) {
    QTest::qWait(int(time.count()));
}

void present(QWidget& page, int width) {
    page.resize(width, std::max(page.heightForWidth(width), page.sizeHint().height()));
    page.show();
    QApplication::setActiveWindow(&page);
    if (!QTest::qWaitForWindowActive(&page, 60'000)) {
        qWarning("the test window did not become active");
    }
}

QStringList shownTexts(const QWidget& page) {
    QStringList texts;
    for (Text* text : visible<Text>(page)) {
        texts.append(text->text());
    }
    return texts;
}

Pill* button(const QWidget& page, const QString& label) {
    for (Pill* pill : visible<Pill>(page)) {
        if (pill->text() == label) {
            return pill;
        }
    }
    return nullptr;
}

QStringList buttons(const QWidget& page) {
    QStringList labels;
    for (Pill* pill : visible<Pill>(page)) {
        labels.append(pill->text());
    }
    return labels;
}

}  // namespace pages
