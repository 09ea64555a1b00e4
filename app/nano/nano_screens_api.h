#pragma once

#include "app/nano/nano_records.h"
#include "app/nano/nano_settings.h"
#include "app/net/area_api.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvex {

// One address the backend found for a subscription's MAC in the reseller's sectors and devices.
struct NanoIpCandidate
{
    QString ip;
    QString signal;
    QString source; // "sector": found on a sector, named in `via`
    QString via;
    QString sector;
    QString answers; // "airos", "tplink", "mikrotik", "home_router", "offline" or unconfirmed
    QString answersModel;

    static NanoIpCandidate fromJson(const JsonObject& json);
    bool operator==(const NanoIpCandidate&) const = default;
};

// The reply of a search for a Nano's address by MAC.
struct NanoIpSearchResult
{
    QList<NanoIpCandidate> candidates;
    int sectors = 0; // how many of the reseller's devices were searched

    static NanoIpSearchResult fromJson(const JsonObject& data);
};

// What a test of a subscriber's Nano setup read: the reading and what answers at the address.
struct NanoSetupTest
{
    NanoReading reading;
    std::optional<NanoIdentity> detected;
};

// The Nano screens' requests of "orvex-api/reseller/nano.php": the common login, the live check,
// a subscriber's Nano IP and own setup, and the search of an address by MAC.
class NanoScreensApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    static constexpr std::chrono::milliseconds kTestWait{60'000};
    static constexpr std::chrono::milliseconds kFindIpWait{60'000};
    static constexpr std::chrono::milliseconds kFindIpLiveWait{90'000};

    // The user name is sent as given (callers trim it), the password exactly as typed.
    QCoro::Task<ApiResult<NanoSettings>> saveNanoLogin(
        const QString& mode, const QString& password, const QString& username) const;

    QCoro::Task<ApiResult<NanoReading>> nanoCheck(
        const QString& ip, const QString& routerId, const QString& username) const;
    QCoro::Task<ApiResult<QString>> nanoSubscriberIp(const QString& routerId, const QString& username) const;
    // Answers the address the backend kept, or the one sent when it names none.
    QCoro::Task<ApiResult<QString>> saveSubscriberNanoIp(
        const QString& ip, const QString& routerId, const QString& username) const;

    // A success without a "cfg" object is a failure.
    QCoro::Task<ApiResult<NanoConfig>> saveNanoSubConfig(const NanoConfig& config, const QString& currentIp,
        const std::optional<QString>& password, const QString& routerId, const QString& username) const;
    QCoro::Task<ApiResult<NanoSetupTest>> testNanoSubConfig(const NanoConfig& config, const QString& currentIp,
        const std::optional<QString>& password, const QString& routerId, const QString& username) const;
    QCoro::Task<CommandResult> deleteNanoSubConfig(const QString& routerId, const QString& username) const;

    // `q` is the subscription's MAC; a live search reads the sectors now and takes longer.
    QCoro::Task<ApiResult<NanoIpSearchResult>> findNanoIp(
        const QString& q, const QString& routerId, bool live = false) const;
};

// The fields of a subscriber's setup in the order the backend reads them; the password only
// when given, the current address only when known.
QList<std::pair<QString, QString>> nanoConfigFormFields(
    const NanoConfig& config, const std::optional<QString>& password, const QString& currentIp);

} // namespace orvex
