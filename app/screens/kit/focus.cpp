#include "focus.h"

#include <QWidget>

namespace Focus {

bool takes(const QWidget& widget) {
    return (widget.focusPolicy() & Qt::TabFocus) && widget.isVisible() && widget.isEnabled();
}

bool within(const QWidget& area) {
    const QWidget* focus = area.window()->focusWidget();
    return !focus || !focus->isVisible() || focus == &area || area.isAncestorOf(focus);
}

void toFirst(QWidget& area) {
    // The page's parts in the order they were made, as the window's Tab key takes them.
    for (QWidget* child : area.findChildren<QWidget*>()) {
        if (takes(*child)) {
            child->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    area.setFocus(Qt::OtherFocusReason);
}

}  // namespace Focus
