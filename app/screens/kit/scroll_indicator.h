#pragma once

#include <QScrollBar>

class QAbstractScrollArea;

// A slim scroll indicator laid over the right edge of a scroll area, in place of the area's own
// vertical bar, so the page keeps its full width whether it scrolls or not. It shows while there
// is anything to scroll; its thumb can be dragged and a click beside it moves by a page.
class ScrollIndicator final : public QScrollBar {
    Q_OBJECT

public:
    explicit ScrollIndicator(QAbstractScrollArea* area);

    // The thumb, in the indicator's own coordinates.
    QRectF thumb() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void follow();

    QAbstractScrollArea* area_;
    QScrollBar* hidden_;
    qreal grab_ = -1;  // where in the thumb the pointer holds it while dragging
    bool over_ = false;
};
