/*
 * Links and unlinks an EarthLink account through form posts to the backend and words the outcome
 * for the user. linkAccount yields the kept account or an ApiError, and linkResultOf turns that
 * error's blocked code into a text and a refused mark. Both text functions use Arabic for "ar" and
 * English for any other language.
 */
#include "app/earthlink/el_link_api.h"

namespace orvex {

QCoro::Task<ApiResult<QString>> ElLinkApi::linkAccount(const QString& account, const QString& token) const
{
    MultipartForm form;
    form.addField(QStringLiteral("system"), QStringLiteral("earthlink"));
    form.addField(QStringLiteral("account"), account);
    form.addField(QStringLiteral("token"), token);
    ApiRequest request = ApiRequest::postForm(QStringLiteral("orvex-api/systems/link.php"), std::move(form));
    request.idempotent();
    // The account is captured by value because the lambda can run after this function has
    // returned, when the caller's string may be gone. If the answer names no account, the one sent
    // is taken as kept.
    return runRequest<QString>(call(std::move(request)), [account](const JsonObject& data) {
        const QString kept = textOf(member(data, "account"));
        return kept.isEmpty() ? account : kept;
    });
}

QCoro::Task<CommandResult> ElLinkApi::unlinkAccount() const
{
    MultipartForm form;
    form.addField(QStringLiteral("system"), QStringLiteral("earthlink"));
    return runCommand(call(ApiRequest::postForm(QStringLiteral("orvex-api/systems/unlink.php"), std::move(form))));
}

EarthlinkLinkResult linkResultOf(const ApiResult<QString>& answer, const QString& lang)
{
    // A default-built result stands for an accepted link, so the failure path below has to set ok
    // to false itself.
    if (answer.isSuccess())
        return {};
    const ApiError& e = answer.error();
    const bool ar = lang == u"ar";
    EarthlinkLinkResult r;
    r.ok = false;
    // Any blocked code makes it a refusal, even one without a text below. A failure without a code
    // is not ok but not refused either.
    r.refused = !e.blocked.isEmpty();
    if (e.blocked == u"bound_elsewhere") {
        r.message = ar
            ? QStringLiteral("حساب إيرثلنك هذا مرتبط بحساب Orvex PRO آخر، ولا يمكن الدخول إليه من هنا إلا بعد "
                             "فك ارتباطه من ذلك الحساب أو من الإدارة.")
            : QStringLiteral("This Earthlink account is linked to another Orvex PRO account. It can be used "
                             "here only after it is unlinked there, or by the administration.");
    } else if (e.blocked == u"already_bound") {
        // Only this reason fills boundAccount, which tells the caller the account that has to be
        // unlinked first.
        r.boundAccount = e.account;
        r.message = ar ? QStringLiteral("حسابك في Orvex PRO مرتبط بحساب إيرثلنك آخر (%1). افصله أولاً، ثم سجّل الدخول.")
                             .arg(e.account)
                       : QStringLiteral("Your Orvex PRO account is linked to another Earthlink account (%1). Unlink it "
                                        "first, then sign in.")
                             .arg(e.account);
    } else if (e.blocked == u"unverified") {
        r.message = ar ? QStringLiteral("لم تؤكّد إيرثلنك هذا الحساب. سجّل الدخول من جديد.")
                       : QStringLiteral("Earthlink did not confirm this account. Sign in again.");
    } else {
        // Unknown codes and plain failures keep the error's own message, whatever the language
        // asked for.
        r.message = e.message;
    }
    return r;
}

QString elUnlinkedNotice(const QString& account, const QString& lang)
{
    return lang == u"ar"
        ? QStringLiteral("تم فك ارتباط %1. يمكنك ربط حساب إيرثلنك بحسابك في Orvex PRO بتسجيل الدخول إليه.").arg(account)
        : QStringLiteral("Unlinked %1. Sign in to an Earthlink account to link it to your Orvex PRO "
                         "account.")
              .arg(account);
}

} // namespace orvex
