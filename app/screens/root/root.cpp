#include "root.h"

#include "kit/focus.h"
#include "kit/palette.h"
#include "kit/platform_words.h"
#include "kit/quiet.h"
#include "kit/scroll_indicator.h"
#include "kit/shape.h"
#include "kit/tabs.h"
#include "kit/text.h"
#include "file_urls.h"
#include "model.h"
#include "root/page_choice.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int topHeight = 64;
constexpr int bottomHeight = 52;
constexpr int leastWidth = 640;
constexpr int leastHeight = 560;
constexpr int columnWidth = 640;
constexpr QMargins pageMargins(32, 28, 32, 40);
constexpr qreal highlightRadius = 10;
constexpr qreal highlightWidth = 3;

// The scroll view's content: the page as a centred column at most 640 wide plus its margins.
// The margins are the page's own contents margins, so a child may reach out into them.
class Column final : public QWidget {
public:
    explicit Column(QScrollArea* scroller) : scroller_(scroller) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setPage(QWidget* page) {
        page_ = page;
        if (page_) {
            page_->setParent(this);
            page_->installEventFilter(this);
            page_->setContentsMargins(pageMargins);
            page_->show();
        }
        place();
        refit();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        if (!page_) {
            return 0;
        }
        const int w = pageWidth(width);
        return page_->hasHeightForWidth() ? page_->heightForWidth(w) : page_->sizeHint().height();
    }
    QSize sizeHint() const override {
        return page_ ? QSize(columnWidth + pageMargins.left() + pageMargins.right(), heightForWidth(width()))
                     : QSize(0, 0);
    }
    QSize minimumSizeHint() const override {
        return page_ ? QSize(page_->minimumSizeHint().width(), 0) : QSize(0, 0);
    }

protected:
    // The page asks for a new layout when its content changes; its place and the scroll range
    // follow.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == page_ && event->type() == QEvent::LayoutRequest) {
            place();
            refit();
        }
        return QWidget::eventFilter(watched, event);
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            place();
            refit();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    int pageWidth(int width) const {
        const int most = columnWidth + pageMargins.left() + pageMargins.right();
        return std::max(std::min(width, most), page_ ? page_->minimumSizeHint().width() : 0);
    }
    void place() {
        if (!page_) {
            return;
        }
        const int w = pageWidth(width());
        const int h = std::max(heightForWidth(width()), page_->minimumSizeHint().height());
        page_->setGeometry((width() - w) / 2, 0, w, h);
    }

    // The scroll area sizes this column anew only when it is asked to itself.
    void refit() {
        updateGeometry();
        QCoreApplication::postEvent(scroller_, new QEvent(QEvent::LayoutRequest));
    }

    QScrollArea* scroller_;
    QWidget* page_ = nullptr;
};

// The brand outline over the whole window while an acceptable drag is over it.
class Highlight final : public QWidget {
public:
    explicit Highlight(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::brand(), highlightWidth));
        painter.drawPath(Shape::roundedInside(rect(), highlightRadius, highlightWidth));
    }
};

// A thin line along the top of the bottom bar.
class BottomBar final : public QWidget {
public:
    BottomBar() { setFixedHeight(bottomHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), Palette::edge());
    }
};

}  // namespace

class Root::Parts {
public:
    QWidget* top = nullptr;
    Tabs* tabs = nullptr;
    Tab* checkTab = nullptr;
    Tab* sealTab = nullptr;
    QScrollArea* scroller = nullptr;
    Column* column = nullptr;
    QWidget* bottom = nullptr;
    Words* bottomWords = nullptr;
    QWidget* practiceButtons = nullptr;
    Highlight* highlight = nullptr;
    QWidget* page = nullptr;
    PageKind kind = PageKind::none;
    // The check page while the seal tab shows: going back to it makes nothing again, however
    // many answers it holds.
    QPointer<QWidget> keptCheck;
    bool over = false;
    bool loaded = false;
};

