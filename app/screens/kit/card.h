#pragma once

#include "pointer_over.h"

#include <QAbstractButton>
#include <QString>

// A button without chrome whose face is a white rounded card with a thin edge, shaded while
// the pointer is over it. Its contents are any layout set on it; assistive technologies see it
// as one element with a name and a value.
class Card final : public QAbstractButton {
    Q_OBJECT

public:
    explicit Card(qreal radius, QWidget* parent = nullptr);

    bool over() const { return pointer_.over(); }
    QString value() const { return value_; }
    void setValue(const QString& value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* event) override;

private:
    qreal radius_;
    PointerOver pointer_;
    QString value_;
};
