#pragma once

#include "app/kit/area_registry.h"
#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace orvex {

class AppController;
class ProviderScope;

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

// The sheet of the shell's menu button, titled "Account Options": the entries the areas registered
// that the user may see (with their dividers) and the version line. A tap closes the sheet with the
// entry's key.
class ShellMenuSheet final : public QWidget
{
    Q_OBJECT
public:
    ShellMenuSheet(const QString& language, const QList<MenuEntry>& entries, const QString& versionLabel,
        QWidget* parent = nullptr);
    QStringList keys() const;
};

// Who the signed-in user is to the own system's menu.
MenuAudience menuAudienceOf(const AppController& controller);

// Opens the own system's menu from the scope's registry and then what the chosen entry opens.
QCoro::Task<> openShellMenu(QWidget* context, AppController& controller, ProviderScope& scope);

} // namespace orvex
