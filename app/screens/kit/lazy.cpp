/*
 * Lays out list items and builds them a block at a time, in a widget without a parent that the
 * caller places.
 */
#include "lazy.h"

#include <QVBoxLayout>
#include <QWidget>

namespace lazy {

QVBoxLayout* stack(QWidget* on) {
    auto* items = new QVBoxLayout(on);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(10);
    return items;
}

QWidget* block(const QElapsedTimer& clock, const std::function<bool()>& more,
               const std::function<QWidget*()>& next) {
    auto* made = new QWidget;
    QVBoxLayout* items = stack(made);
    // The first item is made before `more` is asked.
    do {
        items->addWidget(next());
    } while (more() && clock.nsecsElapsed() < turnNs);
    return made;
}

}  // namespace lazy
