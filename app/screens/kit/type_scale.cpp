/*
 * Maps each text step to its point size; a value outside the enum gets 14, like body.
 */
#include "type_scale.h"

qreal points(TypeScale step) {
    switch (step) {
        case TypeScale::note:
            return 13;
        case TypeScale::body:
            return 14;
        case TypeScale::callout:
            return 15;
        case TypeScale::lead:
            return 16;
    }
    return 14;
}
