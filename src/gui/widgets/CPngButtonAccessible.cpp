/*
 * Gives CPngButton an accessibility interface through a factory installed once per process. The
 * interface reports the Button role, uses the caption as its name when the widget has none, shows
 * owner selection as checked and offers the press action. announceSelectionChange() lets
 * setSelected() tell assistive tools that the checked state changed.
 */
#include "gui/widgets/CPngButtonAccessible.h"

#include <QAccessible>

#include "gui/widgets/CPngButton.h"

namespace tessera {
namespace {

class CPngButtonAccessible : public QAccessibleWidget {
  public:
    explicit CPngButtonAccessible(CPngButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        QString words = QAccessibleWidget::text(t);
        // The fallback applies only to Name, and only when the widget has no accessible name of
        // its own.
        if (t == QAccessible::Name && words.isEmpty()) words = button()->text();
        return words;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // A selected button is reported as checkable and checked even when it is not checkable as
        // a QAbstractButton.
        s.checkable = button()->isCheckable() || button()->isSelected();
        s.checked = button()->isChecked() || button()->isSelected();
        s.pressed = button()->isDown();
        return s;
    }

    QStringList actionNames() const override {
        return button()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override {
        // A disabled button ignores press, matching the empty actionNames() it reports.
        if (action == pressAction() && button()->isEnabled()) button()->click();
    }

  private:
    CPngButton* button() const { return static_cast<CPngButton*>(widget()); }
};

QAccessibleInterface* createInterface(const QString& className, QObject* object) {
    // The class name carries the namespace; qobject_cast then confirms the type. Any other object
    // gets nullptr and is left to the remaining factories.
    if (className == QLatin1String("tessera::CPngButton")) {
        if (auto* button = qobject_cast<CPngButton*>(object))
            return new CPngButtonAccessible(button);
    }
    return nullptr;
}

}  // namespace

void installCPngButtonAccessible() {
    // A function-local static is initialised once, even across threads, so each button's
    // constructor can call this without installing the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(createInterface);
        return true;
    }();
    (void)installed;
}

void announceSelectionChange(CPngButton& button) {
    QAccessible::State changed;
    // Only the checked flag is set: the event names which state changed, and tools read its new
    // value from state().
    changed.checked = true;
    QAccessibleStateChangeEvent event(&button, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace tessera
