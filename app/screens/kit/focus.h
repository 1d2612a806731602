#pragma once

class QWidget;

// Where the keyboard focus goes when a page or part of one is replaced: to the new content's
// first control, never to whatever button happens to come next in the window.
namespace Focus {

// Whether the Tab key stops at `widget`.
bool takes(const QWidget& widget);
// True when the window's focus is inside `area`, or on nothing that shows: then the content
// that replaces `area` should take it.
bool within(const QWidget& area);
// Gives the focus to the first control of `area` (which shows), in the order the Tab key
// follows, or to `area` itself when it has none.
void toFirst(QWidget& area);

}  // namespace Focus
