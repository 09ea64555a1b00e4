// The effective router, the debts of it with their cache, the located set and
// the theme.

#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/session/repository.h"

#include <QLoggingCategory>

namespace orvex {

Q_DECLARE_LOGGING_CATEGORY(lcController)

namespace {
bool g_panelDebtsActive = false;
} // namespace

bool panelDebtsActive()
{
    return g_panelDebtsActive;
}

QCoro::Task<> AppController::setActiveRouterId(QString id)
{
    if (id == m_state.activeRouterId)
        co_return;
    if (id.isEmpty())
        m_panelDebtsSync = nullptr;
    g_panelDebtsActive = !id.isEmpty();
    const QString shown = id.isEmpty() ? m_state.routerId : id;
    std::optional<DebtsSnapshot> cached;
    if (!shown.isEmpty())
        cached = m_store->readDebtsCache(shown);
    update([&](AppState& s) {
        s.activeRouterId = id;
        s.debts = cached ? cached->debts : QList<Debtor>();
        s.debtsSummary = cached ? cached->summary : DebtsSummary();
        s.pendingCollections = 0;
        s.pendingByUser.clear();
        s.debtsQuery.clear();
        s.whatsAppTemplatesLoaded = false;
    });
    if (shown.isEmpty())
        co_return;
    detach(loadWhatsAppTemplates());
    auto awaited1 = refreshDebts(!cached.has_value());
    co_await awaited1;
}

QCoro::Task<> AppController::refreshDebts(bool showLoading)
{
    const QString token = m_state.token;
    const QString routerId = m_state.effectiveRouterId();
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    loadLocatedFromCache();
    QPointer<AppController> guard(this);

    if (m_state.panelAccountInUse() && m_panelDebtsSync) {
        if (m_state.debts.isEmpty())
            update([&](AppState& s) { s.debtsLoading = showLoading; });
        const PanelDebtsSync sync = m_panelDebtsSync;
        // A failed panel sync must not stop the load: the backend still holds the
        // last synced debts.
        try {
            auto awaited2 = sync(false);
            co_await awaited2;
        } catch (const std::exception& e) {
            qCWarning(lcController) << "panel debts sync failed:" << e.what();
        } catch (...) {
            qCWarning(lcController) << "panel debts sync failed";
        }
        if (!guard || !m_alive || m_state.token != token || m_state.effectiveRouterId() != routerId) {
            if (guard && m_alive && m_state.debtsLoading && m_state.effectiveRouterId() == routerId)
                update([](AppState& s) { s.debtsLoading = false; });
            co_return;
        }
    }

    update([&](AppState& s) {
        s.debtsLoading = showLoading && s.debts.isEmpty();
        s.debtsRefreshing = !s.debts.isEmpty();
        s.error.clear();
    });
    auto repository = m_repository;
    auto awaited3 = repository->fetchDebts(routerId);
    const auto result = co_await awaited3;
    // The load started by a token or router change brings the right debts.
    if (!guard || !m_alive || m_state.token != token || m_state.effectiveRouterId() != routerId)
        co_return;

    if (!isOk(result)) {
        const ApiError& error = errorOf(result);
        if (isCollector() && error.code == 401) {
            auto awaited4 = expireSession(error);
            co_await awaited4;
            co_return;
        }
        update([&](AppState& s) {
            s.debtsLoading = false;
            s.debtsRefreshing = false;
            s.error = error.message;
        });
        co_return;
    }

    DebtsSnapshot snapshot = valueOf(result);
    const QString name = snapshot.router.name.isEmpty() ? m_state.routerName : snapshot.router.name;
    if (snapshot.router.id.isEmpty())
        snapshot.router = RouterRef{routerId, name};
    QSet<QString> before;
    for (const Debtor& d : m_state.debts)
        before.insert(d.username);
    const bool panel = m_state.panelAccountInUse();
    update([&](AppState& s) {
        s.debtsLoading = false;
        s.debtsRefreshing = false;
        s.debts = snapshot.debts;
        s.debtsSummary = snapshot.summary;
        s.pendingCollections = int(snapshot.pendingCollections);
        s.pendingByUser = snapshot.pendingByUser;
        if (!panel)
            s.routerName = name;
    });
    m_store->saveDebtsCache(routerId, snapshot);
    bool newDebtor = false;
    for (const Debtor& d : snapshot.debts)
        newDebtor = newDebtor || !before.contains(d.username);
    detach(refreshLocatedSubscribers(newDebtor));
}

void AppController::loadLocatedFromCache()
{
    const QString routerId = m_state.effectiveRouterId();
    if (routerId.isEmpty() || (m_state.located && m_state.located->routerId == routerId))
        return;
    const auto names = m_store->readLocated(routerId);
    if (!names)
        return;
    update([&](AppState& s) { s.located = LocatedSet{routerId, *names, false}; });
}

QCoro::Task<> AppController::refreshLocatedSubscribers(bool force)
{
    const QString token = m_state.token;
    const QString routerId = m_state.effectiveRouterId();
    if (token.isEmpty() || routerId.isEmpty() || m_locatedLoadRouter == routerId)
        co_return;
    const bool syncedHere = m_state.located && m_state.located->routerId == routerId && m_state.located->synced;
    const qint64 gap = syncedHere ? 10 * 60 * 1000 : 60 * 1000;
    const qint64 now = nowMs();
    if (!force && m_lastLocatedRouter == routerId && now - m_lastLocatedLoad < gap)
        co_return;
    m_locatedLoadRouter = routerId;
    m_lastLocatedRouter = routerId;
    m_lastLocatedLoad = now;
    const int generation = m_locatedGeneration;

    QPointer<AppController> guard(this);
    auto repository = m_repository;
    auto awaited5 = repository->listLocations(routerId);
    const auto result = co_await awaited5;
    if (!guard)
        co_return;
    if (m_locatedLoadRouter == routerId)
        m_locatedLoadRouter.clear();
    if (!m_alive || m_state.token != token || m_state.effectiveRouterId() != routerId || !isOk(result))
        co_return;
    if (m_locatedGeneration != generation) {
        auto awaited6 = refreshLocatedSubscribers(true);
        co_await awaited6;
        co_return;
    }
    QSet<QString> names;
    for (const QString& name : valueOf(result))
        names.insert(name.trimmed());
    if (m_state.located && m_state.located->routerId == routerId && m_state.located->usernames == names) {
        if (!m_state.located->synced)
            update([](AppState& s) { s.located->synced = true; });
        co_return;
    }
    update([&](AppState& s) { s.located = LocatedSet{routerId, names, true}; });
    m_store->saveLocatedCache(routerId, names);
}

void AppController::onSubscriberLocatedChanged(const QString& routerId, const QString& username, bool located)
{
    ++m_locatedGeneration;
    if (m_state.located && m_state.located->routerId == routerId) {
        QSet<QString> names = m_state.located->usernames;
        const QString name = username.trimmed();
        const bool changed = located ? !names.contains(name) : names.contains(name);
        if (!changed)
            return;
        if (located)
            names.insert(name);
        else
            names.remove(name);
        const bool synced = m_state.located->synced;
        update([&](AppState& s) { s.located = LocatedSet{routerId, names, synced}; });
        m_store->saveLocatedCache(routerId, names);
        return;
    }
    if (routerId == m_state.effectiveRouterId())
        detach(refreshLocatedSubscribers(true));
}

QCoro::Task<> AppController::setThemeMode(QString mode)
{
    const QString theme = normalizeThemeMode(mode);
    const QString userTheme = m_state.user ? normalizeThemeMode(m_state.user->themeMode) : theme;
    if (theme == m_state.themeMode && theme == userTheme)
        co_return;
    m_store->saveThemeMode(theme);
    update([&](AppState& s) {
        s.themeMode = theme;
        if (s.user)
            s.user->themeMode = theme;
    });
    if (m_state.token.isEmpty() || !m_state.user)
        co_return;
    if (isCollector()) {
        m_store->saveUser(*m_state.user);
        co_return;
    }
    const SessionUser user = *m_state.user;
    const QString token = m_state.token;
    QPointer<AppController> guard(this);
    auto repository = m_repository;
    auto awaited7 = repository->updateProfile(user.displayName, user.username, user.lang, theme);
    const auto result = co_await awaited7;
    if (!guard || !m_alive || m_state.token != token || !isOk(result))
        co_return;
    const SessionUser answered = valueOf(result);
    update([&](AppState& s) {
        s.user = answered;
        s.themeMode = normalizeThemeMode(answered.themeMode);
    });
}

} // namespace orvex
