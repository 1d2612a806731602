/*
 * Mirrors a scroll area's hidden vertical bar and paints a thumb over the area's right edge. Range
 * changes on the hidden bar copy its whole state here, while value changes run both ways, so
 * dragging here scrolls the area and scrolling the area moves the thumb. Painting, pressing and
 * dragging all take their geometry from thumb(), which keeps what is drawn and what can be grabbed
 * the same.
 */
#include "scroll_indicator.h"

#include "palette.h"
#include "shape.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int wide = 12;
constexpr qreal thumbWidth = 6;
constexpr qreal inset = 3;
constexpr qreal leastThumb = 32;
constexpr qreal restOpacity = 0.28;
constexpr qreal heldOpacity = 0.5;
}  // namespace

ScrollIndicator::ScrollIndicator(QAbstractScrollArea* area)
    : QScrollBar(Qt::Vertical, area), area_(area), hidden_(area->verticalScrollBar()) {
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_Hover);
    // The area keeps its own bar up to date, hidden; this one follows it both ways.
    connect(hidden_, &QScrollBar::rangeChanged, this, &ScrollIndicator::follow);
    // These two connections do not loop, because setValue emits valueChanged only when the value
    // really changes.
    connect(hidden_, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
    connect(this, &QScrollBar::valueChanged, hidden_, &QScrollBar::setValue);
    area_->installEventFilter(this);
    follow();
    place();
}

QSize ScrollIndicator::sizeHint() const { return {wide, 0}; }

void ScrollIndicator::follow() {
    // The range must come before the value, since setValue clamps to the range in force.
    setRange(hidden_->minimum(), hidden_->maximum());
    setPageStep(hidden_->pageStep());
    setSingleStep(hidden_->singleStep());
    setValue(hidden_->value());
    setVisible(maximum() > minimum());
    raise();
    update();
}

void ScrollIndicator::place() {
    const QRect inner = area_->contentsRect();
    // QRect::right() is the last column inside, hence the + 1: an inner area from 0 and 800 wide
    // puts the bar at 788.
    setGeometry(inner.right() + 1 - wide, inner.top(), wide, inner.height());
}

bool ScrollIndicator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) {
        // The filter only watches: the base class's result is returned, so the area still handles
        // its own resize.
        place();
    }
    return QScrollBar::eventFilter(watched, event);
}

QRectF ScrollIndicator::thumb() const {
    const qreal track = height() - 2 * inset;
    // The area sets its page step after its range, so read it from the area's bar.
    const qreal page = std::max(1, hidden_->pageStep());
    const qreal span = maximum() - minimum();
    // The thumb takes the share of the track that a page takes of the content. With a height of
    // 406, a page of 400 and a range of 0 to 1200, it is 400 * 400 / 1600 = 100 long. The lower
    // bound is limited to the track, as std::clamp needs its bounds in order even on a very short
    // bar.
    const qreal length = std::clamp(track * page / (span + page), std::min(leastThumb, track), track);
    // In the same example a value of 600 gives 0.5, so the top is at 3 + 300 * 0.5 = 153.
    const qreal at = span > 0 ? (value() - minimum()) / span : 0;
    return {width() - inset - thumbWidth, inset + (track - length) * at, thumbWidth, length};
}

void ScrollIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = Palette::ink();
    colour.setAlphaF(over_ || grab_ >= 0 ? heldOpacity : restOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(Shape::capsule(thumb()));
}

void ScrollIndicator::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QRectF now = thumb();
    const qreal y = event->position().y();
    if (y >= now.top() && y <= now.bottom()) {
        // Keeping the offset within the thumb stops it from jumping to the pointer when a drag
        // begins. Zero is a valid offset, so -1 stands for no drag.
        grab_ = y - now.top();
        setSliderDown(true);
    } else {
        // triggerAction moves by this bar's own page step, and the copy made in follow() may be
        // older than the area's.
        setPageStep(hidden_->pageStep());
        triggerAction(y < now.top() ? SliderPageStepSub : SliderPageStepAdd);
    }
    update();
}

void ScrollIndicator::mouseMoveEvent(QMouseEvent* event) {
    if (grab_ < 0) {
        return;
    }
    const QRectF now = thumb();
    const qreal room = height() - 2 * inset - now.height();
    // Reverses the position sum in thumb(): a pointer at 203 that grabbed the thumb 50 down gives
    // (203 - 50 - 3) / 300 = 0.5, or a value of 600. With no room to move, it stays at the
    // minimum.
    const qreal at = room > 0 ? (event->position().y() - grab_ - inset) / room : 0;
    setSliderPosition(minimum() + qRound(std::clamp(at, 0.0, 1.0) * (maximum() - minimum())));
}

void ScrollIndicator::mouseReleaseEvent(QMouseEvent*) {
    if (grab_ >= 0) {
        grab_ = -1;
        setSliderDown(false);
        update();
    }
}

bool ScrollIndicator::event(QEvent* event) {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        over_ = event->type() == QEvent::HoverEnter;
        update();
    }
    return QScrollBar::event(event);
}
