/*
 * Shows a long column of items with widgets only for those in or near view, plus the focused and
 * the pinned one; the rest exist as arithmetic over a usual height and a table of exceptions.
 * `lay` does the work whenever the column or an ancestor is shown, moved or resized, and reuses
 * widgets through `spare_`. Tab and the paging keys go through `reveal`, which pins an item so
 * that it has a widget before the focus moves there.
 */
#include "lazy_column.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>

#include <algorithm>

namespace {

// How far beyond what can be seen items already have their widgets, so that a short scroll
// finds them ready.
constexpr int margin = 240;

bool takesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled(); }

// The widgets of `item`, itself first, that the Tab key stops at, in the order they were made.
QList<QWidget*> tabStops(QWidget* item) {
    QList<QWidget*> stops;
    if (takesTab(item)) {
        stops.append(item);
    }
    for (QWidget* w : item->findChildren<QWidget*>()) {
        if (takesTab(w)) {
            stops.append(w);
        }
    }
    return stops;
}

QScrollArea* scrollAreaOf(const QWidget* w) {
    for (QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            return area;
        }
    }
    return nullptr;
}

void focusShown(QWidget* target, bool next) {
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (QScrollArea* area = scrollAreaOf(target); area && area->widget() && area->widget()->isAncestorOf(target)) {
        area->ensureWidgetVisible(target);
    }
}

}  // namespace

