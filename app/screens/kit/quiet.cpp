#include "quiet.h"

#include "font.h"
#include "palette.h"
#include "shape.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr int quietHeight = 32;
constexpr int sidePadding = 12;
}  // namespace

Quiet::Quiet(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setFont(Font::inter(14, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
}

QSize Quiet::sizeHint() const {
    const qreal label = QFontMetricsF(font()).horizontalAdvance(text());
    return {int(std::ceil(label)) + 2 * sidePadding, quietHeight};
}

QSize Quiet::minimumSizeHint() const { return sizeHint(); }

void Quiet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = rect();
    if (over_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::soft());
        painter.drawPath(Shape::capsule(whole));
    }
    painter.setPen(over_ ? Palette::ink() : Palette::ink2());
    painter.setFont(font());
    painter.drawText(whole, Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::brand(), 2));
        painter.drawPath(Shape::capsule(Shape::inside(whole, 2)));
    }
}

bool Quiet::hitButton(const QPoint& pos) const { return Shape::capsule(rect()).contains(pos); }

bool Quiet::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setOver(hitButton(static_cast<QSinglePointEvent*>(event)->position().toPoint()));
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        setOver(false);
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void Quiet::mouseMoveEvent(QMouseEvent* event) {
    setOver(hitButton(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

void Quiet::setOver(bool over) {
    if (over != over_) {
        over_ = over;
        update();
    }
}
