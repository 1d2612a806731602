#include "frame.h"

// PDFs are not read yet.
void reader::pdf(Content) { unreadable(); }
