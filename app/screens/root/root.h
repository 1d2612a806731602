#pragma once

#include <QWidget>

#include <memory>

class Model;
class QScrollArea;
enum class PageKind;

// The window's whole content: the top bar with the tabs, the scrolling page the model calls
// for, the bottom bar that says for whom this computer is set up, and the drop target.
class Root final : public QWidget {
    Q_OBJECT

public:
    explicit Root(Model& m, QWidget* parent = nullptr);
    ~Root() override;

    // The page on show, or nothing before the first desk.
    QWidget* page() const;
    QScrollArea* scroller() const;
    // True while an acceptable drag is over the window.
    bool over() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The keyboard goes from the tabs through the page to the bottom bar, whatever order the
    // page's parts were made in.
    bool focusNextPrevChild(bool next) override;

private:
    // Follows the model: tabs, bottom bar, and a fresh page whenever the page's kind changes.
    void sync();
    void syncTabs();
    void syncBottom();
    void changePage(PageKind kind);
    // The page on show leaves for the page of `next`; the check page is kept while the seal
    // tab shows, any other page is deleted.
    void putAway(PageKind next);
    // The page of `kind`: the kept check page on going back to it, else a new one.
    QWidget* pageOf(PageKind kind);
    void setOver(bool over);

    class Parts;
    Model& m_;
    std::unique_ptr<Parts> parts_;
};
