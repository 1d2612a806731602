/*
 * Lays out the result of a single check: verdict, name and reason, then the explanation, then two
 * buttons. Whether the answer is good decides which pair of buttons is made, and their clicks go
 * to the model with the copy of the answer kept here.
 */
#include "one.h"

#include "check/tone.h"
#include "check/why.h"
#include "kit/pill.h"
#include "kit/platform_words.h"
#include "kit/shown_name.h"
#include "kit/text.h"
#include "kit/trouble2.h"
#include "model.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

One::One(Model& m, const Answer& answer, QWidget* parent)
    : QWidget(parent), m_(m), answer_(answer), unshown_(Trouble2::later()) {
    auto* label = new Text(answer.label, Looks::verdict(toneOf(answer).text));
    label->setHeading(true);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(10);
    lines->addWidget(label);
    lines->addWidget(new Words(shownName(answer.name), TypeScale::lead, Palette::ink(), QFont::Medium));
    lines->addWidget(new Words(answer.reason, TypeScale::lead));

    // One of the two must run before the button row is filled: first_ and second_ have no value
    // until then.
    if (answer.good()) {
        offerToOpen();
    } else {
        offerAnother();
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(first_);
    buttons->addWidget(second_);
    buttons->addStretch();

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);
    stack->addLayout(lines);
    stack->addWidget(new Why(answer));
    stack->addLayout(buttons);
    stack->addWidget(unshown_);
}

void One::offerToOpen() {
    first_ = new Pill("Open the file", Pill::Kind::main);
    second_ = new Pill("Check another file");
    connect(first_, &Pill::clicked, this, [this] { m_.open(answer_); });
    connect(second_, &Pill::clicked, this, [this] { m_.checkAnother(); });
}

// Opening is not offered here, and the main button leads away from the file.
void One::offerAnother() {
    first_ = new Pill("Check another file", Pill::Kind::main);
    second_ = new Pill(PlatformWords::showFile());
    connect(first_, &Pill::clicked, this, [this] { m_.checkAnother(); });
    // The model gets a way to report a failure on this page, in unshown_ below the buttons.
    connect(second_, &Pill::clicked, this, [this] { m_.show(answer_.file, unshown_->sayer()); });
}
