/*
 * Tests good() first, so the status only decides between plain and red.
 */
#include "tone.h"

#include "kit/palette.h"

Tone toneOf(const Answer& answer) {
    if (answer.good()) {
        return {Palette::good(), Palette::goodSoft()};
    }
    if (answer.status == "NO_SEAL") {
        return {Palette::ink(), Palette::soft()};
    }
    return {Palette::bad(), Palette::badSoft()};
}
