#pragma once

// Which form of a typed panel address answers: https with a trusted certificate, https with a
// certificate the user accepts to pin, or plain http. Both forms are probed at once with the one
// unauthenticated request every panel answers; the probe's own connections accept any certificate
// only to read its fingerprint and are closed at once. Nothing but the probe reaches the panel
// before the user decided: a first pin, a changed certificate (refused unless confirmed twice) and
// a password sent unencrypted to a host that is not private are each asked first.

#include "app/base/enums.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_error.h"

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orvex {

struct S4ProbeResult
{
    // Of a certificate that failed normal verification during the probe.
    std::optional<QString> fingerprint;
    std::optional<Sas4Error> error;
    bool ok = false;
};

// What the user is asked before anything but the probe is sent.
struct S4TrustQuestion
{
    enum class Kind {
        // A certificate no authority vouches for, seen for the first time on this host and port.
        firstPin,
        // Another certificate than the one pinned: whoever sits in the path may be listening.
        changedPin,
        // Only plain http answers, on a host that is not private: the password crosses readable.
        unencrypted,
    };
    Kind kind = Kind::firstPin;
    QString host;
    int port = 443;
    QString fingerprint;
    // The pinned fingerprint a changed certificate replaces.
    QString previous;
};
// True: go on (pin, replace or sign in unencrypted). A changed certificate is asked twice.
using S4TrustAsker = std::function<QCoro::Task<bool>(S4TrustQuestion)>;

// What the two probes' results decide, with the question to ask first when there is one: https
// whenever it answered as a panel (its certificate pinned once the user accepted it), plain http
// only when https did not, asked first for a host that is not private.
struct S4ProbeDecision
{
    S4PanelChoice choice = S4PanelChoice::none;
    std::optional<S4TrustQuestion> question;
};
S4ProbeDecision decideProbe(const S4ProbeResult& https, const S4ProbeResult& http, const QString& host, int httpsPort,
    int httpPort, const QString& pinned);

// (http form, https form); an explicit port goes into both.
std::pair<QString, QString> panelUrlCandidates(const QString& typed);
// The most telling of the two failures.
Sas4Error pickProbeError(const std::optional<Sas4Error>& https, const std::optional<Sas4Error>& http);
QCoro::Task<S4ProbeResult> probePanelOnce(QString candidate);
// The working base address. Throws PanelAddressError and Sas4Error (kind "untrusted" when the user
// said no). Without an asker nothing new is trusted.
QCoro::Task<QString> probePanelAddress(QString typed, S4TrustAsker ask = {});

// The session's cache of resolved addresses (successes only), keyed without the scheme.
class PanelBaseResolver
{
public:
    QCoro::Task<QString> resolve(QString typed, S4TrustAsker ask = {});
    // After a sign-in that could not reach the base: the next one probes afresh.
    void forget(const QString& typed);

private:
    QHash<QString, QString> m_cache;
};

} // namespace orvex
