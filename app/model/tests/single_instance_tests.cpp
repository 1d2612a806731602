#include "handoff.h"
#include "single_instance.h"

#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A runtime folder of the test's own, as a desktop session gives each user one.
struct Runtime {
    QTemporaryDir place;
    Runtime() { qputenv("XDG_RUNTIME_DIR", place.path().toUtf8()); }
};

// What a crashed Tolvane leaves: a socket file nobody listens on.
void leaveDeadSocket(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    ASSERT_TRUE(QFile::exists(path));
}

// ...and a launch lock held by a process that is gone: Qt's own lock, with a dead owner.
void leaveDeadLock(const QString& path) {
    QProcess gone;
    qint64 pid = 0;
    QObject::connect(&gone, &QProcess::started, [&] { pid = gone.processId(); });
    gone.start("true", QStringList{});
    ASSERT_TRUE(gone.waitForFinished(60'000));
    ASSERT_NE(pid, 0);

    QLockFile scratch(path + ".scratch");
    ASSERT_TRUE(scratch.tryLock());
    QFile held(path + ".scratch");
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = held.readAll().split('\n');
    lines[0] = QByteArray::number(pid);
    QFile lock(path);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(lines.join('\n'));
}

TEST(SingleInstance, TakesOverWhatACrashedInstanceLeftAndListensOnlyForThisUser) {
    Runtime runtime;
    const QString channel = SingleInstance::channelPath();
    ASSERT_TRUE(channel.startsWith(runtime.place.path() + "/"));
    leaveDeadSocket(channel);
    leaveDeadLock(channel + ".lock");

    SingleInstance instance;
    ASSERT_EQ(instance.start({"/files/own.pdf"}, ""), SingleInstance::Launch::first);
    EXPECT_FALSE(QFile::exists(channel + ".lock")) << "the lock is held only while a launch decides";
    EXPECT_EQ(QFile::permissions(channel) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                             QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());

    QList<std::pair<QStringList, QString>> received;
    QObject::connect(&instance, &SingleInstance::received,
                     [&](const QStringList& paths, const QString& token) { received.append({paths, token}); });

    QLocalSocket later;
    later.connectToServer(channel);
    ASSERT_TRUE(later.waitForConnected(60'000));
    later.write(Handoff{"token-7", {"/files/a.pdf", "/files/b c.pdf"}}.encode());
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.bytesAvailable() > 0; }, 60'000));
    EXPECT_EQ(later.read(1), "\1");
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front().first, QStringList({"/files/a.pdf", "/files/b c.pdf"}));
    EXPECT_EQ(received.front().second, "token-7");

    // A message that can never be whole ends the connection and hands over nothing.
    QLocalSocket broken;
    broken.connectToServer(channel);
    ASSERT_TRUE(broken.waitForConnected(60'000));
    broken.write(QByteArray(4, '\0'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return broken.state() == QLocalSocket::UnconnectedState; }, 60'000));
    EXPECT_EQ(broken.bytesAvailable(), 0);
    EXPECT_EQ(received.size(), 1);
}

// What a launch by user `uid` hears from the channel at `path`: 1 when the running Tolvane took
// its files, 0 when it was turned away, 2 when it could not even connect. Runs in a child that
// becomes that user.
int launchAs(uid_t uid, const QString& path) {
    const QByteArray message = Handoff{"", {"/files/theirs.pdf"}}.encode();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::copy(name.begin(), name.end(), address.sun_path);
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(uid) != 0 || setuid(uid) != 0) {
            _exit(3);
        }
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            _exit(2);
        }
        char answer = 0;
        // A launch turned away may find the channel closed before it has written: that is no
        // signal to die of, only a launch that did not get through.
        const bool sent = send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL) == message.size();
        _exit(sent && read(fd, &answer, 1) == 1 && answer == 1 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, ALaunchOfAnotherUserIsTurnedAwayEvenWhenItReachesTheChannel) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    Runtime runtime;
    SingleInstance instance;
    ASSERT_EQ(instance.start({}, ""), SingleInstance::Launch::first);
    int received = 0;
    QObject::connect(&instance, &SingleInstance::received, [&] { ++received; });
    const QString channel = SingleInstance::channelPath();

    // Open the folder and the socket to everyone, so that only the peer check stands between.
    ASSERT_EQ(chmod(QFile::encodeName(runtime.place.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(channel).constData(), 0777), 0);
    const uid_t nobody = 65534;
    EXPECT_EQ(launchAs(nobody, channel), 0);
    EXPECT_EQ(received, 0);
    EXPECT_EQ(launchAs(geteuid(), channel), 1) << "this user's own launch still gets through";
    EXPECT_EQ(received, 1);
}

}  // namespace
