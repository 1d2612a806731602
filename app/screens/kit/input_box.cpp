/*
 * Draws a box around an input that need not know of it. An event filter on the input keeps
 * `focused_` in step with its focus, and the outline's colour and width are painted from that
 * flag.
 */
#include "input_box.h"

#include "palette.h"
#include "shape.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr qreal radius = 13;
}

InputBox::InputBox(QWidget* input, QMargins padding, QWidget* parent) : QWidget(parent), input_(input) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->addWidget(input_);
    input_->installEventFilter(this);
    // The filter hears only later changes, so a focus the input already has is read here.
    focused_ = input_->hasFocus();
}

bool InputBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        focused_ = event->type() == QEvent::FocusIn;
        update();
    }
    // The focus event is only observed: it goes on to the input, which still has to handle it.
    return QWidget::eventFilter(watched, event);
}

// A click on the box's margin still lands in the input.
void InputBox::mousePressEvent(QMouseEvent*) { input_->setFocus(Qt::MouseFocusReason); }

void InputBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(Shape::rounded(rect(), radius));
    const qreal stroke = focused_ ? 2 : 1;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(focused_ ? Palette::brand() : Palette::line2(), stroke));
    painter.drawPath(Shape::roundedInside(rect(), radius, stroke));
}
