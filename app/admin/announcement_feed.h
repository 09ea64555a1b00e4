#pragma once

#include "app/admin/announcement.h"

#include <QLatin1StringView>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class PrefsStore;
class SessionContext;
class SessionRegistry;
struct StartupReader;

namespace storekeys {
// The announcements of each system as last fetched (without the fetch times).
inline constexpr QLatin1StringView announcementCache("announcement_cache_v2");
} // namespace storekeys

// The stored board; none when absent or unreadable.
std::optional<AnnouncementBoard> readAnnouncementCache(const PrefsStore& prefs);
// The board from its stored text (the start-up reader parses it in a worker); none when absent,
// blank or unreadable.
std::optional<AnnouncementBoard> announcementBoardOf(const std::optional<QString>& text);
void saveAnnouncementCache(PrefsStore& prefs, const AnnouncementBoard& board);

// The announcements of the staff to the signed-in manager, per system. A collector is shown and
// fetches none. The board the last run stored is taken at start; another account (or nobody)
// signing in forgets it. A reply for a session that ended meanwhile is dropped. UI thread.
class AnnouncementFeed final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "AnnouncementFeed";

    // `prefs` none: nothing is stored (tests of the screens alone).
    AnnouncementFeed(SessionContext& session, std::shared_ptr<PrefsStore> prefs, QObject* parent = nullptr);

    const AnnouncementBoard& board() const { return m_board; }
    // The board the last run left, before anything was fetched.
    void restore(const AnnouncementBoard& board);

    // Fetches `system`'s announcements, at most once in two minutes unless `force`d.
    QCoro::Task<> refresh(bool force, QString system = QStringLiteral("orvex"));
    // Takes the announcement off at once and tells the backend; a failed request is not undone,
    // the next fetch decides.
    QCoro::Task<> dismiss(qint64 id);

signals:
    void changed();

private:
    void followSession();
    void setBoard(AnnouncementBoard board);

    SessionContext& m_session;
    std::shared_ptr<PrefsStore> m_prefs;
    AnnouncementBoard m_board;
    QString m_userId;
    int m_generation = 0;
};

// The stored board, parsed at start-up for the feed, which takes it when the session starts.
StartupReader announcementStartupReader();

// The admin area's part of the session: its announcement feed, the board it takes from start-up,
// and the cache key it forgets at sign-out.
void registerAdminSession(SessionRegistry& registry, SessionContext& session, std::shared_ptr<PrefsStore> prefs);

} // namespace orvex
