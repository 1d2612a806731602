#pragma once

#include "type_scale.h"

#include <QFont>
#include <QString>

// The one font rule: a size and a weight pick one of four Inter faces, at a fixed size.
namespace Font {

// The face name the rule picks: "Inter24pt-SemiBold" from 22 up, else by weight
// ("Inter18pt-SemiBold", "Inter18pt-Medium", or "Inter18pt-Regular" for every other weight).
QString face(qreal size, QFont::Weight weight = QFont::Normal);

// Inter in the picked face at `size` points. The faces come from the application's own
// resources, never from fonts installed on the system.
QFont inter(qreal size, QFont::Weight weight = QFont::Normal);
QFont inter(TypeScale step, QFont::Weight weight = QFont::Normal);

// A monospaced semibold face at a fixed size, for keys people read out. It travels inside the
// program: the desktop's own monospaced font often has no semibold.
QFont mono(qreal size);

}  // namespace Font
