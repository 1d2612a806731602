#include "fake_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QByteArray desk = R"({"mode":"ready","practice":false,"canCheck":true,"canSeal":true})";

using fake::eventually;

// Tolvane, from this test's bundle, so the engine it starts is the fake one, with a runtime
// folder of the test's own.
struct Launches {
    QTemporaryDir runtime;
    std::vector<std::unique_ptr<QProcess>> all;

    QProcess& start(const QString& folder, const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.remove("XDG_ACTIVATION_TOKEN");
        environment.remove("DESKTOP_STARTUP_ID");
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(folder);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationDirPath() + "/Tolvane", arguments);
        EXPECT_TRUE(process->waitForStarted(60'000));
        all.push_back(std::move(process));
        return *all.back();
    }

    ~Launches() {
        for (auto& process : all) {
            process->kill();
            process->waitForFinished(60'000);
        }
    }
};

QStringList checked(const QStringList& paths) {
    return QStringList({"window", "check", "--"}) + paths;
}

TEST(Launch, ALaterLaunchHandsItsFilesToTheRunningTolvaneAndExits) {
    Launches launches;
    QTemporaryDir here;
    QTemporaryDir there;

    // Files Tolvane is started with are checked once the engine has told the state.
    fake::prints({desk});
    QProcess& first = launches.start(here.path(), {"lease.pdf", "file:///files/photo.jpg", "https://example.org/x"});
    ASSERT_TRUE(eventually([&] { return fake::arguments() == checked({here.filePath("lease.pdf"), "/files/photo.jpg"}); }))
        << fake::arguments().join(' ').toStdString();

    fake::prints({desk});
    QProcess& second = launches.start(there.path(), {"other.pdf", "file:///files/b.pdf"});
    ASSERT_TRUE(second.waitForFinished(60'000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(eventually([&] { return fake::arguments() == checked({there.filePath("other.pdf"), "/files/b.pdf"}); }))
        << fake::arguments().join(' ').toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // A Tolvane that crashed leaves its channel behind; the next launch takes it over.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(60'000));
    fake::prints({desk});
    QProcess& third = launches.start(here.path(), {"third.pdf"});
    ASSERT_TRUE(eventually([&] { return fake::arguments() == checked({here.filePath("third.pdf")}); }))
        << fake::arguments().join(' ').toStdString();

    // A launch with no files only brings the running window to the front.
    QProcess& fourth = launches.start(here.path(), {});
    ASSERT_TRUE(fourth.waitForFinished(60'000));
    EXPECT_EQ(fourth.exitCode(), 0);
    EXPECT_EQ(third.state(), QProcess::Running);
}

}  // namespace
