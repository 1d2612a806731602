#pragma once

#include <QEasingCurve>

// The kit's one easing: ease-out, starting fast and settling gently.
namespace Motion {
QEasingCurve easeOut();
}
