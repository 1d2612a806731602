#include "focus_ring.h"

#include "palette.h"
#include "shape.h"

#include <QPainter>
#include <QWidget>

namespace FocusRing {

bool shows(const QWidget& widget) {
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paintCapsule(QPainter& painter, const QWidget& widget, const QRectF& face) {
    if (!shows(widget)) {
        return;
    }
    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::brand(), 2));
    painter.drawPath(Shape::capsule(Shape::inside(face, 2)));
}

}  // namespace FocusRing
