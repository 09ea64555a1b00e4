/*
 * Decides who may enter the demo and supplies what its answers share: the token, the delays, the
 * two envelopes and the log line for a miss. The sign-in check needs both the backend user and the
 * typed pair to match the deployment's settings. Overloads without settings use the deployment's
 * own, so the rules can be run against other settings too.
 */
#include "app/demo/demo_switch.h"

#include "app/base/deployment.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace orvex {

const QString& demoSentinelToken()
{
    static const QString token = QStringLiteral("guest-pilot");
    return token;
}

bool isReviewBackendUser(const QString& backendUserName, const DeploymentSettings& settings)
{
    // A blank name is refused even if the list were to hold an empty entry.
    const QString name = backendUserName.trimmed().toLower();
    return !name.isEmpty() && settings.reviewBackendUsers.contains(name);
}

bool isReviewBackendUser(const QString& backendUserName)
{
    return isReviewBackendUser(backendUserName, deploymentSettings());
}

bool isReviewDemoSignIn(const QString& typedUser, const QString& typedPassword, const QString& backendUserName,
    const DeploymentSettings& settings)
{
    // If either half is unset the demo is off; otherwise an empty typed value could match an empty
    // setting.
    if (settings.reviewEarthlinkUser.isEmpty() || settings.reviewEarthlinkPassword.isEmpty())
        return false;
    if (!isReviewBackendUser(backendUserName, settings))
        return false;
    if (typedUser.trimmed().toLower() != settings.reviewEarthlinkUser.toLower())
        return false;
    // The password is compared exactly, unlike the user name, which is trimmed and matched in any
    // case.
    return typedPassword == settings.reviewEarthlinkPassword;
}

bool isReviewDemoSignIn(const QString& typedUser, const QString& typedPassword, const QString& backendUserName)
{
    return isReviewDemoSignIn(typedUser, typedPassword, backendUserName, deploymentSettings());
}

DemoRandom& demoRandom()
{
    // All callers share one sequence, so a draw made for a delay shifts what the next caller gets.
    static DemoRandom random(7);
    return random;
}

int demoLatencyMs(const QString& path)
{
    // The rules are tried from the top and the first match wins. "token" must be the whole path,
    // while the other texts may stand anywhere in it.
    if (path.contains(u"auth/login") || path == u"token")
        return 650;
    if (path.contains(u"status.php") && path.contains(u"devices"))
        return 90;
    if (path.contains(u"cached_statuses"))
        return 60;
    // Gives 110 to 229 milliseconds.
    return 110 + demoRandom().below(120);
}

JsonObject demoEnvelope(JsonValue data, const QString& message)
{
    JsonObject out;
    out["status"] = "success";
    out["message"] = jsonString(message);
    out["data"] = std::move(data);
    return out;
}

JsonObject demoEarthlinkEnvelope(JsonValue data, std::optional<qint64> total)
{
    JsonObject out;
    // The presence of a total selects the paged form, so a total of 0 still yields a page.
    if (total) {
        JsonObject page;
        page["itemsList"] = std::move(data);
        page["totalCount"] = *total;
        out["value"] = std::move(page);
    } else {
        out["value"] = std::move(data);
    }
    out["isSuccessful"] = true;
    out["responseMessage"] = nullptr;
    out["error"] = nullptr;
    out["statusCode"] = 200;
    return out;
}

QString demoMissLine(const DemoRequest& request)
{
    return u"[PROMO] miss "_s + QString::fromLatin1(request.method.toUpper()) + u' ' + request.path + u' '
        + requestFields(request).names().join(u',');
}

void logDemoMiss(const DemoRequest& request)
{
    qDebug().noquote() << demoMissLine(request);
}

} // namespace orvex
