/*
 * Lays out, measures and paints text, and handles selecting and copying it. Measuring, painting
 * and finding a position under the mouse share laid(), which keeps one layout for the last width
 * asked for; a change to the words, look, fit or alignment drops it through relayout(). The
 * selection is two positions in the shown string, anchor_ where it began and cursor_ where it
 * ends, in either order. Even digits have their own measuring and drawing, which must step by the
 * same widths.
 */
#include "text.h"

#include "access.h"
#include "font.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// The font is a copy, so the look keeps its own untracked. Measuring and drawing both need the
// tracked font, or their widths would differ.
QFont tracked(QFont font, qreal tracking) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// Only these ten count, because digitCell measures no others; QChar::isDigit would also accept the
// digits of other scripts.
bool isDigit(QChar c) { return c >= '0' && c <= '9'; }

// Even digits: every digit sits centred in a cell as wide as the widest digit.
qreal digitCell(const QFontMetricsF& metrics) {
    qreal widest = 0;
    for (char c = '0'; c <= '9'; ++c) {
        widest = std::max(widest, metrics.horizontalAdvance(QChar(c)));
    }
    return widest;
}

// Splits a line into runs of digits and runs of everything else.
template <class Each>
void runs(const QString& text, Each each) {
    // "12 of 340" gives "12", " of " and "340", with digits true, false and true. An empty text
    // gives no run.
    int start = 0;
    while (start < text.size()) {
        const bool digits = isDigit(text[start]);
        int end = start;
        // The first character matches its own kind, so a run is never empty and the outer loop
        // moves on.
        while (end < text.size() && isDigit(text[end]) == digits) {
            ++end;
        }
        each(text.mid(start, end - start), digits);
        start = end;
    }
}

// With a cell of 8 and " of " 20 wide, "10 of 25" measures 16 + 20 + 16 = 52. paintEvent advances
// by the same amounts, which keeps centred text in the middle.
qreal evenWidth(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal cell = digitCell(metrics);
    qreal width = 0;
    runs(text, [&](const QString& run, bool digits) {
        width += digits ? cell * run.size() : metrics.horizontalAdvance(run);
    });
    return width;
}

}  // namespace

namespace Looks {

// The values follow the order of Look's fields: font, tracking, line spacing, colour. Even digits
// stay off unless a caller turns them on.
Look title() { return {Font::inter(34), -1, -2, Palette::ink()}; }
Look cardTitle() { return {Font::inter(20, QFont::DemiBold), -0.4, 0, Palette::ink()}; }
Look verdict(const QColor& colour) { return {Font::inter(40), -1.3, 0, colour}; }
Look headline() { return {Font::inter(17, QFont::DemiBold), -0.3, 0, Palette::ink()}; }
Look rowName() { return {Font::inter(15, QFont::Medium), 0, 0, Palette::ink()}; }
Look rowLine() { return {Font::inter(13), 0, 0, Palette::ink2()}; }
Look factName() { return {Font::inter(14), 0, 0, Palette::ink2()}; }
Look label(const QColor& colour) { return {Font::inter(13, QFont::DemiBold), 0, 0, colour}; }
Look tab(const QColor& colour) { return {Font::inter(14, QFont::Medium), 0, 0, colour}; }
Look key() { return {Font::mono(24), 0, 0, Palette::ink()}; }

}  // namespace Looks

// One finished layout, with the width it was made for, the string after any shortening, and the
// height of all its lines.
struct Text::Laid {
    qreal width = -1;
    QString shown;
    QTextLayout layout;
    qreal height = 0;
};

