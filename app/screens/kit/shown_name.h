#pragma once

#include <QString>

// A file's name as the window shows it. A name is any bytes, so it may hold characters that
// show as nothing (a newline, a tab, an escape) or that turn the text around them (a
// right-to-left override makes "photo<RLO>gpj.exe" read as "photoexe.jpg"): each shows as a
// mark that can be seen, a control as its picture (a newline as "␊") and any other as "�", as
// does a byte that is not UTF-8. The name itself, the path the file is opened and shown by,
// stays as it is.
QString shownName(const QString& name);
