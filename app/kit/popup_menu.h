#pragma once

#include <QMenu>
#include <QPoint>

class QAction;
class QWidget;

namespace orvex {

// A pop-up menu whose entries marked with `markDestructive` (a delete) are drawn in the theme's
// error colour.
class AppMenu : public QMenu
{
    Q_OBJECT
public:
    using QMenu::QMenu;
    static void markDestructive(QAction* action);
    static bool isDestructive(const QAction* action);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// Runs `menu` as a pop-up for `owner` at the global point `at` and returns the chosen action, or
// nullptr. The menu must have no parent: a screen that rebuilds `owner` while the menu is open (a
// reply, a theme or connectivity change) would otherwise destroy the menu inside its own event loop.
// The owner's end closes the menu instead, and then nothing counts as chosen. `atAction`: the entry
// placed under `at`, as QMenu::exec places it.
QAction* execMenuFor(QWidget* owner, QMenu& menu, const QPoint& at, QAction* atAction = nullptr);

} // namespace orvex
