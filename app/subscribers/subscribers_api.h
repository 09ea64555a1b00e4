#pragma once

#include "app/base/location_draft.h"
#include "app/net/area_api.h"
#include "app/routers/ppp_user.h"
#include "app/subscribers/ppp_user.h"
#include "app/subscribers/reseller_dashboard.h"
#include "app/subscribers/subscriber.h"

namespace orvex {

// The fields of one edit of a subscriber's PPP secret. The password is sent only when the
// manager typed a new one; empty means "keep".
struct PppUserUpdate
{
    QString routerId;
    QString id;
    QString username;
    QString profile;
    QString password;
    QString subscriberName;
    QString phoneNumber;
    QString userNote;
    QString expirationDate;
};

// A new PPPoE subscriber for add_user.php: the password goes exactly as typed.
struct NewPppUser
{
    QString routerId;
    QString username;
    QString password;
    QString profile;
    QString userType; // "test" or "monthly"
    QString subscriberName;
    QString phoneNumber;
    QString userNote;
    // The new subscriber's place, saved with him when given.
    std::optional<LocationDraft> location;
};

// The own system's reseller endpoints: the dashboard, the subscriber views of a router, one
// subscriber's record, its live session and the write operations on it.
class SubscribersApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<ResellerDashboard>> fetchResellerDashboard(const QString& routerId) const;
    QCoro::Task<ApiResult<SubscriberView>> fetchSubscriberView(const QString& routerId, const QString& view) const;
    QCoro::Task<ApiResult<QStringList>> fetchProfiles(const QString& routerId) const;

    // The user name is sent as given, and only when not empty.
    QCoro::Task<ApiResult<PppUserDetails>> fetchUserDetails(
        const QString& routerId, const QString& id, const QString& username) const;
    QCoro::Task<ApiResult<PppSessionStatus>> fetchUserStatus(const QString& routerId, const QString& username) const;

    // Every field is sent, empty ones included; "disconnect" is always "false".
    QCoro::Task<ApiResult<JsonObject>> updateUser(const PppUserUpdate& update) const;
    QCoro::Task<ApiResult<JsonObject>> addUser(const NewPppUser& user) const;
    // "activate", "extend", "kick", "disable", "enable" or "delete"; the profile only when given.
    QCoro::Task<ApiResult<JsonObject>> userAction(const QString& routerId, const QString& id, const QString& action,
        const QString& profile = {}, int days = 0) const;
};

} // namespace orvex
