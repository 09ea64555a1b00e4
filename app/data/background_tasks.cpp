/*
 * Runs jobs by name from values kept on the device, and drives the reminder job once an hour while
 * the program is open. The scheduler's timer leads through runNow and runOnce to
 * runBackgroundTask, which picks a debts sync service or the expiry reminders and logs what they
 * throw. The reminder job fetches the subscriber list with a client of its own, works out who
 * expires soon and brings the notifier's block into line: stale entries are cancelled, the others
 * filed again.
 */
#include "app/data/background_tasks.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/json.h"
#include "app/base/json_read.h"
#include "app/base/service_registry.h"
#include "app/data/expiry_reminder_plan.h"
#include "app/data/local_notifier.h"
#include "app/net/api_request.h"
#include "app/net/backend_client.h"
#include "app/subscribers/subscriber.h"

#include <QDebug>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <exception>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

constexpr auto kSchedulerPeriod = 1h;

// Tokens of this form get no reminders: runBackgroundExpiryReminders ends before it sends a
// request.
bool isCollectorToken(const QString& token)
{
    return token.startsWith(u"c1."_s);
}

} // namespace

QString BackgroundRun::text(const QString& key) const
{
    // A missing reader, a missing key and a blank value all come out as an empty string, so
    // callers need only test isEmpty().
    const std::optional<QString> value = read ? read(key) : std::nullopt;
    return value ? value->trimmed() : QString();
}

std::shared_ptr<BackendClient> BackgroundRun::backend(const QString& token) const
{
    QString baseUrl = text(u"base_url"_s);
    if (baseUrl.isEmpty())
        baseUrl = backendDefaultBaseUrl();
    // Request paths such as "orvex-api/reseller/users.php" start without a slash, so the address
    // has to end in one.
    if (!baseUrl.endsWith(u'/'))
        baseUrl += u'/';
    auto context = std::make_shared<ClientContext>();
    context->inBackground = true;
    // The lambda holds its own copy of the token, because the client can ask for it after this
    // method has returned.
    return BackendClient::configure(
        baseUrl, [token] { return token; }, network, context);
}

std::pair<QString, QString> backgroundReminderTexts(const QString& language)
{
    if (language == u"en")
        return {u"Subscription expired"_s, u"Subscription of %s has expired"_s};
    if (language == u"tr")
        return {u"Abonelik sona erdi"_s, u"%s aboneliği sona erdi"_s};
    if (language == u"fa")
        return {u"اشتراک منقضی شد"_s, u"اشتراک %s منقضی شد"_s};
    if (language == u"ku")
        return {u"بەشداریبوون بەسەرچوو"_s, u"بەشداریبوونی %s بەسەرچوو"_s};
    if (language == u"hi")
        return {u"सदस्यता समाप्त"_s, u"%s की सदस्यता समाप्त हो गई"_s};
    // Codes are matched exactly; one not listed above gets the Arabic pair, in line with the
    // reminder job's default of "ar".
    return {u"انتهاء اشتراك"_s, u"انتهى اشتراك %s"_s};
}

