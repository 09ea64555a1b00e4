#pragma once

#include "app/base/clock.h"
#include "app/devices/device_watch.h"

#include <QDateTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace orvex {

// One connected client: its name (else address, else MAC) with the address in the accent after a
// name, its signal in a pill of the signal's colour, and a second line with the short MAC, the
// rates and the uptime at the end; the texts as the device reported them.
class ClientRow final : public QWidget
{
    Q_OBJECT
public:
    ClientRow(
        const ConnectedClient& client, const QColor& signalColor, const QString& shortMac, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The colour of a client's signal strength.
QColor clientSignalColor(const QString& signal);

// The clients connected to one device, fresh every 3 s while the devices tab polls: the dialog
// keeps its device watched in the tab's state and sends nothing itself. Right to left.
class ConnectedClientsDialog final : public QWidget
{
    Q_OBJECT
public:
    ConnectedClientsDialog(QString title, QString deviceId, std::optional<DeviceStatus> status, DeviceWatchHooks hooks,
        Clock& clock = appClock(), QWidget* parent = nullptr);
    ~ConnectedClientsDialog() override;

    const std::optional<DeviceStatus>& status() const { return m_status; }
    QString ageText() const;
    QSize sizeHint() const override;
    // The height is the content's (up to the dialog's limit), not the wrapped rows' at a width.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onStatus(const DeviceStatus& status);
    void rebuild();

    QString m_title;
    QString m_deviceId;
    std::optional<DeviceStatus> m_status;
    Clock& m_clock;
    QDateTime m_lastUpdate;
    QLabel* m_count = nullptr;
    QLabel* m_age = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    std::unique_ptr<DeviceStatusWatch> m_watch;
};

QCoro::Task<> showConnectedClientsDialog(
    QWidget* context, QString title, QString deviceId, std::optional<DeviceStatus> status, DeviceWatchHooks hooks);

} // namespace orvex
