/*
 * Shows the model's checking state as one page at a time. Changes to the check, the example or the
 * desk all lead to build(), which replaces the page unless one busy state follows another; the
 * buttons only call the model and leave the page alone. Which rows are open is kept here by file
 * and not in the rows, because the column makes a row first and gives it its answer separately. A
 * row reports a click through toggled and gets its open state back with its answer.
 */
#include "check.h"

#include "check/one.h"
#include "check/row.h"
#include "kit/busy.h"
#include "kit/drop_panel.h"
#include "kit/focus.h"
#include "kit/heading.h"
#include "kit/lazy_column.h"
#include "kit/pad.h"
#include "kit/pill.h"
#include "kit/platform_words.h"
#include "kit/trouble2.h"
#include "model.h"

#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Equals cardHeight in row.cpp, to which a closed row's card is fixed; change the two together.
constexpr int closedRowHeight = 72;
constexpr int rowSpacing = 10;

// What the progress card says for `done` of `total`, and how full its bar is.
struct Progress {
    QString words;
    std::optional<qreal> part;
};

Progress progress(const checking::Busy& busy) {
    // A single file has no useful fraction, and this also keeps a total of 0 out of the division
    // below. With 3 of 4 done the words are "3 of 4 done" and the part is 0.75.
    if (busy.total < 2) {
        return {"Reading the file", std::nullopt};
    }
    return {QString::number(busy.done) + " of " + QString::number(busy.total) + " done",
            qreal(busy.done) / qreal(busy.total)};
}

}  // namespace

Check::Check(Model& m, QWidget* parent) : QWidget(parent), m_(m), stack_(new QVBoxLayout(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    // Files can be chosen whatever the tab shows, not only from the drop panel.
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] { m_.choose(); });
    // The page reads all three: the check picks the page, the example changes the list's heading
    // and button, and the desk supplies the note.
    for (auto signal : {&Model::checkingChanged, &Model::exampleChanged, &Model::deskChanged}) {
        connect(&m_, signal, this, &Check::build);
    }
    build();
}

void Check::build() {
    const Model::Checking& state = m_.checking();
    // busy_ is set only while the progress card is on the current page, so both conditions
    // together mean that the card can be updated in place.
    if (const auto* busy = std::get_if<checking::Busy>(&state); busy && busy_) {
        // New counts: the same card, so the Stop button keeps its focus.
        const Progress now = progress(*busy);
        busy_->setWords(now.words);
        busy_->setPart(now.part);
        return;
    }

    auto* body = new QWidget(this);
    auto* page = new QVBoxLayout(body);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);
    // Both point into the page about to go. The add functions below set them again if the new page
    // has such a part.
    busy_ = nullptr;
    list_ = nullptr;
    // A single answer counts as no list, since addAnswers() shows it with One.
    if (const auto* shown = std::get_if<checking::Answers>(&state); !shown || shown->answers.size() < 2) {
        // A list no longer shown is not kept: the next list is another.
        answers_ = {};
        opened_.clear();
    }
    if (std::holds_alternative<checking::Ready>(state)) {
        addReady(*page);
    } else if (const auto* busy = std::get_if<checking::Busy>(&state)) {
        addBusy(*page, *busy);
    } else if (const auto* trouble = std::get_if<checking::Trouble>(&state)) {
        addTrouble(*page, *trouble);
    } else if (const auto* answers = std::get_if<checking::Answers>(&state)) {
        addAnswers(*page, *answers);
    }
    page->addStretch();

    // Taken by the new state's first control when the old state had it.
    const bool focusMoves = body_ && Focus::within(*body_);
    if (body_) {
        // The old page may be the one whose button brought us here: let it finish first, but
        // take it off the screen (and its keys with it) at once.
        body_->hide();
        body_->deleteLater();
    }
    body_ = body;
    stack_->addWidget(body_);
    // A child added to a visible parent stays hidden until the layout gets round to showing it, so
    // the page is shown before the focus is moved into it.
    if (focusMoves) {
        body_->show();
        Focus::toFirst(*body_);
    }
}

// Empty both when there is no desk and when the desk has no note.
std::optional<QString> Check::note() const { return m_.desk() ? m_.desk()->note : std::nullopt; }

