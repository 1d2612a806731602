/*
 * Lays the words out with padding, so the size follows the text, and paints the shaded shape
 * behind them.
 */
#include "block.h"

#include "palette.h"
#include "shape.h"
#include "text.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr qreal radius = 12;
}

Block::Block(const QString& text, QWidget* parent)
    : QWidget(parent), words_(new Words(text, TypeScale::body, Palette::ink(), QFont::Medium)) {
    auto* layout = new QVBoxLayout(this);
    // Words that ask for a width of 100 give a block of 128.
    layout->setContentsMargins(14, 9, 14, 9);
    layout->addWidget(words_);
}

void Block::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::side());
    painter.drawPath(Shape::rounded(rect(), radius));
}
