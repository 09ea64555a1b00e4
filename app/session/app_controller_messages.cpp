/*
 * Fills the WhatsApp templates for the current router, from the server if the user may send
 * messages and the request succeeds, otherwise from the built-in texts in the app's language. Both
 * ways end with the templates marked as loaded, unless the session or the router changed during
 * the wait.
 */
#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/data/data_api.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/session/tab_rules.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<> AppController::loadWhatsAppTemplates()
{
    const QString token = m_state.token;
    const QString routerId = m_state.effectiveRouterId();
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    std::optional<WhatsAppTemplates> loaded;
    // Only a collector needs the permission; with no user in the state the request is made too.
    const bool allowed
        = !m_state.user || !m_state.user->isCollector() || hasPermission(*m_state.user, u"send_messages"_s);
    QPointer<AppController> guard(this);
    if (allowed) {
        const DataApi dataApi(m_client);
        auto whatsappTemplatesCall = dataApi.whatsappTemplates(routerId);
        const auto result = co_await whatsappTemplatesCall;
        if (!guard || !m_alive || m_state.effectiveRouterId() != routerId || m_state.token != token)
            co_return;
        if (isOk(result))
            loaded = valueOf(result);
    }
    const QString lang = m_state.language;
    const QString clear = appText(lang, "default_clear_template");
    const QString reminder = appText(lang, "default_reminder_template");
    const QString partial = appText(lang, "default_partial_template");
    WhatsAppTemplates templates;
    if (loaded) {
        templates = *loaded;
        // Filled one by one, so an empty text gets its default while the other texts and flags
        // from the server stay.
        if (templates.clearTemplate.isEmpty())
            templates.clearTemplate = clear;
        if (templates.reminderTemplate.isEmpty())
            templates.reminderTemplate = reminder;
        if (templates.partialTemplate.isEmpty())
            templates.partialTemplate = partial;
    } else {
        // Set by position, so the order of the members in WhatsAppTemplates matters here.
        templates = WhatsAppTemplates{false, clear, reminder, false, partial};
    }
    update([&](AppState& s) {
        s.whatsAppTemplates = templates;
        s.whatsAppTemplatesLoaded = true;
    });
}

} // namespace orvex
