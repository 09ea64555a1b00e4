#include "app/session/local_store.h"

#include "app/base/data_workers.h"
#include "app/base/json_read.h"
#include "app/store/background_priority.h"
#include "app/store/cache_maps.h"
#include "app/store/prefs_store.h"
#include "app/store/secret_vault.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStandardPaths>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <vector>

#include <QtConcurrent/QtConcurrentRun>
#include <boost/json/monotonic_resource.hpp>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace orvex {

namespace {

// The panels' tokens and remembered sign-ins are secrets too (the EarthLink token's owner with them).
const QLatin1StringView kSecretKeys[] = {storekeys::token, storekeys::savedAccounts, storekeys::rememberMePassword,
    QLatin1StringView("el_token_v1"), QLatin1StringView("el_token_owner_v1"), QLatin1StringView("el_remember_user_v1"),
    QLatin1StringView("el_remember_pass_v1"), QLatin1StringView("el_remember_owner_v1"),
    QLatin1StringView("s4_token_v1"), QLatin1StringView("s4_remember_url_v1"), QLatin1StringView("s4_remember_user_v1"),
    QLatin1StringView("s4_remember_pass_v1"), QLatin1StringView("s4_remember_owner_v1")};

bool isBlank(const std::optional<QString>& v)
{
    return !v || v->trimmed().isEmpty();
}

std::optional<JsonValue> decodeStored(const std::optional<QString>& text)
{
    if (isBlank(text))
        return std::nullopt;
    return parseJson(text->toUtf8());
}

JsonObject objectOfText(const std::optional<QString>& text)
{
    auto v = decodeStored(text);
    if (v && v->is_object())
        return std::move(v->get_object());
    return {};
}

boost::json::string_view keyOf(const QString& s, QByteArray& holder)
{
    return jsonKey(s, holder);
}

// Gives the memory of a merge's arena back to the system: glibc keeps freed blocks of this size in
// the heap, and a run that merged a large cache once would hold them to its end.
void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Cache merges run one at a time on one thread: each decodes a whole stored cache, and ten at once
// held ten of them in memory.
QThreadPool& mergePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool; // lives for the whole run
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

// Runs a cache write on the merge worker (here, if the pool will not take it). The memory goes
// back to the system once the last write waiting there is done and its encoded trees are gone:
// trimmed before, it stayed with the process; trimmed after each write of a burst, the next one
// took fresh pages from the system again, one trap at a time.
QCoro::Task<> runCacheWrite(std::function<void()> write)
{
    static std::atomic<int> waiting{0};
    const auto run = [write = std::move(write)] {
        write();
        if (--waiting == 0)
            returnFreedMemory();
    };
    ++waiting;
    bool done = false;
    try {
        QFuture<void> written = QtConcurrent::run(&mergePool(), [run] {
            lowerThisThreadForBackgroundWork();
            run();
        });
        co_await written;
        done = true;
    } catch (...) { }
    if (!done)
        run();
}

} // namespace

// The cache members waiting for the merge worker, by key and entry; a merge takes all of them at
// once. `generation` moves on when the caches are cleared, so a merge begun before never writes after.
struct LocalStore::CacheWrites
{
    QMutex mutex;
    QHash<QString, QHash<QString, CacheMembers>> pendingMerges;
    quint64 generation = 0;

    bool isCurrent(quint64 seen)
    {
        QMutexLocker lock(&mutex);
        return generation == seen;
    }
    quint64 current()
    {
        QMutexLocker lock(&mutex);
        return generation;
    }
};

bool isSecretKey(QStringView key)
{
    for (const auto& k : kSecretKeys)
        if (key == k)
            return true;
    return false;
}

QString LocalStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.sqlite");
}

LocalStore::LocalStore(std::shared_ptr<PrefsStore> prefs, SecretVault* vault)
    : m_prefs(std::move(prefs)), m_vault(vault), m_openedWith(vault), m_cacheWrites(std::make_shared<CacheWrites>())
{ }

LocalStore::~LocalStore()
{
    *m_alive = false;
}

