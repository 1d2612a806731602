#include "shape.h"

#include <algorithm>

namespace {

// One continuous corner, as the offsets (along the side, across it) of its points from the
// corner, in units of the radius: from the end of the straight side to the middle of the curve.
constexpr qreal reach = 1.52866483;

// Adds the corner at `corner`, coming in along `in` and leaving along `out` (unit vectors).
void corner(QPainterPath& path, QPointF corner, QPointF in, QPointF out, qreal r) {
    const auto at = [&](qreal back, qreal forward) { return corner - in * back * r + out * forward * r; };
    path.lineTo(at(reach, 0));
    path.cubicTo(at(1.08849323, 0), at(0.86840689, 0.02221373), at(0.66993427, 0.06549600));
    path.lineTo(at(0.63149399, 0.07491100));
    path.cubicTo(at(0.37282392, 0.16905899), at(0.16906013, 0.37282401), at(0.07491100, 0.63149399));
    path.lineTo(at(0.06549600, 0.66993427));
    path.cubicTo(at(0.02221373, 0.86840689), at(0, 1.08849323), at(0, reach));
}

}  // namespace

namespace Shape {

QPainterPath rounded(const QRectF& rect, qreal radius) {
    QPainterPath path;
    const qreal r = std::min(radius, std::min(rect.width(), rect.height()) / (2 * reach));
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    path.moveTo(rect.left() + reach * r, rect.top());
    corner(path, rect.topRight(), {1, 0}, {0, 1}, r);
    corner(path, rect.bottomRight(), {0, 1}, {-1, 0}, r);
    corner(path, rect.bottomLeft(), {-1, 0}, {0, -1}, r);
    corner(path, rect.topLeft(), {0, -1}, {1, 0}, r);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    const qreal r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

QRectF inside(const QRectF& rect, qreal strokeWidth) {
    const qreal half = strokeWidth / 2;
    return rect.adjusted(half, half, -half, -half);
}

QPainterPath roundedInside(const QRectF& rect, qreal radius, qreal strokeWidth) {
    return rounded(inside(rect, strokeWidth), radius - strokeWidth / 2);
}

}  // namespace Shape
