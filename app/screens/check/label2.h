#pragma once

#include "records.h"

#include <QWidget>

// The small coloured label of an answer on a row: its label text on a capsule of its tone.
class Label2 final : public QWidget {
    Q_OBJECT

public:
    explicit Label2(const Answer& answer, QWidget* parent = nullptr);

    void setAnswer(const Answer& answer);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QColor text_;
    QColor fill_;
};