namespace {
// The stores open on the UI thread, so that a second open of one file through the same keychain
// gets the same store: two copies of the secrets would overwrite each other.
QList<std::weak_ptr<LocalStore>>& openStores()
{
    static QList<std::weak_ptr<LocalStore>> stores;
    return stores;
}
} // namespace

QCoro::Task<std::shared_ptr<LocalStore>> LocalStore::open(QString path, SecretVault* vault)
{
    auto opening = open(std::move(path), vault, std::make_shared<StoreOpenReport>());
    co_return co_await opening;
}

QCoro::Task<std::shared_ptr<LocalStore>> LocalStore::open(
    QString path, SecretVault* vault, std::shared_ptr<StoreOpenReport> report, QStringList lateReadKeys)
{
    // Every secret is asked for at once, and first: each answer is a round trip to the system's
    // keyring, which answers on this thread while a worker reads the file.
    std::vector<QCoro::Task<SecretVault::Read>> readings;
    if (vault) {
        readings.reserve(std::size(kSecretKeys));
        for (const auto& keyName : kSecretKeys)
            readings.push_back(vault->read(QString(keyName)));
    }
    // The areas' large caches stay in the file until a screen needs them.
    // The report is written in the worker and read here after it finished.
    const auto openFile = [path, report, lazy = std::move(lateReadKeys)] {
        QString error;
        PrefsStore::OpenFailure failure = PrefsStore::OpenFailure::none;
        auto opened = PrefsStore::open(path, &error, &failure, lazy);
        if (!opened)
            qWarning("preferences: cannot open: %s", qPrintable(error));
        report->failure = opened ? PrefsStore::OpenFailure::none : failure;
        report->error = opened ? QString() : error;
        return opened;
    };
    std::shared_ptr<PrefsStore> prefs;
    try {
        QFuture<std::shared_ptr<PrefsStore>> opening = QtConcurrent::run(&dataWorkers(), openFile);
        prefs = co_await opening;
    } catch (...) {
        prefs = openFile();
    }
    std::vector<SecretVault::Read> answers(std::size(kSecretKeys));
    for (size_t i = 0; i < readings.size(); ++i)
        answers[i] = co_await std::move(readings[i]);
    if (!prefs)
        co_return std::shared_ptr<LocalStore>();
    auto& stores = openStores();
    stores.removeIf([](const std::weak_ptr<LocalStore>& s) { return s.expired(); });
    for (const auto& weak : std::as_const(stores)) {
        auto live = weak.lock();
        if (live && live->m_prefs == prefs && live->m_openedWith == vault)
            co_return live;
    }
    std::shared_ptr<LocalStore> store(new LocalStore(prefs, vault));
    bool vaultAnswered = false;
    for (size_t i = 0; i < std::size(kSecretKeys); ++i) {
        const QString key(kSecretKeys[i]);
        const SecretVault::Read& read = answers[i];
        vaultAnswered = vaultAnswered || read.ok;
        if (read.ok && read.value)
            store->m_secrets.insert(key, *read.value);
        const std::optional<QString> legacy = prefs->value(key);
        if (!legacy)
            continue;
        // A secret left in the clear by an earlier version: into the vault (or, without one, into
        // memory for this run) and out of the file either way.
        if (!store->m_secrets.contains(key)) {
            store->m_secrets.insert(key, *legacy);
            if (vault && read.ok) {
                auto writing = vault->write(key, *legacy);
                co_await std::move(writing);
            }
        }
        prefs->remove(key);
    }
    // No keychain answers: the secrets live in memory for this run.
    if (!vaultAnswered)
        store->m_vault = nullptr;
    stores.append(store);
    co_return store;
}

