/*
 * Turns collector access on or off through one form post to the backend, and holds three helpers
 * that need no request. One looks up a stored panel password, one words a refusal code in the
 * given language, one splits an account key. They keep no state between calls.
 */
#include "app/sas4/s4_collector_access.h"

#include "app/base/texts.h"
#include "app/net/backend_client.h"
#include "app/sas4/s4_directory.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<CommandResult> Sas4CollectorAccessApi::setAccess(
    const QString& accountKey, bool enable, const QString& password) const
{
    MultipartForm form;
    form.addField(u"action"_s, enable ? u"enable"_s : u"disable"_s);
    if (enable)
        form.addField(u"password"_s, password);
    if (!accountKey.isEmpty())
        form.addField(u"account"_s, accountKey);
    ApiRequest request = ApiRequest::postForm(u"orvex-api/sas4/collector_access.php"_s, std::move(form));
    // The action names the wanted state instead of toggling it, so a repeated send asks for the
    // same result.
    request.idempotent();
    return runCommand(call(std::move(request)));
}

std::optional<QString> rememberedSas4PasswordFor(
    const ElSessionHost& host, const QString& username, const QString& panel)
{
    const std::optional<RememberedSas4Login> remembered = readRememberedSas4Login(host);
    // A missing sign-in and one for another account look alike to the caller: both give nullopt.
    // Even a differing trailing slash in the address counts as another panel.
    if (!remembered || remembered->username.compare(username, Qt::CaseInsensitive) != 0 || remembered->url != panel)
        return std::nullopt;
    return remembered->password;
}

QString sas4CollectorAccessFailureText(const QString& code, const QString& message, const QString& language)
{
    if (code == u"refused")
        return pickByLanguage(language, u"رفضت اللوحة كلمة المرور."_s, u"The panel refused the password."_s);
    if (code == u"otp")
        return pickByLanguage(language,
            u"هذا الحساب يطلب رمزاً لمرة واحدة أو رمز تحقق عند كل دخول؛ لا يمكن حفظه للمحصّلين."_s,
            u"This account asks for a one-time code or a captcha at every sign-in; it cannot be kept for collectors."_s);
    if (code == u"s4_no_panel")
        return pickByLanguage(language, u"الخادم لا يعرف عنوان اللوحة. سجّل الدخول إلى اللوحة من جديد."_s,
            u"The server does not know the panel address. Sign in to the panel again."_s);
    // An unlisted code passes the message through untouched, even when it is empty.
    return message;
}

std::pair<QString, QString> splitSas4AccountKey(const QString& key)
{
    // Searching from the end lets the username itself contain "@": "a@b@c" gives "a@b" and "c".
    const qsizetype at = key.lastIndexOf(u'@');
    if (at >= 1)
        return {key.left(at), key.mid(at + 1)};
    return {key, QString()};
}

} // namespace orvex