Root::Root(Model& m, QWidget* parent) : QWidget(parent), m_(m), parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    setMinimumSize(leastWidth, leastHeight);
    setAcceptDrops(true);

    p.top = new QWidget;
    p.top->setFixedHeight(topHeight);
    p.tabs = new Tabs;
    p.checkTab = p.tabs->add("Check");
    p.sealTab = p.tabs->add("Seal");
    auto* topRow = new QHBoxLayout(p.top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(p.tabs, 0, Qt::AlignCenter);
    const auto choose = [this](Tab* tab, Model::Tab which) {
        // Every toggle, by mouse, key or assistive technology, picks this tab; the buttons then
        // follow the model again.
        connect(tab, &Tab::toggled, this, [this, which] {
            m_.setTab(which);
            sync();
        });
    };
    choose(p.checkTab, Model::Tab::check);
    choose(p.sealTab, Model::Tab::seal);

    p.scroller = new QScrollArea;
    p.scroller->setFrameShape(QFrame::NoFrame);
    p.scroller->setWidgetResizable(true);
    p.scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Laid over the page's right margin, so the column keeps its width when the page scrolls.
    new ScrollIndicator(p.scroller);
    p.scroller->viewport()->setAutoFillBackground(false);
    p.column = new Column(p.scroller);
    p.scroller->setWidget(p.column);
    p.column->setAutoFillBackground(false);

    p.bottom = new BottomBar;
    auto* bottomRow = new QHBoxLayout(p.bottom);
    bottomRow->setContentsMargins(24, 0, 14, 0);
    bottomRow->setSpacing(8);
    p.bottomWords = new Words(QString(), TypeScale::note);
    // Two lines of about equal length where one does not fit, never a word alone on the second.
    p.bottomWords->setFit(Text::Fit::balance);
    bottomRow->addWidget(p.bottomWords, 0, Qt::AlignVCenter);
    // The flexible space of at least 12, with the row's spacing of 8 on either side of it; Qt puts
    // its spacing once between the words and the buttons, so the space carries one 8 itself.
    bottomRow->addSpacerItem(new QSpacerItem(12 + 8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    p.practiceButtons = new QWidget;
    auto* buttons = new QHBoxLayout(p.practiceButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    auto* join = new Quiet("Set up with my company");
    auto* end = new Quiet("End practice");
    buttons->addWidget(join);
    buttons->addWidget(end);
    connect(join, &Quiet::clicked, this, [this] { m_.setJoining(true); });
    connect(end, &Quiet::clicked, this, [this] { m_.practice(false); });
    bottomRow->addWidget(p.practiceButtons, 0, Qt::AlignVCenter);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(p.top);
    stack->addWidget(p.scroller, 1);
    stack->addWidget(p.bottom);

    p.highlight = new Highlight(this);

    for (auto signal : {&Model::deskChanged, &Model::tabChanged, &Model::joiningChanged, &Model::troubleChanged}) {
        connect(&m_, signal, this, &Root::sync);
    }
    sync();
}

Root::~Root() = default;

QWidget* Root::page() const { return parts_->page; }
QScrollArea* Root::scroller() const { return parts_->scroller; }
bool Root::over() const { return parts_->over; }

void Root::sync() {
    syncTabs();
    syncBottom();
    const PageKind kind = pageFor(m_);
    if (kind != parts_->kind || (!parts_->page && kind != PageKind::none)) {
        changePage(kind);
    }
    if (!takesDrops(m_)) {
        setOver(false);
    }
}

void Root::syncTabs() {
    Parts& p = *parts_;
    p.tabs->setVisible(working(m_));
    for (Tab* tab : {p.checkTab, p.sealTab}) {
        const bool selected = (tab == p.checkTab) == (m_.tab() == Model::Tab::check);
        tab->blockSignals(true);
        tab->setChecked(selected);
        tab->blockSignals(false);
        tab->update();
    }
    p.tabs->update();
}

void Root::syncBottom() {
    Parts& p = *parts_;
    p.bottom->setVisible(showsBottom(m_));
    if (!m_.desk()) {
        return;
    }
    const Desk& desk = *m_.desk();
    QStringList whom;
    for (const auto& value : {desk.department, desk.company}) {
        if (value) {
            whom.append(*value);
        }
    }
    p.bottomWords->setText(desk.practice
                               ? "Practice mode. This company exists only on this " + PlatformWords::computer() + "."
                               : "Set up for " + whom.join(", "));
    p.practiceButtons->setVisible(desk.practice);
}

void Root::changePage(PageKind kind) {
    Parts& p = *parts_;
    // Taken by the new page when the old one had it; a tab or a bar button keeps it.
    const bool focusMoves = !p.page || Focus::within(*p.page);
    if (p.page) {
        putAway(kind);
    }
    p.kind = kind;
    p.page = pageOf(kind);
    p.column->setPage(p.page);
    p.scroller->verticalScrollBar()->setValue(0);
    if (focusMoves && p.page) {
        Focus::toFirst(*p.page);
    }
}

void Root::putAway(PageKind next) {
    Parts& p = *parts_;
    // The old page may be the one whose button brought us here: let it finish first, but take
    // it off the screen (and its keys with it) at once.
    p.page->hide();
    if (p.kind == PageKind::check && next == PageKind::seal) {
        p.keptCheck = p.page;
    } else {
        p.page->deleteLater();
    }
}

QWidget* Root::pageOf(PageKind kind) {
    Parts& p = *parts_;
    if (kind == PageKind::seal) {
        return makePage(kind, m_);
    }
    QWidget* kept = p.keptCheck.data();
    p.keptCheck = nullptr;
    if (kept && kind == PageKind::check) {
        return kept;
    }
    if (kept) {
        kept->deleteLater();
    }
    return makePage(kind, m_);
}

void Root::setOver(bool over) {
    parts_->over = over;
    parts_->highlight->setVisible(over);
    parts_->highlight->raise();
}

void Root::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!parts_->loaded) {
        parts_->loaded = true;
        m_.load();
    }
}

void Root::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    parts_->highlight->setGeometry(rect());
}