std::optional<QString> LocalStore::text(const QString& key) const
{
    if (isSecretKey(key)) {
        const auto it = m_secrets.constFind(key);
        return it == m_secrets.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    return m_prefs->value(key);
}

void LocalStore::setText(const QString& key, const QString& value)
{
    if (isSecretKey(key)) {
        m_secrets.insert(key, value);
        writeSecret(key, value);
        return;
    }
    m_prefs->set(key, value);
}

void LocalStore::remove(const QString& key)
{
    if (isSecretKey(key)) {
        m_secrets.remove(key);
        writeSecret(key, std::nullopt);
        return;
    }
    m_prefs->remove(key);
}

bool LocalStore::boolValue(const QString& key, bool fallback) const
{
    const auto v = text(key);
    if (!v)
        return fallback;
    return *v == QLatin1String("true");
}

void LocalStore::setBool(const QString& key, bool value)
{
    setText(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void LocalStore::writeSecret(const QString& key, const std::optional<QString>& value)
{
    if (!m_vault)
        return; // no keychain: the value lives in memory for this run
    m_secretQueue.append({key, value});
    if (!m_secretWriterRunning)
        drainSecretWrites();
}

QCoro::Task<> LocalStore::drainSecretWrites()
{
    m_secretWriterRunning = true;
    const std::shared_ptr<bool> alive = m_alive;
    SecretVault* vault = m_vault;
    while (*alive && !m_secretQueue.isEmpty()) {
        const auto [key, value] = m_secretQueue.takeFirst();
        bool ok = false;
        // Awaited through locals: GCC 12 destroys temporaries of a co_await expression twice.
        if (value) {
            auto writing = vault->write(key, *value);
            ok = co_await std::move(writing);
        } else {
            auto removing = vault->remove(key);
            ok = co_await std::move(removing);
        }
        if (!ok)
            qWarning("secure storage: could not store \"%s\"; it is kept for this run only", qPrintable(key));
    }
    if (*alive)
        m_secretWriterRunning = false;
}

QCoro::Task<> LocalStore::settle()
{
    // The store may be closed while this waits: nothing of it is touched once it is gone.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<PrefsStore> prefs = m_prefs;
    while (*alive && m_secretWriterRunning) {
        QTimer tick;
        tick.start(1);
        co_await tick;
    }
    // Awaited through a local: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<void> flushed = QtConcurrent::run(&dataWorkers(), [prefs] { prefs->flush(); });
    co_await flushed;
}

Settings LocalStore::loadSettings() const
{
    const auto nonBlankOr = [this](QLatin1StringView key, const QString& fallback) {
        const auto v = text(QString(key));
        return isBlank(v) ? fallback : *v;
    };
    const Settings defaults = defaultSettings();
    Settings s;
    s.baseUrl = nonBlankOr(storekeys::baseUrl, defaults.baseUrl);
    s.token = text(QString(storekeys::token)).value_or(QString());
    s.routerId = text(QString(storekeys::routerId)).value_or(QString());
    s.routerName = text(QString(storekeys::routerName)).value_or(QString());
    s.language = nonBlankOr(storekeys::language, defaults.language);
    s.themeMode = nonBlankOr(storekeys::themeMode, defaults.themeMode);
    s.lastTab = nonBlankOr(storekeys::lastTab, defaults.lastTab);
    return s;
}

JsonObject LocalStore::readJsonMap(const QString& key) const
{
    return objectOfText(text(key));
}

namespace {
template <typename T, typename Parse> std::optional<T> readWholeObject(const std::optional<QString>& text, Parse parse)
{
    auto v = decodeStored(text);
    if (!v || !v->is_object())
        return std::nullopt;
    try {
        return parse(v->get_object());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

template <typename T, typename Parse, typename Keep>
QList<T> readWholeList(const std::optional<QString>& text, Parse parse, Keep keep)
{
    auto v = decodeStored(text);
    if (!v || !v->is_array())
        return {};
    QList<T> out;
    try {
        for (const JsonValue& e : v->get_array()) {
            if (!e.is_object())
                continue;
            T item = parse(e.get_object());
            if (keep(item))
                out.append(std::move(item));
        }
    } catch (const std::exception&) {
        // One bad element empties the whole list.
        return {};
    }
    return out;
}
} // namespace

std::optional<SessionUser> LocalStore::readUser() const
{
    return readWholeObject<SessionUser>(text(QString(storekeys::userCache)), SessionUser::fromJson);
}

AppSettings LocalStore::readAppSettings() const
{
    return readWholeObject<AppSettings>(text(QString(storekeys::appSettings)), AppSettings::fromJson)
        .value_or(AppSettings{});
}

QList<PendingOperation> LocalStore::readOutbox() const
{
    return outboxFromText(text(QString(storekeys::outbox)));
}

QList<PendingOperation> LocalStore::outboxFromText(const std::optional<QString>& text)
{
    return readWholeList<PendingOperation>(
        text, PendingOperation::fromJson, [](const PendingOperation& p) { return !p.opId.isEmpty(); });
}

QList<SavedAccount> LocalStore::readSavedAccounts() const
{
    return readWholeList<SavedAccount>(text(QString(storekeys::savedAccounts)), SavedAccount::fromJson,
        [](const SavedAccount& a) { return !a.userId.isEmpty(); });
}

std::optional<std::pair<QString, QString>> LocalStore::readRememberMe() const
{
    if (!boolValue(QString(storekeys::rememberMeEnabled)))
        return std::nullopt;
    const QString user = text(QString(storekeys::rememberMeUsername)).value_or(QString());
    if (user.isEmpty())
        return std::nullopt;
    return std::pair{user, text(QString(storekeys::rememberMePassword)).value_or(QString())};
}

void LocalStore::saveToken(const QString& token)
{
    setText(QString(storekeys::token), token);
}

void LocalStore::saveLanguage(const QString& language)
{
    setText(QString(storekeys::language), language);
}

void LocalStore::saveThemeMode(const QString& themeMode)
{
    setText(QString(storekeys::themeMode), themeMode);
}

void LocalStore::saveLastTab(const QString& tabName)
{
    setText(QString(storekeys::lastTab), tabName);
}

void LocalStore::saveRouter(const QString& routerId, const QString& routerName)
{
    setText(QString(storekeys::routerId), routerId);
    setText(QString(storekeys::routerName), routerName);
}

void LocalStore::saveUser(const SessionUser& user)
{
    setText(QString(storekeys::userCache), writeJsonText(user.toJson()));
}

void LocalStore::saveRouterEntry(const QString& key, const QString& routerId, JsonValue value)
{
    if (routerId.isEmpty())
        return;
    // Read-modify-write: a concurrent save of another router's entry is never lost.
    m_prefs->updateBytes(key, [&](const std::optional<QByteArray>& stored) {
        return PrefsStore::Change::setBytes(withCacheEntry(stored, routerId, value, false));
    });
}

QCoro::Task<> LocalStore::writeCacheInBackground(CacheWrite write)
{
    const std::shared_ptr<PrefsStore> prefs = m_prefs;
    const std::shared_ptr<CacheWrites> writes = m_cacheWrites;
    const quint64 generation = writes->current();
    auto saving = runCacheWrite([prefs, writes, generation, write = std::move(write)] {
        write(*prefs, [&writes, generation] { return writes->isCurrent(generation); });
    });
    co_await std::move(saving);
}

void LocalStore::finishBackgroundWrites()
{
    mergePool().waitForDone();
}

QCoro::Task<> LocalStore::mergeCacheEntryInBackground(QString key, QString entry, CacheMembers members)
{
    if (entry.isEmpty() || members.isEmpty())
        co_return;
    const std::shared_ptr<PrefsStore> prefs = m_prefs;
    const std::shared_ptr<CacheWrites> writes = m_cacheWrites;
    {
        QMutexLocker lock(&writes->mutex);
        CacheMembers& pending = writes->pendingMerges[key][entry];
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            pending.insert(it.key(), it.value());
    }
    // Merges run one at a time; each takes every member waiting by then, so a burst of saves costs
    // one pass over each stored cache and one write of it. A merge that finds nothing left ran after
    // one that took its members.
    const auto mergeBatch = [prefs, writes] {
        QHash<QString, QHash<QString, CacheMembers>> batch;
        quint64 generation = 0;
        {
            QMutexLocker lock(&writes->mutex);
            batch.swap(writes->pendingMerges);
            generation = writes->generation;
        }
        for (auto cache = batch.cbegin(); cache != batch.cend(); ++cache) {
            QHash<QString, JsonValue> encoded;
            for (auto entry = cache->cbegin(); entry != cache->cend(); ++entry) {
                JsonObject object;
                for (auto it = entry->cbegin(); it != entry->cend(); ++it) {
                    QByteArray k;
                    object[keyOf(it.key(), k)] = it.value()();
                }
                encoded.insert(entry.key(), std::move(object));
            }
            prefs->updateBytes(cache.key(), [&](const std::optional<QByteArray>& stored) {
                if (!writes->isCurrent(generation))
                    return PrefsStore::Change::keep(); // the caches were cleared meanwhile
                std::optional<QByteArray> text = stored;
                for (auto it = encoded.cbegin(); it != encoded.cend(); ++it)
                    text = withEntryMembersMerged(text, it.key(), it.value().get_object());
                return PrefsStore::Change::setBytes(std::move(*text));
            });
        }
    };
    auto merging = runCacheWrite(mergeBatch);
    co_await std::move(merging);
}

void LocalStore::saveAppSettings(const AppSettings& settings)
{
    setText(QString(storekeys::appSettings), writeJsonText(settings.toJson()));
}

void LocalStore::saveOutbox(const QList<PendingOperation>& outbox)
{
    JsonArray list;
    for (const PendingOperation& op : outbox)
        list.emplace_back(op.toJson());
    setText(QString(storekeys::outbox), writeJsonText(list));
}

QCoro::Task<bool> LocalStore::saveOutboxDurably(QList<PendingOperation> outbox)
{
    saveOutbox(outbox);
    const std::shared_ptr<PrefsStore> prefs = m_prefs;
    const quint64 sequence = prefs->writeSequence();
    if (prefs->isWritten(sequence))
        co_return true;
    QFuture<bool> written = QtConcurrent::run(
        &dataWorkers(), [prefs, sequence] { return prefs->waitWritten(sequence, std::chrono::seconds(10)); });
    co_return co_await written;
}

void LocalStore::setWriteFailureListener(std::function<void(const QString&)> listener)
{
    if (!listener) {
        m_prefs->setWriteFailureHandler(nullptr);
        return;
    }
    // The store calls from its writer thread; the listener runs on this one while the store lives.
    QObject* context = QCoreApplication::instance();
    const std::weak_ptr<bool> alive = m_alive;
    m_prefs->setWriteFailureHandler([context, alive, listener](const QString& error) {
        QMetaObject::invokeMethod(
            context,
            [alive, listener, error] {
                if (const auto live = alive.lock(); live && *live)
                    listener(error);
            },
            Qt::QueuedConnection);
    });
}

void LocalStore::writeSavedAccounts(const QList<SavedAccount>& accounts)
{
    JsonArray list;
    for (const SavedAccount& a : accounts)
        list.emplace_back(a.toJson());
    setText(QString(storekeys::savedAccounts), writeJsonText(list));
}

void LocalStore::upsertSavedAccount(const SavedAccount& account)
{
    QList<SavedAccount> list = readSavedAccounts();
    bool replaced = false;
    for (SavedAccount& a : list) {
        if (a.userId == account.userId) {
            a = account;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        list.append(account);
    writeSavedAccounts(list);
}

void LocalStore::removeSavedAccount(const QString& userId)
{
    QList<SavedAccount> list = readSavedAccounts();
    list.removeIf([&](const SavedAccount& a) { return a.userId == userId; });
    writeSavedAccounts(list);
}

void LocalStore::saveRememberMe(const QString& username, const QString& password)
{
    setBool(QString(storekeys::rememberMeEnabled), true);
    setText(QString(storekeys::rememberMeUsername), username);
    setText(QString(storekeys::rememberMePassword), password);
}

void LocalStore::clearRememberMe()
{
    setBool(QString(storekeys::rememberMeEnabled), false);
    remove(QString(storekeys::rememberMeUsername));
    remove(QString(storekeys::rememberMePassword));
}

void LocalStore::clearSession(const QStringList& areaKeys)
{
    setText(QString(storekeys::token), QString());
    setText(QString(storekeys::routerId), QString());
    setText(QString(storekeys::routerName), QString());
    clearCaches(areaKeys);
}

void LocalStore::clearCaches(const QStringList& areaKeys)
{
    {
        // Before the keys go: a merge that read them sees its key changed, runs again and stops.
        QMutexLocker lock(&m_cacheWrites->mutex);
        m_cacheWrites->pendingMerges.clear();
        ++m_cacheWrites->generation;
    }
    for (const QString& key : areaKeys)
        remove(key);
    remove(QString(storekeys::userCache));
}

} // namespace orvex
