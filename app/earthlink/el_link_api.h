#pragma once

// Linking an EarthLink account to the Orvex account at the backend: one EarthLink account serves
// one Orvex account, and one Orvex account one EarthLink account.

#include "app/earthlink/el_session.h"
#include "app/net/area_api.h"

namespace orvex {

class ElLinkApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    // "orvex-api/systems/link.php" {system, account, token}; the account the backend kept.
    QCoro::Task<ApiResult<QString>> linkAccount(const QString& account, const QString& token) const;
    // "orvex-api/systems/unlink.php" {system}.
    QCoro::Task<CommandResult> unlinkAccount() const;
};

// The session's view of a link's answer: accepted, or refused with its reason's text in `lang`.
EarthlinkLinkResult linkResultOf(const ApiResult<QString>& answer, const QString& lang);
// The sign-in screen's notice after an unlink.
QString elUnlinkedNotice(const QString& account, const QString& lang);

} // namespace orvex
