#pragma once

#include "app/kit/icons.h"
#include "app/subscribers/shell_menu.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace orvex {

class AppController;
class ManagementSystemNotifier;

// One entry of the menu: its icon in a tinted rounded box and its label in bold.
class ShellMenuEntry final : public QAbstractButton
{
    Q_OBJECT
public:
    ShellMenuEntry(QString key, const QString& label, Icon icon, QColor color, QWidget* parent = nullptr);
    QString key() const { return m_key; }
    QSize sizeHint() const override { return {320, 52}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_key;
    Icon m_icon;
    QColor m_color;
};

// The sheet of the shell's menu button, titled "Account Options": the entries the user may see,
// dividers before the router list and the system change, and the version line. A tap closes the
// sheet with the entry's key.
class ShellMenuSheet final : public QWidget
{
    Q_OBJECT
public:
    ShellMenuSheet(const QString& language, const ShellMenuAudience& audience, const QString& versionLabel,
        QWidget* parent = nullptr);
    QStringList keys() const;
};

// Opens the menu and then what the chosen entry names.
QCoro::Task<> openShellMenu(QWidget* context, AppController& controller);

} // namespace orvex