void Check::addReady(QVBoxLayout& page) {
    page.addWidget(new Heading("Check a file before you open it",
                               "See who sealed it and whether anything changed since."));
    if (const std::optional<QString> shown = note()) {
        page.addWidget(new Trouble2(*shown));
    }
    page.addWidget(new DropPanel("Drop files here", "Any kind of file, or a whole folder.", "Choose files",
                                 [this] { m_.choose(); }, DropPanel::OpenKey::page));
}

void Check::addBusy(QVBoxLayout& page, const checking::Busy& busy) {
    page.addWidget(
        new Heading("Checking", "The file is read on this " + PlatformWords::computer() + " and goes nowhere."));
    const Progress now = progress(busy);
    // Kept so that the next build() can change the counts on this card.
    busy_ = new Busy(now.words, now.part, [this] { m_.stopChecking(); });
    page.addWidget(busy_);
}

void Check::addTrouble(QVBoxLayout& page, const checking::Trouble& trouble) {
    page.addWidget(new Heading("Nothing was confirmed", "The check could not run."));
    page.addWidget(new Trouble2(trouble.words));
    auto* again = new Pill("Try again", Pill::Kind::main);
    connect(again, &Pill::clicked, this, [this] { m_.checkAnother(); });
    page.addWidget(again, 0, Qt::AlignLeft);
}

void Check::addAnswers(QVBoxLayout& page, const checking::Answers& answers) {
    if (answers.answers.size() == 1) {
        page.addWidget(new One(m_, answers.answers.first()));
        return;
    }
    // The example has fixed words in place of the summary, and leaves out the desk's note.
    if (m_.example()) {
        page.addWidget(new Heading("Three copies of one lease",
                                   "One is as it was sealed. One had its rent changed afterwards. One "
                                   "was saved again and lost its seal. Click a file to see why."));
    } else {
        page.addWidget(new Heading(answers.summary, "Click a file to see why."));
        if (const std::optional<QString> shown = note()) {
            page.addWidget(new Trouble2(*shown));
        }
    }
    page.addWidget(makeList(answers.answers));
    auto* pill = new Pill(m_.example() ? "Try your own file" : "Check more files", Pill::Kind::main);
    connect(pill, &Pill::clicked, this, [this] { m_.checkAnother(); });
    addPadded(&page, pill, above(4), Qt::AlignLeft);
}

// Lists are compared by address and size, not by content. QList copies share their data until one
// is changed, and answers_ holds on to that data, so no other list can turn up at the same address
// meanwhile. An equal list built separately counts as new and starts with its rows closed.
LazyColumn* Check::makeList(const QList<Answer>& answers) {
    // The same list again (only the desk changed): its open rows stay open.
    if (answers.constData() != answers_.constData() || answers.size() != answers_.size()) {
        opened_.clear();
        severalFolders_ = severalFolders(answers);
    }
    // The functions below run later, whenever the column needs a row, so they read this copy and
    // not the argument.
    answers_ = answers;
    list_ = new LazyColumn(closedRowHeight, rowSpacing,
                           {[this] {
                                // The first answer only gives the row something to start with, and
                                // there must be one; the second function sets the answer that
                                // belongs at the row's place.
                                auto* row = new Row(m_, answers_.constFirst(), severalFolders_);
                                connect(row, &Row::toggled, this, [this, row](bool open) {
                                    if (open) {
                                        // The file is asked for at the click, since the row may
                                        // show another answer by then than when it was made.
                                        opened_.insert(row->answer().file);
                                    } else {
                                        opened_.remove(row->answer().file);
                                    }
                                });
                                return row;
                            },
                            [this](QWidget* w, qsizetype at) {
                                const Answer& answer = answers_.at(at);
                                static_cast<Row*>(w)->setAnswer(answer, opened_.contains(answer.file));
                            }});
    list_->setCount(answers_.size());
    return list_;
}

QList<Row*> Check::rows() const {
    QList<Row*> all;
    if (list_) {
        for (QWidget* w : list_->shown()) {
            // The cast holds because makeList() puts nothing but Row in the column.
            all.append(static_cast<Row*>(w));
        }
    }
    return all;
}

// Null also for a file that was checked but whose row is out of view, so callers must test the
// result.
Row* Check::rowOf(const QString& file) const {
    for (Row* row : rows()) {
        if (row->answer().file == file) {
            return row;
        }
    }
    return nullptr;
}
