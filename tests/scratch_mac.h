#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh Mac for one test: a home and a data folder of its own in a scratch folder. The engine
// that the model starts inherits HOME and XDG_DATA_HOME, so it keeps its state there and nowhere
// else; both are put back when the Mac goes.
class ScratchMac final {
public:
    ScratchMac();
    ScratchMac(const ScratchMac&) = delete;
    ScratchMac& operator=(const ScratchMac&) = delete;
    ~ScratchMac();

    QString home() const;
    // A folder in the scratch folder that belongs to nobody's home, for the company's folders.
    QString outside(const QString& relative) const;

    // Writes a file under the home folder, making its folders; gives its path.
    QString write(const QString& relative, const QByteArray& bytes) const;

private:
    QTemporaryDir root_;
    QByteArray oldHome_;
    QByteArray oldData_;
};

QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);
