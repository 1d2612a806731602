#pragma once

#include "records.h"

#include <QWidget>

class QGridLayout;

// Two columns of label and value: the label in a 130-wide column, the value beside it, each
// row's two texts on one baseline. Rows that are not exactly a label and a value are skipped.
class Facts final : public QWidget {
    Q_OBJECT

public:
    explicit Facts(const Rows& rows, QWidget* parent = nullptr);

    void setRows(const Rows& rows);
    // The rows shown: those of exactly two strings, in order.
    const Rows& shown() const { return shown_; }

private:
    QGridLayout* grid_;
    Rows shown_;
};
