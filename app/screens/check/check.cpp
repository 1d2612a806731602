#include "check.h"

#include "check/busy.h"
#include "check/drop_panel.h"
#include "check/one.h"
#include "check/row.h"
#include "kit/heading.h"
#include "kit/pad.h"
#include "kit/pill.h"
#include "kit/trouble2.h"
#include "model.h"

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

    auto* body = new QWidget;
    auto* page = new QVBoxLayout(body);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);
    const std::optional<QString> note = m_.desk() ? m_.desk()->note : std::nullopt;
    QHash<QString, Row*> kept;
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
            auto* list = new QWidget;
            auto* rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(10);
            for (const Answer& answer : answers->answers) {
                // A row stays the same row, open or closed, while its file is still listed.
                Row* row = rows_.take(answer.file);
                if (!row || kept.contains(answer.file)) {
                    row = new Row(m_, answer);
                }
                kept.insert(answer.file, row);
                rows->addWidget(row);
            }
            page->addWidget(list);
            auto* more = new Pill(m_.example() ? "Try your own file" : "Check more files", Pill::Kind::main);
            connect(more, &Pill::clicked, this, [this] { m_.checkAnother(); });
            addPadded(page, more, above(4), Qt::AlignLeft);
        }
    }
    page->addStretch();

    rows_ = kept;
    if (body_) {
        // The old body may hold the button being pressed: take it off the screen now and let
        // it go once the press is over.
        body_->hide();
        body_->deleteLater();
    }
    body_ = body;
    stack_->addWidget(body_);
}
