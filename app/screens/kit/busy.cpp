/*
 * Assembles a panel from a title, a bar and an optional stop button, and passes later changes of
 * words or progress on to them. A new fraction goes to Bar::setPart, which stores it and schedules
 * a repaint. Painting and the public fill() share one formula, so the reported width is the one
 * drawn.
 */
#include "busy.h"

#include "pad.h"
#include "palette.h"
#include "panel.h"
#include "pill.h"
#include "shape.h"
#include "text.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int padding = 28;
constexpr int barHeight = 10;
constexpr qreal leastFill = 10;
constexpr qreal stub = 0.08;
}  // namespace

// The track and its fill; without a known fraction the fill is a steady stub.
class Busy::Bar final : public QWidget {
public:
    Bar() {
        setFixedHeight(barHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setPart(std::optional<qreal> part) {
        part_ = part;
        update();
    }
    // With a width of 200, no fraction gives 200 * 0.08 = 16, and a fraction of 0.02 gives 4,
    // which is raised to 10. That floor equals the bar's height, so the shortest fill is as wide
    // as it is tall.
    qreal fill() const { return std::max(leastFill, width() * part_.value_or(stub)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::soft());
        painter.drawPath(Shape::capsule(rect()));
        painter.setBrush(Palette::ink());
        painter.drawPath(Shape::capsule(QRectF(0, 0, fill(), height())));
    }

private:
    std::optional<qreal> part_;
};

Busy::Busy(const QString& words, std::optional<qreal> part, std::function<void()> stop, QWidget* parent)
    : QWidget(parent), bar_(new Bar) {
    Look look = Looks::cardTitle();
    look.evenDigits = true;
    words_ = new Text(words, look);
    words_->setFit(Text::Fit::natural);
    bar_->setPart(part);

    auto* panel = new Panel(padding);
    panel->add(words_);
    panel->addWide(bar_, above(18));
    // An empty function means no button: stop_ stays null, and so does what stop() returns.
    if (stop) {
        stop_ = new Pill("Stop");
        connect(stop_, &Pill::clicked, this, [stop = std::move(stop)] { stop(); });
        panel->add(stop_, above(22));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Busy::setWords(const QString& words) { words_->setText(words); }

void Busy::setPart(std::optional<qreal> part) { bar_->setPart(part); }

qreal Busy::fill() const { return bar_->fill(); }

qreal Busy::track() const { return bar_->width(); }

QWidget* Busy::bar() const { return bar_; }
