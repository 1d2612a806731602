/*
 * Draws a small chevron in a fixed square widget that lets mouse events through to what lies
 * beneath. The turn is kept as given, in radians, and each change of it only schedules a repaint.
 */
#include "chevron.h"

#include "palette.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// A 12-point semibold symbol: a chevron about 10.5 wide and 5.8 high with a 1.8 stroke.
constexpr int box = 14;
constexpr qreal wide = 10.5;
constexpr qreal high = 5.8;
constexpr qreal stroke = 1.8;
}  // namespace

Chevron::Chevron(QWidget* parent) : QWidget(parent) {
    setFixedSize(box, box);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Chevron::setTurn(qreal turn) {
    turn_ = turn;
    update();
}

QSize Chevron::sizeHint() const { return {box, box}; }

void Chevron::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin goes to the centre first, so the turn is about the centre; pi becomes 180
    // degrees.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(turn_ * 180 / M_PI);
    QPainterPath path;
    path.moveTo(-wide / 2, -high / 2);
    path.lineTo(0, high / 2);
    path.lineTo(wide / 2, -high / 2);
    painter.setPen(QPen(Palette::ink2(), stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}
