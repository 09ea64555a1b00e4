/*
 * Builds the SAS4 session for the current Orvex user, forwards its change signals and carries its
 * link and unlink requests to the backend. The session calls back through two hooks, one for the
 * owner's id and one for the link check, and both hold only a guarded pointer to the part. When
 * the Orvex user changes, the old session is signed out and disconnected before a new one takes
 * its place.
 */
#include "app/sas4/s4_session_part.h"

#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/sas4/s4_debts_part.h"
#include "app/sas4/s4_texts.h"

#include <QPointer>

namespace orvex {

QCoro::Task<CommandResult> Sas4LinkApi::linkAccount(const QString& key, const QString& panelUrl,
    const QString& username, const QString& token, const QString& displayName) const
{
    MultipartForm form;
    form.addField(QStringLiteral("system"), QStringLiteral("sas4"));
    form.addField(QStringLiteral("account"), key);
    form.addField(QStringLiteral("panel_url"), panelUrl);
    form.addField(QStringLiteral("username"), username);
    form.addField(QStringLiteral("token"), token);
    form.addField(QStringLiteral("display_name"), displayName);
    ApiRequest request = ApiRequest::postForm(QStringLiteral("orvex-api/systems/link.php"), std::move(form));
    request.idempotent();
    return runCommand(call(std::move(request)));
}

QCoro::Task<CommandResult> Sas4LinkApi::unlinkAccount() const
{
    MultipartForm form;
    form.addField(QStringLiteral("system"), QStringLiteral("sas4"));
    ApiRequest request = ApiRequest::postForm(QStringLiteral("orvex-api/systems/unlink.php"), std::move(form));
    request.idempotent();
    return runCommand(call(std::move(request)));
}

Sas4LinkResult sas4LinkResultOf(const CommandResult& answer, const QString& lang)
{
    if (answer.isSuccess())
        return {};
    const ApiError& e = answer.error();
    // The reason is tested before the code: a 503 without one gives the default result, which is
    // ok, while a 503 that names "unverified" still refuses the account.
    if (e.blocked.isEmpty() && (e.offline || e.code == 0 || e.code >= 500))
        return {};
    const bool ar = lang == u"ar";
    Sas4LinkResult r;
    r.ok = false;
    r.refused = !e.blocked.isEmpty();
    if (e.blocked == u"bound_elsewhere") {
        r.message = ar ? QStringLiteral("حساب SAS4 هذا مرتبط بحساب Orvex PRO آخر، ولا يمكن استعماله هنا إلا بعد فك "
                                        "ارتباطه هناك أو من الإدارة.")
                       : QStringLiteral("This SAS4 account is linked to another Orvex PRO account. It can be used "
                                        "here only after it is unlinked there, or by the administration.");
    } else if (e.blocked == u"already_bound") {
        r.boundAccount = e.account;
        r.message = ar ? QStringLiteral("حسابك في Orvex PRO مرتبط بحساب SAS4 آخر. افصله أولاً، ثم سجّل الدخول.")
                       : QStringLiteral("Your Orvex PRO account is linked to another SAS4 account. Unlink it first, "
                                        "then sign in.");
    } else if (e.blocked == u"unverified") {
        r.message = ar ? QStringLiteral("لم تؤكّد لوحة SAS هذا الحساب. سجّل الدخول من جديد.")
                       : QStringLiteral("The SAS panel did not confirm this account. Sign in again.");
    } else {
        // An unknown reason, or a plain 4xx without one, shows the backend's own message whatever
        // `lang` is; without a reason `ok` is false and `refused` stays false.
        r.message = e.message;
    }
    return r;
}

Sas4SessionPart::Sas4SessionPart(SessionContext& context, std::shared_ptr<ElSessionHost> host, ClientFactory makeClient)
    : m_context(context), m_host(std::move(host)), m_makeClient(std::move(makeClient))
{
    makeSession();
}

Sas4SessionPart::~Sas4SessionPart() = default;

void Sas4SessionPart::makeSession()
{
    std::shared_ptr<Sas4Client> client = m_makeClient ? m_makeClient() : Sas4Client::create();
    m_session = new Sas4Session(m_host, std::move(client), this);
    QPointer<Sas4SessionPart> self(this);
    m_session->ownerIdOf = [self] { return self ? self->m_context.userId() : QString(); };
    m_session->linkHook = [self](QString key, QString panel, QString username, QString token,
                              QString site) -> QCoro::Task<Sas4LinkResult> {
        // A task of the session can still ask after the part is gone; it then gets the default
        // result, which counts as ok.
        if (!self)
            co_return Sas4LinkResult{};
        auto linking
            = self->link(std::move(key), std::move(panel), std::move(username), std::move(token), std::move(site));
        co_return co_await linking;
    };
    connect(
        m_session, &Sas4Session::changed, this, [this](const Sas4SessionState& previous, const Sas4SessionState& next) {
            emit changed(previous, next);
            // A change that clears `lastRefresh` or leaves it as it was emits only `changed`.
            if (next.lastRefresh && next.lastRefresh != previous.lastRefresh)
                emit refreshed();
        });
}

void Sas4SessionPart::appUserChanged()
{
    // A copy, because `state()` returns a reference to what the sign-out below changes. The
    // sign-out comes before the disconnect, so its own change still reaches the listeners.
    const Sas4SessionState previous = m_session->state();
    m_session->signOut(true);
    // Calls of the last user's session still running find it gone and write nothing.
    m_session->disconnect(this);
    m_session->deleteLater();
    makeSession();
    // The pair spans two sessions: the last user's state before his sign-out, and the state of the
    // newly made session.
    emit changed(previous, m_session->state());
}

QCoro::Task<Sas4LinkResult> Sas4SessionPart::link(
    QString key, QString panel, QString username, QString token, QString site)
{
    QPointer<Sas4SessionPart> self(this);
    if (m_context.isCollector())
        co_return Sas4LinkResult{};
    const QString language = sas4Language();
    if (!m_context.client())
        co_return Sas4LinkResult{{}, false,
            language == u"ar" ? QStringLiteral("سجّل الدخول إلى Orvex PRO أولاً.")
                              : QStringLiteral("Sign in to Orvex PRO first."),
            false};
    const Sas4LinkApi api(m_context.client());
    auto linking = api.linkAccount(key, panel, username, token, site);
    const CommandResult answer = co_await linking;
    Sas4LinkResult result = sas4LinkResultOf(answer, language);
    // Asks for the answer's success, not `result.ok`: after a network failure the result is ok
    // although no link was confirmed. The guard covers only the callback, so the caller gets the
    // result even when the part is gone.
    if (self && answer.isSuccess() && self->onLinkChanged)
        self->onLinkChanged();
    co_return result;
}

QCoro::Task<CommandResult> Sas4SessionPart::unlink()
{
    QPointer<Sas4SessionPart> self(this);
    // Held from before the request: if the Orvex user changes while it runs, the sign-out below
    // cannot hit the next user's session.
    QPointer<Sas4Session> session(m_session);
    if (!m_context.client())
        co_return CommandResult(ApiFailure{ApiError{0, QStringLiteral("Sign in to Orvex PRO first."), false, {}, {}}});
    const Sas4LinkApi api(m_context.client());
    auto unlinking = api.unlinkAccount();
    CommandResult result = co_await unlinking;
    // A failed unlink leaves the session signed in and its remembered sign-in in place.
    if (!self || !result.isSuccess())
        co_return result;
    if (session)
        session->signOut(false, true,
            sas4Text(QStringLiteral("تم فك ارتباط حساب SAS4 عن حسابك في Orvex PRO. سجّل الدخول إلى حساب SAS4 لربطه."),
                QStringLiteral("The SAS4 account was unlinked from your Orvex PRO account. Sign in to a SAS4 account "
                               "to link it.")));
    if (onLinkChanged)
        onLinkChanged();
    co_return result;
}

void registerSas4Session(SessionRegistry& registry, SessionContext& context, std::shared_ptr<ElSessionHost> host)
{
    if (!host)
        return;
    // Both parts share the host: the session part takes a copy, and the debts part the last
    // reference held here. The debts part also gets a reference to the session part, so that one
    // has to be made first.
    auto session = std::make_shared<Sas4SessionPart>(context, host);
    registry.keep(std::make_shared<Sas4DebtsPart>(context, *session, std::move(host)));
    registry.keep(std::move(session));
}

} // namespace orvex
