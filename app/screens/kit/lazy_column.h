#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QKeyEvent;

// A column of any number of items of which only those in view, and a short margin around them,
// exist as widgets: a few widgets kept in a pool and shown with another item as the view
// scrolls. The column's height comes from the items' heights: each is `usual` high until its
// widget, once shown, measures otherwise (an opened row, a card whose words wrap), and the
// column keeps that height. A widget holding the keyboard focus stays while it is out of view,
// and Tab moves from item to item, bringing the next one into view; Home, End, Page Up and Page
// Down move the focus to the first item, the last, or a view's worth of items on.
class LazyColumn final : public QWidget {
    Q_OBJECT

public:
    // `make` gives a fresh widget for the pool; `show` puts item `at` on a widget of the pool.
    struct Items {
        std::function<QWidget*()> make;
        std::function<void(QWidget*, qsizetype)> show;
    };

    LazyColumn(int usual, int spacing, Items items, QWidget* parent = nullptr);

    qsizetype count() const { return count_; }
    void setCount(qsizetype count);

    // The widget showing item `at`, while it has one.
    QWidget* widgetFor(qsizetype at) const;
    // The item a widget of the column shows (or one of its children), else -1.
    qsizetype itemOf(const QWidget* widget) const;
    // The widgets that show items now, in the items' order.
    QList<QWidget*> shown() const;
    // Makes sure item `at` has its widget and scrolls it into view of the scroll area the column
    // is in.
    QWidget* reveal(qsizetype at);
    // Where item `at` is in the column.
    QRect place(qsizetype at) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Shows the items in view on widgets of the pool and puts every shown widget in its place.
    void lay();
    // The part of the column that can be seen now, with the margin around it.
    QRect seen() const;
    int heightOf(qsizetype at) const;
    int top(qsizetype at) const;
    qsizetype itemAt(int y) const;
    int total() const;
    // Follows every widget the column is inside: a move or resize of any of them changes what
    // is in view.
    void watchAncestors();
    void release(qsizetype at);
    // Tab out of the column: the first widget after it (or before it) that takes the focus.
    bool leave(bool next);
    // The item a key moves the focus to from item `at`, if the key is one that moves it.
    std::optional<qsizetype> keyedItem(const QKeyEvent& key, qsizetype at) const;
    // How many items one view of the scroll area the column is in holds.
    qsizetype itemsPerView() const;

    int usual_;
    int spacing_;
    Items items_;
    qsizetype count_ = 0;
    // The heights of the items that are not `usual` high.
    std::map<qsizetype, int> odd_;
    std::map<qsizetype, QWidget*> shown_;
    QList<QWidget*> spare_;
    // The item last brought into view on purpose; it keeps its widget until another is.
    qsizetype pinned_ = -1;
    int widest_ = 0;
    // Where the column's rows go in the window's Tab chain: they follow this hidden child.
    QWidget* chainStart_;
    bool laying_ = false;
    QList<QPointer<QWidget>> watched_;
};