bool Root::focusNextPrevChild(bool next) {
    const Parts& p = *parts_;
    QList<QWidget*> order;
    for (QWidget* part : {p.top, p.page, p.bottom}) {
        if (part) {
            order.append(part->findChildren<QWidget*>());
        }
    }
    const qsizetype count = order.size();
    const qsizetype from = order.indexOf(focusWidget());
    qsizetype at = from >= 0 ? from : (next ? -1 : count);
    for (qsizetype step = 0; step < count; ++step) {
        at = ((next ? at + 1 : at - 1) + count) % count;
        QWidget* target = order[at];
        if (Focus::takes(*target)) {
            target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            if (p.page && p.page->isAncestorOf(target)) {
                p.scroller->ensureWidgetVisible(target);
            }
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void Root::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::canvas());
}

namespace {

// Files by the model's own rule, so no drag is highlighted that the model would then ignore.
bool hasFiles(const QMimeData* data) { return data && data->hasUrls() && !localPaths(data->urls()).isEmpty(); }

// Tolvane only reads what is dropped, so it takes a copy where it can: a source told that its
// files were moved may delete them.
void takeAsCopy(QDropEvent* event) {
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

}  // namespace

// A drag that comes in is weighed as one that moves.
void Root::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void Root::dragMoveEvent(QDragMoveEvent* event) {
    const bool take = hasFiles(event->mimeData()) && takesDrops(m_);
    setOver(take);
    if (take) {
        takeAsCopy(event);
    } else {
        event->ignore();
    }
}

void Root::dragLeaveEvent(QDragLeaveEvent* event) {
    setOver(false);
    event->accept();
}

void Root::dropEvent(QDropEvent* event) {
    setOver(false);
    if (!hasFiles(event->mimeData()) || !takesDrops(m_)) {
        event->ignore();
        return;
    }
    takeAsCopy(event);
    m_.dropped(event->mimeData()->urls());
}
