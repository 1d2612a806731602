/*
 * Keeps the seal tab in step with the model. Each change of the desk or of the sealing state runs
 * `follow()`, which picks the content, and `replace()` swaps it in. The buttons do not touch the
 * page: they change the model, whose signal leads back to `follow()`. A form is the one content
 * that may outlast such a round, so that typing is not lost.
 */
#include "seal_page.h"

#include "done.h"
#include "kit/busy.h"
#include "kit/drop_panel.h"
#include "kit/focus.h"
#include "kit/heading.h"
#include "kit/pill.h"
#include "kit/platform_words.h"
#include "kit/trouble2.h"
#include "model.h"
#include "seal_form.h"

#include <QVBoxLayout>

namespace {

// A vertical stack at the leading edge, 24 between its children, that the page shows whole.
QVBoxLayout* column(QWidget* content) {
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins({});
    stack->setSpacing(24);
    return stack;
}

}  // namespace

SealPage::SealPage(Model& m, QWidget* parent) : QWidget(parent), m_(m), stack_(new QVBoxLayout(this)) {
    stack_->setContentsMargins({});
    // Height the page is given beyond what it needs stays below the content.
    stack_->addStretch(1);
    connect(&m_, &Model::sealingChanged, this, &SealPage::follow);
    connect(&m_, &Model::deskChanged, this, &SealPage::follow);
    // Puts up the first content without waiting for a signal.
    follow();
}

// The order matters: the later steps read the desk, so its absence is handled first. A desk that
// cannot seal then wins over any sealing state the model holds.
void SealPage::follow() {
    if (!m_.desk()) {
        replace(nullptr);
        return;
    }
    if (!m_.desk()->canSeal) {
        replace(cannotSeal());
        return;
    }
    // Picks the `present` overload by the type of the current state, so a new state needs an
    // overload of its own.
    std::visit([this](const auto& state) { present(state); }, m_.sealing());
}

// The old content may be the sender of the signal that brought us here (a button inside it),
// so it leaves the page at once and is deleted once that signal is over.
void SealPage::replace(QWidget* content) {
    // Asked before the old content is hidden, because hiding it takes the focus away.
    const bool focusMoves = content_ && Focus::within(*content_);
    if (content_) {
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = content;
    // Cleared on each swap, so it cannot point to a form that is about to be deleted. The Form
    // overload sets it again afterwards.
    form_ = nullptr;
    if (content_) {
        // Index 0 puts it above the stretch that takes up the spare height.
        stack_->insertWidget(0, content_);
        content_->show();
        // Focus moves into the new content only if it was in the old, so a change of state does
        // not pull it from elsewhere in the window.
        if (focusMoves) {
            Focus::toFirst(*content_);
        }
    }
}

// Only builds the content; unlike the `present` methods it leaves the swap to `follow()`.
QWidget* SealPage::cannotSeal() {
    auto* content = new QWidget;
    auto* stack = column(content);
    stack->addWidget(new Heading("This " + PlatformWords::computer() + " checks files",
                                 QStringLiteral("To seal files it needs a department of its own. Your IT "
                                                "department sets that up with one line you paste here.")));
    auto* join = new Pill(QStringLiteral("I have a setup line"), Pill::Kind::main);
    connect(join, &Pill::clicked, this, [this] { m_.setJoining(true); });
    stack->addWidget(join, 0, Qt::AlignLeft);
    return content;
}

void SealPage::present(const sealing::Ready&) {
    auto* content = new QWidget;
    auto* stack = column(content);
    stack->addWidget(new Heading(QStringLiteral("Seal a file before you send it"),
                                 QStringLiteral("You get a sealed copy that shows who made it and whether anyone "
                                                "changed it. Your original is not touched.")));
    // The desk can be read without a check, since `follow()` returns early when there is none.
    if (const auto& note = m_.desk()->sealNote) {
        stack->addWidget(new Trouble2(*note));
    }
    stack->addWidget(new DropPanel(QStringLiteral("Drop files here"),
                                   QStringLiteral("The sealed copy is saved beside the original."),
                                   QStringLiteral("Choose files"), [this] { m_.choose(); }));
    replace(content);
}

void SealPage::present(const sealing::Form& state) {
    // The same files keep the same form, and with it what was typed.
    if (!form_ || form_->files() != state.files) {
        // The desk's defaults are read only here, so a desk that changes while the same files are
        // on the form does not overwrite typed text. The lists are compared in order, so the same
        // files in another order get a new form.
        auto* form = new SealForm(m_, state.files, *m_.desk());
        replace(form);
        // Has to come after `replace()`, which sets it to null.
        form_ = form;
    }
}

void SealPage::present(const sealing::Busy&) {
    auto* content = new QWidget;
    auto* stack = column(content);
    stack->addWidget(new Heading(QStringLiteral("Sealing"), QStringLiteral("Making the sealed copy.")));
    stack->addWidget(new Busy(QStringLiteral("Working")));
    replace(content);
}

void SealPage::present(const sealing::Trouble& state) {
    auto* content = new QWidget;
    auto* stack = column(content);
    stack->addWidget(new Heading(QStringLiteral("Nothing was sealed"), QStringLiteral("The originals are as they were.")));
    stack->addWidget(new Trouble2(state.words));
    auto* again = new Pill(QStringLiteral("Try again"), Pill::Kind::main);
    // Returns to the Ready state, where files are chosen afresh; it does not repeat the failed
    // run.
    connect(again, &Pill::clicked, this, [this] { m_.setSealing(sealing::Ready{}); });
    stack->addWidget(again, 0, Qt::AlignLeft);
    replace(content);
}

// Makes the Done widget, not the state of the same name. The widget copies the records, so it does
// not depend on the model's state, which its own button replaces.
void SealPage::present(const sealing::Done& state) { replace(new Done(m_, state.all)); }
