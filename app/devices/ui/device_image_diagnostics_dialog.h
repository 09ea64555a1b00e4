#pragma once

#include "app/devices/device_records.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;

namespace orvex {

class BackendClient;
class DeviceImageDiagnosticsState;

// One label and value line of the diagnostics: the label in a fixed grey column, the value in a
// selectable monospace face, in its colour or the text colour.
class DiagnosticRow final : public QWidget
{
    Q_OBJECT
public:
    DiagnosticRow(const QString& label, const QString& value, std::optional<QColor> color, QWidget* parent = nullptr);
    QLabel* valueLabel() const { return m_value; }

private:
    QLabel* m_value;
};

// The dialog that explains a device's picture, laid out right to left; its texts are Arabic.
class DeviceImageDiagnostics final : public QWidget
{
    Q_OBJECT
public:
    DeviceImageDiagnostics(MonitoredDevice device, std::optional<DeviceStatus> status,
        std::function<std::shared_ptr<BackendClient>()> clients, QWidget* parent = nullptr);

    DeviceImageDiagnosticsState& state() const { return *m_state; }
    QSize sizeHint() const override;
    // The height is the content's (up to the dialog's limit), not the wrapped rows' at a width.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    DeviceImageDiagnosticsState* m_state;
    QWidget* m_body = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_testButton = nullptr;
};

// Shows the dialog over the page that holds `context`.
QCoro::Task<> showDeviceImageDiagnostics(QWidget* context, MonitoredDevice device, std::optional<DeviceStatus> status,
    std::function<std::shared_ptr<BackendClient>()> clients);

} // namespace orvex
