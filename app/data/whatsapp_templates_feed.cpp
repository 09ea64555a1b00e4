#include "app/data/whatsapp_templates_feed.h"

#include "app/base/texts.h"
#include "app/data/data_api.h"
#include "app/net/session_context.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

WhatsAppTemplatesFeed::WhatsAppTemplatesFeed(SessionContext& session, WhatsAppTemplatesHost& host, QObject* parent)
    : QObject(parent), m_session(session), m_host(host)
{ }

QCoro::Task<> WhatsAppTemplatesFeed::load()
{
    const WhatsAppTemplatesReading& now = m_host.templatesReading();
    const QString token = now.token;
    const QString routerId = now.routerId();
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    std::optional<WhatsAppTemplates> loaded;
    const bool allowed = !now.user || !now.user->isCollector() || hasPermission(*now.user, u"send_messages"_s);
    QPointer<WhatsAppTemplatesFeed> guard(this);
    if (allowed) {
        const DataApi dataApi(m_session.client());
        auto whatsappTemplatesCall = dataApi.whatsappTemplates(routerId);
        const auto result = co_await whatsappTemplatesCall;
        if (!guard || !m_host.sessionAlive() || now.routerId() != routerId || now.token != token)
            co_return;
        if (result.isSuccess())
            loaded = result.value();
    }
    const QString lang = now.language;
    const QString clear = appText(lang, "default_clear_template");
    const QString reminder = appText(lang, "default_reminder_template");
    const QString partial = appText(lang, "default_partial_template");
    WhatsAppTemplates templates;
    if (loaded) {
        templates = *loaded;
        if (templates.clearTemplate.isEmpty())
            templates.clearTemplate = clear;
        if (templates.reminderTemplate.isEmpty())
            templates.reminderTemplate = reminder;
        if (templates.partialTemplate.isEmpty())
            templates.partialTemplate = partial;
    } else {
        templates = WhatsAppTemplates{false, clear, reminder, false, partial};
    }
    m_loadedFor = routerId;
    m_host.setTemplates(templates);
}

QCoro::Task<> WhatsAppTemplatesFeed::save(WhatsAppTemplates sent, QString routerId)
{
    const WhatsAppTemplatesReading& now = m_host.templatesReading();
    if (routerId.isEmpty())
        routerId = now.routerId();
    const QString token = now.token;
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    m_host.setTemplatesSaving(true);
    QPointer<WhatsAppTemplatesFeed> guard(this);
    const DataApi dataApi(m_session.client());
    auto saving = dataApi.saveWhatsAppTemplates(sent.clearTemplate, sent.reminderTemplate, routerId, sent.sendOnClear,
        sent.partialTemplate, sent.sendOnPartial);
    const auto result = co_await saving;
    if (!guard || !m_host.sessionAlive() || now.token != token)
        co_return;
    m_host.setTemplatesSaving(false);
    const QString lang = now.language;
    if (!result.isSuccess()) {
        m_session.postNotice(Notice{result.error().message, false, false, NoticeKind::error});
        co_return;
    }
    // Another router's texts are shown now: they stay, and that router's next load reads the new ones.
    if (now.routerId() == routerId) {
        m_loadedFor = routerId;
        m_host.setTemplates(sent);
    }
    m_session.postNotice(Notice{appText(lang, "settings_saved"), false, false, NoticeKind::success});
}

} // namespace orvex
