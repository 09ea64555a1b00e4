#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;

namespace orvex {

class AppController;
class AppSwitch;
class DecoratedTextField;
class DeviceAlerts;
enum class Icon : char16_t;

// A settings row of the alerts sheet: a tinted icon tile, title and subtitle, and a switch. A tap
// anywhere asks for the other value; without a callback the row is dimmed and ignores taps.
class AlertSwitchRow final : public QAbstractButton
{
    Q_OBJECT
public:
    AlertSwitchRow(Icon icon, QColor color, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void setValue(bool value);
    bool value() const { return m_value; }
    void setSubtitle(const QString& subtitle);
    void setOnChange(std::function<void(bool)> onChange);
    AppSwitch* toggle() const { return m_switch; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_color;
    QLabel* m_subtitle;
    AppSwitch* m_switch;
    std::function<void(bool)> m_onChange;
    bool m_value = false;
};

// The manager's device-down alerts: the master switch, WhatsApp with its number, the in-app
// channel (not offered yet), the offline threshold, the back-online notice and the watched
// devices. Every change is saved at once; a refused one goes back and tells the backend's message.
class DeviceAlertsSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceAlertsSheet(AppController& controller, QWidget* parent = nullptr);

    AlertSwitchRow* masterRow() const { return m_master; }
    AlertSwitchRow* whatsappRow() const { return m_whatsapp; }
    AlertSwitchRow* appRow() const { return m_app; }
    AlertSwitchRow* recoveryRow() const { return m_recovery; }
    QAbstractButton* thresholdRow() const { return m_threshold; }
    QAbstractButton* devicesRow() const { return m_devices; }
    DecoratedTextField* phoneField() const { return m_phone; }

    // As tall as every row at this width, so that the body scrolls only beyond the sheet's cap.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    // Saves one key: a bool, a number of seconds or a text.
    void save(const char* key, const QVariant& value);
    void chooseThreshold();
    DeviceAlerts* alerts() const;

    QPointer<AppController> m_controller;
    QString m_language;
    AlertSwitchRow* m_master;
    AlertSwitchRow* m_whatsapp;
    AlertSwitchRow* m_app;
    AlertSwitchRow* m_recovery;
    QAbstractButton* m_threshold;
    QAbstractButton* m_devices;
    DecoratedTextField* m_phone;
    QWidget* m_phoneBox;
    QWidget* m_header;
    QWidget* m_body;
    QList<QWidget*> m_dependent;
    QString m_lastPhone;
    bool m_loadAsked = false;
};

// The sheet's frame: as tall as its rows, at most 86 % of the window.
QWidget* deviceAlertsSheetFrame(AppController& controller);

// The choice of the offline threshold; none when dismissed.
QCoro::Task<std::optional<qint64>> showThresholdChoiceSheet(QWidget* context, qint64 current, QString language);

} // namespace orvex
