/*
 * Marks menu actions as destructive through a dynamic property, colours them red when styled, and
 * runs a menu that closes with its owner.
 */
#include "app/kit/popup_menu.h"

#include "app/kit/app_theme.h"

#include <QAction>
#include <QPointer>
#include <QStyleOptionMenuItem>

namespace orvex {

namespace {
constexpr const char* kDestructive = "orvexDestructive";
}

void AppMenu::markDestructive(QAction* action)
{
    action->setProperty(kDestructive, true);
}

bool AppMenu::isDestructive(const QAction* action)
{
    return action && action->property(kDestructive).toBool();
}

void AppMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    if (!isDestructive(action))
        return;
    const QColor red = appColors().error;
    // HighlightedText is included so the item stays red under the pointer.
    for (const QPalette::ColorRole role :
        {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText})
        option->palette.setColor(role, red);
}

QAction* execMenuFor(QWidget* owner, QMenu& menu, const QPoint& at, QAction* atAction)
{
    // exec() runs a nested event loop in which the owner may be destroyed. As its child, the
    // caller's menu would be deleted with it.
    Q_ASSERT(!menu.parent());
    QPointer<QWidget> guard(owner);
    if (owner) {
        menu.setLayoutDirection(owner->layoutDirection());
        QObject::connect(owner, &QObject::destroyed, &menu, &QMenu::close);
    }
    QAction* chosen = menu.exec(at, atAction);
    return guard ? chosen : nullptr;
}

} // namespace orvex
