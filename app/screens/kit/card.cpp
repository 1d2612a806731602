#include "card.h"

#include "access.h"
#include "palette.h"
#include "shape.h"

#include <QAccessible>
#include <QEvent>
#include <QLayout>
#include <QPainter>

Card::Card(qreal radius, QWidget* parent) : QAbstractButton(parent), radius_(radius) {
    Access::install();
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Card::setValue(const QString& value) {
    value_ = value;
    QAccessibleValueChangeEvent change(this, value);
    QAccessible::updateAccessibility(&change);
}

QSize Card::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }

QSize Card::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(over_ ? Palette::side() : QColor(Qt::white));
    painter.drawPath(Shape::rounded(rect(), radius_));
    painter.setBrush(Qt::NoBrush);
    // The focus outline shows only when the keyboard moved the focus here.
    const bool ring = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    const qreal stroke = ring ? 2 : 1;
    painter.setPen(QPen(ring ? Palette::brand() : Palette::edge(), stroke));
    painter.drawPath(Shape::rounded(Shape::inside(rect(), stroke), radius_ - stroke / 2));
}

bool Card::hitButton(const QPoint& pos) const { return Shape::rounded(rect(), radius_).contains(pos); }

bool Card::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setOver(hitButton(static_cast<QSinglePointEvent*>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
        setOver(false);
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void Card::setOver(bool over) {
    if (over != over_) {
        over_ = over;
        update();
    }
}
