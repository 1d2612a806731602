#include "shown_name.h"

namespace {

constexpr char16_t controlPictures = 0x2400;
constexpr char16_t deletePicture = 0x2421;

// The marks that set or override the direction of the text around them.
bool turnsText(char16_t unit) {
    return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x202A && unit <= 0x202E) ||
           (unit >= 0x2066 && unit <= 0x2069);
}

}  // namespace

QString shownName(const QString& name) {
    QString shown = name;
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t unit = name.at(at).unicode();
        if (unit < 0x20) {
            shown[at] = QChar(char16_t(controlPictures + unit));
        } else if (unit == 0x7F) {
            shown[at] = QChar(deletePicture);
        } else if ((unit >= 0x80 && unit <= 0x9F) || turnsText(unit)) {
            shown[at] = QChar::ReplacementCharacter;
        } else if (QChar::isHighSurrogate(unit) && at + 1 < name.size() && name.at(at + 1).isLowSurrogate()) {
            ++at;
        } else if (QChar::isSurrogate(unit)) {
            // A byte that is not UTF-8 (path_bytes.h), or half of a pair alone.
            shown[at] = QChar::ReplacementCharacter;
        }
    }
    return shown;
}
