#pragma once

#include "app/nano/nano_records.h"
#include "app/nano/nano_screens_api.h"
#include "app/nano/nano_settings.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class NanoReadingsNotifier;

// A subscriber's session as the panel systems' lists know it.
struct NanoSessionInfo
{
    QString address;
    QString callerId;
    bool online = false;
};
// Reads the subscriber's session now (EarthLink and SAS4 lists); none: the own system's status.
using NanoSessionLoader = std::function<QCoro::Task<NanoSessionInfo>()>;

// Who opened the panel for whom.
struct NanoPanelParams
{
    QString routerId;
    QString username;
    QString displayName;
    NanoSessionLoader sessionLoader;
    std::optional<NanoTarget> target;
};

// What the setup sheet is opened with from the panel.
struct NanoSetupOpening
{
    QString address;
    QString mac;
};

// The live state of one subscriber's Nano panel: where the radio is reached, the check loop that
// reads it while the panel is on screen, and the saves of its IP and of the common login. The
// loop pauses while the panel is hidden or the program is in the background, never has two checks
// in flight, and drops a check whose address changed meanwhile.
class NanoPanelModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCheckPause{2500};
    static constexpr std::chrono::milliseconds kTplinkCheckPause{6000};

    NanoPanelModel(std::shared_ptr<BackendClient> client, NanoPanelParams params, NanoReadingsNotifier* readings,
        NanoSettingsAccess settings, bool collector, bool mayEditSubscriber, QObject* parent = nullptr);

    const NanoPanelParams& params() const { return m_params; }
    bool collector() const { return m_collector; }
    bool mayEditSubscriber() const { return m_mayEdit; }
    const std::optional<NanoSettings>& settings() const { return m_settings; }
    const std::optional<NanoReading>& reading() const { return m_reading; }
    QString mode() const { return m_mode; }
    QString nanoIp() const { return m_nanoIp; }
    QString callerId() const { return m_callerId; }
    QString message() const { return m_message; }
    bool resolving() const { return m_resolving; }
    bool busy() const { return m_busy; }
    bool loginOpen() const { return m_loginOpen; }
    bool live() const { return m_live; }
    QString scope() const;
    bool targetBySubscriber() const { return m_params.target && m_params.target->ip.isEmpty(); }

    // What the panel shows.
    bool showsLoginFields() const { return !m_collector && (m_loginOpen || !m_settings); }
    bool showsIpRow() const { return m_settings && m_settings->dialsOnRouter() && m_mayEdit; }
    bool showsPlaceholder() const;

    // The texts the owner's fields are to show; the revision moves when the model replaces them.
    QString ipFieldText() const { return m_ipField; }
    QString usernameFieldText() const { return m_usernameField; }
    QString passwordFieldText() const { return m_passwordField; }
    int fieldsRevision() const { return m_fieldsRevision; }

    // The check loop.
    bool isLoopRunning() const { return m_loopRunning; }
    bool isCheckRunning() const { return m_checking; }
    bool isCheckScheduled() const { return m_timer.isActive(); }
    int checksStarted() const { return m_checksStarted; }
    std::chrono::milliseconds nextPause() const;

    // Runs once the panel is built.
    void start();
    // The owner tells whether the panel is on screen.
    void setPageVisible(bool visible);

    QCoro::Task<> loadSettings();
    QCoro::Task<> resolveAddress(NanoSettings settings, bool quiet = false);
    void startChecking();
    QCoro::Task<> checkOnce();
    // The typed address must be a valid IPv4 address; nothing is sent otherwise.
    QCoro::Task<> saveNanoIp(QString typed);
    QCoro::Task<> saveLogin(QString username, QString password);
    // Works out the address and MAC for the setup sheet, reading the session when one is unknown.
    QCoro::Task<> prepareSetupOpening();
    const NanoSetupOpening& setupOpening() const { return m_setupOpening; }
    // After the setup sheet closed: the address is worked out again and checks go on.
    QCoro::Task<> afterSetup();
    void toggleLogin();
    void setMode(const QString& mode);

signals:
    void changed();
    // A saved Nano IP; the owner shows the bar.
    void ipSaved();

private:
    void keepSettings(const NanoSettings& settings);
    void setIpField(const QString& text);
    // The Nano IP of a reply into the model and its field; false, with the error shown, when it failed.
    bool takeIpReply(const ApiResult<QString>& reply);
    void stopLoop();
    void pumpLoop();
    QCoro::Task<> loopStep(int generation);
    bool mayPoll() const;
    void pollingConditionsChanged();

    NanoScreensApi m_api;
    NanoPanelParams m_params;
    QPointer<NanoReadingsNotifier> m_readings;
    NanoSettingsAccess m_settingsAccess;
    bool m_collector;
    bool m_mayEdit;

    std::optional<NanoSettings> m_settings;
    std::optional<NanoReading> m_reading;
    QString m_mode = QStringLiteral("nano");
    QString m_nanoIp;
    QString m_callerId;
    QString m_message;
    bool m_resolving = true;
    bool m_busy = false;
    bool m_loginOpen = false;
    bool m_live = false;
    QString m_ipField;
    QString m_usernameField;
    QString m_passwordField;
    int m_fieldsRevision = 0;

    QTimer m_timer;
    int m_generation = 0;
    bool m_loopRunning = false;
    bool m_due = false;
    bool m_checking = false;
    int m_checksStarted = 0;
    bool m_pageVisible = false;
    NanoSetupOpening m_setupOpening;
};

} // namespace orvex
