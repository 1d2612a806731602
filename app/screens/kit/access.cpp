/*
 * Gives assistive technologies a view of the kit's texts, tabs and cards. Once install has
 * registered kitFactory, Qt calls it with a class name and an object, and it returns a matching
 * wrapper or null. The wrappers keep no copies of their own: they read the live widget when asked,
 * so the answers follow its current text and state.
 */
#include "access.h"

#include "card.h"
#include "tabs.h"
#include "text.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A text of the kit: its role follows its heading flag, its name is its whole text.
class TextAccess final : public QAccessibleWidget {
public:
    explicit TextAccess(Text* text) : QAccessibleWidget(text, QAccessible::StaticText) {}

    // Decided at each query, so it overrides the fixed static text role handed to the base
    // constructor.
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

// A tab: a page tab that is selected while it is checked. Its one action toggles it, which
// selects its page.
class TabAccess final : public QAccessibleWidget {
public:
    explicit TabAccess(Tab* tab) : QAccessibleWidget(tab, QAccessible::PageTab) {
        // Lets Qt report the objects connected to this signal as controlled by the tab.
        addControllingSignal(QLatin1String("toggled(bool)"));
    }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? tab()->text() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = tab()->isChecked();
        s.checkable = true;
        s.checked = tab()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& action) override {
        // toggle() also works on a disabled button, so the enabled test has to be made here.
        if (action == toggleAction() && tab()->isEnabled()) {
            tab()->toggle();
        }
    }

private:
    Tab* tab() const { return static_cast<Tab*>(widget()); }
};

// A card: one element named by everything it shows, with a value such as "Open".
class CardAccess final : public QAccessibleWidget {
public:
    explicit CardAccess(Card* card) : QAccessibleWidget(card, QAccessible::Button) {}

    // Cutting off the children makes a screen reader meet the card as one button instead of
    // walking through its parts.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return card()->value();
        }
        // The name is left to the base class, which looks at the widget's accessibleName first.
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && card()->isEnabled()) {
            card()->click();
        }
    }

private:
    Card* card() const { return static_cast<Card*>(widget()); }
};

QAccessibleInterface* kitFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    // Qt asks again with each base class name, so a subclass can match here too. The casts rest on
    // the name alone.
    if (className == QLatin1String("Text")) {
        return new TextAccess(static_cast<Text*>(object));
    }
    if (className == QLatin1String("Tab")) {
        return new TabAccess(static_cast<Tab*>(object));
    }
    if (className == QLatin1String("Card")) {
        return new CardAccess(static_cast<Card*>(object));
    }
    return nullptr;
}

}  // namespace

namespace Access {

void install() {
    // A local static is initialised once, even with several threads, so repeated calls register no
    // second factory.
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace Access
