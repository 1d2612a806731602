/*
 * Builds the explanation once, in the constructor, from whichever optional parts the answer holds:
 * the facts panel first, the comparison panel below it. After that only the details change. A
 * click on the toggle runs setDetails, which keeps the flag, the extra rows and the button's label
 * in step.
 */
#include "why.h"

#include "kit/block.h"
#include "kit/facts.h"
#include "kit/pad.h"
#include "kit/panel.h"
#include "kit/quiet.h"
#include "kit/rule.h"
#include "kit/text.h"

#include <QVBoxLayout>

namespace {

QWidget* content(const Answer::Content& content) {
    auto* panel = new Panel;
    panel->addWide(new Text(content.headline, Looks::headline()));
    panel->addWide(new Words(content.explain, TypeScale::body), above(8));
    for (const QString& where : content.where) {
        panel->add(new Block(where), above(10));
    }
    if (content.facts) {
        panel->addWide(new Facts(*content.facts), above(18));
    }
    panel->addWide(new Rule, {0, 16, 0, 16});
    panel->addWide(new Words(content.limits, TypeScale::note));
    return panel;
}

}  // namespace

Why::Why(const Answer& answer, QWidget* parent) : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    if (answer.facts) {
        auto* panel = new Panel;
        panel->addWide(new Facts(*answer.facts));
        if (answer.more) {
            more_ = new QWidget;
            auto* more = new QVBoxLayout(more_);
            more->setContentsMargins(0, 0, 0, 0);
            more->setSpacing(0);
            addPadded(more, new Rule, {0, 18, 0, 18});
            more->addWidget(new Facts(*answer.more));
            // Hidden explicitly, so showing the parent later does not reveal it; this matches
            // details_ starting as false.
            more_->hide();
            panel->addWide(more_);
            toggle_ = new Quiet("Show details");
            // The quiet padding moved out, so the text starts under the facts; it reaches into
            // the panel's bottom margin.
            panel->add(toggle_, {-12, 14, 0, -8});
            connect(toggle_, &Quiet::clicked, this, [this] { setDetails(!details_); });
        }
        stack->addWidget(panel);
    }
    if (answer.content) {
        stack->addWidget(content(*answer.content));
    }
    // A hidden widget takes no room in its parent's layout. Having only answer.more does not
    // count, since it is shown inside the facts panel.
    if (!answer.facts && !answer.content) {
        hide();
    }
}

// Runs only from the toggle's click, so more_ and toggle_, which stay null without extra facts,
// exist by then.
void Why::setDetails(bool details) {
    details_ = details;
    more_->setVisible(details);
    toggle_->setText(details ? "Hide details" : "Show details");
}
