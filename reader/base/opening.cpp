/*
 * Closes the opening of files, or stops with closureRefused.
 */
#include "base/base.h"
#include "closure/closure.h"

namespace reader {

void openNoMore() {
    if (!closeOpening()) {
        stop(closureRefused);
    }
}

}  // namespace reader
