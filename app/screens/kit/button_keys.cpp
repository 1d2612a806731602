/*
 * Filters a button's key events in two stages. Accepting ShortcutOverride makes Qt deliver the key
 * as an ordinary KeyPress instead of firing a shortcut; there Enter clicks and Space is left to
 * the button.
 */
#include "button_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace ButtonKeys {
namespace {

// The keypad's Enter carries KeypadModifier, so that flag is ignored, while Ctrl+Enter is not
// plain.
bool plain(const QKeyEvent& key) {
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool enter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && plain(key);
}

}  // namespace

bool handle(QAbstractButton& button, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto& key = static_cast<QKeyEvent&>(*event);
        if (enter(key) || (key.key() == Qt::Key_Space && plain(key))) {
            key.accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto& key = static_cast<QKeyEvent&>(*event);
        if (!enter(key)) {
            return false;
        }
        // Space is the button's own; Enter presses it once, however long the key is held.
        if (!key.isAutoRepeat() && button.isEnabled()) {
            button.click();
        }
        // Repeats and presses on a disabled button are swallowed here too.
        key.accept();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace ButtonKeys
