/*
 * Ties push registration, the expiry switches and the WhatsApp templates feed to a session.
 * registerDataSession() does the wiring: the session's start sends the device's token to the
 * backend, and a leaving request withdraws it. The feed is reloaded by router hooks, forgotten at
 * the session's end and read by the debts part for its receipt settings. The registry keeps the
 * switches and the feed.
 */
#include "app/data/push_registration.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/data/data_api.h"
#include "app/data/local_notifier.h"
#include "app/data/panel_expiry_reminders.h"
#include "app/data/push_service.h"
#include "app/data/whatsapp_templates_feed.h"
#include "app/debts/debts_notifier.h"
#include "app/net/account_leaving.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariant>

namespace orvex {

QCoro::Task<> registerPushToken(SessionContext& session)
{
    // A collector's session registers no token.
    if (session.isCollector())
        co_return;
    // The session's client of now: the request belongs to the session that asked for it.
    const DataApi dataApi(session.client());
    auto asking = PushService::instance().currentToken();
    const std::optional<QString> token = co_await asking;
    // Without a token there is nothing to register, and the backend is not called.
    if (!token || token->isEmpty())
        co_return;
    const QString version = QCoreApplication::applicationVersion().trimmed();
    // The host names the build number in this application property.
    const QString build = QCoreApplication::instance()
        ? QCoreApplication::instance()->property("orvexBuild").toString().trimmed()
        : QString();
    auto registering = dataApi.registerPushToken(version, build, *token);
    co_await registering;
}

// Takes the client itself rather than the session, so nothing here reads the session while it is
// being left.
QCoro::Task<> unregisterPushToken(std::shared_ptr<BackendClient> client)
{
    const DataApi dataApi(std::move(client));
    auto asking = PushService::instance().currentToken();
    const std::optional<QString> token = co_await asking;
    if (!token || token->isEmpty())
        co_return;
    auto unregistering = dataApi.unregisterPushToken(*token);
    co_await unregistering;
}

void registerDataSession(SessionRegistry& registry, SessionContext& session, std::shared_ptr<PrefsStore> prefs)
{
    // The run's push messaging, set up before a session asks it for the device's token.
    PushService::instance();
    registry.addSessionStart([&session] { detach(registerPushToken(session)); });
    addLeavingRequest(registry, &unregisterPushToken);
    // The function is passed, not its result, so a switch asks for the schedule each time it needs
    // one.
    registry.keep(std::make_shared<PanelExpiryReminders>(std::move(prefs), currentLocalNotifier));
    auto templates = std::make_shared<WhatsAppTemplatesFeed>(session);
    // The hooks capture this plain pointer, which relies on the registry keeping the feed, as the
    // last line of this function arranges.
    WhatsAppTemplatesFeed* feed = templates.get();
    registry.addSessionEnd([feed] { feed->forget(); });
    SessionHooks hooks;
    hooks.routerKept = [feed, &session] {
        // The session may end within the 400 ms, so it is asked again when the delay is over,
        // before a load starts.
        runAfter(feed, std::chrono::milliseconds(400), [feed, &session] {
            if (session.alive())
                detach(feed->load());
        });
    };
    hooks.collectorRouterChosen = [feed] { detach(feed->load()); };
    // An empty id means no router is shown, and no load is started for it.
    hooks.shownRouterChanged = [feed](QString routerId, bool) -> QCoro::Task<> {
        if (!routerId.isEmpty())
            detach(feed->load());
        co_return;
    };
    registry.addHooks(std::move(hooks));
    // The source is set only if the debts part is already in the registry when this runs.
    if (DebtsNotifier* debts = registry.part<DebtsNotifier>()) {
        // The receipts follow the texts last loaded, also while another router's load runs.
        debts->setReceiptSettingsSource([feed = QPointer<WhatsAppTemplatesFeed>(templates.get())] {
            if (!feed)
                return DebtReceiptSettings();
            const WhatsAppTemplates& t = feed->templates();
            return DebtReceiptSettings{t.sendOnClear, t.clearTemplate, t.sendOnPartial, t.partialTemplate};
        });
    }
    // Comes last because the move empties `templates`, which is still read just above.
    registry.keep(std::move(templates));
}

} // namespace orvex
