#pragma once

#include <QPainterPath>
#include <QRectF>

// The kit's shapes. Rounded rectangles use continuous corners: each corner is a smooth curve
// that starts further along the side than a circular arc would, close to a superellipse.
namespace Shape {

QPainterPath rounded(const QRectF& rect, qreal radius);
// Fully rounded ends: a rounded rectangle whose radius is half its shorter side.
QPainterPath capsule(const QRectF& rect);
// A shape's rectangle moved in by half a stroke, so that the stroke lies inside the shape.
QRectF inside(const QRectF& rect, qreal strokeWidth);
// rounded(rect, radius) moved in by half a stroke, its corners too, for an outline that lies
// inside it.
QPainterPath roundedInside(const QRectF& rect, qreal radius, qreal strokeWidth);

}  // namespace Shape
