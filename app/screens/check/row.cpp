/*
 * Draws one answer as a card that slides open to an explanation below it. A click changes open_ at
 * once and starts motion_; its steps go through reveal(), and its end either frees the explanation
 * from the animation's limits or removes it. below_ is null while the row is closed and at rest,
 * and is made anew at each opening. setAnswer() gives the row another answer and jumps straight to
 * open or closed, without animation.
 */
#include "row.h"

#include "check/label2.h"
#include "check/why.h"
#include "kit/card.h"
#include "kit/chevron.h"
#include "kit/motion.h"
#include "kit/pad.h"
#include "kit/platform_words.h"
#include "kit/quiet.h"
#include "kit/shown_name.h"
#include "kit/text.h"
#include "kit/trouble2.h"
#include "model.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
// Check's column counts on the same height for a closed row.
constexpr int cardHeight = 72;
constexpr qreal cardRadius = 22;
constexpr int openMs = 180;

constexpr int wordsInset = 20;

// The reason has to come first: reasonCut() tests whether the shown line begins with it.
QString secondLine(const Answer& answer) {
    if (answer.status == "NO_SEAL" && answer.content) {
        return answer.reason + " " + answer.content->headline;
    }
    return answer.reason;
}

QString folderOf(const QString& path) { return QFileInfo(path).path(); }

}  // namespace

// One file outside the first file's folder is enough: /a/x.pdf, /a/y.pdf and /b/x.pdf give true.
// Paths are compared as text, so two spellings of one folder count as two.
bool severalFolders(const QList<Answer>& answers) {
    if (answers.isEmpty()) {
        return false;
    }
    const QString first = folderOf(answers.constFirst().file);
    return std::any_of(answers.cbegin(), answers.cend(),
                       [&](const Answer& answer) { return folderOf(answer.file) != first; });
}

