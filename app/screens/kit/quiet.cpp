/*
 * Draws a text button whose look depends on whether the pointer is over its capsule. Each event
 * goes to the pointer tracker, then to the shared key handling, then to QAbstractButton. A change
 * of the tracker's flag asks for a repaint at once, with no fade.
 */
#include "quiet.h"

#include "button_keys.h"
#include "focus_ring.h"
#include "font.h"
#include "palette.h"
#include "shape.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr int quietHeight = 32;
constexpr int sidePadding = 12;
}  // namespace

Quiet::Quiet(const QString& label, QWidget* parent)
    : QAbstractButton(parent),
      pointer_([this](const QPoint& pos) { return hitButton(pos); }, [this] { update(); }) {
    setText(label);
    setFont(Font::inter(14, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
}

QSize Quiet::sizeHint() const {
    const qreal label = QFontMetricsF(font()).horizontalAdvance(text());
    // The label's width is rounded up before the padding is added: 40.3 gives 41 + 24 = 65.
    return {int(std::ceil(label)) + 2 * sidePadding, quietHeight};
}

QSize Quiet::minimumSizeHint() const { return sizeHint(); }

void Quiet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = rect();
    if (over()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::soft());
        painter.drawPath(Shape::capsule(whole));
    }
    painter.setPen(over() ? Palette::ink() : Palette::ink2());
    painter.setFont(font());
    painter.drawText(whole, Qt::AlignCenter | Qt::TextSingleLine, text());
    FocusRing::paintCapsule(painter, *this, whole);
}

// The tracker's face test calls this too, so hover and clicks share the same capsule edge.
bool Quiet::hitButton(const QPoint& pos) const { return Shape::capsule(rect()).contains(pos); }

bool Quiet::event(QEvent* event) {
    // The tracker must see the event even when the key handling takes it and returns early.
    pointer_.follow(event);
    if (ButtonKeys::handle(*this, event)) {
        return true;
    }
    return QAbstractButton::event(event);
}
