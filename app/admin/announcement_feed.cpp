/*
 * Keeps the signed-in manager's announcements in memory, in the preferences cache and in step with
 * the session. Start-up parses the cached text and hands the board to the feed; later refreshes
 * replace one system's list and write the whole board back. Board changes pass through setBoard,
 * which signals only real differences. A generation counter, raised when the user id changes, lets
 * a waiting refresh see that its session is over. Registration at the end ties the feed to the
 * session hooks.
 */
#include "app/admin/announcement_feed.h"

#include "app/admin/admin_api.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/store/prefs_store.h"

#include <QPointer>

namespace orvex {

std::optional<AnnouncementBoard> announcementBoardOf(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const auto json = parseJson(text->toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    try {
        return AnnouncementBoard::fromJson(json->get_object());
    } catch (const std::exception&) {
        // The format error of a single bad element ends here, so the entire cached board counts as
        // absent.
        return std::nullopt;
    }
}

std::optional<AnnouncementBoard> readAnnouncementCache(const PrefsStore& prefs)
{
    return announcementBoardOf(prefs.value(QString(storekeys::announcementCache)));
}

void saveAnnouncementCache(PrefsStore& prefs, const AnnouncementBoard& board)
{
    prefs.set(QString(storekeys::announcementCache), writeJsonText(board.toJson()));
}

AnnouncementFeed::AnnouncementFeed(SessionContext& session, std::shared_ptr<PrefsStore> prefs, QObject* parent)
    : QObject(parent), m_session(session), m_prefs(std::move(prefs))
{
    // Taken before connecting, so the first change is compared with the user present at
    // construction.
    m_userId = m_session.userId();
    connect(&m_session, &SessionContext::changed, this, [this](SessionContext::Changes what) {
        if (what & (SessionContext::Change::user | SessionContext::Change::client))
            followSession();
    });
}

// A change of client alone stops at the id comparison. Going from no user to "7" keeps the
// restored board; going from "7" to "8", or to nobody, empties it.
void AnnouncementFeed::followSession()
{
    const QString userId = m_session.userId();
    if (userId == m_userId)
        return;
    // Must be read before m_userId is overwritten on the next line.
    const bool accountLeft = !m_userId.isEmpty();
    m_userId = userId;
    ++m_generation;
    // Signing in after a start without a user keeps what the last run stored for this device.
    if (accountLeft)
        setBoard(AnnouncementBoard());
}

void AnnouncementFeed::setBoard(AnnouncementBoard board)
{
    // The comparison includes fetch times, so a refetch of identical lists still signals once its
    // time differs.
    if (board == m_board)
        return;
    m_board = std::move(board);
    emit changed();
}

void AnnouncementFeed::restore(const AnnouncementBoard& board)
{
    setBoard(board);
}

// `system` is taken by value because the coroutine uses it again after suspension, when a caller's
// string could be gone.
QCoro::Task<> AnnouncementFeed::refresh(bool force, QString system)
{
    if (!m_session.user() || m_session.isCollector())
        co_return;
    const qint64 now = nowMs();
    const qint64 last = m_board.fetchedAt.value(system, 0);
    // With a reply recorded at 1,000,000 ms, unforced calls return through 1,119,999 and fetch
    // again from 1,120,000.
    if (!force && now - last <= 119999)
        co_return;
    const int generation = m_generation;
    const auto client = m_session.client();
    QPointer<AnnouncementFeed> guard(this);
    const AdminApi adminApi(client);
    auto fetching = adminApi.announcements(system);
    const auto result = co_await fetching;
    // The guard is tested first, since the other checks read members of a feed that may be
    // destroyed. A failed fetch leaves list and fetch time alone, so the next unforced call is not
    // held back by it.
    if (!guard || m_generation != generation || m_session.client() != client || !result.isSuccess())
        co_return;
    // Copied after the wait, not before, so changes made meanwhile to other systems' lists
    // survive.
    AnnouncementBoard board = m_board;
    board.items.insert(system, result.value());
    board.fetchedAt.insert(system, nowMs());
    setBoard(board);
    if (m_prefs)
        saveAnnouncementCache(*m_prefs, m_board);
}

QCoro::Task<> AnnouncementFeed::dismiss(qint64 id)
{
    setBoard(m_board.without(id));
    if (m_prefs)
        saveAnnouncementCache(*m_prefs, m_board);
    const AdminApi adminApi(m_session.client());
    auto dismissing = adminApi.dismissAnnouncement(id);
    co_await dismissing;
}

StartupReader announcementStartupReader()
{
    return StartupReader{QByteArray(AnnouncementFeed::kSessionPartName), QString(storekeys::announcementCache),
        [](const std::optional<QString>& text, const QString&, const QString&) -> std::any {
            // An empty std::any stands for no board; the restore callback's any_cast then gives
            // null and the feed is left as it is.
            if (std::optional<AnnouncementBoard> board = announcementBoardOf(text))
                return std::move(*board);
            return {};
        }};
}

namespace {

// The own system's announcements go to managers only.
QCoro::Task<> refreshOwnAnnouncements(AnnouncementFeed* feed, SessionContext& session, bool force)
{
    if (session.token().isEmpty() || session.isCollector())
        co_return;
    auto refreshing = feed->refresh(force, QStringLiteral("orvex"));
    co_await refreshing;
}

} // namespace

// The callbacks hold a plain pointer to the feed, taken before the shared pointer is moved into
// the registry; they rely on the registry keeping the feed alive.
void registerAdminSession(SessionRegistry& registry, SessionContext& session, std::shared_ptr<PrefsStore> prefs)
{
    auto feed = std::make_shared<AnnouncementFeed>(session, std::move(prefs));
    registry.addStartupRestore(
        QByteArray(AnnouncementFeed::kSessionPartName), [part = feed.get()](const std::any& value) {
            if (const auto* board = std::any_cast<AnnouncementBoard>(&value))
                part->restore(*board);
        });
    SessionHooks hooks;
    AnnouncementFeed* part = feed.get();
    // `switched` serves as `force`, so a switch of account skips the two-minute limit.
    hooks.signedIn = [part, &session](bool switched) { detach(refreshOwnAnnouncements(part, session, switched)); };
    hooks.routerKept = [part, &session] {
        runAfter(part, std::chrono::milliseconds(400), [part, &session] {
            // Checked when the delay ends, because the session may have ended during those 400 ms.
            if (session.alive())
                detach(refreshOwnAnnouncements(part, session, false));
        });
    };
    // Unlike the other hooks, this one returns the task instead of detaching it, so the registry's
    // side can await it.
    hooks.userRefused = [part, &session] { return refreshOwnAnnouncements(part, session, true); };
    registry.addHooks(std::move(hooks));
    registry.keep(std::move(feed));
    registry.addSignOutKeys({QString(storekeys::announcementCache)});
}

} // namespace orvex
