#include "font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QHash>
#include <QStringList>

namespace {

struct Face {
    QString family;
    QString style;
};

// Registers the four faces from the resources once, and notes the family and style under which
// each one was registered: Qt picks faces by those, not by the face name.
const QHash<QString, Face>& faces() {
    static const QHash<QString, Face> all = [] {
        QHash<QString, Face> found;
        for (const QString face : {"Inter18pt-Regular", "Inter18pt-Medium", "Inter18pt-SemiBold",
                                   "Inter24pt-SemiBold"}) {
            const int id = QFontDatabase::addApplicationFont(":/fonts/" + face + ".ttf");
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty()) {
                continue;
            }
            const QStringList styles = QFontDatabase::styles(families.first());
            found.insert(face, {families.first(), styles.isEmpty() ? QString() : styles.first()});
        }
        return found;
    }();
    return all;
}

int weightOf(const QString& face) {
    if (face.endsWith("SemiBold")) {
        return QFont::DemiBold;
    }
    return face.endsWith("Medium") ? QFont::Medium : QFont::Normal;
}

// Sizes are in device-independent pixels, which Qt calls pixels; only fractional ones go
// through points.
void setSize(QFont& font, qreal size) {
    if (size == qRound(size)) {
        font.setPixelSize(qRound(size));
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    font.setPointSizeF(size * 72 / (screen ? screen->logicalDotsPerInchY() : 96));
}

}  // namespace

namespace Font {

QString face(qreal size, QFont::Weight weight) {
    if (size >= 22) {
        return "Inter24pt-SemiBold";
    }
    if (weight == QFont::DemiBold) {
        return "Inter18pt-SemiBold";
    }
    if (weight == QFont::Medium) {
        return "Inter18pt-Medium";
    }
    return "Inter18pt-Regular";
}

QFont inter(qreal size, QFont::Weight weight) {
    const QString name = face(size, weight);
    const Face registered = faces().value(name);
    QFont font(registered.family.isEmpty() ? name : registered.family);
    // Each face is the only style of its own family; asking for its own weight keeps Qt from
    // making a bolder or lighter copy of it.
    font.setStyleName(registered.style);
    font.setWeight(QFont::Weight(weightOf(name)));
    setSize(font, size);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont inter(TypeScale step, QFont::Weight weight) { return inter(points(step), weight); }

QFont mono(qreal size) {
    static const Face semibold = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/JetBrainsMono-SemiBold.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? Face{} : Face{families.first(), QStringLiteral("SemiBold")};
    }();
    QFont font(semibold.family);
    font.setStyleHint(QFont::Monospace);
    font.setStyleName(semibold.style);
    font.setWeight(QFont::DemiBold);
    setSize(font, size);
    return font;
}

}  // namespace Font
