#pragma once

#include "sample_backend/agent_world.h"
#include "sample_backend/devices_world.h"
#include "sample_backend/earthlink_world.h"
#include "sample_backend/inventory_book.h"
#include "sample_backend/json_text.h"
#include "sample_backend/nano_world.h"
#include "sample_backend/sas4_world.h"
#include "sample_backend/sectors_world.h"
#include "sample_backend/support_desk.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvex::sample {

// The sample world: everything the sample backend knows, in memory for one run. It is seeded the
// same way on every start (from the number of subscribers and the day), and the areas' handlers
// read and change it directly; they run one at a time on the server's thread.

struct Permission
{
    QString key;
    bool granted = false;
};

struct User
{
    qint64 id = 0;
    QString username;
    QString password;
    QString displayName;
    QString role; // "admin", "collector" or "super_admin"
    QString status = QStringLiteral("active");
    QString lang = QStringLiteral("ar");
    QString themeMode = QStringLiteral("dark");
    QString email;
    QString phone;
    // The daily backup by e-mail: the address and the delivery time on a 24-hour clock (H:MM).
    QString backupEmail;
    QString backupTime;
    bool backupSnoozed = false; // "Later" on the reminder: not asked again in this run of the backend
    bool collectorsEnabled = false;
    int collectorsLimit = 0;
    int routerLimit = 0;
    qint64 ownerId = 0; // a collector's manager
    QList<Permission> permissions;
    QString createdAt;
    QString lastLoginAt;
    // One token per user, the same on every start, so that a program that kept its session finds
    // it valid after the sample backend restarts. Sign-out stops it until the next sign-in.
    QString token;
    bool tokenLive = true;
    json::object uiPrefs;
    // Managers: the code that deleting a router asks for.
    QString deleteCode;

    bool isCollector() const { return role == QLatin1String("collector"); }
    bool isStaff() const { return role == QLatin1String("super_admin"); }
    bool isActive() const { return status == QLatin1String("active"); }
    // Managers and staff may do everything; a collector what his manager granted.
    bool may(const QString& permission) const;
};

struct Router
{
    qint64 id = 0;
    qint64 ownerId = 0;
    QString name;
    QString ipAddress;
    QString apiUsername;
    QString apiPassword;
    QString monitorInterface;
    QString createdAt;
    QString boardName;
    QString version;
    int cpuLoad = 0;
    qint64 uptimeSeconds = 0;
    // Settings the system needs that this router lacks (settings validation).
    QStringList missingProfiles;
    QStringList missingPools;
};

struct Location
{
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0;
    QString landmark;
    QString source;
    QString updatedAt;
};

struct Subscriber
{
    QString id; // the router's id of the PPP secret ("*1A")
    qint64 routerId = 0;
    QString username;
    QString password;
    QString name;
    QString phone;
    QString plan; // the router profile; answers show "expired" once the subscription ran out
    QString comment;
    QString note;
    QString callerId;
    QString address;
    QString lastLoggedOut;
    QString lastDisconnectReason;
    bool disabled = false;
    bool manuallyDisabled = false;
    bool online = false;
    bool removed = false;
    QDateTime expiry; // invalid: no expiry
    qint64 uptimeSeconds = 0;
    std::optional<Location> location;

    bool isExpired(const QDateTime& now) const { return expiry.isValid() && expiry < now; }
    QString profileAt(const QDateTime& now) const { return isExpired(now) ? QStringLiteral("expired") : plan; }
    bool isOnlineAt(const QDateTime& now) const { return online && !disabled && !isExpired(now); }
};

struct DebtItem
{
    QString type; // "monthly" or "special"
    QString id;
    QString note;
    QString monthKey;
    qint64 amountFull = 0;
    QString dateAdded;
    QString activationDate;
    QString rowUsername;
    QString plan;
};

struct PartialPayment
{
    QString id;
    qint64 amountFull = 0;
    QString date;
};

struct Debtor
{
    qint64 routerId = 0;
    QString username;
    QString displayName;
    QString phone;
    QString profile;
    QString note;
    QList<DebtItem> items; // unpaid, oldest first
    QList<PartialPayment> partials; // held against the items until they are paid in full
    QList<DebtItem> paid; // paid items, newest last, for undo

    qint64 itemsTotal() const;
    qint64 partialTotal() const;
    qint64 remaining() const { return qMax<qint64>(0, itemsTotal() - partialTotal()); }
};

struct Collection
{
    qint64 id = 0;
    qint64 collectorId = 0;
    qint64 routerId = 0;
    QString username;
    QString subscriberName;
    QString kind; // "month", "special", "partial" or "full"
    qint64 amount = 0;
    QString itemLabel;
    QString note;
    QString status; // "pending", "confirmed", "rejected" or "cancelled"
    QString createdAt;
    QString cancelUntil;
    QString monthKey;
    QString debtId;
    QString decidedAt;
};

