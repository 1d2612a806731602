#pragma once

#include "pointer_over.h"

#include <QAbstractButton>
#include <QString>

// The light text button: no outline, a soft capsule only under the pointer.
class Quiet final : public QAbstractButton {
    Q_OBJECT

public:
    explicit Quiet(const QString& label, QWidget* parent = nullptr);

    bool over() const { return pointer_.over(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* event) override;

private:
    PointerOver pointer_;
};
