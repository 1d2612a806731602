#include "facts.h"

#include "text.h"

#include <QGridLayout>

namespace {
constexpr int labelWidth = 130;
}

Facts::Facts(const Rows& rows, QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(24);
    grid_->setVerticalSpacing(10);
    grid_->setColumnStretch(1, 1);
    setRows(rows);
}

void Facts::setRows(const Rows& rows) {
    while (QLayoutItem* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    shown_.clear();
    for (const QStringList& row : rows) {
        if (row.size() != 2) {
            continue;
        }
        const int at = int(shown_.size());
        shown_.append(row);
        auto* name = new Text(row[0], Looks::factName());
        name->setFixedWidth(labelWidth);
        auto* value = new Words(row[1], TypeScale::body, Palette::ink(), QFont::Medium);
        // Both texts start at the top of their row; with the same ascent of their first lines
        // they share their first baseline.
        grid_->addWidget(name, at, 0, Qt::AlignLeft | Qt::AlignTop);
        grid_->addWidget(value, at, 1, Qt::AlignTop);
    }
}
