/*
 * Paints a soft red rounded box behind a selectable sentence that wraps, with words given at once
 * or later through the function from sayer.
 */
#include "trouble2.h"

#include "palette.h"
#include "shape.h"
#include "text.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr qreal radius = 16;
}

Trouble2::Trouble2(const QString& words, QWidget* parent)
    : QWidget(parent), words_(new Words(words, TypeScale::body, Palette::bad(), QFont::Medium)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    // The label is made without a parent; adding it to this box's layout makes the box its owner.
    layout->addWidget(words_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

Trouble2* Trouble2::later() {
    auto* box = new Trouble2(QString());
    // Hidden from the start, as layouts leave no room for hidden widgets. It has no parent until
    // the caller places it.
    box->hide();
    return box;
}

void Trouble2::setWords(const QString& words) { words_->setText(words); }

std::function<void(const QString&)> Trouble2::sayer() {
    // The guarded pointer turns null when the box is deleted, so the function may outlive it.
    return [box = QPointer<Trouble2>(this)](const QString& words) {
        if (box) {
            box->setWords(words);
            box->show();
        }
    };
}

void Trouble2::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::badSoft());
    painter.drawPath(Shape::rounded(rect(), radius));
}
