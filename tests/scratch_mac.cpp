/*
 * Gives a test its own home by pointing the process environment at a temporary folder, and offers
 * file helpers that throw on failure instead of returning an error. The environment is shared by
 * the whole process, so two of these objects must be destroyed in reverse order of creation.
 */
#include "scratch_mac.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

ScratchMac::ScratchMac() : oldHome_(qgetenv("HOME")), oldData_(qgetenv("XDG_DATA_HOME")) {
    // Throws before the environment is touched, because the destructor does not run after a failed
    // constructor.
    if (!root_.isValid() || !QDir(root_.path()).mkpath(QStringLiteral("home"))) {
        throw std::runtime_error("no scratch folder");
    }
    qputenv("HOME", home().toUtf8());
    qputenv("XDG_DATA_HOME", (home() + QStringLiteral("/.local/share")).toUtf8());
}

ScratchMac::~ScratchMac() {
    qputenv("HOME", oldHome_);
    // Null means the variable was unset, so it is removed again, not left empty.
    if (oldData_.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", oldData_);
    }
}

QString ScratchMac::home() const { return root_.path() + QStringLiteral("/home"); }

QString ScratchMac::outside(const QString& relative) const {
    const QString path = root_.path() + QLatin1Char('/') + relative;
    QDir().mkpath(path);
    return path;
}

QString ScratchMac::write(const QString& relative, const QByteArray& bytes) const {
    const QString path = home() + QLatin1Char('/') + relative;
    // Opening a file does not create its folders: "a/b.txt" needs home/a first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeAll(path, bytes);
    return path;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}
