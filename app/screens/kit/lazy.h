#pragma once

#include <QtGlobal>

// Long lists are built lazily: enough items at once to fill the first screens of a tall window,
// the rest from the event loop in short turns, so that the window answers while they are many.
namespace lazy {

inline constexpr qsizetype atOnce = 40;
// How long one turn of making (or deleting) items may hold up the window.
inline constexpr qint64 turnNs = 4'000'000;

}  // namespace lazy
