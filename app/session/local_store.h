#pragma once

#include "app/base/json.h"
#include "app/net/pending_operation.h"
#include "app/net/session_user.h"
#include "app/session/app_settings.h"
#include "app/session/settings.h"
#include "app/store/cache_maps.h"
#include "app/store/cache_writer.h"
#include "app/store/store_open_failure.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class PrefsStore;
class SecretVault;

namespace storekeys {
inline constexpr QLatin1StringView baseUrl("base_url");
inline constexpr QLatin1StringView token("token");
inline constexpr QLatin1StringView routerId("router_id");
inline constexpr QLatin1StringView routerName("router_name");
inline constexpr QLatin1StringView language("language");
inline constexpr QLatin1StringView themeMode("theme_mode");
inline constexpr QLatin1StringView lastTab("last_tab");
inline constexpr QLatin1StringView userCache("user_cache_v1");
inline constexpr QLatin1StringView appSettings("app_settings_v1");
inline constexpr QLatin1StringView outbox("debt_outbox_v1");
inline constexpr QLatin1StringView savedAccounts("saved_accounts_v1");
inline constexpr QLatin1StringView rememberMeEnabled("remember_me_enabled");
inline constexpr QLatin1StringView rememberMeUsername("remember_me_username");
inline constexpr QLatin1StringView rememberMePassword("remember_me_password");
} // namespace storekeys

// The keys that live in secure storage, never in the preferences file.
bool isSecretKey(QStringView key);

// Everything the application keeps on the device between runs: settings, caches, the outbox of
// debt operations, saved accounts and the remember-me fields. Reads are synchronous; writes
// update the in-memory copy at once and reach the disk (or the keychain) in the background.
// Used on the UI thread; only the cache merges run in a worker.
class LocalStore final : public CacheWriter
{
public:
    // Opens the preferences at `path` and reads the secrets from `vault` (none: no keychain, the
    // secrets live in memory for this run). Secrets left in the preferences by an earlier version
    // move into the vault and out of the file. nullptr when the preferences cannot be opened.
    // While a store on the same file is open, opening it through the same vault gives that store;
    // through another vault, a store with its own secrets over the same preferences.
    static QCoro::Task<std::shared_ptr<LocalStore>> open(QString path, SecretVault* vault);
    // The same, saying in `report` why the preferences did not open; the values of `lateReadKeys`
    // (the areas' large caches, megabytes) stay in the file until read.
    static QCoro::Task<std::shared_ptr<LocalStore>> open(
        QString path, SecretVault* vault, std::shared_ptr<StoreOpenReport> report, QStringList lateReadKeys = {});
    // The queued operations of an outbox text as `readOutbox` reads them (those of a set-aside file).
    static QList<PendingOperation> outboxFromText(const std::optional<QString>& text);
    // The preferences file in the user's application-data folder.
    static QString defaultPath();

    ~LocalStore() override;

    // Raw access, for the keys that other areas own. Secret keys are routed to the vault.
    std::optional<QString> text(const QString& key) const;
    void setText(const QString& key, const QString& value);
    void remove(const QString& key);
    bool boolValue(const QString& key, bool fallback = false) const;
    void setBool(const QString& key, bool value);

    Settings loadSettings() const;
    JsonObject readJsonMap(const QString& key) const;
    std::optional<SessionUser> readUser() const;
    AppSettings readAppSettings() const;
    QList<PendingOperation> readOutbox() const;
    QList<SavedAccount> readSavedAccounts() const;
    // (user name, password) while remember-me is on and a user name is remembered.
    std::optional<std::pair<QString, QString>> readRememberMe() const;

    void saveToken(const QString& token);
    void saveLanguage(const QString& language);
    void saveThemeMode(const QString& themeMode);
    void saveLastTab(const QString& tabName);
    void saveRouter(const QString& routerId, const QString& routerName);
    void saveUser(const SessionUser& user);
    // The areas' large caches, on the worker of the cache merges.
    QCoro::Task<> writeCacheInBackground(CacheWrite write) override;
    QCoro::Task<> mergeCacheEntryInBackground(QString key, QString entry, CacheMembers members) override;
    void saveAppSettings(const AppSettings& settings);
    void saveOutbox(const QList<PendingOperation>& outbox);
    // Writes the outbox and waits (in a worker) until it is on disk: false when the disk refused
    // it after the store's retries (the write stays queued and is tried again).
    QCoro::Task<bool> saveOutboxDurably(QList<PendingOperation> outbox);
    // Told on the UI thread when writes to the preferences keep failing (the database's error)
    // and when they succeed again (the empty text).
    void setWriteFailureListener(std::function<void(const QString& error)> listener);
    void writeSavedAccounts(const QList<SavedAccount>& accounts);
    void upsertSavedAccount(const SavedAccount& account);
    void removeSavedAccount(const QString& userId);
    void saveRememberMe(const QString& username, const QString& password);
    void clearRememberMe();
    // With the caches, and the areas' keys of `areaKeys` (what they registered to forget at sign-out).
    void clearSession(const QStringList& areaKeys = {});
    void clearCaches(const QStringList& areaKeys = {});

    // Blocks until the cache merges begun so far have been written (the end of the run).
    static void finishBackgroundWrites();

    // The preferences underneath (workers, tests).
    std::shared_ptr<PrefsStore> prefs() const { return m_prefs; }
    // Waits until every write so far has reached the disk and the vault (tests); safe to await
    // past the store's end.
    QCoro::Task<> settle();

private:
    LocalStore(std::shared_ptr<PrefsStore> prefs, SecretVault* vault);
    void saveRouterEntry(const QString& key, const QString& routerId, JsonValue value);
    void writeSecret(const QString& key, const std::optional<QString>& value);
    QCoro::Task<> drainSecretWrites();

    std::shared_ptr<PrefsStore> m_prefs;
    SecretVault* m_vault = nullptr;
    SecretVault* m_openedWith = nullptr; // the vault asked for, even when it did not answer
    QHash<QString, QString> m_secrets;
    // Secret writes go out one at a time, in order, so the vault ends with the latest value.
    QList<std::pair<QString, std::optional<QString>>> m_secretQueue;
    bool m_secretWriterRunning = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    struct CacheWrites;
    std::shared_ptr<CacheWrites> m_cacheWrites;
};

} // namespace orvex