struct Announcement
{
    qint64 id = 0;
    QStringList systems; // "orvex", "earthlink", "sas4"
    QString title;
    QString message;
    QString type;
    bool pinned = false;
    bool dismissible = true;
    int version = 1;
    QString startsAt;
    QString endsAt;
    QString updatedAt;
    QSet<qint64> dismissedBy;
    // The staff's side: who it reaches, whether it is held, and its push.
    QString audience = QStringLiteral("all"); // "all", "support", "no_support", "selected"
    QStringList adminIds;
    bool paused = false;
    bool push = true;
    QString pushSentAt;
    int pushCount = 0;
    int pushDevices = -1; // none until a push went out
    QSet<qint64> seenBy;
    QString createdAt;
};

struct AlertSettings
{
    bool enabled = true;
    int offlineThresholdSec = 180;
    bool notifyViaWhatsapp = true;
    bool notifyViaApp = false;
    bool notifyOnRecovery = true;
    QString whatsappPhone;
    qint64 updatedAt = 0;
};

struct WhatsAppSettings
{
    bool sendOnClear = false;
    QString clearTemplate;
    QString reminderTemplate;
    bool sendOnPartial = false;
    QString partialTemplate;
};

// A manager's WhatsApp link as the backend holds it: it walks its states as the program calls.
struct WhatsAppLink
{
    QString status = QStringLiteral("idle");
    QString phone;
    QString savedPhone;
    QString linkLost;
    // Session reads left before a scanned QR code links.
    int readsUntilScanned = 0;
    QString pairingPhone;
    QDateTime pairingIssuedAt;
};

// A debt-reminder campaign as the backend paces it: one recipient every two seconds from its start.
struct WhatsAppCampaignRun
{
    struct Recipient
    {
        QString username;
        QString name;
        QString phone;
        QString message;
    };
    qint64 id = 0;
    QDateTime startedAt;
    // Set by a cancel: who was not yet done then never is.
    QDateTime cancelledAt;
    QList<Recipient> recipients;
};

struct WhatsAppAlertSetup
{
    bool enableExpiryAlert = false;
    QString expiryTemplate;
    bool enableActivationAlert = false;
    QString activationTemplate;
};

class World
{
public:
    struct Options
    {
        int subscribers = 300;
        // Debtors of the first router (benchmarks of a large reseller); below 0: about one subscriber
        // in six of every router, as drawn.
        int firstRouterDebtors = -1;
        QDate today; // invalid: the local date of the start
        // The time of the answers (expiry windows, stamps of new records); none: the real clock.
        std::function<QDateTime()> clock;
        // Broadcast devices of each manager's watched network; 0: the small drawn network.
        int devices = 0;
        // Subscribers of the sample EarthLink reseller "elreseller".
        int earthlinkSubscribers = 620;
    };

    explicit World(Options options);

    QDate today() const { return m_today; }
    // The moment the world was seeded around: today at noon.
    QDateTime seededAt() const { return QDateTime(m_today, QTime(12, 0)); }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    // Where drawn history ends: the seed's noon, or the start when that came earlier the same day, so
    // that nothing drawn lies ahead of a morning's start and what the run adds comes first.
    QDateTime historyEnd() const { return m_historyEnd; }

    User* userById(qint64 id);
    User* userByUsername(const QString& username);
    User* userByToken(const QString& token);
    // A new account with the next id and its own token.
    User& addUser(User user);
    bool hasStaff() const;
    // Drops the maker's staff: a backend installed a moment ago, whose first super admin is still
    // to be created with the setup key.
    void forgetStaff();
    // A manager without routers whom the deployment names as a store reviewer.
    void addReviewUser(const QString& username, const QString& password);
    // The key that creating the first super admin asks for.
    QString setupKey;
    // The manager whose routers and debts the user works on: himself, or a collector's manager.
    qint64 ownerIdOf(const User& user) const { return user.isCollector() ? user.ownerId : user.id; }

    Router* router(qint64 id);
    QList<Router*> routersOf(qint64 ownerId);

    Subscriber* subscriber(qint64 routerId, const QString& username);
    Subscriber* subscriberById(qint64 routerId, const QString& id);
    Subscriber& addSubscriber(Subscriber s);
    void removeSubscriber(Subscriber& s);
    // The router's subscribers in the order they were added.
    template <typename F> void forEachSubscriber(qint64 routerId, F&& f) const
    {
        for (const Subscriber& s : m_subscribers) {
            if (s.routerId == routerId && !s.removed)
                f(s);
        }
    }
    int subscriberCount() const;

