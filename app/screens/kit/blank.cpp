/*
 * Tests characters until one fails, so an empty text counts as blank.
 */
#include "blank.h"

#include <algorithm>

namespace {

bool spaceOrTab(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

}  // namespace

bool blank(const QString& text) {
    return std::all_of(text.begin(), text.end(), spaceOrTab);
}
