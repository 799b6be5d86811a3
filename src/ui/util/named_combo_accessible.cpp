// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/util/named_combo_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace tamsel::ui {

namespace {

// Looks up the name and value in the box on every query and stores neither, so a later change to
// either is reported without any update here.
class NamedComboAccessible : public QAccessibleWidget
{
public:
    explicit NamedComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* box = static_cast<const QComboBox*>(object());
        if (t == QAccessible::Name)
            return box->accessibleName();
        if (t == QAccessible::Value)
            return box->currentText();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {showMenuAction()}; }

    void doAction(const QString& name) override
    {
        // Only the show-menu action is listed above, and a call with any other name does nothing.
        if (name == showMenuAction())
            static_cast<QComboBox*>(object())->showPopup();
    }
};

QAccessibleInterface* namedComboFactory(const QString& className, QObject* object)
{
    // Qt asks with the object's own class name first and then its base classes', so a subclass of
    // QComboBox can reach this too.
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    auto* box = qobject_cast<QComboBox*>(object);
    if (!box || box->accessibleName().isEmpty())
        return nullptr;
    return new NamedComboAccessible(box);
}

} // namespace

void installNamedComboAccessibility()
{
    // The static's initialiser runs once per process, so repeat calls install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(namedComboFactory);
        return true;
    }();
    (void)installed;
}

} // namespace tamsel::ui