Text::Text(const QString& text, const Look& look, QWidget* parent)
    : QWidget(parent), text_(text), look_(look) {
    Access::install();
    setAccessibleName(text_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Called even though wrap is the default, because it also installs the size policy that makes
    // the height follow the width.
    setFit(Fit::wrap);
}

// Defined here, where Laid is complete, as the unique_ptr needs that to delete it.
Text::~Text() = default;

void Text::setText(const QString& text) {
    text_ = text;
    // The old positions could lie beyond the end of the new text.
    anchor_ = cursor_ = 0;
    setAccessibleName(text_);
    relayout();
}

void Text::setLook(const Look& look) {
    look_ = look;
    relayout();
}

void Text::setColour(const QColor& colour) {
    look_.colour = colour;
    // Colour is read while painting and moves nothing, so the layout can stay.
    update();
}

void Text::setFit(Fit fit) {
    fit_ = fit;
    // A wrapping text's height follows its width, so it must not be held to one line.
    const bool wraps = fit == Fit::wrap || fit == Fit::balance;
    // Natural text keeps its hinted width, while the fits that stay on one line keep their hinted
    // height.
    QSizePolicy policy(fit == Fit::natural ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                       wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    relayout();
}

void Text::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    // The layout holds the alignment in its option and line positions, so a repaint alone would
    // not show the change.
    relayout();
}

void Text::setSelectable(bool selectable) {
    selectable_ = selectable;
    // A click gives the text the focus it needs for the copy and select-all keys, without making
    // it a stop for Qt's Tab key.
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    setContextMenuPolicy(selectable ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    anchor_ = cursor_ = 0;
    update();
}

void Text::setHeading(bool heading) { heading_ = heading; }

QString Text::shown() const { return laid(width()).shown; }

QString Text::selectedText() const {
    const int from = std::min(anchor_, cursor_);
    // Taken from the shown string, so a shortened text is copied with its ellipsis. Dragging
    // backwards works too: anchor 7 and cursor 3 give four characters from position 3.
    return shown().mid(from, std::abs(anchor_ - cursor_));
}

qreal Text::firstBaseline() const {
    const Laid& l = laid(width());
    return l.layout.lineCount() > 0 ? l.layout.lineAt(0).ascent() : QFontMetricsF(look_.font).ascent();
}

// Drops the layout without building another, so several setters in a row do not each pay for one.
// updateGeometry makes the parent's layout ask for the size again.
void Text::relayout() {
    laid_.reset();
    updateGeometry();
    update();
}

// The reference lasts only until relayout() or a call with another width replaces the layout, so
// it must not be held across either.
const Text::Laid& Text::laid(qreal width) const {
    // Callers pass whole numbers of pixels, so comparing for exact equality is enough.
    if (laid_ && laid_->width == width) {
        return *laid_;
    }
    laid_ = std::make_unique<Laid>();
    Laid& l = *laid_;
    l.width = width;
    const QFont font = tracked(look_.font, look_.tracking);
    const QFontMetricsF metrics(font);
    l.shown = text_;
    if (fit_ == Fit::elideMiddle || fit_ == Fit::elideEnd) {
        l.shown = metrics.elidedText(text_, fit_ == Fit::elideMiddle ? Qt::ElideMiddle : Qt::ElideRight,
                                     width);
    }
    QTextOption option(alignment_);
    const bool wraps = fit_ == Fit::wrap || fit_ == Fit::balance;
    // A word too long for a line is broken inside, so it cannot run past the edge.
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    l.layout.setText(l.shown);
    l.layout.setFont(font);
    l.layout.setTextOption(option);
    // Qt otherwise discards most of its layout data at endLayout, and painting and cursorAt come
    // back to it.
    l.layout.setCacheEnabled(true);
    // The lines it needs at a width, laid out and thrown away.
    const auto linesAt = [&](qreal at) {
        QTextLayout trial(l.shown, font);
        trial.setTextOption(option);
        trial.beginLayout();
        int count = 0;
        for (QTextLine line = trial.createLine(); line.isValid(); line = trial.createLine()) {
            line.setLineWidth(std::max<qreal>(at, 0));
            ++count;
        }
        trial.endLayout();
        return count;
    };
    qreal lineWidth = width;
    if (fit_ == Fit::balance && width > 0) {
        // The narrowest width that needs no more lines than the whole width does.
        const int most = linesAt(width);
        if (most > 1) {
            qreal low = width / most;
            qreal high = width;
            // Halves the range until it is at most 1 wide. For two lines at 300 it starts with 150
            // to 300 and tries 225: if that still takes two lines, 225 becomes high, otherwise
            // low.
            while (high - low > 1) {
                const qreal middle = (low + high) / 2;
                (linesAt(middle) > most ? low : high) = middle;
            }
            // high is the end known to need no extra line; low may need one.
            lineWidth = high;
        }
    }
    l.layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    while (true) {
        QTextLine line = l.layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(std::max<qreal>(lineWidth, 0));
        // Balanced lines are narrower than the text's width: centred ones stay in its middle.
        line.setPosition({alignment_ & Qt::AlignHCenter ? (width - lineWidth) / 2 : 0, y});
        y += line.height() + look_.spacing;
        ++lines;
    }
    l.layout.endLayout();
    // y counts a gap after the last line too, which comes off here: three lines of 20 with a
    // spacing of 4 reach 72 and give 68.
    l.height = lines > 0 ? y - look_.spacing : metrics.height();
    return l;
}

QSize Text::sizeHint() const {
    const QFont font = tracked(look_.font, look_.tracking);
    qreal natural = 0;
    if (look_.evenDigits) {
        natural = evenWidth(text_, font);
    } else {
        QTextLayout layout(text_, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        // Must match the option in laid(), or a text given its natural width could still wrap.
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.beginLayout();
        // Even without wrapping a hard line break can start another line, so the widest one
        // counts.
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            // Wide enough that the line's natural width is not limited by it.
            line.setLineWidth(1e6);
            natural = std::max(natural, line.naturalTextWidth());
        }
        layout.endLayout();
    }
    // Rounded up, since even a fraction too little would wrap the last word: 120.3 becomes 121.
    const int w = int(std::ceil(natural));
    // Asking for the height at this width replaces the layout kept for the current one when the
    // two differ.
    return {w, int(std::ceil(laid(w).height))};
}

QSize Text::minimumSizeHint() const {
    const QSize natural = sizeHint();
    if (fit_ == Fit::natural) {
        return natural;
    }
    const QFontMetricsF metrics(tracked(look_.font, look_.tracking));
    // The least width is that of an ellipsis, or of the text itself where that is narrower.
    const int least = int(std::ceil(metrics.horizontalAdvance(QChar(0x2026))));
    // A wrapping text's true height comes from its width; its least height is one line.
    return {std::min(natural.width(), least), natural.height()};
}

// Has to name the same fits as setFit, where the size policy makes the same promise.
bool Text::hasHeightForWidth() const { return fit_ == Fit::wrap || fit_ == Fit::balance; }

QStringList Text::shownLines() const {
    const Laid& l = laid(width());
    QStringList all;
    for (int i = 0; i < l.layout.lineCount(); ++i) {
        const QTextLine line = l.layout.lineAt(i);
        // Line positions count in the shown string, not in text_, and differ from it once text is
        // shortened. Trimming removes the space left where a line wrapped.
        all.append(l.shown.mid(line.textStart(), line.textLength()).trimmed());
    }
    return all;
}

int Text::heightForWidth(int width) const { return int(std::ceil(laid(width).height)); }

void Text::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

void Text::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(look_.colour);
    const Laid& l = laid(width());
    if (look_.evenDigits && l.layout.lineCount() > 0) {
        // One line, drawn run by run so that each digit takes an equal cell.
        const QFont font = tracked(look_.font, look_.tracking);
        const QFontMetricsF metrics(font);
        const qreal cell = digitCell(metrics);
        const qreal baseline = l.layout.lineAt(0).ascent();
        // The width is measured with even cells, since the layout's own width uses the digits'
        // natural widths.
        qreal x = alignment_ & Qt::AlignHCenter ? (width() - evenWidth(l.shown, font)) / 2 : 0;
        painter.setFont(font);
        runs(l.shown, [&](const QString& run, bool digits) {
            if (!digits) {
                painter.drawText(QPointF(x, baseline), run);
                x += metrics.horizontalAdvance(run);
                return;
            }
            for (const QChar c : run) {
                // In a cell of 10, a digit 6 wide is drawn 2 further right, and x still moves on
                // by 10.
                painter.drawText(QPointF(x + (cell - metrics.horizontalAdvance(c)) / 2, baseline), QString(c));
                x += cell;
            }
        });
        return;
    }
    QList<QTextLayout::FormatRange> selections;
    if (selectable_ && anchor_ != cursor_) {
        QTextLayout::FormatRange range;
        range.start = std::min(anchor_, cursor_);
        range.length = std::abs(anchor_ - cursor_);
        // Without focus the selection stays in the inactive colours, which is why focusOutEvent
        // repaints.
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        range.format.setBackground(palette().brush(group, QPalette::Highlight));
        range.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        selections.append(range);
    }
    l.layout.draw(&painter, {0, 0}, selections);
}

int Text::cursorAt(const QPointF& point) const {
    const Laid& l = laid(width());
    for (int i = 0; i < l.layout.lineCount(); ++i) {
        const QTextLine line = l.layout.lineAt(i);
        // The gap between two lines is shared: with lines of 20 and a spacing of 4, a y of 21 is
        // in the first and 23 in the second. Anything below the last line belongs to it.
        if (point.y() < line.y() + line.height() + look_.spacing / 2 || i == l.layout.lineCount() - 1) {
            return line.xToCursor(point.x());
        }
    }
    return 0;
}

void Text::mousePressEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton) {
        // The base class ignores the press, so it goes on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    cursor_ = cursorAt(event->position());
    // With Shift the anchor stays, so the click extends the selection instead of starting another.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        anchor_ = cursor_;
    }
    update();
}

