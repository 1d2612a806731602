/*
 * Lets a person paste a setup line, shows what the engine reads from it, and asks the model to
 * join. Each new text goes through readAgain, which drops the old plan and any reading under way
 * and starts a short wait; readLine then asks the engine and planned keeps its plan or its
 * trouble. The set-up button sends the line to the model through joinNow, and joined takes the
 * answer if the page still exists. The handlers change the stored state and then call refresh,
 * which sets the widgets from it.
 */
#include "join.h"

#include "core.h"
#include "kit/blank.h"
#include "kit/facts.h"
#include "kit/field.h"
#include "kit/font.h"
#include "kit/heading.h"
#include "kit/input_box.h"
#include "kit/pad.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/pill.h"
#include "kit/platform_words.h"
#include "kit/text.h"
#include "kit/trouble2.h"
#include "model.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How long the line must stay as it is before the engine is asked about it.
constexpr int stillMs = 350;
constexpr int editorHeight = 84;
constexpr int editorPadding = 8;

QPlainTextEdit* lineEditor() {
    auto* editor = new QPlainTextEdit;
    editor->setFont(Font::inter(TypeScale::body));
    editor->setFrameShape(QFrame::NoFrame);
    editor->setFixedHeight(editorHeight);
    editor->setAccessibleName(QStringLiteral("Setup line"));
    editor->document()->setDocumentMargin(0);
    // Tab moves on to the next control instead of putting a tab into the line.
    editor->setTabChangesFocus(true);
    QPalette colours = editor->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Palette::ink());
    editor->setPalette(colours);
    editor->viewport()->setAutoFillBackground(false);
    return editor;
}

QString setUpLabel() { return "Set up this " + PlatformWords::computer(); }

}  // namespace

QString companyFolder(const Plan& plan) {
    return plan.reachable ? plan.share : plan.share + QStringLiteral(" (cannot be reached right now)");
}

QString joinSentence(const Plan& plan) {
    // The base sentence stands alone if the plan has neither downloads nor autostart; each adds
    // one more, in this order.
    QString sentence = QStringLiteral("This makes your department's key on this %1 and adds two folders to your "
                                      "home folder, one that seals what you put in it and one that checks what "
                                      "arrives.")
                           .arg(PlatformWords::computer());
    if (plan.downloads) {
        sentence += QStringLiteral(" Sealed files in Downloads are checked as well.");
    }
    if (plan.autostart) {
        sentence += QStringLiteral(" Both start by themselves when you sign in.");
    }
    return sentence;
}

Join::Join(Model& m, QWidget* parent)
    : QWidget(parent),
      m_(m),
      still_(new QTimer(this)),
      editor_(lineEditor()),
      planRows_(new QWidget),
      departmentField_(new Field(QStringLiteral("Your department"), QStringLiteral("Marketing Department"))),
      facts_(new Facts({})),
      sentence_(new Words({}, TypeScale::note)),
      troubleBox_(new Trouble2({})),
      setUp_(new Pill(setUpLabel(), Pill::Kind::main)) {
    still_->setSingleShot(true);
    // A coarse timer may end up to 5% early; the line must have been still for the whole wait.
    still_->setTimerType(Qt::PreciseTimer);
    still_->setInterval(stillMs);
    connect(still_, &QTimer::timeout, this, &Join::readLine);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins({});
    stack->setSpacing(24);
    stack->addWidget(new Heading(QStringLiteral("Paste the line your IT department sent you"),
                                 QStringLiteral("It names your company's folder and the fingerprint that proves "
                                                "it is your company.")));

    auto* panel = new Panel(24);
    auto* box = new InputBox(editor_, QMargins(editorPadding, editorPadding, editorPadding, editorPadding));
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    panel->addWide(box);
    // What the plan adds, shown and hidden as one.
    auto* rows = new QVBoxLayout(planRows_);
    rows->setContentsMargins({});
    rows->setSpacing(0);
    addPadded(rows, departmentField_, above(18));
    addPadded(rows, facts_, above(20));
    addPadded(rows, sentence_, above(18));
    panel->addWide(planRows_);
    stack->addWidget(panel);
    stack->addWidget(troubleBox_);

    auto* back = new Pill(QStringLiteral("Back"));
    back->setCancel(true);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(setUp_, 0, Qt::AlignVCenter);
    buttons->addWidget(back, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    stack->addLayout(buttons);
    stack->addStretch(1);

    connect(editor_, &QPlainTextEdit::textChanged, this, &Join::lineChanged);
    connect(departmentField_, &Field::edited, this, [this](const QString& text) {
        department_ = text;
        refresh();
    });
    connect(setUp_, &Pill::clicked, this, &Join::joinNow);
    connect(back, &Pill::clicked, this, [this] { m_.setJoining(false); });

    // Puts the empty page in its first state: no plan rows, no trouble, the button off and, with
    // no text, no wait.
    readAgain();
}

Join::~Join() {
    if (reading_) {
        reading_->cancel();
    }
}

void Join::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!focusedOnce_) {
        // Only the first showing takes the focus, so showing the page again leaves it where the
        // person put it.
        focusedOnce_ = true;
        editor_->setFocus(Qt::OtherFocusReason);
    }
}

