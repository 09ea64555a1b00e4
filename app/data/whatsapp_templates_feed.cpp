/*
 * Loads, holds and saves the message texts of the shown router and reports each change of state
 * through changed(). The load and save coroutines note the token and router id before they suspend
 * and compare afterwards, since the session may have moved on meanwhile. Both store their outcome
 * through take(), which keeps the texts, the loaded mark and the router id in step.
 */
#include "app/data/whatsapp_templates_feed.h"

#include "app/base/texts.h"
#include "app/data/data_api.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

WhatsAppTemplatesFeed::WhatsAppTemplatesFeed(SessionContext& session, QObject* parent)
    : QObject(parent), m_session(session)
{
    // Another router's texts are not the shown router's: they stay for the receipts until its own load.
    connect(&m_session, &SessionContext::changed, this, [this](SessionContext::Changes what) {
        // Only the mark is dropped; no load starts here, so someone has to call load() for the new
        // router. Testing m_loaded avoids a signal when nothing changes.
        if (what.testFlag(SessionContext::Change::router) && m_loaded) {
            m_loaded = false;
            emit changed();
        }
    });
}

QCoro::Task<> WhatsAppTemplatesFeed::load()
{
    const QString token = m_session.token();
    const QString routerId = m_session.router().id;
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    std::optional<WhatsAppTemplates> loaded;
    const auto& user = m_session.user();
    // Without a user record the request is still made. Only a collector lacking the permission
    // skips it, and then gets the defaults below without any network call.
    const bool allowed = !user || !user->isCollector() || hasPermission(*user, u"send_messages"_s);
    QPointer<WhatsAppTemplatesFeed> guard(this);
    if (allowed) {
        const DataApi dataApi(m_session.client());
        auto whatsappTemplatesCall = dataApi.whatsappTemplates(routerId);
        const auto result = co_await whatsappTemplatesCall;
        // The guard must be tested first: if the feed was destroyed during the wait, reading
        // m_session would already touch a dead object.
        if (!guard || !m_session.alive() || m_session.router().id != routerId || m_session.token() != token)
            co_return;
        if (result.isSuccess())
            loaded = result.value();
    }
    const QString lang = m_session.language();
    const QString clear = appText(lang, "default_clear_template");
    const QString reminder = appText(lang, "default_reminder_template");
    const QString partial = appText(lang, "default_partial_template");
    WhatsAppTemplates templates;
    if (loaded) {
        templates = *loaded;
        // Defaults fill in text by text, so one empty template does not discard the others or the
        // switches of the reply.
        if (templates.clearTemplate.isEmpty())
            templates.clearTemplate = clear;
        if (templates.reminderTemplate.isEmpty())
            templates.reminderTemplate = reminder;
        if (templates.partialTemplate.isEmpty())
            templates.partialTemplate = partial;
    } else {
        templates = WhatsAppTemplates{false, clear, reminder, false, partial};
    }
    // Also reached after a failed or skipped request, so loaded() means that usable texts are
    // held, not that the backend delivered them.
    take(templates, routerId);
}

QCoro::Task<> WhatsAppTemplatesFeed::save(WhatsAppTemplates sent, QString routerId)
{
    // Settled before the wait, so a router change during the save cannot redirect the texts.
    if (routerId.isEmpty())
        routerId = m_session.router().id;
    const QString token = m_session.token();
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    setSaving(true);
    QPointer<WhatsAppTemplatesFeed> guard(this);
    const DataApi dataApi(m_session.client());
    auto saving = dataApi.saveWhatsAppTemplates(sent.clearTemplate, sent.reminderTemplate, routerId, sent.sendOnClear,
        sent.partialTemplate, sent.sendOnPartial);
    const auto result = co_await saving;
    if (!guard || !m_session.alive() || m_session.token() != token)
        co_return;
    setSaving(false);
    if (!result.isSuccess()) {
        m_session.postNotice(Notice{result.error().message, false, false, NoticeKind::error});
        co_return;
    }
    // Another router's texts are shown now: they stay, and that router's next load reads the new ones.
    if (m_session.router().id == routerId)
        take(sent, routerId);
    m_session.postNotice(Notice{appText(m_session.language(), "settings_saved"), false, false, NoticeKind::success});
}

void WhatsAppTemplatesFeed::forget()
{
    m_templates = WhatsAppTemplates();
    // All marks are reset before the single signal, so listeners do not see a half-cleared state.
    m_loaded = false;
    m_saving = false;
    m_loadedFor.clear();
    emit changed();
}

void WhatsAppTemplatesFeed::take(const WhatsAppTemplates& templates, const QString& routerId)
{
    m_templates = templates;
    m_loaded = true;
    m_loadedFor = routerId;
    emit changed();
}

void WhatsAppTemplatesFeed::setSaving(bool saving)
{
    // An unchanged value returns early, so changed() fires only on a real flip.
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit changed();
}

WhatsAppTemplatesFeed& whatsAppTemplatesOf(const SessionRegistry& registry)
{
    // The registry must already hold the feed, as a reference cannot stand for a missing part.
    return *registry.part<WhatsAppTemplatesFeed>();
}

} // namespace orvex
