#include "field.h"

#include "font.h"
#include "input_box.h"
#include "palette.h"
#include "text.h"

#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

namespace {
constexpr int inputHeight = 44;
constexpr int sidePadding = 14;
// Qt's line edit keeps this much of its own between its edge and its text, on either side.
constexpr int lineEditMargin = 2;
}

Field::Field(const QString& name, const QString& hint, QWidget* parent)
    : QWidget(parent), input_(new QLineEdit) {
    input_->setFrame(false);
    input_->setFont(Font::inter(15));
    input_->setPlaceholderText(hint);
    input_->setAccessibleName(name);
    input_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Files dragged over the field go to the window, which takes them; a line edit would
    // otherwise type their paths in.
    input_->setAcceptDrops(false);
    QPalette colours = input_->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Palette::ink());
    colours.setColor(QPalette::PlaceholderText, hex(0x8B8D9F));
    input_->setPalette(colours);
    input_->setTextMargins(0, 0, 0, 0);
    input_->setContentsMargins(0, 0, 0, 0);

    // The text itself starts 14 from the box's edge.
    const int padding = sidePadding - lineEditMargin;
    box_ = new InputBox(input_, {padding, 0, padding, 0});
    box_->setFixedHeight(inputHeight);
    box_->setCursor(Qt::IBeamCursor);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* label = new Text(name, {Font::inter(14, QFont::Medium), 0, 0, Palette::ink()});
    label->setFit(Text::Fit::natural);
    stack->addWidget(label, 0, Qt::AlignLeft);
    stack->addWidget(box_);
    connect(input_, &QLineEdit::textChanged, this, &Field::edited);
}

QString Field::text() const { return input_->text(); }

void Field::setText(const QString& text) {
    if (text != input_->text()) {
        input_->setText(text);
    }
}

bool Field::focused() const { return box_->focused(); }
