/*
 * Lays children out in one vertical box and paints the card behind them. Both ways of adding go
 * through addPadded and differ only in alignment: left keeps a child at its own width, none lets
 * it fill the row.
 */
#include "panel.h"

#include "pad.h"
#include "palette.h"
#include "shape.h"

#include <QPainter>

namespace {
constexpr qreal radius = 24;
}

Panel::Panel(int padding, QWidget* parent) : QWidget(parent), body_(new QVBoxLayout(this)) {
    body_->setContentsMargins(padding, padding, padding, padding);
    body_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Panel::add(QWidget* child, QMargins padding) { addPadded(body_, child, padding, Qt::AlignLeft); }

void Panel::addWide(QWidget* child, QMargins padding) { addPadded(body_, child, padding); }

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The fill goes first so that the border lies on top of it.
    painter.drawPath(Shape::rounded(rect(), radius));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::edge(), 1));
    painter.drawPath(Shape::roundedInside(rect(), radius, 1));
}
