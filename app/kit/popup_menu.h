#pragma once

#include <QPoint>

class QAction;
class QMenu;
class QWidget;

namespace orvex {

// Runs `menu` as a pop-up for `owner` at the global point `at` and returns the chosen action, or
// nullptr. The menu must have no parent: a screen that rebuilds `owner` while the menu is open (a
// reply, a theme or connectivity change) would otherwise destroy the menu inside its own event loop.
// The owner's end closes the menu instead, and then nothing counts as chosen. `atAction`: the entry
// placed under `at`, as QMenu::exec places it.
QAction* execMenuFor(QWidget* owner, QMenu& menu, const QPoint& at, QAction* atAction = nullptr);

} // namespace orvex