LazyColumn::LazyColumn(int usual, int spacing, Items items, QWidget* parent)
    : QWidget(parent), usual_(usual), spacing_(spacing), items_(std::move(items)), chainStart_(new QWidget(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Qt chains only widgets that take the focus somehow; a click can never reach this one.
    chainStart_->setFocusPolicy(Qt::ClickFocus);
    chainStart_->hide();
}

// Starts over even when the count is the same: all widgets return to the pool, so `lay` passes
// each one through `items_.show` again. Known heights and the pin belonged to the old items and
// are dropped.
void LazyColumn::setCount(qsizetype count) {
    for (auto& [at, w] : shown_) {
        w->hide();
        spare_.append(w);
    }
    shown_.clear();
    odd_.clear();
    count_ = count;
    pinned_ = -1;
    // `lay` compares totals only from its own start and does nothing while hidden, so the new
    // count is announced here.
    updateGeometry();
    lay();
}

QWidget* LazyColumn::widgetFor(qsizetype at) const {
    const auto found = shown_.find(at);
    return found == shown_.end() ? nullptr : found->second;
}

// Gives -1 for a widget outside the shown items, which includes those waiting in the pool.
qsizetype LazyColumn::itemOf(const QWidget* widget) const {
    for (const auto& [at, w] : shown_) {
        if (w == widget || w->isAncestorOf(widget)) {
            return at;
        }
    }
    return -1;
}

QList<QWidget*> LazyColumn::shown() const {
    QList<QWidget*> all;
    for (const auto& [at, w] : shown_) {
        all.append(w);
    }
    return all;
}

// The pin makes `lay` give the item a widget however far it is from view, and holds until the next
// `reveal` or `setCount`. An index out of range gives null and leaves the pin as it was.
QWidget* LazyColumn::reveal(qsizetype at) {
    if (at < 0 || at >= count_) {
        return nullptr;
    }
    pinned_ = at;
    lay();
    QWidget* w = widgetFor(at);
    if (QScrollArea* area = scrollAreaOf(this); w && area && area->widget() && area->widget()->isAncestorOf(this)) {
        area->ensureWidgetVisible(w);
    }
    return w;
}

QRect LazyColumn::place(qsizetype at) const { return {0, top(at), width(), heightOf(at)}; }

// The height counts items without widgets too, so a scroll area's range covers the whole list.
QSize LazyColumn::sizeHint() const { return {widest_, total()}; }

QSize LazyColumn::minimumSizeHint() const { return sizeHint(); }

int LazyColumn::heightOf(qsizetype at) const {
    const auto found = odd_.find(at);
    return found == odd_.end() ? usual_ : found->second;
}

// Takes all earlier items as usual, then corrects for the odd ones, which must be ordered by index
// since the loop stops at `at`. With a usual height of 50, spacing 10 and item 1 80 high, item 3
// starts at 3 * 60 + 30 = 210.
int LazyColumn::top(qsizetype at) const {
    int y = int(at) * (usual_ + spacing_);
    for (auto it = odd_.begin(); it != odd_.end() && it->first < at; ++it) {
        y += it->second - usual_;
    }
    return y;
}

// The inverse of `top`; the gap below an item counts as part of it. With the same numbers, y = 205
// lies past item 1, whose share ends at 60 + 80 + 10 = 150, so the result is 2 + 55 / 60 = 2.
// Beyond the end it is the last item.
qsizetype LazyColumn::itemAt(int y) const {
    // Runs of usual items between the odd ones, each odd one with its own height.
    const int pitch = usual_ + spacing_;
    int base = 0;
    qsizetype from = 0;
    for (const auto& [at, height] : odd_) {
        const int run = int(at - from) * pitch;
        if (y < base + run) {
            return std::max<qsizetype>(0, from + (y - base) / pitch);
        }
        base += run;
        if (y < base + height + spacing_) {
            return at;
        }
        base += height + spacing_;
        from = at + 1;
    }
    return std::clamp<qsizetype>(from + (y - base) / pitch, 0, std::max<qsizetype>(0, count_ - 1));
}

int LazyColumn::total() const { return count_ == 0 ? 0 : top(count_ - 1) + heightOf(count_ - 1); }

// Clips the column to every ancestor up to the window, in the column's own coordinates. Rows 1000
// to 1599 in view of a column 5000 high become 760 to 1839 with the margin. An empty view stays
// empty, so a column scrolled far away makes no items for it.
QRect LazyColumn::seen() const {
    QRect view = rect();
    for (const QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        view &= QRect(mapFrom(up, QPoint(0, 0)), up->size());
        if (up->isWindow()) {
            break;
        }
    }
    return view.isEmpty() ? view : view.adjusted(0, -margin, 0, margin) & rect();
}

void LazyColumn::release(qsizetype at) {
    QWidget* w = shown_.at(at);
    w->hide();
    spare_.append(w);
    shown_.erase(at);
}

void LazyColumn::lay() {
    // Placing and showing items can send events that lead back here; the flag drops those nested
    // calls. A hidden column is laid out when its Show event comes.
    if (laying_ || !isVisible() || width() <= 0) {
        return;
    }
    laying_ = true;
    const int before = total();
    bool made = false;
    // Heights found on showing move what is in view; a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        const QRect view = seen();
        const qsizetype first = view.isEmpty() || count_ == 0 ? 0 : itemAt(view.top());
        // A `last` of -1 makes the range empty.
        const qsizetype last = view.isEmpty() || count_ == 0 ? -1 : itemAt(view.bottom());
        const QWidget* focus = QApplication::focusWidget();
        // The focused item keeps its widget however far it scrolls away, as hiding it would send
        // the focus elsewhere.
        const qsizetype focused = focus && isAncestorOf(focus) ? itemOf(focus) : -1;
        // Gathered first, because `release` erases from the map this loop walks.
        QList<qsizetype> gone;
        for (const auto& [at, w] : shown_) {
            if ((at < first || at > last) && at != focused && at != pinned_) {
                gone.append(at);
            }
        }
        for (qsizetype at : gone) {
            release(at);
        }
        QList<qsizetype> wanted;
        for (qsizetype at = first; at <= last; ++at) {
            wanted.append(at);
        }
        // The pinned item may be in the range already; the check for a shown widget skips the
        // second mention.
        if (pinned_ >= 0 && pinned_ < count_) {
            wanted.append(pinned_);
        }
        for (qsizetype at : wanted) {
            if (shown_.count(at)) {
                continue;
            }
            QWidget* w = nullptr;
            if (spare_.isEmpty()) {
                w = items_.make();
                w->setParent(this);
                widest_ = std::max(widest_, w->minimumSizeHint().width());
            } else {
                w = spare_.takeLast();
            }
            items_.show(w, at);
            shown_[at] = w;
            made = true;
        }
        bool changed = false;
        // Only heights that differ from the usual one are stored, and one that returns to usual is
        // erased, so `top` and `itemAt` walk just the exceptions.
        for (const auto& [at, w] : shown_) {
            const int height = w->hasHeightForWidth() ? w->heightForWidth(width()) : w->sizeHint().height();
            if (height != heightOf(at)) {
                if (height == usual_) {
                    odd_.erase(at);
                } else {
                    odd_[at] = height;
                }
                changed = true;
            }
        }
        if (!changed) {
            break;
        }
    }
    // Each item's stops are linked after those of the item before, from the hidden start widget
    // on. Without newly assigned widgets the order still holds and this is skipped.
    QWidget* chained = chainStart_;
    for (const auto& [at, w] : shown_) {
        w->setGeometry(place(at));
        if (made) {
            // In the items' order among the column's children and in the window's Tab chain,
            // as assistive technologies and the Tab key coming from outside read them.
            w->raise();
            for (QWidget* stop : w->findChildren<QWidget*>()) {
                if (stop->focusPolicy() & Qt::TabFocus) {
                    QWidget::setTabOrder(chained, stop);
                    chained = stop;
                }
            }
        }
        w->show();
    }
    // The parent layout is told only of a real change, since its answer can bring another `lay`.
    if (total() != before) {
        updateGeometry();
    }
    laying_ = false;
}

