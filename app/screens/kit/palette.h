#pragma once

#include <QColor>

// An opaque sRGB colour from a number written as 0xRRGGBB; the top byte is ignored.
QColor hex(quint32 rgb);

// The fixed light palette. Each colour is made once, on first use, and never changes.
namespace Palette {

const QColor& ink();       // main text, main pill fill
const QColor& ink2();      // secondary text
const QColor& line();      // rules inside result panels
const QColor& line2();     // secondary pill and unfocused field outline
const QColor& edge();      // panel border
const QColor& canvas();    // window background
const QColor& side();      // secondary pill under the pointer, shaded blocks
const QColor& soft();      // quiet button under the pointer, tracks and tab capsule
const QColor& brand();     // focus outline, drop highlight
const QColor& good();      // a good answer
const QColor& goodSoft();  // behind a good answer's label
const QColor& bad();       // trouble text, a failed answer
const QColor& badSoft();   // behind trouble and a failed answer's label

}  // namespace Palette
