#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace orvex {

class BackendClient;
class LocalNotifier;

// The names the background jobs are run by; any other name runs the expiry reminders.
namespace backgroundtasks {
inline constexpr QLatin1StringView earthlinkDebtsSync("orvex_el_debts_sync");
inline constexpr QLatin1StringView sas4DebtsSync("orvex_s4_debts_sync");
inline constexpr QLatin1StringView expiryReminders("orvex_expiry_reminders");
} // namespace backgroundtasks

// What a background run works with: nothing of the running session, only what is kept on the
// device, and a schedule of notifications of its own.
struct BackgroundRun
{
    // A kept value by key, none when missing. The session token and the panels' tokens are
    // answered from secure storage, never from a file.
    std::function<std::optional<QString>(const QString& key)> read;
    LocalNotifier* notifier = nullptr;
    // The connections of the run's own backend client; none: the process's pool.
    QNetworkAccessManager* network = nullptr;

    QString text(const QString& key) const;
    // A backend client of the run's own, at the kept address with `token` (requests say
    // "X-Orvex-Fg" "0").
    std::shared_ptr<BackendClient> backend(const QString& token) const;
};

// The EarthLink and SAS4 debts syncs of a background run, provided by those systems' areas. Until
// one is provided its job logs that and ends.
class EarthlinkBackgroundSync
{
public:
    static constexpr const char* kServiceName = "EarthlinkBackgroundSync";
    virtual ~EarthlinkBackgroundSync() = default;
    virtual QCoro::Task<> run(BackgroundRun run) = 0;
};

class Sas4BackgroundSync
{
public:
    static constexpr const char* kServiceName = "Sas4BackgroundSync";
    virtual ~Sas4BackgroundSync() = default;
    virtual QCoro::Task<> run(BackgroundRun run) = 0;
};

// The title and body ("%s": the subscriber) of a background expiry reminder, by language code.
std::pair<QString, QString> backgroundReminderTexts(const QString& language);

// Runs the job of `taskName` and reports it done: always true. An error escaping a job is logged
// ("background expiry sync failed: ...").
QCoro::Task<bool> runBackgroundTask(QString taskName, BackgroundRun run);

// The own system's expiry reminders from a freshly fetched subscriber list, with a backend
// client of the run's own (requests say "X-Orvex-Fg" "0").
QCoro::Task<> runBackgroundExpiryReminders(BackgroundRun run);

// Nothing wakes a closed program on the desktop: while it runs, this runs the reminders job once
// an hour, skipping an hour while the last run is still going.
class BackgroundTaskScheduler final : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundTaskScheduler(BackgroundRun run, QObject* parent = nullptr);
    bool running() const { return m_running; }
    void runNow();

signals:
    void finished();

private:
    QCoro::Task<> runOnce();

    BackgroundRun m_run;
    QTimer m_timer;
    bool m_running = false;
};

} // namespace orvex
