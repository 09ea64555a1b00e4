#pragma once

#include "app/nano/nano_records.h"
#include "app/net/area_api.h"

namespace orvex {

// One address a panel system's list shows for one of its subscribers.
struct NanoAddressOf
{
    QString username;
    QString ip;

    bool operator==(const NanoAddressOf&) const = default;
};

// The backend's view of the subscribers' radios: "orvex-api/reseller/nano.php", one action per
// request. The backend reaches the radios; the program never does.
class NanoApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    static const QString kPath;

    // Reads one radio now; ip, router and user name are sent only when not empty.
    QCoro::Task<ApiResult<NanoReading>> reading(
        const QString& ip, const QString& routerId, const QString& username) const;
    // The router's cached snapshot of readings, saved addresses, setups and logins.
    QCoro::Task<ApiResult<NanoSavedLogins>> cached(const QString& routerId) const;
    // Searches the reseller's devices for every online subscriber's radio; it takes long.
    QCoro::Task<ApiResult<NanoDiscoveryResult>> findAll(const QString& routerId) const;
    QCoro::Task<ApiResult<SubscriberNanoSetup>> subscriberConfig(
        const QString& ip, const QString& routerId, const QString& username) const;
    // Saves discovered addresses; the number the backend added.
    QCoro::Task<ApiResult<qint64>> addFound(const QString& routerId, const QList<NanoAddressOf>& items) const;
    // Tells the backend which address belongs to whom; the number it stored.
    QCoro::Task<ApiResult<qint64>> reportTargets(const QList<NanoAddressOf>& targets) const;
    // The common Nano login.
    QCoro::Task<ApiResult<NanoSettings>> settings() const;

    static constexpr std::chrono::milliseconds kFindAllWait{170'000};
};

// The JSON text of [{"u": user name, "ip": address}, ...] in the order given.
QString nanoAddressListJson(const QList<NanoAddressOf>& items);

} // namespace orvex
