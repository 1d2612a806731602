/*
 * Reduces enter, move and leave events to one flag, testing the position against the face each
 * time.
 */
#include "pointer_over.h"

#include <QEvent>
#include <QSinglePointEvent>

PointerOver::PointerOver(std::function<bool(const QPoint&)> face, std::function<void()> changed)
    : face_(std::move(face)), changed_(std::move(changed)) {}

void PointerOver::follow(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        set(face_(static_cast<QSinglePointEvent*>(event)->position().toPoint()));
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        set(false);
        break;
    default:
        break;
    }
}

void PointerOver::set(bool over) {
    if (over != over_) {
        // The flag is stored before the callback, which may read over() and must see the new
        // state.
        over_ = over;
        changed_();
    }
}
