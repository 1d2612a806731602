#pragma once

#include "records.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class Field;
class Model;
class Pill;

// Asks what the seal or seals should say, then seals the chosen files. It keeps what is typed
// for as long as it is on screen; a new form starts again from the desk's defaults.
class SealForm final : public QWidget {
    Q_OBJECT

public:
    SealForm(Model& m, const QStringList& files, const Desk& desk, QWidget* parent = nullptr);

    const QStringList& files() const { return files_; }
    Pill* sealButton() const { return seal_; }

private:
    bool one() const { return files_.size() == 1; }
    bool ready() const;
    void refresh();
    void sealFiles();

    Model& m_;
    QStringList files_;
    QString what_;
    QString madeFor_;
    QString madeBy_;
    Pill* seal_;
};

// The name of the file at `path` without its last extension: report.final.pdf gives report.final.
QString withoutExtension(const QString& path);
