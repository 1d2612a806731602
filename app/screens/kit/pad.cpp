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
    void setGeometry(const QRect& rect) override { QWidgetItem::setGeometry(rect - padding_); }
    QRect geometry() const override { return QWidgetItem::geometry() + padding_; }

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