QCoro::Task<> runBackgroundExpiryReminders(BackgroundRun run)
{
    const QString token = run.text(u"token"_s);
    const QString routerId = run.text(u"router_id"_s);
    if (token.isEmpty() || routerId.isEmpty() || isCollectorToken(token) || !run.notifier)
        co_return;
    // Missing or unparsable settings end the run before a request is sent.
    const QString settingsText = run.text(u"app_settings_v1"_s);
    if (settingsText.isEmpty())
        co_return;
    const std::optional<JsonValue> settings = parseJson(settingsText.toUtf8());
    if (!settings)
        co_return;
    // A value that is not an object says nothing against the reminders.
    if (settings->is_object() && !isJsonTrue(member(settings->as_object(), "notify_subscriber_expiry")))
        co_return;

    const std::shared_ptr<BackendClient> client = run.backend(token);
    auto sending = client->send(
        ApiRequest::get(u"orvex-api/reseller/users.php"_s, {{u"router_id"_s, routerId}, {u"view"_s, u"users"_s}}));
    const HttpResult result = co_await sending;
    const auto* response = std::get_if<HttpResponse>(&result);
    // A failed or malformed answer ends the run before the schedule is touched, so reminders filed
    // by an earlier run stay.
    if (!response || response->status != 200 || !response->object())
        co_return;
    const JsonValue* data = member(*response->object(), "data");
    if (!data || !data->is_object())
        co_return;
    const SubscriberView view = SubscriberView::fromJson(data->as_object());

    // The later of two rows of one user name simply stands for him.
    QList<Subscriber> subscribers;
    // Position of each user name in `subscribers`: rows u1, u2, u1 leave two entries, with the
    // third row's data at index 0.
    QHash<QString, qsizetype> at;
    for (const Subscriber& s : view.users) {
        if (s.username.isEmpty())
            continue;
        const auto found = at.constFind(s.username);
        if (found != at.cend()) {
            subscribers[*found] = s;
        } else {
            at.insert(s.username, subscribers.size());
            subscribers.append(s);
        }
    }
    QPointer<LocalNotifier> notifier(run.notifier);
    if (!notifier)
        co_return;
    const QList<ExpiryReminder> reminders = expiryRemindersWithin(subscribers, appClock().now());
    constexpr int block = notifyblocks::ownSubscriberExpiry;
    QSet<QString> wanted;
    for (const ExpiryReminder& r : reminders)
        wanted.insert(r.username);
    // A pending reminder goes when its subscriber no longer expires within the window: renewed,
    // disabled by hand or gone from the list. pendingKeys returns a set of its own, so cancelling
    // does not change what this loop walks over.
    for (const QString& key : notifier->pendingKeys(block))
        if (!wanted.contains(key))
            notifier->cancel(block, key);
    QString language = run.text(u"language"_s);
    if (language.isEmpty())
        language = u"ar"_s;
    const auto [title, body] = backgroundReminderTexts(language);
    for (const ExpiryReminder& r : reminders) {
        QString text = body;
        text.replace(u"%s"_s, r.displayName);
        // With the user name as key, scheduleAt replaces the reminder of an earlier run, so a
        // changed expiry or display name takes over.
        notifier->scheduleAt(block, r.username, title, text, r.expiry, u"subscriber_expiry:"_s + r.username);
    }
}

QCoro::Task<bool> runBackgroundTask(QString taskName, BackgroundRun run)
{
    try {
        if (taskName == backgroundtasks::earthlinkDebtsSync) {
            // `sync` keeps the service alive while its job is suspended.
            if (const std::shared_ptr<EarthlinkBackgroundSync> sync = findService<EarthlinkBackgroundSync>()) {
                auto syncing = sync->run(run);
                co_await syncing;
            } else {
                qDebug("background task %s: no EarthLink sync in this program", qUtf8Printable(taskName));
            }
        } else if (taskName == backgroundtasks::sas4DebtsSync) {
            if (const std::shared_ptr<Sas4BackgroundSync> sync = findService<Sas4BackgroundSync>()) {
                auto syncing = sync->run(run);
                co_await syncing;
            } else {
                qDebug("background task %s: no SAS4 sync in this program", qUtf8Printable(taskName));
            }
        } else {
            auto reminding = runBackgroundExpiryReminders(run);
            co_await reminding;
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << u"background expiry sync failed: "_s + QString::fromUtf8(error.what());
    } catch (...) {
        qDebug("background expiry sync failed: unknown error");
    }
    co_return true;
}

BackgroundTaskScheduler::BackgroundTaskScheduler(BackgroundRun run, QObject* parent)
    : QObject(parent), m_run(std::move(run))
{
    // The first timed run comes a full period after construction; a caller that wants one earlier
    // calls runNow.
    setTimerInterval(m_timer, kSchedulerPeriod);
    connect(&m_timer, &QTimer::timeout, this, &BackgroundTaskScheduler::runNow);
    m_timer.start();
}

void BackgroundTaskScheduler::runNow()
{
    if (m_running)
        return;
    detach(runOnce());
}

QCoro::Task<> BackgroundTaskScheduler::runOnce()
{
    // The scheduler can be destroyed while the job is suspended; after that neither m_running nor
    // the signal may be touched.
    QPointer<BackgroundTaskScheduler> self(this);
    m_running = true;
    auto running = runBackgroundTask(QString(backgroundtasks::expiryReminders), m_run);
    co_await running;
    if (!self)
        co_return;
    // runBackgroundTask catches what a job throws, so a failed run gets here too and does not
    // block the next tick.
    m_running = false;
    emit finished();
}

} // namespace orvex
