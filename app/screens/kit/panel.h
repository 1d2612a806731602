#pragma once

#include <QMargins>
#include <QVBoxLayout>
#include <QWidget>

// The white card with a thin border: its children stacked at its left edge, without spacing
// of their own, inset by `padding`. It spans the full width it is given.
class Panel final : public QWidget {
    Q_OBJECT

public:
    explicit Panel(int padding = 24, QWidget* parent = nullptr);

    // Adds a child below the others, at the left edge, with the given paddings around it.
    void add(QWidget* child, QMargins padding = {});
    // Adds a child that spans the panel's full inner width.
    void addWide(QWidget* child, QMargins padding = {});
    QVBoxLayout* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* body_;
};
