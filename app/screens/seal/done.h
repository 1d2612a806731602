#pragma once

#include "records.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

class Model;
class QVBoxLayout;

// The result of one sealing run: a title by how many were sealed, one card per file (the first
// at once, the rest from the event loop), and the ways on from there.
class Done final : public QWidget {
    Q_OBJECT

public:
    Done(Model& m, const QList<Sealed>& all, QWidget* parent = nullptr);

private:
    // Makes the next cards of a long run, a few milliseconds at a time.
    void work();

    QVBoxLayout* cards_ = nullptr;
    QList<Sealed> waiting_;
    qsizetype next_ = 0;
    QTimer later_;
};

// The title over a sealing run's results, by how many of them were sealed.
QString doneTitle(const QList<Sealed>& all);
