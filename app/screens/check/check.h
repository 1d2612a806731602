#pragma once

#include "records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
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
    // The rows of a check of several files made so far, by file path.
    const QHash<QString, Row*>& rows() const { return rows_; }

private:
    void build();
    void retire(QWidget* body);
    // Makes the next few rows of a long list and deletes the next few rows of lists gone, a
    // few milliseconds at a time, so the window answers while they are many.
    void work();

    Model& m_;
    QVBoxLayout* stack_;
    QWidget* body_ = nullptr;
    Busy* busy_ = nullptr;
    QHash<QString, Row*> rows_;
    // The answers at the end of the list whose rows are still to come, the stack they go
    // into, and the button below the list.
    QList<Answer> waiting_;
    qsizetype nextWaiting_ = 0;
    QVBoxLayout* rest_ = nullptr;
    QWidget* more_ = nullptr;
    // Rows of lists no longer shown, and last the hidden page that held them.
    QList<QWidget*> doomed_;
    QTimer later_;
};
