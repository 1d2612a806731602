/*
 * Stacks a title over its lead and passes later changes of the words on to them. The layout makes
 * both texts children of the heading, which thus owns them.
 */
#include "heading.h"

#include "text.h"

#include <QVBoxLayout>

Heading::Heading(const QString& title, const QString& lead, QWidget* parent)
    : QWidget(parent), title_(new Text(title, Looks::title())), lead_(new Words(lead, TypeScale::lead)) {
    title_->setHeading(true);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(title_);
    stack->addWidget(lead_);
}

void Heading::setTitle(const QString& title) { title_->setText(title); }

void Heading::setLead(const QString& lead) { lead_->setText(lead); }
