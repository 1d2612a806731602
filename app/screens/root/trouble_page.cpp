/*
 * Shows the model's trouble in words, with a button that asks the model to load again. The button
 * leaves the page as it is; new words arrive through the model's troubleChanged signal.
 */
#include "trouble_page.h"

#include "kit/heading.h"
#include "kit/pill.h"
#include "kit/trouble2.h"
#include "model.h"

#include <QVBoxLayout>

TroublePage::TroublePage(Model& m, QWidget* parent)
    : QWidget(parent), m_(m), words_(new Trouble2(m.trouble().value_or(QString()))) {
    auto* again = new Pill("Try again", Pill::Kind::main);
    // Each press asks once more; presses are not merged.
    connect(again, &Pill::clicked, this, [this] { m_.load(); });

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);
    stack->addWidget(new Heading("Tolvane cannot run right now", "No file was checked and no file was sealed."));
    stack->addWidget(words_);
    stack->addWidget(again, 0, Qt::AlignLeft);
    stack->addStretch();

    // When the trouble is cleared the last words stay, as there are none to replace them.
    connect(&m_, &Model::troubleChanged, this, [this] {
        if (m_.trouble()) {
            words_->setWords(*m_.trouble());
        }
    });
}
