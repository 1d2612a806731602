#include "fake_engine.h"

#include "path_bytes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <csignal>
#include <stdexcept>

namespace fake {
namespace {

QString helpers() {
    return QFileInfo(enginePath()).absolutePath();
}

// Each script records into files of its own, so that an engine of an earlier script that is
// still starting (a test does not wait for every engine it starts) is never taken for one of this
// script's: it writes where its own script says.
int& scripts() {
    static int written = 0;
    return written;
}

QString recordPath(const char* name) {
    return helpers() + QString("/%1-%2").arg(name).arg(scripts());
}

QString argumentsPath() {
    return recordPath("arguments");
}

QString startedPath() {
    return recordPath("started");
}

QString surroundingsPath() {
    return recordPath("surroundings");
}

QByteArray quoted(const QString& path) {
    QByteArray bytes = path.toUtf8();
    bytes.replace("'", "'\\''");
    return "'" + bytes + "'";
}

void write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.setPermissions(permissions) || !file.commit()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// `first` runs before the engine records that it has started.
void writeScript(const QByteArray& body, const QByteArray& first = {}) {
    QDir().mkpath(helpers());
    for (const QString& old : QDir(helpers()).entryList({"arguments-*", "started-*", "surroundings-*"}, QDir::Files)) {
        QFile::remove(helpers() + "/" + old);
    }
    ++scripts();
    const QByteArray script = "#!/bin/sh\n" + first + "printf '%s\\0' \"$@\" > " + quoted(argumentsPath()) +
                              "\necho $$ >> " + quoted(startedPath()) +
                              "\n{ readlink /proc/$$/fd/0 /proc/$$/fd/2; pwd; } > " + quoted(surroundingsPath()) +
                              "\n" + body;
    write(enginePath(), script,
          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
              QFileDevice::ExeGroup);
}

// Every install gets an output file of its own, so that an engine still running keeps reading
// the output it was started with. Older outputs are removed: one that is open stays readable.
QString freshOutputPath() {
    static int installs = 0;
    for (const QString& old : QDir(helpers()).entryList({"output-*"}, QDir::Files)) {
        QFile::remove(helpers() + "/" + old);
    }
    return helpers() + QString("/output-%1").arg(++installs);
}

QByteArray joined(const QList<QByteArray>& lines) {
    QByteArray output;
    for (const QByteArray& line : lines) {
        output += line + '\n';
    }
    return output;
}

}  // namespace

QString enginePath() {
    return Core::program();
}

void install(const Script& script) {
    QDir().mkpath(helpers());
    const QString output = freshOutputPath();
    write(output, script.output, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray body = "cat " + quoted(output) + "\n";
    switch (script.then) {
    case Then::exits:
        body += "exit " + QByteArray::number(script.status) + "\n";
        break;
    // A stall outlasts any wait of a test by far, yet ends by itself, so that the engines a test
    // program leaves running when it exits are gone some minutes later.
    case Then::stalls:
    case Then::deaf:
        body += "exec sleep 900\n";
        break;
    case Then::closes:
        body += "exec sleep 900 >&-\n";
        break;
    case Then::dies:
        body += "kill -KILL $$\n";
        break;
    }
    // Deaf from before its start is recorded, so no test can terminate it first; an ignored
    // signal stays ignored across exec.
    writeScript(body, script.then == Then::deaf ? "trap '' TERM\n" : "");
}

void prints(const QList<QByteArray>& lines, int status) {
    install({joined(lines), Then::exits, status});
}

void stalls(const QList<QByteArray>& lines) {
    install({joined(lines), Then::stalls});
}

void ignoresTermination() {
    install({{}, Then::deaf});
}

void floods(const QByteArray& output) {
    QDir().mkpath(helpers());
    const QString path = freshOutputPath();
    write(path, output, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeScript("exec cat " + quoted(path) + "\n");
}

void printsHugeLine(qint64 bytes) {
    writeScript("head -c " + QByteArray::number(bytes) + " /dev/zero | tr '\\000' x\n");
}

void printsEndlessLine() {
    writeScript("tr '\\000' x < /dev/zero\n");
}

void printsForever(const QByteArray& line) {
    writeScript("exec yes " + quoted(QString::fromUtf8(line)) + "\n");
}

void waitsFor(const QString& path, const QList<QByteArray>& lines) {
    QDir().mkpath(helpers());
    const QString output = freshOutputPath();
    write(output, joined(lines), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeScript("while [ ! -e " + quoted(path) + " ]; do sleep 0.05; done\nexec cat " + quoted(output) + "\n");
}

void sealsSlowly() {
    writeScript(R"(while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do shift; done
shift
for file; do
  cat "$file" > "$file.sealed"
  sleep 0.2
  echo sealed >> "$file.sealed"
  printf '{"file":"%s","name":"%s","ok":true,"out":"%s.sealed"}\n' "$file" "${file##*/}" "$file"
done
)");
}

void exitsAtOnce() {
    writeScript("exit 0\n");
}

void runs(const QByteArray& body) {
    writeScript(body);
}

void notExecutable() {
    QDir().mkpath(helpers());
    write(enginePath(), "#!/bin/sh\nexit 0\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void missing() {
    QFile::remove(enginePath());
}

QStringList arguments() {
    QFile file(argumentsPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<QByteArray> parts = file.readAll().split('\0');
    parts.removeLast();  // every argument ends with a NUL, so the last part is empty
    QStringList result;
    for (const QByteArray& part : parts) {
        result << paths::fromBytes(part);
    }
    return result;
}

QStringList surroundings() {
    QFile file(surroundingsPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

QList<qint64> started() {
    QFile file(startedPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<qint64> pids;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        pids << line.toLongLong();
    }
    return pids;
}

qint64 pid() {
    const QList<qint64> pids = started();
    return pids.isEmpty() ? 0 : pids.last();
}

bool gone(qint64 pid) {
    return !QFileInfo::exists(QString("/proc/%1").arg(pid));
}

bool ignoresSigterm(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:")) {
            const quint64 ignored = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return (ignored & (quint64(1) << (SIGTERM - 1))) != 0;
        }
    }
    return false;
}

bool eventually(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(60'000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

}  // namespace fake
