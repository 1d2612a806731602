#include "focus.h"

#include <QLayout>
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
    // The control that comes first on the page as it reads, top to bottom and left to right.
    // The order the parts were made in is no guide: a long list shows its rows on pooled
    // widgets, in any order.
    if (area.layout()) {
        area.layout()->activate();
    }
    QWidget* first = nullptr;
    QPoint firstAt;
    for (QWidget* child : area.findChildren<QWidget*>()) {
        if (!takes(*child)) {
            continue;
        }
        const QPoint at = child->mapTo(&area, QPoint());
        if (!first || at.y() < firstAt.y() || (at.y() == firstAt.y() && at.x() < firstAt.x())) {
            first = child;
            firstAt = at;
        }
    }
    (first ? first : &area)->setFocus(Qt::OtherFocusReason);
}

}  // namespace Focus
