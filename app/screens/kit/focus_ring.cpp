/*
 * Paints the mark of keyboard focus on behalf of controls that draw themselves. Both painters
 * first ask whether the widget shows focus, and leave the painter untouched if not. Otherwise they
 * set its opacity, pen or brush and do not put them back, so a caller that paints afterwards sets
 * its own.
 */
#include "focus_ring.h"

#include "palette.h"
#include "shape.h"

#include <QPainter>
#include <QWidget>

namespace FocusRing {

bool shows(const QWidget& widget) {
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

namespace {
constexpr qreal ringWidth = 2;
constexpr qreal underlineGap = 3;
}

void paintCapsule(QPainter& painter, const QWidget& widget, const QRectF& face, Fill fill) {
    if (!shows(widget)) {
        return;
    }
    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::brand(), ringWidth));
    painter.drawPath(Shape::capsule(Shape::inside(face, ringWidth)));
    if (fill == Fill::dark) {
        // `brand` stands out from the page but hardly from a dark face: a light ring inside it
        // stands out from the face.
        painter.setPen(QPen(Qt::white, ringWidth));
        // The face shrinks by one ring width on each side, so the white ring lies against the
        // brand one, not over it.
        painter.drawPath(Shape::capsule(Shape::inside(face.adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth),
                                                      ringWidth)));
    }
}

void paintUnderline(QPainter& painter, const QWidget& widget, const QRectF& title) {
    if (!shows(widget)) {
        return;
    }
    painter.setOpacity(1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::brand());
    const QRectF bar(title.left(), title.bottom() + underlineGap, title.width(), ringWidth);
    painter.drawRoundedRect(bar, ringWidth / 2, ringWidth / 2);
}

}  // namespace FocusRing
