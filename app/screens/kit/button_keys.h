#pragma once

class QAbstractButton;
class QEvent;

// The desktop's keys for a focused button: Enter, Return and Space press it. A focused button
// claims these keys before any shortcut of the window sees them, so the page's default action
// (Return) applies only when the focus is on no button.
namespace ButtonKeys {

// For a button's `event`: true when the event was one of these keys and is handled.
bool handle(QAbstractButton& button, QEvent* event);

}  // namespace ButtonKeys
