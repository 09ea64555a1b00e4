#pragma once

#include "app/nano/nano_records.h"
#include "app/nano/nano_screens_api.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class NanoReadingsNotifier;

// True for "airos", "tplink" and "mikrotik".
bool isNanoBrand(const QString& brand);
// What answers at an address, named for a line of text: the vendor or make, and the model.
QString nanoIdentityLabel(const NanoIdentity& identity);
// Whether the search found a Nano at another address than the subscriber's session.
bool hasOtherNanoCandidate(const NanoIpSearchResult& result, const QString& currentIp);

// Who the setup sheet is for and what its opener knows of the session.
struct NanoSetupParams
{
    QString systemKey = QStringLiteral("orvex"); // "orvex", "el" or "s4"
    QString routerId;
    QString username;
    QString displayName;
    QString currentIp; // the session's address; empty while offline
    QString subscriptionMac; // the session's caller id, when the opener knows it
    std::optional<NanoReading> reading;
};

// One subscriber's own Nano setup as the sheet edits it: where the subscription dials, the Nano's
// address (typed, or found by the MAC of the subscription), its make and which login the backend
// uses. Saves, tests and removes it; a reply that comes after the sheet closed is dropped.
class NanoSetupModel final : public QObject
{
    Q_OBJECT
public:
    NanoSetupModel(std::shared_ptr<BackendClient> client, NanoSetupParams params, NanoReadingsNotifier* readings,
        bool viewOnly, QObject* parent = nullptr);

    const NanoSetupParams& params() const { return m_params; }
    bool viewOnly() const { return m_viewOnly; }
    const std::optional<SubscriberNanoSetup>& setup() const { return m_setup; }
    QString loadError() const { return m_loadError; }
    QString placement() const { return m_placement; }
    QString make() const { return m_make; }
    bool ownLogin() const { return m_ownLogin; }
    bool passwordSaved() const { return m_passwordSaved; }
    QString refusal() const { return m_refusal; }
    bool saving() const { return m_saving; }
    bool testing() const { return m_testing; }
    QString message() const { return m_message; }
    const std::optional<NanoReading>& testReading() const { return m_testReading; }
    // What answered at the address: the last test or picked candidate, else the loaded setup's.
    std::optional<NanoIdentity> detection() const;

    QString nanoIpText() const { return m_nanoIp; }
    QString userText() const { return m_user; }
    QString passwordText() const { return m_password; }
    // Moves when the model itself replaces a field's text (load, pick).
    int fieldsRevision() const { return m_fieldsRevision; }

    // The IP search.
    QString subscriptionMac() const { return m_mac; }
    QString searchPhase() const { return m_phase; }
    const std::optional<QList<NanoIpCandidate>>& candidates() const { return m_candidates; }
    QString searchSector() const { return m_sector; }
    int searchedCount() const { return m_searched; }
    bool canSearchIp() const { return !m_params.currentIp.isEmpty() || !m_mac.isEmpty(); }

    // Loads the setup and, when only the address is known, the subscription's MAC.
    void open();
    QCoro::Task<> loadRadioConfig();
    // Fills the subscription MAC from the session's caller id when the opener did not know it
    // (own system only).
    QCoro::Task<> loadSubscriberStatus();

    void setPlacement(const QString& placement);
    void setMake(const QString& make);
    void setOwnLogin(bool own);
    void setNanoIpText(const QString& text);
    void setUserText(const QString& text);
    void setPasswordText(const QString& text);

    NanoConfig buildConfig() const;
    std::optional<QString> ownPassword() const;
    // The first rule the form breaks, as its message; empty when it may be sent.
    QString validate() const;

    QCoro::Task<> save();
    QCoro::Task<> test();
    // Runs once the manager confirmed the removal.
    QCoro::Task<> removeConfirmed();
    QCoro::Task<> findIp();
    void pickCandidate(const NanoIpCandidate& candidate);

signals:
    void changed();
    // Saved or removed: the sheet closes (with the bar after a save).
    void finished(bool saved);
    void candidatePicked();

private:
    void fillForm(const SubscriberNanoSetup& setup);
    void clearTest();
    void setLoginText(QString& field, const QString& text);
    void applySearch(const ApiResult<NanoIpSearchResult>& result);

    NanoScreensApi m_api;
    NanoSetupParams m_params;
    QPointer<NanoReadingsNotifier> m_readings;
    bool m_viewOnly;

    std::optional<SubscriberNanoSetup> m_setup;
    QString m_loadError;
    QString m_placement = QStringLiteral("nano");
    QString m_make = QStringLiteral("auto");
    bool m_ownLogin = false;
    bool m_passwordSaved = false;
    qint64 m_loginPort = 0;
    QString m_refusal;
    bool m_saving = false;
    bool m_testing = false;
    QString m_message;
    std::optional<NanoReading> m_testReading;
    std::optional<NanoIdentity> m_detected;
    QString m_nanoIp;
    QString m_user;
    QString m_password;
    int m_fieldsRevision = 0;

    QString m_mac;
    QString m_phase;
    std::optional<QList<NanoIpCandidate>> m_candidates;
    QString m_sector;
    int m_searched = 0;
};

} // namespace orvex
