#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>

class QVBoxLayout;
class QWidget;

// Long lists are built lazily: enough items at once to fill the first screens of a tall window,
// the rest from the event loop in short turns, so that the window answers while they are many.
namespace lazy {

inline constexpr qsizetype atOnce = 40;
// How long one turn of making (or deleting) items may hold up the window.
inline constexpr qint64 turnNs = 4'000'000;

// The stack of a list's items on `on`, 10 apart.
QVBoxLayout* stack(QWidget* on);

// One turn's block of items, each made by `next`: at least one, however late the turn that
// `clock` times started on a busy machine, then more while `more` holds and the turn lasts. It
// is made apart from the window, so that only the block is laid out and shown, once.
QWidget* block(const QElapsedTimer& clock, const std::function<bool()>& more,
               const std::function<QWidget*()>& next);

}  // namespace lazy
