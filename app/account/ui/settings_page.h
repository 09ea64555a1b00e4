#pragma once

#include "app/account/ui/account_widgets.h"
#include "app/kit/setting_switch_row.h"
#include "app/session/app_state.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

namespace orvex {

class AppController;
class AppSwitch;
class PanelExpiryRemindersNotifier;

// Which face the settings page shows: the notifications of one management system, or the app
// settings.
enum class SettingsPageKind { ownNotifications, earthlinkNotifications, sas4Notifications, appSettings };

// A link row of a settings card: icon box, title, an optional note and a chevron to the reading end.
class SettingsLinkRow final : public QAbstractButton
{
    Q_OBJECT
public:
    SettingsLinkRow(Icon icon, QColor color, QString title, QWidget* parent = nullptr);
    void setNote(const QString& note)
    {
        m_note = note;
        update();
    }
    QSize sizeHint() const override { return {300, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_color;
    QString m_note;
};

// Opens the bottom sheet that explains a setting.
void showSettingsInfoSheet(QWidget* context, Icon icon, QColor color, const QString& title, const QString& subtitle);

// The notifications page of a system, or the app settings page. It writes nothing itself: every
// switch goes through the controller or the reminder flags.
class SettingsPage final : public AccountPage
{
    Q_OBJECT
public:
    SettingsPage(AppController& controller, SettingsPageKind kind, QWidget* parent = nullptr);

    SettingSwitchRow* expiryRow() const { return m_expiry; }
    SettingSwitchRow* deviceAlertsRow() const { return m_deviceAlerts; }
    SettingsLinkRow* deviceAlertsLink() const { return m_deviceLink; }
    SettingSwitchRow* lastPageRow() const { return m_lastPage; }
    // The device alert settings sheet, or the collector's refusal.
    void openDeviceAlertsSheet();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void setExpiryReminders(bool value);
    bool expiryReminders() const;
    // The panel system's switch of this page; none on the own system's and the app settings page.
    PanelExpiryRemindersNotifier* panelReminders() const;

    QPointer<AppController> m_controller;
    SettingsPageKind m_kind;
    SettingSwitchRow* m_expiry = nullptr;
    SettingSwitchRow* m_deviceAlerts = nullptr;
    SettingsLinkRow* m_deviceLink = nullptr;
    SettingSwitchRow* m_lastPage = nullptr;
    bool m_opened = false;
};

} // namespace orvex
