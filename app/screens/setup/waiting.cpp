/*
 * Shows the key to read out and keeps asking the engine whether approval has come. Showing the
 * page starts a wait of 3 s; its end starts a load, and the end of the load starts the next wait,
 * so the page never has two waits running. A changed desk comes back through the model's signal
 * and refreshes the texts. A counter that moves on at each show and hide lets a returning load see
 * whether its watch is still the current one.
 */
#include "waiting.h"

#include "kit/heading.h"
#include "kit/pad.h"
#include "kit/panel.h"
#include "kit/pill.h"
#include "kit/platform_words.h"
#include "kit/text.h"
#include "kit/trouble2.h"
#include "model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHideEvent>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How long the page waits between two questions about the approval.
constexpr int watchMs = 3000;

// Both values go into one arg call, so a department whose name contains "%2" is not itself filled
// in.
QString lead(const Desk& desk) {
    return QStringLiteral("Read it to them by phone or in person. They approve %1 with it, and this %2 finishes "
                          "by itself.")
        .arg(desk.department.value_or(QStringLiteral("your department")), PlatformWords::computer());
}

}  // namespace

Waiting::Waiting(Model& m, QWidget* parent)
    : QWidget(parent),
      m_(m),
      wait_(new QTimer(this)),
      heading_(new Heading(QStringLiteral("Tell your IT department this key"), {})),
      key_(new Text({}, Looks::key())),
      note_(new Trouble2({})),
      copy_(new Pill(QStringLiteral("Copy the key"))) {
    // Single shot, because the next wait must begin when a load has ended, not at a fixed beat.
    // With a repeating timer a slow engine could be asked again before it had answered.
    wait_->setSingleShot(true);
    wait_->setTimerType(Qt::PreciseTimer);
    wait_->setInterval(watchMs);
    connect(wait_, &QTimer::timeout, this, &Waiting::look);

    key_->setSelectable(true);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins({});
    stack->setSpacing(24);
    stack->addWidget(heading_);
    auto* panel = new Panel(28);
    panel->addWide(key_);
    panel->addWide(new Words(QStringLiteral("Waiting for their approval. You can close this window."), TypeScale::body),
                   above(14));
    stack->addWidget(panel);
    stack->addWidget(note_);
    stack->addWidget(copy_, 0, Qt::AlignLeft);
    stack->addStretch(1);

    connect(copy_, &Pill::clicked, this, &Waiting::copyKey);
    connect(&m_, &Model::deskChanged, this, &Waiting::follow);
    // The signal tells only of later changes, so the desk already in the model is shown by hand
    // once.
    follow();
}

void Waiting::follow() {
    // With no desk in the model an empty one takes its place: the key is blank, the note hidden
    // and the lead general.
    const Desk desk = m_.desk().value_or(Desk{});
    heading_->setLead(lead(desk));
    key_->setText(desk.key.value_or(QString()));
    note_->setVisible(desk.note.has_value());
    note_->setWords(desk.note.value_or(QString()));
}

void Waiting::copyKey() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Taken from the model at the moment of the press, not from the text on the page.
    clipboard->setText(m_.desk() ? m_.desk()->key.value_or(QString()) : QString());
    copy_->setText(QStringLiteral("Copied"));
}

// A window that is minimised or on another workspace still shows this page: only the page's own
// showing and hiding, not the window system's, start and end the watch.
void Waiting::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a window is restored. Leaving them
    // out keeps a running watch and its wait untouched.
    if (!event->spontaneous()) {
        ++watches_;
        wait_->start();
    }
}

void Waiting::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        // Stopping the timer ends a wait, but a load already under way cannot be stopped here.
        // Raising the count makes its answer start nothing.
        ++watches_;
        wait_->stop();
    }
}

// The callback may run after the page has been destroyed, which the QPointer reveals, or after it
// was hidden. For example, a load begun in watch 1 finds 2 once the page is hidden, or 3 if it is
// shown again, and starts no wait; in the last case the new showing has already started its own.
void Waiting::look() {
    const int watch = watches_;
    m_.load([page = QPointer<Waiting>(this), watch] {
        if (page && page->watches_ == watch) {
            page->wait_->start();
        }
    });
}
