#include "app/earthlink/el_background_sync.h"

#include "app/base/json.h"
#include "app/base/json_read.h"
#include "app/data/local_notifier.h"
#include "app/data/panel_expiry_reminders.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_debts_sync.h"
#include "app/earthlink/el_expiry_reminders.h"
#include "app/earthlink/el_loaders.h"
#include "app/earthlink/el_router_id.h"
#include "app/earthlink/el_session.h"
#include "app/net/backend_client.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The signed-in user's id from the kept user record, "" without one.
QString keptUserId(const BackgroundRun& run)
{
    const std::optional<JsonValue> user = parseJson(run.text(u"user_cache_v1"_s).toUtf8());
    if (!user || !user->is_object())
        return {};
    const JsonValue* id = member(user->as_object(), "id");
    if (!id)
        return {};
    if (id->is_string())
        return toQString(id->get_string()).trimmed();
    if (id->is_int64())
        return QString::number(id->get_int64());
    if (id->is_uint64())
        return QString::number(id->get_uint64());
    return {};
}

} // namespace

QCoro::Task<> ElBackgroundSync::run(BackgroundRun run)
{
    const QString token = run.text(u"token"_s);
    const QString elToken = run.text(elkeys::token);
    const QString elUser = run.text(elkeys::username);
    const QString userId = keptUserId(run);
    // A collector works in his manager's account through the backend, and the review's demo
    // answers inside the program: neither has anything to sync from here.
    if (token.isEmpty() || token.startsWith(u"c1."_s) || elToken.isEmpty() || elUser.isEmpty()
        || elToken == EarthlinkSession::demoTokenSentinel() || userId.isEmpty())
        co_return;

    const std::shared_ptr<EarthlinkClient> client = EarthlinkClient::create(elToken);
    auto reading = fetchAllSubscribers(client);
    const QList<ElSubscriber> subscribers = co_await reading;

    QPointer<LocalNotifier> notifier(run.notifier);
    if (notifier && run.text(QString(storekeys::earthlinkExpiryReminders)) == u"true"_s) {
        QString language = run.text(u"language"_s);
        if (language.isEmpty())
            language = u"ar"_s;
        ElExpiryReminders reminders;
        reminders.plan(*notifier, subscribers, language, true);
    }

    const std::shared_ptr<BackendClient> backend = run.backend(token);
    // The run's own sync state: nothing of a foreground sync's throttle reaches it.
    ElDebtsSync sync;
    auto syncing = sync.sync(client, true, makeEarthlinkRouterId(userId, elUser), subscribers, backend);
    co_await syncing;
}

} // namespace orvex
