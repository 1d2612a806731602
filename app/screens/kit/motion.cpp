/*
 * Builds the easing curve from one Bezier segment ending at (1, 1).
 */
#include "motion.h"

#include <QPointF>

namespace Motion {

QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}  // namespace Motion
