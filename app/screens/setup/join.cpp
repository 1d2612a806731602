#include "join.h"

Join::Join(Model& m, QWidget* parent) : QWidget(parent), m_(m) {}
