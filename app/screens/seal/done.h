#pragma once

#include "records.h"

#include <QList>
#include <QString>
#include <QWidget>

class LazyColumn;
class Model;

// The result of one sealing run: a title by how many were sealed, one card per file (only the
// cards in view exist), and the ways on from there.
class Done final : public QWidget {
    Q_OBJECT

public:
    Done(Model& m, const QList<Sealed>& all, QWidget* parent = nullptr);

    LazyColumn* list() const { return list_; }

private:
    QList<Sealed> all_;
    LazyColumn* list_;
};

// The title over a sealing run's results, by how many of them were sealed.
QString doneTitle(const QList<Sealed>& all);
