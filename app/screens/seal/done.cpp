/*
 * Turns the records of one sealing run into a page: a title, a scrolling column of cards and the
 * buttons that lead on. The column asks for a card by index and has it filled from the page's own
 * copy of the records, so one card can serve many records in turn. The buttons act on the model
 * and leave this page untouched.
 */
#include "done.h"

#include "kit/heading.h"
#include "kit/lazy_column.h"
#include "kit/pad.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/pill.h"
#include "kit/platform_words.h"
#include "kit/shown_name.h"
#include "kit/text.h"
#include "kit/trouble2.h"
#include "model.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

qsizetype sealedCount(const QList<Sealed>& all) {
    return std::count_if(all.begin(), all.end(), [](const Sealed& s) { return s.ok; });
}

constexpr int cardSpacing = 10;

// One record's card: the file's name, and under it why it was not sealed or the note. Cards
// are kept and shown with another record as the list scrolls.
class ResultCard final : public QWidget {
public:
    // The two labels are made by their member initialisers, so they exist before this body lays
    // them out.
    ResultCard() {
        auto* panel = new Panel(20);
        panel->addWide(name_);
        panel->addWide(below_, above(4));
        auto* fill = new QVBoxLayout(this);
        fill->setContentsMargins({});
        fill->addWidget(panel);
    }

    // Sets both texts and the look each time, since a reused card would otherwise keep the error
    // colour or words of its last record.
    void setRecord(const Sealed& sealed) {
        // Both looks are taken from throwaway Words on the first call and then shared by all
        // cards.
        static const Look error = Words({}, TypeScale::body, Palette::bad()).look();
        static const Look note = Words({}, TypeScale::note, Palette::ink2()).look();
        name_->setText(shownName(sealed.outName.value_or(sealed.name)));
        below_->setLook(sealed.error ? error : note);
        // An error wins over a note, and the fixed sentence is used when there is neither.
        below_->setText(sealed.error.value_or(sealed.note.value_or(QStringLiteral("Saved beside the original."))));
    }

private:
    Words* name_ = new Words({}, TypeScale::callout, Palette::ink(), QFont::Medium);
    Words* below_ = new Words({});
};

// The height of a card whose name and note fit on one line each, as most do.
int usualHeight() {
    // Measured on a real card, so the result follows the fonts and padding. The record has no
    // error or note, so its second line is the fixed sentence.
    ResultCard card;
    Sealed sealed;
    sealed.name = QStringLiteral("x");
    card.setRecord(sealed);
    // The extra 1000 keeps both lines from wrapping, which would make the card taller than usual.
    return card.heightForWidth(card.minimumSizeHint().width() + 1000);
}

}  // namespace

// Zero is tested first, so an empty list also gives "Nothing was sealed". Two good records of
// three give "2 of 3 files are sealed", three of three "All 3 files are sealed", and one of one
// just "Sealed".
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

Done::Done(Model& m, const QList<Sealed>& all, QWidget* parent) : QWidget(parent), all_(all) {
    const auto first = std::find_if(all.begin(), all.end(), [](const Sealed& s) { return s.ok; });
    const bool any = first != all.end();

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins({});
    stack->setSpacing(24);
    stack->addWidget(new Heading(doneTitle(all), any ? QStringLiteral("Send the sealed copy. The original is untouched.")
                                                     : QStringLiteral("The originals are as they were.")));

    // Cards are filled after this constructor has returned, so the callback reads the member
    // `all_` and not the parameter. The count set below keeps the index within that list.
    list_ = new LazyColumn(usualHeight(), cardSpacing,
                           {[] { return new ResultCard; },
                            [this](QWidget* w, qsizetype at) { static_cast<ResultCard*>(w)->setRecord(all_.at(at)); }});
    list_->setCount(all_.size());
    // An empty list takes no place, not even its spacing.
    list_->setVisible(!all_.isEmpty());
    stack->addWidget(list_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Made before the buttons because the show button's handler needs its sayer, but added last so
    // that it stands under them.
    auto* unshown = Trouble2::later();
    // Testing `any` first keeps the end iterator from being dereferenced. With several sealed
    // files the button shows the first one, and its path is copied into the handler because the
    // list passed in may be gone by the time of the press.
    if (any && first->out) {
        auto* show = new Pill(PlatformWords::showFile(), Pill::Kind::main);
        connect(show, &Pill::clicked, this, [&m, out = *first->out, unshown] { m.show(out, unshown->sayer()); });
        buttons->addWidget(show, 0, Qt::AlignVCenter);
    }
    // Becomes the main button when nothing was sealed, as there is no file to show then.
    auto* again = new Pill(QStringLiteral("Seal another file"), any ? Pill::Kind::secondary : Pill::Kind::main);
    connect(again, &Pill::clicked, this, [&m] { m.setSealing(sealing::Ready{}); });
    buttons->addWidget(again, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    stack->addLayout(buttons);
    stack->addWidget(unshown);
}
