#pragma once

#include "pointer_over.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QList>
#include <QString>

class QVariantAnimation;

// The capsule button with a text label, in the main (dark) or secondary (outlined) look. It is
// always as wide as its label needs: its label never wraps and is never cut.
class Pill final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { secondary, main };

    explicit Pill(const QString& label, Kind kind = Kind::secondary, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    void setKind(Kind kind);

    // Return (and Enter) press the button while it is enabled and shown: the page's default action.
    void setDefault(bool on);
    // Escape presses it: the page's cancel action.
    void setCancel(bool on);
    // A further key that presses it while it is enabled and shown.
    void addKey(const QKeySequence& key);

    // The hover fill's progress, 0 away to 1 over; it eases towards `over`.
    qreal hover() const { return hover_; }
    bool over() const { return pointer_.over(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* event) override;

private:
    void fadeHover();

    Kind kind_;
    qreal hover_ = 0;
    QVariantAnimation* fade_;
    PointerOver pointer_;
    QList<QObject*> defaultKeys_;
    QList<QObject*> cancelKeys_;
};
