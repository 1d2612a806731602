#include "base.h"
#include "closure.h"

namespace reader {

void openNoMore() {
    if (!closeOpening()) {
        stop(closureRefused);
    }
}

}  // namespace reader
