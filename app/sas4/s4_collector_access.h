#pragma once

// The manager's switch that lets his collectors into his SAS4 panel through the backend: enabling
// hands the panel password to the backend (kept there encrypted), disabling has it forget it.

#include "app/net/api_result.h"
#include "app/net/area_api.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

class ElSessionHost;

class Sas4CollectorAccessApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    // "orvex-api/sas4/collector_access.php" {action "enable"|"disable", password (enabling only),
    // account (when not empty)}.
    QCoro::Task<CommandResult> setAccess(const QString& accountKey, bool enable, const QString& password) const;
};

// The remembered sign-in's password when it is this account's: the username equal ignoring case,
// the panel address exactly.
std::optional<QString> rememberedSas4PasswordFor(
    const ElSessionHost& host, const QString& username, const QString& panel);

// The toast of a refusal by its reason code; the backend's message for any other.
QString sas4CollectorAccessFailureText(const QString& code, const QString& message, const QString& language);

// The two parts of an account key shown on its card: before the last "@" (when it stands at the
// second character or later) and after it; else the whole key and no panel.
std::pair<QString, QString> splitSas4AccountKey(const QString& key);

} // namespace orvex