Row::Row(Model& m, const Answer& answer, bool severalFolders, QWidget* parent)
    : QWidget(parent),
      m_(m),
      answer_(answer),
      severalFolders_(severalFolders),
      card_(new Card(cardRadius)),
      chevron_(new Chevron),
      name_(new Text(shownName(answer.name), Looks::rowName())),
      line_(new Text(secondLine(answer), Looks::rowLine())),
      label_(new Label2(answer)),
      stack_(new QVBoxLayout(this)),
      motion_(new QVariantAnimation(this)) {
    // Cut in the middle, a long name keeps its ending, so the file's extension stays readable.
    name_->setFit(Text::Fit::elideMiddle);
    line_->setFit(Text::Fit::elideEnd);
    for (Text* text : {name_, line_}) {
        // Lets clicks on the text through to the card, which is what opens the row.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addWidget(name_);
    lines->addWidget(line_);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* face = new QHBoxLayout(card_);
    face->setContentsMargins(20, 0, 20, 0);
    face->setSpacing(16);
    face->addLayout(lines);
    face->setAlignment(lines, Qt::AlignVCenter);
    // The flexible space of at least 8, with the row's spacing of 16 on either side of it; Qt
    // puts its spacing once between the texts and the label, so the space carries one 16 itself.
    face->addSpacerItem(new QSpacerItem(8 + 16, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    face->addWidget(label_, 0, Qt::AlignVCenter);
    face->addWidget(chevron_, 0, Qt::AlignVCenter);
    card_->setFixedHeight(cardHeight);
    card_->setAccessibleName(QStringList{shownName(answer.name), secondLine(answer), answer.label}.join(", "));
    card_->setValue("Closed");
    connect(card_, &Card::clicked, this, [this] {
        if (open_) {
            startClosing();
        } else {
            startOpening();
        }
        // Sent after open_ has changed, so it carries the new state. setAnswer() does not send it,
        // so giving the row another file is not taken for a click.
        emit toggled(open_);
    });
    // Its words are worked out when asked for: which folders the check holds is known then.
    card_->installEventFilter(this);

    motion_->setDuration(openMs);
    motion_->setEasingCurve(Motion::easeOut());
    connect(motion_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { reveal(value.toReal()); });
    connect(motion_, &QVariantAnimation::finished, this, [this] {
        // Both functions below use below_ without testing it.
        if (!below_) {
            return;
        }
        if (open_) {
            settleOpen();
        } else {
            settleClosed();
        }
    });

    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(10);
    stack_->addWidget(card_);
}

void Row::setAnswer(const Answer& answer, bool open) {
    // Stopped first: a further step would call reveal(), which expects an opacity effect that the
    // explanation made below does not have.
    motion_->stop();
    dropBelow();
    answer_ = answer;
    name_->setText(shownName(answer.name));
    line_->setText(secondLine(answer));
    label_->setAnswer(answer);
    card_->setAccessibleName(QStringList{shownName(answer.name), secondLine(answer), answer.label}.join(", "));
    open_ = open;
    card_->setValue(open ? "Open" : "Closed");
    chevron_->setTurn(open ? M_PI : 0);
    if (open) {
        // Made after the texts are set, because makeBelow() looks at the card's line to see
        // whether the reason was cut.
        below_ = makeBelow();
        stack_->addWidget(below_);
    }
}

bool Row::reasonCut() const {
    // Take a reason of 30 characters in a line of 51. If 41 are shown and begin with the reason,
    // only the headline was cut and the result is false; if 25 are shown, it is true.
    const QString shown = line_->shown();
    // Cut after the whole reason, only the content's headline is missing, and that is shown below.
    return shown != line_->text() && !(shown.size() > answer_.reason.size() && shown.startsWith(answer_.reason));
}

std::optional<QString> Row::folder() const {
    if (!severalFolders_) {
        return std::nullopt;
    }
    return "In " + shownName(QDir::toNativeSeparators(folderOf(answer_.file)));
}

QString Row::tip() const {
    // The whole line, however much of it the card had to cut.
    QStringList lines{secondLine(answer_)};
    if (const std::optional<QString> where = folder()) {
        lines.append(*where);
    }
    return lines.join('\n');
}

bool Row::eventFilter(QObject* watched, QEvent* event) {
    if (watched == card_ && event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip(), card_);
        // Handled here, so the card does not go on to deal with the event itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Returns the explanation without a parent or an effect; the caller puts it in stack_ and, if it
// is to be animated, adds the effect.
QWidget* Row::makeBelow() {
    auto* below = new QWidget;
    auto* stack = new QVBoxLayout(below);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    // What the card could not say: the reason it cut short, and, among several folders, where
    // the file is, for files of the same name.
    QStringList said;
    if (reasonCut()) {
        said.append(answer_.reason);
    }
    if (const std::optional<QString> where = folder()) {
        said.append(*where);
    }
    for (const QString& words : said) {
        addPadded(stack, new Words(words), {wordsInset, 0, wordsInset, 0});
    }
    stack->addWidget(new Why(answer_));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->setContentsMargins(0, 0, 0, 8);
    if (answer_.good()) {
        auto* open = new Quiet("Open the file");
        connect(open, &Quiet::clicked, this, [this] { m_.open(answer_); });
        buttons->addWidget(open);
    }
    auto* show = new Quiet(PlatformWords::showFile());
    auto* unshown = Trouble2::later();
    // The button and unshown both belong to this explanation and go with it, so a click cannot
    // find unshown already deleted.
    connect(show, &Quiet::clicked, this, [this, unshown] { m_.show(answer_.file, unshown->sayer()); });
    buttons->addWidget(show);
    buttons->addStretch();
    stack->addLayout(buttons);
    stack->addWidget(unshown);
    return below;
}

// Sets arrow, opacity and height for a part from 0 to 1. At 0.25 an explanation 240 high is
// limited to 60 and the arrow has made an eighth of a turn.
void Row::reveal(qreal part) {
    chevron_->setTurn(part * M_PI);
    if (below_) {
        // The cast needs the effect to be there; startOpening() and startClosing() see to that
        // before they animate.
        static_cast<QGraphicsOpacityEffect*>(below_->graphicsEffect())->setOpacity(part);
        // Wrapped text gets taller as the row gets narrower, so the height is asked for at the
        // present width.
        const int full = below_->hasHeightForWidth() ? below_->heightForWidth(width())
                                                     : below_->sizeHint().height();
        below_->setMaximumHeight(int(std::ceil(full * part)));
    }
}

qreal Row::shownPart() const {
    if (motion_->state() == QAbstractAnimation::Running) {
        return motion_->currentValue().toReal();
    }
    return open_ ? 1.0 : 0.0;
}

void Row::startOpening() {
    // Read before open_ changes and the motion stops, since shownPart() depends on both. A close
    // interrupted at 0.4 then opens from 0.4 without a jump.
    const qreal from = shownPart();
    open_ = true;
    card_->setValue("Open");
    motion_->stop();
    // Opened again before the last close was over: the old explanation goes all the same.
    dropBelow();
    // The explanation is made anew each time, so its details start hidden.
    below_ = makeBelow();
    below_->setGraphicsEffect(new QGraphicsOpacityEffect);
    stack_->addWidget(below_);
    // Applied at once, so the new explanation does not appear at full height before the first
    // step.
    reveal(from);
    animate(from, 1.0);
}

void Row::startClosing() {
    const qreal from = shownPart();
    open_ = false;
    card_->setValue("Closed");
    motion_->stop();
    // An opening still under way already has its effect. One that has settled, or that came from
    // setAnswer(), has none.
    if (below_ && !below_->graphicsEffect()) {
        below_->setGraphicsEffect(new QGraphicsOpacityEffect);
    }
    animate(from, 0.0);
}

// The duration is the same whatever the distance: going from 0.4 to 1 also takes the full 180 ms.
void Row::animate(qreal from, qreal to) {
    motion_->setStartValue(from);
    motion_->setEndValue(to);
    motion_->start();
}

void Row::settleOpen() {
    // Without this the explanation could not grow past the height it had when the animation ended.
    below_->setMaximumHeight(QWIDGETSIZE_MAX);
    // Qt deletes the old effect here, and startClosing() makes a new one when it finds none.
    below_->setGraphicsEffect(nullptr);
}

void Row::settleClosed() {
    // Closed by the pointer while a button below had the keyboard: the card takes it.
    if (below_->isAncestorOf(window()->focusWidget())) {
        // Done before the explanation is hidden, because Qt moves the focus on by itself when the
        // widget that has it disappears.
        card_->setFocus(Qt::OtherFocusReason);
    }
    dropBelow();
}

void Row::dropBelow() {
    if (below_) {
        // Hidden at once so that it takes no room in the layout, but deleted later, as one of its
        // own buttons may still be handling a click. Clearing the pointer makes later animation
        // steps pass it by.
        below_->hide();
        below_->deleteLater();
        below_ = nullptr;
    }
}
