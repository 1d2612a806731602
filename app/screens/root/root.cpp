#include "root.h"

#include "model.h"

#include <QScrollArea>

class Root::Parts {
public:
    QScrollArea* scroller = nullptr;
    QWidget* page = nullptr;
    bool over = false;
};

Root::Root(Model& m, QWidget* parent) : QWidget(parent), m_(m), parts_(std::make_unique<Parts>()) {}

Root::~Root() = default;

QWidget* Root::page() const { return parts_->page; }
QScrollArea* Root::scroller() const { return parts_->scroller; }
bool Root::over() const { return parts_->over; }

void Root::showEvent(QShowEvent* event) { QWidget::showEvent(event); }
void Root::paintEvent(QPaintEvent* event) { QWidget::paintEvent(event); }
void Root::dragEnterEvent(QDragEnterEvent* event) { QWidget::dragEnterEvent(event); }
void Root::dragMoveEvent(QDragMoveEvent* event) { QWidget::dragMoveEvent(event); }
void Root::dragLeaveEvent(QDragLeaveEvent* event) { QWidget::dragLeaveEvent(event); }
void Root::dropEvent(QDropEvent* event) { QWidget::dropEvent(event); }
