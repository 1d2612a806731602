/*
 * Draws a capsule button and drives it from the pointer, the keyboard and window-wide shortcuts.
 * Events reach the pointer tracker first; when the pointer enters or leaves the capsule, the
 * tracker starts the fade, whose steps write the hover progress and ask for a repaint. Painting
 * only reads that progress, the kind and the button's state. Shortcuts are child objects that end
 * in click().
 */
#include "pill.h"

#include "button_keys.h"
#include "focus_ring.h"
#include "font.h"
#include "motion.h"
#include "palette.h"
#include "shape.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QShortcut>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int pillHeight = 44;
constexpr int sidePadding = 22;
constexpr qreal disabledOpacity = 0.45;
constexpr qreal pressedScale = 0.98;
constexpr int fadeMs = 120;

// Blends each channel linearly and gives an opaque colour, as alpha is not carried over. A red of
// 30 going to 52 is 41 at t = 0.5.
QColor mix(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

}  // namespace

Pill::Pill(const QString& label, Kind kind, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), fade_(new QVariantAnimation(this)),
      pointer_([this](const QPoint& pos) { return hitButton(pos); }, [this] { fadeHover(); }) {
    setText(label);
    setFont(Font::inter(15, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    fade_->setDuration(fadeMs);
    fade_->setEasingCurve(Motion::easeOut());
    // Each step of the animation stores the progress before asking for the repaint that reads it.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hover_ = value.toReal();
        update();
    });
}

void Pill::setKind(Kind kind) {
    kind_ = kind;
    update();
}

namespace {

// Keys that press the button while it is enabled and on screen.
QList<QObject*> keys(Pill* pill, const QList<QKeySequence>& sequences) {
    QList<QObject*> made;
    for (const QKeySequence& sequence : sequences) {
        auto* shortcut = new QShortcut(sequence, pill);
        // The window context lets the key work wherever the focus is in the window, not just on
        // the pill.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, pill, [pill] {
            if (pill->isEnabled() && pill->isVisible()) {
                pill->click();
            }
        });
        made.append(shortcut);
    }
    return made;
}

}  // namespace

void Pill::setDefault(bool on) {
    // The old shortcuts go first: two on the same key in one window would be ambiguous, and Qt
    // then activates neither. The assignment below also replaces the pointers that qDeleteAll
    // leaves dangling in the list.
    qDeleteAll(defaultKeys_);
    defaultKeys_ = on ? keys(this, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) : QList<QObject*>();
}

void Pill::setCancel(bool on) {
    qDeleteAll(cancelKeys_);
    cancelKeys_ = on ? keys(this, {QKeySequence(Qt::Key_Escape)}) : QList<QObject*>();
}

// The returned list can be dropped because the pill, as parent, owns the shortcut; the key stays
// until the pill is destroyed.
void Pill::addKey(const QKeySequence& key) { keys(this, {key}); }

QSize Pill::sizeHint() const {
    const qreal label = QFontMetricsF(font()).horizontalAdvance(text());
    // Rounds up so that a fraction of a pixel is not lost: a label 61.2 wide gives 62 + 44 = 106.
    return {int(std::ceil(label)) + 2 * sidePadding, pillHeight};
}

QSize Pill::minimumSizeHint() const { return sizeHint(); }

void Pill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : disabledOpacity);
    const QRectF whole = rect();
    if (isDown()) {
        // Moving the origin to the centre and back makes the pill shrink around its middle. At
        // 0.98 a pill 200 wide is drawn 196 wide, while its geometry and click area stay the same.
        painter.translate(whole.center());
        painter.scale(pressedScale, pressedScale);
        painter.translate(-whole.center());
    }
    const bool main = kind_ == Kind::main;
    const QColor fill = main ? mix(Palette::ink(), hex(0x34374F), hover_) : mix(Qt::white, Palette::side(), hover_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(Shape::capsule(whole));
    if (!main) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::line2(), 1));
        painter.drawPath(Shape::capsule(Shape::inside(whole, 1)));
    }
    painter.setPen(main ? QColor(Qt::white) : Palette::ink());
    painter.setFont(font());
    painter.drawText(whole, Qt::AlignCenter | Qt::TextSingleLine, text());
    FocusRing::paintCapsule(painter, *this, whole, main ? FocusRing::Fill::dark : FocusRing::Fill::light);
}

// Presses and hover both use this test, so the corners outside the capsule neither click nor light
// up.
bool Pill::hitButton(const QPoint& pos) const { return Shape::capsule(rect()).contains(pos); }

bool Pill::event(QEvent* event) {
    // Comes before the key handling, whose early return would otherwise keep the event from the
    // tracker.
    pointer_.follow(event);
    if (ButtonKeys::handle(*this, event)) {
        return true;
    }
    return QAbstractButton::event(event);
}

void Pill::fadeHover() {
    fade_->stop();
    // Starts from the present progress, so a pointer that leaves halfway fades back from there
    // without a jump.
    fade_->setStartValue(hover_);
    fade_->setEndValue(over() ? 1.0 : 0.0);
    fade_->start();
}
