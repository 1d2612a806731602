/*
 * Paints and hit-tests the same rounded shape, so a click in a cut-off corner misses the card. An
 * event goes to pointer_ first, then to ButtonKeys, and reaches the base button only if the keys
 * did not take it.
 */
#include "card.h"

#include "access.h"
#include "button_keys.h"
#include "focus_ring.h"
#include "palette.h"
#include "shape.h"

#include <QAccessible>
#include <QLayout>
#include <QPainter>

Card::Card(qreal radius, QWidget* parent)
    : QAbstractButton(parent), radius_(radius),
      pointer_([this](const QPoint& pos) { return hitButton(pos); }, [this] { update(); }) {
    Access::install();
    setAttribute(Qt::WA_Hover);
    // Tab moves the focus here, but a mouse click does not.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Stores the value before announcing it, because CardAccess reads value() when it is asked.
void Card::setValue(const QString& value) {
    value_ = value;
    QAccessibleValueChangeEvent change(this, value);
    QAccessible::updateAccessibility(&change);
}

// The size comes from the layout placed on the card; without one the hint is an invalid size.
QSize Card::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }

QSize Card::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(over() ? Palette::side() : QColor(Qt::white));
    painter.drawPath(Shape::rounded(rect(), radius_));
    painter.setBrush(Qt::NoBrush);
    const bool ring = FocusRing::shows(*this);
    const qreal stroke = ring ? 2 : 1;
    painter.setPen(QPen(ring ? Palette::brand() : Palette::edge(), stroke));
    painter.drawPath(Shape::roundedInside(rect(), radius_, stroke));
}

bool Card::hitButton(const QPoint& pos) const { return Shape::rounded(rect(), radius_).contains(pos); }

bool Card::event(QEvent* event) {
    pointer_.follow(event);
    if (ButtonKeys::handle(*this, event)) {
        return true;
    }
    return QAbstractButton::event(event);
}
