#include "pad.h"

#include <QWidgetItem>

#include <algorithm>

namespace {

// A widget in a layout with paddings around it; negative paddings enlarge the widget's place.
class Padded final : public QWidgetItem {
public:
    Padded(QWidget* widget, QMargins padding) : QWidgetItem(widget), padding_(padding) {}

    QSize sizeHint() const override { return grow(QWidgetItem::sizeHint()); }
    QSize minimumSize() const override { return grow(QWidgetItem::minimumSize()); }
    QSize maximumSize() const override {
        QSize most = QWidgetItem::maximumSize();
        if (most.width() < QWIDGETSIZE_MAX) {
            most.setWidth(most.width() + across());
        }
        if (most.height() < QWIDGETSIZE_MAX) {
            most.setHeight(most.height() + down());
        }
        return most;
    }
    int heightForWidth(int width) const override {
        const int inner = QWidgetItem::heightForWidth(width - across());
        return inner < 0 ? inner : inner + down();
    }
    // Places the widget inside its padded place, aligned there by its own size; Qt's own
    // placing would align it by the padded size instead.
    void setGeometry(const QRect& rect) override {
        if (isEmpty()) {
            return;
        }
        const QRect place = rect - padding_;
        QSize size = place.size().boundedTo(QWidgetItem::maximumSize());
        const Qt::Alignment align = alignment();
        if (align & Qt::AlignHorizontal_Mask) {
            size.setWidth(std::min(size.width(), QWidgetItem::sizeHint().width()));
        }
        if (align & Qt::AlignVertical_Mask) {
            const int wanted = QWidgetItem::hasHeightForWidth() ? QWidgetItem::heightForWidth(size.width())
                                                                : QWidgetItem::sizeHint().height();
            size.setHeight(std::min(size.height(), wanted));
        }
        int x = place.x();
        if (align & Qt::AlignRight) {
            x = place.right() + 1 - size.width();
        } else if (align & Qt::AlignHCenter) {
            x = place.x() + (place.width() - size.width()) / 2;
        }
        int y = place.y();
        if (align & Qt::AlignBottom) {
            y = place.bottom() + 1 - size.height();
        } else if (align & Qt::AlignVCenter) {
            y = place.y() + (place.height() - size.height()) / 2;
        }
        widget()->setGeometry(x, y, size.width(), size.height());
    }
    QRect geometry() const override { return widget()->geometry() + padding_; }

private:
    int across() const { return padding_.left() + padding_.right(); }
    int down() const { return padding_.top() + padding_.bottom(); }
    QSize grow(QSize size) const {
        return {std::max(0, size.width() + across()), std::max(0, size.height() + down())};
    }

    QMargins padding_;
};

}  // namespace

void addPadded(QBoxLayout* layout, QWidget* widget, QMargins padding, Qt::Alignment alignment) {
    // Adding it as a widget first gives it its parent; then its plain item is swapped for one
    // that knows the paddings.
    layout->addWidget(widget, 0, alignment);
    const int at = layout->indexOf(widget);
    delete layout->takeAt(at);
    auto* item = new Padded(widget, padding);
    item->setAlignment(alignment);
    layout->insertItem(at, item);
}
