#include "frame.h"

// Pictures are not read yet.
void reader::picture(Content) { unreadable(); }
