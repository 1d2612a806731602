#pragma once

#include <QWidget>

// A downward chevron, the size and weight of a small semibold symbol, that can turn about its
// centre (by half a turn it points up).
class Chevron final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal turn READ turn WRITE setTurn)

public:
    explicit Chevron(QWidget* parent = nullptr);

    // The turn in radians.
    qreal turn() const { return turn_; }
    void setTurn(qreal turn);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal turn_ = 0;
};
