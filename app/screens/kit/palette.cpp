/*
 * Unpacks packed colour numbers into QColor and hands out the palette as shared constants. Each
 * accessor owns a function-local static and returns a reference to it, so repeated calls in paint
 * code build nothing new.
 */
#include "palette.h"

// Each shift brings one byte to the bottom and the mask drops the rest: 0x683D91 gives red 104,
// green 61 and blue 145.
QColor hex(quint32 rgb) {
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

namespace Palette {

const QColor& ink() { static const QColor c = hex(0x1E2030); return c; }
const QColor& ink2() { static const QColor c = hex(0x5C5F75); return c; }
const QColor& line() { static const QColor c = hex(0xEDEDF2); return c; }
const QColor& line2() { static const QColor c = hex(0xD7D8E1); return c; }
const QColor& edge() { static const QColor c = hex(0xE4E4EB); return c; }
const QColor& canvas() { static const QColor c = hex(0xF4F4F7); return c; }
const QColor& side() { static const QColor c = hex(0xF6F6F9); return c; }
const QColor& soft() { static const QColor c = hex(0xEAEAF0); return c; }
const QColor& brand() { static const QColor c = hex(0x683D91); return c; }
const QColor& good() { static const QColor c = hex(0x1C6B45); return c; }
const QColor& goodSoft() { static const QColor c = hex(0xE3F2EA); return c; }
const QColor& bad() { static const QColor c = hex(0x9B2C2C); return c; }
const QColor& badSoft() { static const QColor c = hex(0xFBEDED); return c; }

}  // namespace Palette
