#include "check.h"

#include "check/one.h"
#include "check/row.h"
#include "kit/busy.h"
#include "kit/card.h"
#include "kit/drop_panel.h"
#include "kit/heading.h"
#include "kit/lazy.h"
#include "kit/pad.h"
#include "kit/pill.h"
#include "kit/trouble2.h"
#include "model.h"

#include <QElapsedTimer>
#include <QVBoxLayout>

namespace {

// What the progress card says for `done` of `total`, and how full its bar is.
struct Progress {
    QString words;
    std::optional<qreal> part;
};

Progress progress(const checking::Busy& busy) {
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
    later_.setSingleShot(true);
    later_.setInterval(0);
    connect(&later_, &QTimer::timeout, this, &Check::work);
    for (auto signal : {&Model::checkingChanged, &Model::exampleChanged, &Model::deskChanged}) {
        connect(&m_, signal, this, &Check::build);
    }
    build();
}

void Check::build() {
    const Model::Checking& state = m_.checking();
    if (const auto* busy = std::get_if<checking::Busy>(&state); busy && busy_) {
        // New counts: the same card, so the Stop button keeps its focus.
        const Progress now = progress(*busy);
        busy_->setWords(now.words);
        busy_->setPart(now.part);
        return;
    }

    // Made inside the window from the start: a kept row then moves within the window, which
    // is cheap, where moving it into a widget of its own walks the window's whole focus chain.
    auto* body = new QWidget(this);
    auto* page = new QVBoxLayout(body);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);
    const std::optional<QString> note = m_.desk() ? m_.desk()->note : std::nullopt;
    QHash<QString, Row*> kept;
    QList<Answer> waiting;
    QVBoxLayout* rest = nullptr;
    QWidget* more = nullptr;
    busy_ = nullptr;

    if (std::holds_alternative<checking::Ready>(state)) {
        page->addWidget(new Heading("Check a file before you open it",
                                    "See who sealed it and whether anything changed since."));
        if (note) {
            page->addWidget(new Trouble2(*note));
        }
        page->addWidget(new DropPanel("Drop files here", "Any kind of file, or a whole folder.", "Choose files",
                                      [this] { m_.choose(); }));
    } else if (const auto* busy = std::get_if<checking::Busy>(&state)) {
        page->addWidget(new Heading("Checking", "The file is read on this Mac and goes nowhere."));
        const Progress now = progress(*busy);
        busy_ = new Busy(now.words, now.part, [this] { m_.stopChecking(); });
        page->addWidget(busy_);
    } else if (const auto* trouble = std::get_if<checking::Trouble>(&state)) {
        page->addWidget(new Heading("Nothing was confirmed", "The check could not run."));
        page->addWidget(new Trouble2(trouble->words));
        auto* again = new Pill("Try again", Pill::Kind::main);
        connect(again, &Pill::clicked, this, [this] { m_.checkAnother(); });
        page->addWidget(again, 0, Qt::AlignLeft);
    } else if (const auto* answers = std::get_if<checking::Answers>(&state)) {
        if (answers->answers.size() == 1) {
            page->addWidget(new One(m_, answers->answers.first()));
        } else {
            if (m_.example()) {
                page->addWidget(new Heading("Three copies of one lease",
                                            "One is as it was sealed. One had its rent changed afterwards. One "
                                            "was saved again and lost its seal. Click a file to see why."));
            } else {
                page->addWidget(new Heading(answers->summary, "Click a file to see why."));
            }
            if (!m_.example() && note) {
                page->addWidget(new Trouble2(*note));
            }
            auto* rows = new QWidget(body);
            QVBoxLayout* list = lazy::stack(rows);
            for (qsizetype at = 0; at < answers->answers.size(); ++at) {
                const Answer& answer = answers->answers[at];
                // A row stays the same row, open or closed, while its file is still listed.
                Row* row = !waiting.isEmpty() || kept.contains(answer.file) ? nullptr : rows_.take(answer.file);
                if (!row && waiting.isEmpty() && at < lazy::atOnce) {
                    row = new Row(m_, answer);
                }
                if (row) {
                    kept.insert(answer.file, row);
                    list->addWidget(row);
                } else {
                    waiting.append(answer);
                }
            }
            if (!waiting.isEmpty()) {
                // The rows still to come, in blocks of those made in one go; it takes no room
                // and no spacing until the first block is in.
                auto* later = new QWidget;
                later->hide();
                rest = lazy::stack(later);
                list->addWidget(later);
            }
            page->addWidget(rows);
            auto* pill = new Pill(m_.example() ? "Try your own file" : "Check more files", Pill::Kind::main);
            connect(pill, &Pill::clicked, this, [this] { m_.checkAnother(); });
            addPadded(page, pill, above(4), Qt::AlignLeft);
            more = pill;
        }
    }
    page->addStretch();

    if (body_) {
        retire(body_);
    }
    rows_ = kept;
    rest_ = rest;
    more_ = more;
    waiting_ = waiting;
    nextWaiting_ = 0;
    body_ = body;
    stack_->addWidget(body_);
    if (!waiting_.isEmpty() || !doomed_.isEmpty()) {
        later_.start();
    }
}

void Check::retire(QWidget* body) {
    // Off the screen now, with its keys; its rows go a few at a time, and the body itself
    // last and only once any press on one of its buttons is over.
    body->hide();
    for (Row* row : std::as_const(rows_)) {
        doomed_.append(row);
    }
    doomed_.append(body);
}

void Check::work() {
    QElapsedTimer clock;
    clock.start();
    if (nextWaiting_ < waiting_.size()) {
        Row* last = nullptr;
        rest_->addWidget(lazy::block(
            clock, [this] { return nextWaiting_ < waiting_.size(); },
            [this, &last] {
                const Answer& answer = waiting_[nextWaiting_++];
                last = new Row(m_, answer);
                rows_.insert(answer.file, last);
                return last;
            }));
        rest_->parentWidget()->show();
        // What is made now would come after the button below the list for the Tab key.
        QWidget::setTabOrder(last->card(), more_);
    }
    while (!doomed_.isEmpty() && clock.nsecsElapsed() < lazy::turnNs) {
        QWidget* gone = doomed_.takeFirst();
        if (qobject_cast<Row*>(gone)) {
            delete gone;
        } else {
            gone->deleteLater();
        }
    }
    if (nextWaiting_ == waiting_.size()) {
        waiting_.clear();
        nextWaiting_ = 0;
    }
    if (!waiting_.isEmpty() || !doomed_.isEmpty()) {
        later_.start();
    }
}
