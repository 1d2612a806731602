#include "seal_page.h"

SealPage::SealPage(Model& m, QWidget* parent) : QWidget(parent), m_(m) {}
