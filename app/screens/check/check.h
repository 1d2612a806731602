#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class Busy;
class Model;
class QVBoxLayout;
class Row;

// The page of the check tab: ready for files, busy checking, a failure, or the answers.
class Check final : public QWidget {
    Q_OBJECT

public:
    explicit Check(Model& m, QWidget* parent = nullptr);

    // The progress card while busy, else nothing.
    Busy* busy() const { return busy_; }
    // The rows of a check of several files, by file path.
    const QHash<QString, Row*>& rows() const { return rows_; }

private:
    void build();
    void clear();

    Model& m_;
    QVBoxLayout* stack_;
    QWidget* body_ = nullptr;
    Busy* busy_ = nullptr;
    QHash<QString, Row*> rows_;
};
