#pragma once

#include "app/account/ui/account_widgets.h"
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

// One switch of a settings card: icon box, title, an optional note, the info button and the switch.
// Without an action the row is disabled and drawn faded.
class SettingsSwitchRow final : public QWidget
{
    Q_OBJECT
public:
    SettingsSwitchRow(Icon icon, QColor color, QString title, QString subtitle, QWidget* parent = nullptr);
    void setValue(bool value);
    bool value() const;
    void setNote(const QString& note);
    void setOnChange(std::function<void(bool)> onChange);
    AppSwitch* toggle() const { return m_switch; }
    QAbstractButton* infoButton() const { return m_info; }
    QString note() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void flip();
    Icon m_icon;
    QColor m_color;
    ThemedLabel* m_note;
    AppSwitch* m_switch;
    QAbstractButton* m_info;
    std::function<void(bool)> m_onChange;
};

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

    SettingsSwitchRow* expiryRow() const { return m_expiry; }
    SettingsSwitchRow* deviceAlertsRow() const { return m_deviceAlerts; }
    SettingsLinkRow* deviceAlertsLink() const { return m_deviceLink; }
    SettingsSwitchRow* lastPageRow() const { return m_lastPage; }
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
    SettingsSwitchRow* m_expiry = nullptr;
    SettingsSwitchRow* m_deviceAlerts = nullptr;
    SettingsLinkRow* m_deviceLink = nullptr;
    SettingsSwitchRow* m_lastPage = nullptr;
    bool m_opened = false;
};

} // namespace orvex
