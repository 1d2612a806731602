#pragma once

#include "records.h"

#include <QSet>
#include <QString>

// Answers of one check repeat most of their words (statuses, labels, reasons, the names of
// facts, often whole rows), so equal texts, rows and lists of rows are made to share one copy.
// Only the first few thousand distinct ones of each are kept to share, so that what never
// repeats costs little more.
class SharedTexts final {
public:
    void share(QString& text);
    void share(QStringList& texts);
    void share(Rows& rows);
    // Every text of an answer but its file and name, which are its own.
    void share(Answer& answer);

private:
    static constexpr qsizetype mostKept = 4096;

    QSet<QString> texts_;
    QSet<QStringList> lists_;
    QSet<Rows> rowLists_;
};
