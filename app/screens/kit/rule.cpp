/*
 * Fills a widget fixed at one point high, which layouts may stretch sideways only.
 */
#include "rule.h"

#include "palette.h"

#include <QPainter>

Rule::Rule(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Rule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::line());
}
