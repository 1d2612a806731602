#include "access.h"

#include "text.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A text of the kit: its role follows its heading flag, its name is its whole text.
class TextAccess final : public QAccessibleWidget {
public:
    explicit TextAccess(Text* text) : QAccessibleWidget(text, QAccessible::StaticText) {}

    QAccessible::Role role() const override {
        return static_cast<Text*>(widget())->heading() ? QAccessible::Heading : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return static_cast<Text*>(widget())->text();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.selectableText = static_cast<Text*>(widget())->selectable();
        return s;
    }
};

QAccessibleInterface* kitFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("Text") && object && object->isWidgetType()) {
        return new TextAccess(static_cast<Text*>(object));
    }
    return nullptr;
}

}  // namespace

namespace Access {

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace Access
