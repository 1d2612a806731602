#include "drop_panel.h"

#include "pad.h"
#include "palette.h"
#include "pill.h"
#include "shape.h"
#include "text.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int margin = 40;
constexpr int leastHeight = 250;
constexpr qreal radius = 26;
constexpr qreal stroke = 1.5;

// Its stretches centre the stack within the card's least height, but do not make the card
// ask for a share of the spare height of a tall page: the card is as high as it needs.
class Centring final : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    Qt::Orientations expandingDirections() const override {
        return QVBoxLayout::expandingDirections() & Qt::Horizontal;
    }
};

}  // namespace

DropPanel::DropPanel(const QString& title, const QString& words, const QString& button,
                     std::function<void()> action, OpenKey key, QWidget* parent)
    : QWidget(parent), button_(new Pill(button, Pill::Kind::main)) {
    auto* heading = new Text(title, Looks::cardTitle());
    heading->setAlignment(Qt::AlignHCenter);
    auto* lines = new Words(words, TypeScale::body);
    lines->setAlignment(Qt::AlignHCenter);
    if (key == OpenKey::card) {
        button_->addKey(QKeySequence::Open);
    }
    connect(button_, &Pill::clicked, this, [action = std::move(action)] { action(); });

    auto* stack = new QVBoxLayout;
    stack->setSpacing(0);
    stack->addWidget(heading, 0, Qt::AlignHCenter);
    addPadded(stack, lines, above(8), Qt::AlignHCenter);
    addPadded(stack, button_, above(24), Qt::AlignHCenter);

    // The stack sits in the middle of a card at least 250 high that spans the full width.
    auto* frame = new Centring(this);
    frame->setContentsMargins(margin, margin, margin, margin);
    frame->addStretch();
    frame->addLayout(stack);
    frame->addStretch();
    setMinimumHeight(leastHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DropPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(Shape::rounded(rect(), radius));
    QPen dashes(hex(0xBFC1CF), stroke, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dashes in stroke widths.
    dashes.setDashPattern({6 / stroke, 5 / stroke});
    dashes.setDashOffset(0);
    dashes.setMiterLimit(10);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dashes);
    painter.drawPath(Shape::roundedInside(rect(), radius, stroke));
}
