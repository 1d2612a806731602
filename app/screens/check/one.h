#pragma once

#include "records.h"

#include <QWidget>

class Model;
class Pill;
class Trouble2;

// The result of a check of exactly one file: its label, name and reason, the explanation, and
// what to do next.
class One final : public QWidget {
    Q_OBJECT

public:
    One(Model& m, const Answer& answer, QWidget* parent = nullptr);

    Pill* first() const { return first_; }
    Pill* second() const { return second_; }

private:
    // The buttons for a file that is verified: open it, or check another.
    void offerToOpen();
    // The buttons for any other answer: check another, or show where the file is.
    void offerAnother();

    Model& m_;
    Answer answer_;
    Pill* first_;
    Pill* second_;
    // Says so when the file's folder could not be shown.
    Trouble2* unshown_;
};
