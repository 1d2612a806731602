#pragma once

#include "records.h"

#include <QColor>

// The colours an answer is shown in: green when good, plain when it has no seal, red otherwise.
struct Tone {
    QColor text;
    QColor fill;
};

Tone toneOf(const Answer& answer);