    Debtor* debtor(qint64 routerId, const QString& username);
    // The debtor, created from the subscriber's record when there is none yet.
    Debtor& debtorFor(qint64 routerId, const QString& username);
    // Forgets debtors who owe nothing and have nothing to undo.
    void dropSettledDebtors();
    QList<Debtor>& debtors() { return m_debtors; }

    QList<User>& users() { return m_users; }
    QList<Router>& routers() { return m_routers; }
    QList<Collection>& collections() { return m_collections; }
    QList<Announcement>& announcements() { return m_announcements; }
    AlertSettings& alertSettings(qint64 ownerId) { return m_alertSettings[ownerId]; }
    WhatsAppSettings& whatsappSettings(qint64 routerId) { return m_whatsapp[routerId]; }
    WhatsAppLink& whatsappLink(qint64 ownerId) { return m_whatsappLinks[ownerId]; }
    // Each manager's latest campaign (none before his first).
    QHash<qint64, WhatsAppCampaignRun>& whatsappCampaigns() { return m_whatsappCampaigns; }
    qint64 nextCampaignId() { return ++m_lastCampaignId; }
    // The alerts of a manager's management system ("orvex", "earthlink", "sas4"), seeded on first use.
    WhatsAppAlertSetup& whatsappAlerts(qint64 ownerId, const QString& system);
    // The subscribers' radios and the Nano logins.
    NanoWorld& nano() { return m_nano; }
    // The managers' watched networks (devices_area.cpp).
    DevicesWorld& devices() { return m_devices; }
    // The managers' UBNT and MikroTik sectors of the sector tool (sectors_area.cpp).
    SectorsWorld& sectors() { return m_sectors; }
    // What the agent tools changed on each router (agent_area.cpp).
    AgentWorld& agent() { return m_agent; }

    // Client operation ids of operations that were carried out.
    bool wasApplied(const QString& clientOpId) const { return m_appliedOps.contains(clientOpId); }
    void recordApplied(const QString& clientOpId) { m_appliedOps.insert(clientOpId); }

    qint64 nextId(const char* counter) { return ++m_counters[QByteArray(counter)]; }

    // The network problems each router's manager acknowledged, by router (traffic_area.cpp).
    QHash<qint64, QSet<QString>> ackedNetAlerts;

    // The staff's panel (admin_area.cpp), by manager id: the device tokens signed out, the fields
    // the staff's actions set over a manager's record, and the managers deleted.
    QHash<QString, QSet<qint64>> revokedManagerTokens;
    QHash<QString, json::object> managerChanges;
    QSet<QString> deletedManagers;
    // Managers generated beyond the drawn ones.
    int extraManagers = 0;

    // The monthly inventories, debt prices and debts log (inventory_area.cpp, debts_log_area.cpp).
    InventoryBook inventoryBook;

    // The managers' support tickets with the staff (support_area.cpp).
    SupportDesk supportDesk;
    EarthlinkPanelWorld earthlinkPanel;
    Sas4PanelWorld sas4Panel;

    // Whole dinars of a plan's month.
    static qint64 planPrice(const QString& plan);
    static const QStringList& planNames();
    static bool isFreePlan(const QString& plan);

private:
    void seed(int subscriberCount, int firstRouterDebtors);
    void seedUsers();
    void seedRouters();
    void seedSubscribers(int count);
    void seedMorePlaces();
    void seedDebts(int firstRouterDebtors);
    void seedCollections();
    void seedAnnouncements();

    QDate m_today;
    std::function<QDateTime()> m_clock;
    QDateTime m_historyEnd;
    QList<User> m_users;
    QList<Router> m_routers;
    std::vector<Subscriber> m_subscribers;
    QHash<QString, size_t> m_subscriberIndex;
    QList<Debtor> m_debtors;
    QList<Collection> m_collections;
    QList<Announcement> m_announcements;
    QHash<qint64, AlertSettings> m_alertSettings;
    QHash<qint64, WhatsAppSettings> m_whatsapp;
    QHash<qint64, WhatsAppLink> m_whatsappLinks;
    QHash<std::pair<qint64, QString>, WhatsAppAlertSetup> m_whatsappAlerts;
    QHash<qint64, WhatsAppCampaignRun> m_whatsappCampaigns;
    qint64 m_lastCampaignId = 40;
    NanoWorld m_nano;
    DevicesWorld m_devices;
    SectorsWorld m_sectors;
    AgentWorld m_agent;
    QSet<QString> m_appliedOps;
    QHash<QByteArray, qint64> m_counters;
};

// "yyyy-MM-dd HH:mm:ss", the backend's form of a moment.
QString stamp(const QDateTime& moment);
// "yyyy-MM", the key of a month.
QString monthKeyOf(const QDate& date);

} // namespace orvex::sample
