#include "done.h"

#include "kit/heading.h"
#include "kit/lazy.h"
#include "kit/pad.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/pill.h"
#include "kit/text.h"
#include "model.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

qsizetype sealedCount(const QList<Sealed>& all) {
    return std::count_if(all.begin(), all.end(), [](const Sealed& s) { return s.ok; });
}

QWidget* card(const Sealed& sealed) {
    auto* panel = new Panel(20);
    panel->addWide(new Words(sealed.outName.value_or(sealed.name), 15, Palette::ink(), QFont::Medium));
    Words* below = sealed.error ? new Words(*sealed.error, 14, Palette::bad())
                                : new Words(sealed.note.value_or(QStringLiteral("Saved beside the original.")), 13,
                                            Palette::ink2());
    panel->addWide(below, above(4));
    return panel;
}

}  // namespace

QString doneTitle(const QList<Sealed>& all) {
    const qsizetype sealed = sealedCount(all);
    if (sealed == 0) {
        return QStringLiteral("Nothing was sealed");
    }
    if (sealed < all.size()) {
        return QStringLiteral("%1 of %2 files are sealed").arg(sealed).arg(all.size());
    }
    return all.size() == 1 ? QStringLiteral("Sealed") : QStringLiteral("All %1 files are sealed").arg(all.size());
}

Done::Done(Model& m, const QList<Sealed>& all, QWidget* parent) : QWidget(parent) {
    const auto first = std::find_if(all.begin(), all.end(), [](const Sealed& s) { return s.ok; });
    const bool any = first != all.end();

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins({});
    stack->setSpacing(24);
    stack->addWidget(new Heading(doneTitle(all), any ? QStringLiteral("Send the sealed copy. The original is untouched.")
                                                     : QStringLiteral("The originals are as they were.")));

    cards_ = new QVBoxLayout;
    cards_->setSpacing(10);
    for (const Sealed& sealed : all.first(std::min(all.size(), lazy::atOnce))) {
        cards_->addWidget(card(sealed));
    }
    stack->addLayout(cards_);
    if (all.size() > lazy::atOnce) {
        waiting_ = all.sliced(lazy::atOnce);
        later_.setInterval(0);
        connect(&later_, &QTimer::timeout, this, &Done::work);
        later_.start();
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    if (any && first->out) {
        auto* show = new Pill(QStringLiteral("Show in Finder"), Pill::Kind::main);
        connect(show, &Pill::clicked, this, [&m, out = *first->out] { m.show(out); });
        buttons->addWidget(show, 0, Qt::AlignVCenter);
    }
    auto* again = new Pill(QStringLiteral("Seal another file"), any ? Pill::Kind::secondary : Pill::Kind::main);
    connect(again, &Pill::clicked, this, [&m] { m.setSealing(sealing::Ready{}); });
    buttons->addWidget(again, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    stack->addLayout(buttons);
}

void Done::work() {
    QElapsedTimer clock;
    clock.start();
    QWidget* block = lazy::block(
        clock, [this] { return next_ < waiting_.size(); }, [this] { return card(waiting_[next_++]); });
    cards_->addWidget(block);
    block->show();
    if (next_ == waiting_.size()) {
        later_.stop();
        waiting_.clear();
    }
}
