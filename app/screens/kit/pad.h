#pragma once

#include <QBoxLayout>
#include <QMargins>
#include <QWidget>

// Adds `widget` to `layout` with paddings around it. A padding may be negative: the widget then
// reaches out past its place into the container's margin, as a quiet button does to line its
// text up with the text above it.
void addPadded(QBoxLayout* layout, QWidget* widget, QMargins padding,
               Qt::Alignment alignment = {});

// Paddings on one side only.
inline QMargins above(int points) { return {0, points, 0, 0}; }
