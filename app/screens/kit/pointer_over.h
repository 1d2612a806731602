#pragma once

#include <QPoint>

#include <functional>

class QEvent;

// Follows whether the pointer is over a widget's face, the shape `face` accepts rather than its
// whole rectangle, and calls `changed` each time that flips. The widget, which needs
// Qt::WA_Hover, hands it each event before handling the event itself; hover moves keep coming
// while a press is held, so the face lets go when a drag leaves it.
class PointerOver final {
public:
    PointerOver(std::function<bool(const QPoint&)> face, std::function<void()> changed);

    bool over() const { return over_; }
    void follow(QEvent* event);

private:
    void set(bool over);

    std::function<bool(const QPoint&)> face_;
    std::function<void()> changed_;
    bool over_ = false;
};
