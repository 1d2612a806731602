#pragma once

#include "records.h"

#include <QWidget>

class Quiet;
class QVBoxLayout;

// Explains an answer: the facts about its seal (with more behind "Show details") and, when
// two versions of the file were compared, what the comparison found. It may show nothing.
class Why final : public QWidget {
    Q_OBJECT

public:
    explicit Why(const Answer& answer, QWidget* parent = nullptr);

    bool details() const { return details_; }
    Quiet* toggle() const { return toggle_; }

private:
    void setDetails(bool details);

    bool details_ = false;
    Quiet* toggle_ = nullptr;
    QWidget* more_ = nullptr;
};