void Text::mouseMoveEvent(QMouseEvent* event) {
    // During a move button() names no button; the ones held down are in buttons().
    if (!selectable_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    cursor_ = cursorAt(event->position());
    update();
}

void Text::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QString all = shown();
    const int at = std::clamp(cursorAt(event->position()), 0, int(all.size()));
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, all);
    words.setPosition(at);
    // In "red box", position 5 goes back to 4 and then on to 7, selecting "box". A position
    // already at a word's start stays, as going back would take in what is before it. The finder
    // answers -1 when there is no boundary, which becomes 0.
    anchor_ = words.isAtBoundary() && (words.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                  ? at
                  : std::max<qsizetype>(0, words.toPreviousBoundary());
    words.setPosition(anchor_);
    // At the end of the text there is no next boundary, so the selection is left empty.
    cursor_ = std::max<qsizetype>(anchor_, words.toNextBoundary());
    update();
}

void Text::keyPressEvent(QKeyEvent* event) {
    if (selectable_ && event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (selectable_ && event->matches(QKeySequence::SelectAll)) {
        anchor_ = 0;
        cursor_ = int(shown().size());
        update();
        return;
    }
    // Other keys go on to the base class, which lets the parent handle them.
    QWidget::keyPressEvent(event);
}

void Text::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copying = menu.addAction(tr("Copy"), this, [this] { copy(); });
    copying->setEnabled(anchor_ != cursor_);
    menu.addAction(tr("Select All"), this, [this] {
        anchor_ = 0;
        cursor_ = int(shown().size());
        update();
    });
    // exec returns only when the menu closes, so a menu on the stack lives long enough for its
    // actions.
    menu.exec(event->globalPos());
}

void Text::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void Text::copy() const {
    // With nothing selected the clipboard keeps what it had.
    if (anchor_ != cursor_) {
        QApplication::clipboard()->setText(selectedText());
    }
}

Words::Words(const QString& text, TypeScale size, const QColor& colour, QFont::Weight weight, QWidget* parent)
    : Text(text, {Font::inter(size, weight), -0.1, points(size) * 0.32, colour}, parent) {
    // The extra space between lines is 0.32 of the size: 4.48 for body text at 14 points.
    setSelectable(true);
}
