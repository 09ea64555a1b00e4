#include "app/kit/popup_menu.h"

#include <QMenu>
#include <QPointer>

namespace orvex {

QAction* execMenuFor(QWidget* owner, QMenu& menu, const QPoint& at, QAction* atAction)
{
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
