#pragma once

#include "app/base/providers.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvex {

class PrefsStore;

// Each kind of reminder owns 100,000 notification ids from its base on.
namespace notifyblocks {
inline constexpr int size = 100'000;
inline constexpr int ownSubscriberExpiry = 1'000'000;
inline constexpr int earthlinkExpiry = 3'000'000;
inline constexpr int sas4Expiry = 3'100'000;
} // namespace notifyblocks

namespace storekeys {
inline constexpr QLatin1StringView localNotifications("local_notifications_v1");
} // namespace storekeys

// One scheduled notification. It is known by its block and key: two keys whose hashed ids meet
// are still two entries.
struct NotificationEntry
{
    int block = 0;
    QString key;
    QString title;
    QString body;
    QDateTime at; // UTC
    QString payload;

    int id() const;
    bool operator==(const NotificationEntry&) const = default;
};

struct PendingRequest
{
    int id = 0;
    int block = 0;
    QString key;
};

// What the desktop shows: one entry, or one summary of several that fell due together.
struct ShownNotification
{
    int id = 0;
    QString title;
    QString body;
    QString payload;
};

// The program's own schedule of local notifications, kept in the store so that it outlives the
// run. While the program runs its timer shows each entry when due; entries that fell due while it
// was closed are shown once when it starts (more than three as one summary).
class LocalNotifier : public QObject
{
    Q_OBJECT

public:
    using Presenter = std::function<void(const ShownNotification&)>;

    // Without a store the schedule lives for the run only.
    explicit LocalNotifier(std::shared_ptr<PrefsStore> prefs, QObject* parent = nullptr);
    ~LocalNotifier() override;

    // base + hash of the key's code points, mod 100,000; the same in every run.
    static int notificationIdFor(int base, const QString& key);

    // Starts showing what is due through `presenter` (the earlier of a second call stays).
    void start(Presenter presenter);
    bool isStarted() const { return bool(m_presenter); }
    // The language of the summary texts.
    void setLanguage(const QString& language) { m_language = language; }

    // Files one notification, replacing the block's entry of the same key; a time not strictly
    // later than now files nothing (false).
    bool scheduleAt(int block, const QString& key, const QString& title, const QString& body, const QDateTime& at,
        const QString& payload);
    void cancel(int block, const QString& key);
    QList<PendingRequest> pendingRequests() const;
    // Withdraws every entry whose id lies in [base, base + 100,000).
    void cancelRange(int base);
    void cancelExpiryReminders() { cancelRange(notifyblocks::ownSubscriberExpiry); }
    // The keys pending in one block.
    QSet<QString> pendingKeys(int block) const;
    std::optional<NotificationEntry> entry(int block, const QString& key) const;

    // While a hold lives, changes reach the store and the timer only once the last hold goes: a run
    // that files thousands of entries, giving the event loop a turn every few, writes the schedule
    // once instead of at every turn.
    class Hold
    {
    public:
        explicit Hold(LocalNotifier* notifier);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<LocalNotifier> m_notifier;
    };

    // A notification was activated: its payload, when there is one, goes to the listeners of `tapped`.
    void deliverTap(const QString& payload);
    // Nothing launches the program from a notification on the desktop.
    QString takeLaunchPayload() { return std::exchange(m_launchPayload, QString()); }

signals:
    void tapped(const QString& payload);
    // Ids from `first` to `last` were withdrawn: one that is on screen goes too.
    void withdrawn(int first, int last);

private:
    void load();
    void changed();
    void settle();
    void save();
    void arm();
    void showDue();
    void present(const QList<NotificationEntry>& due);

    std::shared_ptr<PrefsStore> m_prefs;
    QHash<int, QHash<QString, NotificationEntry>> m_blocks;
    Presenter m_presenter;
    QString m_language = QStringLiteral("en");
    QString m_launchPayload;
    QTimer m_timer;
    bool m_settleQueued = false;
    bool m_dirty = false;
    int m_holds = 0;
};

// The schedule of the run: the start-up puts the one over the store here; otherwise one for the
// run only.
inline const Provider<LocalNotifier> localNotifierProvider{
    "localNotifierProvider", [](ProviderScope&) { return std::make_shared<LocalNotifier>(nullptr); }};

// The schedule of the innermost scope; nullptr without a scope.
LocalNotifier* currentLocalNotifier();

} // namespace orvex
