#include "waiting.h"

Waiting::Waiting(Model& m, QWidget* parent) : QWidget(parent), m_(m) {}
