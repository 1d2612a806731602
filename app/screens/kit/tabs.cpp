/*
 * Paints a row of checkable tabs in two layers. Tabs draws the soft background and, behind a
 * checked tab, a shadow and a white capsule; the Tab then draws its title and focus underline on
 * top, since Qt paints a parent before its children. Because the capsule belongs to the parent, a
 * tab's toggle has to repaint Tabs, which add() connects.
 */
#include "tabs.h"

#include "access.h"
#include "button_keys.h"
#include "focus_ring.h"
#include "palette.h"
#include "shadow.h"
#include "shape.h"
#include "text.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr int tabWidth = 96;
constexpr int tabHeight = 32;
constexpr int gap = 4;
constexpr qreal shadowOpacity = 0.08;
constexpr qreal shadowRadius = 2;
}  // namespace

Tab::Tab(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    Access::install();
    setText(title);
    setCheckable(true);
    setFont(Looks::tab(Palette::ink()).font);
    setFixedSize(tabWidth, tabHeight);
    setFocusPolicy(Qt::TabFocus);
}

QSize Tab::sizeHint() const { return {tabWidth, tabHeight}; }

void Tab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Looks::tab(isChecked() ? Palette::ink() : Palette::ink2()).colour);
    painter.setFont(font());
    QRectF title;
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text(), &title);
    // The title's ink, not its line box: the bar sits just under the letters.
    const QFontMetricsF metrics(font());
    // drawText reports where it put the title: its top plus the ascent is the baseline, and the
    // box for the underline reaches one capital's height above that.
    const qreal baseline = title.top() + metrics.ascent();
    FocusRing::paintUnderline(painter, *this, QRectF(title.left(), baseline - metrics.capHeight(), title.width(),
                                                     metrics.capHeight()));
}

// The corners of the widget outside the capsule take no clicks.
bool Tab::hitButton(const QPoint& pos) const { return Shape::capsule(rect()).contains(pos); }

bool Tab::event(QEvent* event) { return ButtonKeys::handle(*this, event) || QAbstractButton::event(event); }

Tabs::Tabs(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(gap, gap, gap, gap);
    row->setSpacing(gap);
    // Holds the control at its layout's size: two tabs make it 2 * 96 + 3 * 4 = 204 wide and 32 +
    // 2 * 4 = 40 high.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Tab* Tabs::add(const QString& title) {
    // Made without a parent: addWidget makes it a child of this control, which then owns it.
    auto* tab = new Tab(title);
    layout()->addWidget(tab);
    tabs_.append(tab);
    connect(tab, &Tab::toggled, this, qOverload<>(&QWidget::update));
    return tab;
}

void Tabs::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::soft());
    painter.drawPath(Shape::capsule(rect()));
    for (const Tab* tab : tabs_) {
        if (!tab->isChecked()) {
            continue;
        }
        const QPainterPath capsule = Shape::capsule(QRectF(tab->geometry()));
        QColor shadow(Qt::black);
        shadow.setAlphaF(shadowOpacity);
        // Painted before the white capsule, which covers all but the shadow's rim.
        paintShadow(painter, capsule, shadow, shadowRadius, {0, 1});
        painter.setBrush(Qt::white);
        painter.drawPath(capsule);
    }
}
