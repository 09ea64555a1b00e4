#pragma once

#include "app/base/json.h"
#include "app/devices/device_models.h"
#include "app/devices/device_records.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class BackendClient;

// Why a device shows the picture it shows: what the backend reported, which slug the rules gave,
// which picture was found, a hint in plain words, and the raw reply of a fresh status read the
// user asks for. Its texts are Arabic and field names in both languages.

// How a row's value is coloured.
enum class DiagnosticTone { plain, good, warn, bad };

// One line of the dialog, or a divider between groups.
struct DiagnosticLine
{
    QString label;
    QString value;
    DiagnosticTone tone = DiagnosticTone::plain;
    bool divider = false;
    bool operator==(const DiagnosticLine&) const = default;
};

// The hint for a slug, the last test's payload, the picture found and the status.
QString imageDiagnosisHint(const std::optional<QString>& slug, const JsonObject* payload,
    const std::optional<QString>& shownAsset, const DeviceStatus* status);
// The payload one "key: value" line per key: the known keys in their order, then the rest in the
// payload's order, never "clients_list".
QString diagnosticsPayloadText(const JsonObject& payload);

class DeviceImageDiagnosticsState final : public QObject
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;

    DeviceImageDiagnosticsState(MonitoredDevice device, std::optional<DeviceStatus> status, ClientSource clients,
        DeviceIconResolver& pictures = deviceIconResolver(), QObject* parent = nullptr);

    const MonitoredDevice& device() const { return m_device; }
    const std::optional<DeviceStatus>& status() const { return m_status; }
    bool testing() const { return m_testing; }
    const std::optional<QString>& errorText() const { return m_error; }
    const std::optional<JsonObject>& rawPayload() const { return m_payload; }
    const std::optional<QString>& shownAsset() const { return m_shownAsset; }
    std::optional<QString> slug() const;
    QString hint() const;
    QList<DiagnosticLine> lines() const;

    // The first candidate whose picture exists, looked up afresh (not from the cards' caches).
    void findShownAsset();
    // Reads the device once ("mode" "status") and shows the raw reply; does nothing while a test
    // runs. A reply after the dialog closed is dropped.
    QCoro::Task<> testApi();

signals:
    void changed();

private:
    MonitoredDevice m_device;
    std::optional<DeviceStatus> m_status;
    ClientSource m_clients;
    DeviceIconResolver& m_pictures;
    bool m_testing = false;
    std::optional<QString> m_error;
    std::optional<JsonObject> m_payload;
    std::optional<QString> m_shownAsset;
};

} // namespace orvex
