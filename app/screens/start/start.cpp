/*
 * Builds the first-run page, whose two ways on are both requests to the model: open the practice
 * company, or switch to joining with a setup line. The page does not change screens itself. It
 * follows the model's starting state, which decides the label of the practice button and whether
 * it can be pressed.
 */
#include "start.h"

#include "kit/heading.h"
#include "kit/pad.h"
#include "kit/panel.h"
#include "kit/pill.h"
#include "kit/platform_words.h"
#include "kit/quiet.h"
#include "kit/text.h"
#include "model.h"

#include <QVBoxLayout>

Start::Start(Model& m, QWidget* parent)
    : QWidget(parent), m_(m), practice_(new Pill("Show me", Pill::Kind::main)) {
    auto* panel = new Panel(28);
    panel->add(new Text("See it work first", Looks::cardTitle()));
    panel->add(new Words("Open a practice company with three copies of one lease: one sealed, one changed "
                         "afterwards and one that lost its seal.",
                         TypeScale::callout),
               above(8));
    panel->add(practice_, above(22));
    // As the default button it answers Return, so the practice company opens without the mouse.
    practice_->setDefault(true);
    connect(practice_, &Pill::clicked, this, [this] { m_.practice(true); });

    auto* setup = new Quiet("I have a setup line from my company");
    connect(setup, &Quiet::clicked, this, [this] { m_.setJoining(true); });

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(28);
    stack->addWidget(new Heading("Know who made a file, and whether anyone changed it",
                                 QStringLiteral("Tolvane checks files before you open them and seals the ones you "
                                                "send. Your files stay on this %1. There is no account and it "
                                                "works with no internet.")
                                     .arg(PlatformWords::computer())));
    stack->addWidget(panel);
    // Moved left by the quiet button's own padding, so its text lines up with the panel's edge.
    addPadded(stack, setup, {-12, 0, 0, 0}, Qt::AlignLeft);
    stack->addStretch();

    connect(&m_, &Model::startingChanged, this, &Start::follow);
    // Brings the button in line with the model at once, since the signal reports only later
    // changes.
    follow();
}

// Disabling the button while the practice company starts prevents a second start. The setup line
// is left alone and stays available meanwhile.
void Start::follow() {
    practice_->setText(m_.starting() ? "Getting it ready" : "Show me");
    practice_->setEnabled(!m_.starting());
}