// Scrolling moves an ancestor and sends the column no event of its own, so every ancestor is
// filtered. The old filters go first, or the column would keep answering to ancestors it has left.
void LazyColumn::watchAncestors() {
    for (const QPointer<QWidget>& w : std::as_const(watched_)) {
        if (w) {
            w->removeEventFilter(this);
        }
    }
    watched_.clear();
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        up->installEventFilter(this);
        watched_.append(up);
    }
}

bool LazyColumn::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        break;
    case QEvent::Show:
        watchAncestors();
        lay();
        break;
    case QEvent::LayoutRequest:
        // A shown item asks for another height: an opening row, a card whose words changed.
        lay();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        lay();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        lay();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void LazyColumn::resizeEvent(QResizeEvent*) { lay(); }

// Moves within the focused item first, then to its neighbour, which may get its widget only now
// through `reveal`, and past either end out of the column.
bool LazyColumn::focusNextPrevChild(bool next) {
    QWidget* focus = QApplication::focusWidget();
    const qsizetype at = focus && isAncestorOf(focus) ? itemOf(focus) : -1;
    if (at < 0) {
        return QWidget::focusNextPrevChild(next);
    }
    const QList<QWidget*> stops = tabStops(widgetFor(at));
    // With three stops and the focus on the last, forward gives 3, so the next item is tried. A
    // focus that is no stop has index -1, and forward would give a plausible 0; hence the
    // `contains` check.
    const qsizetype within = stops.indexOf(focus) + (next ? 1 : -1);
    if (within >= 0 && within < stops.size() && stops.contains(focus)) {
        focusShown(stops[within], next);
        return true;
    }
    const qsizetype to = next ? at + 1 : at - 1;
    if (to < 0 || to >= count_) {
        return leave(next);
    }
    const QList<QWidget*> there = tabStops(reveal(to));
    if (there.isEmpty()) {
        return leave(next);
    }
    focusShown(next ? there.first() : there.last(), next);
    return true;
}

void LazyColumn::keyPressEvent(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    const qsizetype at = focus && isAncestorOf(focus) ? itemOf(focus) : -1;
    const std::optional<qsizetype> to = at < 0 ? std::nullopt : keyedItem(*event, at);
    if (!to) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when the target is the current item, so that Home on the first item does not
    // go on to scroll an ancestor.
    event->accept();
    if (*to == at) {
        return;
    }
    const QList<QWidget*> there = tabStops(reveal(*to));
    if (!there.isEmpty()) {
        focusShown(there.first(), *to > at);
    }
}

std::optional<qsizetype> LazyColumn::keyedItem(const QKeyEvent& key, qsizetype at) const {
    // Control and the keypad make no difference; with Shift, Alt or Meta the key is not the
    // column's.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier);
    if (modifiers != Qt::NoModifier || count_ == 0) {
        return std::nullopt;
    }
    switch (key.key()) {
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count_ - 1;
    case Qt::Key_PageUp:
        return std::max<qsizetype>(0, at - itemsPerView());
    case Qt::Key_PageDown:
        return std::min<qsizetype>(count_ - 1, at + itemsPerView());
    default:
        return std::nullopt;
    }
}

// Counts in usual heights, whatever is in view: 600 high at a pitch of 60 gives 10. At least 1, so
// a page key still moves when one item is taller than the view.
qsizetype LazyColumn::itemsPerView() const {
    const QScrollArea* area = scrollAreaOf(this);
    const int view = area ? area->viewport()->height() : window()->height();
    return std::max<qsizetype>(1, view / (usual_ + spacing_));
}

// Searches the window's widgets in child order, where the column's descendants directly follow it
// and are skipped going forward. If no stop is found on that side, Qt's own focus chain decides.
bool LazyColumn::leave(bool next) {
    const QList<QWidget*> all = window()->findChildren<QWidget*>();
    const qsizetype self = all.indexOf(this);
    qsizetype after = self + 1;
    while (after < all.size() && isAncestorOf(all[after])) {
        ++after;
    }
    if (next) {
        for (qsizetype i = after; i < all.size(); ++i) {
            if (takesTab(all[i])) {
                focusShown(all[i], next);
                return true;
            }
        }
    } else {
        for (qsizetype i = self - 1; i >= 0; --i) {
            if (takesTab(all[i])) {
                focusShown(all[i], next);
                return true;
            }
        }
    }
    return QWidget::focusNextPrevChild(next);
}
