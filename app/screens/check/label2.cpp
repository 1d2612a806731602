/*
 * Paints an answer's label on a capsule in the colours of its tone. setAnswer() stores the text,
 * colours and font, and measuring and painting both work from these, so one widget can take answer
 * after answer.
 */
#include "label2.h"

#include "check/tone.h"
#include "kit/shape.h"
#include "kit/text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr int labelHeight = 28;
constexpr int sidePadding = 12;
}  // namespace

Label2::Label2(const Answer& answer, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAnswer(answer);
}

void Label2::setAnswer(const Answer& answer) {
    label_ = answer.label;
    const Tone tone = toneOf(answer);
    text_ = tone.text;
    fill_ = tone.fill;
    setFont(Looks::label(text_).font);
    setAccessibleName(label_);
    // The width depends on the text; a repaint alone would keep the old width.
    updateGeometry();
    update();
}

QSize Label2::sizeHint() const {
    // Rounded up so the text is not clipped: 50.3 wide gives 51 + 24 = 75.
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(label_))) + 2 * sidePadding, labelHeight};
}

QSize Label2::minimumSizeHint() const { return sizeHint(); }

void Label2::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawPath(Shape::capsule(rect()));
    painter.setPen(text_);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, label_);
}
