/*
 * Chooses the words at compile time and keeps them in one static table; both accessors return
 * references into it, so calls copy no strings.
 */
#include "platform_words.h"

namespace PlatformWords {
namespace {

struct Table {
    QString computer;
    QString showFile;
};

const Table& words() {
#ifdef Q_OS_MACOS
    static const Table table{QStringLiteral("Mac"), QStringLiteral("Show in Finder")};
#else
    static const Table table{QStringLiteral("computer"), QStringLiteral("Show in folder")};
#endif
    return table;
}

}  // namespace

const QString& computer() { return words().computer; }
const QString& showFile() { return words().showFile; }

}  // namespace PlatformWords
