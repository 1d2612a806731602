#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>

// Paints the soft shadow that `path` casts: the shape in `colour`, blurred by `radius` and
// moved by `offset`. The shape itself is not painted.
void paintShadow(QPainter& painter, const QPainterPath& path, const QColor& colour, qreal radius,
                 QPointF offset);
