#pragma once

#include <QString>

// True when nothing is left of `text` after removing tabs and Unicode space separators at both
// ends. Line breaks count as content, so a text holding only a line break is not blank.
bool blank(const QString& text);
