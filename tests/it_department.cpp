/*
 * Plays a company's IT side by running the engine's admin commands, one process per call, in a
 * home of its own. The constructor creates the company and takes the fingerprint from the printed
 * text; setup lines and approvals then name the same share folder.
 */
#include "it_department.h"

#include "core.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <stdexcept>

ItDepartment::ItDepartment(const QString& folder, const QString& company, const QString& share)
    : folder_(folder), share_(share) {
    // The commands get this folder as HOME, so it is made before the first one runs.
    QDir().mkpath(folder_);
    const QString said = admin({QStringLiteral("new-company"), QStringLiteral("--name"), company,
                                QStringLiteral("--share"), share_});
    const QRegularExpressionMatch print =
        QRegularExpression(QStringLiteral("fingerprint: ([0-9A-Z ]+)\n")).match(said);
    if (!print.hasMatch()) {
        throw std::runtime_error("no fingerprint in: " + said.toStdString());
    }
    fingerprint_ = print.captured(1);
}

// Trimmed, so that the line end the command prints is not part of the setup line.
QString ItDepartment::setupLine(const QString& department) const {
    return admin({QStringLiteral("setup-line"), QStringLiteral("--share"), share_, QStringLiteral("--department"),
                  department})
        .trimmed();
}

QString ItDepartment::approve(const QString& key) const {
    return admin({QStringLiteral("approve"), QStringLiteral("--share"), share_, QStringLiteral("--key"), key});
}

QString ItDepartment::admin(const QStringList& arguments) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder_);
    // By the XDG rules an inherited XDG_DATA_HOME would win over HOME, so both are replaced.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder_ + QStringLiteral("/data"));
    QProcess engine;
    engine.setProcessEnvironment(environment);
    engine.start(Core::program(), QStringList{QStringLiteral("admin")} + arguments);
    // False also when the program could not start; the exit code has a meaning only after a normal
    // exit.
    if (!engine.waitForFinished(60'000) || engine.exitStatus() != QProcess::NormalExit || engine.exitCode() != 0) {
        throw std::runtime_error("admin " + arguments.join(' ').toStdString() + " failed: " +
                                 engine.readAllStandardError().toStdString());
    }
    return QString::fromUtf8(engine.readAllStandardOutput());
}
