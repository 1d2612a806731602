#include "system_desktop.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Takes the URLs that Qt would hand to the desktop's default applications.
class Opened final : public QObject {
    Q_OBJECT

public:
    Opened() { QDesktopServices::setUrlHandler("file", this, "take"); }
    ~Opened() override { QDesktopServices::unsetUrlHandler("file"); }

    QList<QUrl> urls;

public slots:
    void take(const QUrl& url) { urls << url; }
};

// A file manager on the session bus that only notes what it was asked to show.
class FileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<std::pair<QStringList, QString>> asked;

public slots:
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString& startup) { asked.append({uris, startup}); }
};

// A session bus of this test's own, so nothing reaches the desktop the tests run on.
// It knows no services to start, so no file manager installed here can answer.
struct PrivateBus {
    QTemporaryDir place;
    QProcess daemon;

    bool start() {
        QFile config(place.filePath("bus.conf"));
        if (!config.open(QIODevice::WriteOnly)) {
            return false;
        }
        config.write("<busconfig><type>session</type><listen>unix:dir=" + place.path().toUtf8() +
                     "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>");
        config.close();
        daemon.start("dbus-daemon", {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        // The address ends with the bus's id, 32 hexadecimal digits.
        const QRegularExpression whole("^unix:\\S*guid=[0-9a-f]{32}");
        QByteArray printed;
        if (!daemon.waitForStarted(60'000) || !QTest::qWaitFor([&] {
                printed += daemon.readAllStandardOutput();
                return whole.match(QString::fromUtf8(printed)).hasMatch();
            }, 60'000)) {
            return false;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", whole.match(QString::fromUtf8(printed)).captured().toUtf8());
        return QDBusConnection::sessionBus().isConnected();
    }
    ~PrivateBus() {
        daemon.kill();
        daemon.waitForFinished();
    }
};

TEST(SystemDesktop, OpensAFileWithItsDefaultApplication) {
    Opened opened;
    SystemDesktop().openFile("/files/a b.pdf");
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile("/files/a b.pdf")});
}

TEST(SystemDesktop, ShowsTheFileInTheFileManagerOrElseOpensItsFolder) {
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    QDBusConnection session = QDBusConnection::sessionBus();
    FileManager manager;
    ASSERT_TRUE(session.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(session.registerService("org.freedesktop.FileManager1"));
    Opened opened;
    SystemDesktop desktop;

    desktop.showFile("/files/caf\u00e9 1.pdf", {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.asked.isEmpty(); }, 60'000));
    EXPECT_EQ(manager.asked.front().first, QStringList{"file:///files/caf%C3%A9%201.pdf"});
    EXPECT_EQ(manager.asked.front().second, "");

    // With no file manager on the bus the folder opens; replies come in order, so by then the
    // first request would have opened a folder too had it failed.
    ASSERT_TRUE(session.unregisterService("org.freedesktop.FileManager1"));
    desktop.showFile("/other/b.pdf", {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.urls.isEmpty(); }, 60'000));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile("/other")});
    EXPECT_EQ(manager.asked.size(), 1);
}

TEST(SystemDesktop, WithoutASessionBusShowOpensTheFolder) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tolvane-test-bus");
    if (QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "this process reached a bus in an earlier test";
    }
    Opened opened;
    SystemDesktop().showFile("/files/a.pdf", {});
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile("/files")});
}

}  // namespace

#include "system_desktop_tests.moc"