void Join::lineChanged() {
    // Formatting changes report a change too; only a new text is a new line.
    const QString text = editor_->toPlainText();
    if (text != line_) {
        line_ = text;
        readAgain();
    }
}

void Join::readAgain() {
    // An answer is accepted only if it carries the current number. If reading 4 is under way and
    // the text changes, the number becomes 5 and a late answer to 4 is dropped, even if cancelling
    // came too late.
    ++readings_;
    still_->stop();
    if (reading_) {
        reading_->cancel();
        reading_.reset();
    }
    // The old plan goes at once, so the button cannot join a changed line on the strength of the
    // last one.
    plan_.reset();
    trouble_.reset();
    refresh();
    // A line of spaces or line breaks alone is not worth a question; the page just stays empty.
    if (!line_.trimmed().isEmpty()) {
        still_->start();
    }
}

void Join::readLine() {
    const int reading = readings_;
    reading_ = Core::plan(line_, this, [this, reading](Result<Plan> result) {
        if (reading == readings_) {
            planned(std::move(result));
        }
    });
}

void Join::planned(Result<Plan> result) {
    reading_.reset();
    if (result.ok()) {
        plan_ = result.value();
        // Only an empty department takes the plan's suggestion; a name already there stays when
        // the line is read again.
        if (department_.isEmpty()) {
            departmentField_->setText(plan_->department);
        }
    } else if (const auto* trouble = std::get_if<Trouble>(&result.failure())) {
        // Failures of another kind give no words; with plan_ empty the button still stays off.
        trouble_ = trouble->words;
    }
    refresh();
}

void Join::joinNow() {
    // Refreshing before the call disables the button, so a second click cannot start a second
    // join.
    busy_ = true;
    refresh();
    // A successful join closes this page, which may be gone by the time the answer comes back.
    m_.join(line_, department_, [page = QPointer<Join>(this)](std::optional<QString> trouble) {
        if (page) {
            page->joined(std::move(trouble));
        }
    });
}

void Join::joined(std::optional<QString> trouble) {
    // No value means that the join succeeded, and it also clears the words of an earlier try.
    trouble_ = std::move(trouble);
    busy_ = false;
    refresh();
}

void Join::refresh() {
    showPlan();
    showTrouble();
    showSetUp();
}

void Join::showPlan() {
    planRows_->setVisible(plan_.has_value());
    if (plan_) {
        facts_->setRows({{QStringLiteral("Company folder"), companyFolder(*plan_)},
                         {QStringLiteral("Fingerprint"), plan_->authority}});
        sentence_->setText(joinSentence(*plan_));
    }
}

void Join::showTrouble() {
    troubleBox_->setVisible(trouble_.has_value());
    troubleBox_->setWords(trouble_.value_or(QString()));
}

void Join::showSetUp() {
    // Busy wins over the rest. Otherwise the button needs both a plan and a department that is not
    // blank, so a name of spaces keeps it off.
    if (busy_) {
        setUp_->setText(QStringLiteral("Setting up"));
        setUp_->setEnabled(false);
    } else {
        setUp_->setText(setUpLabel());
        setUp_->setEnabled(plan_.has_value() && !blank(department_));
    }
}
