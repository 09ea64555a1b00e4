#pragma once

// EarthLink's announcements to its resellers: the record and its reader, the order (pinned first,
// newest first), the paged fetch, and the stored mark of the newest one the user was shown
// ("el_news_seen_v1"), from which the shell's menu counts what is new.

#include "app/base/json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class EarthlinkClient;

inline constexpr const char* kElNewsSeenKey = "el_news_seen_v1";
inline constexpr int kElNewsPageRows = 20;

struct ElAnnouncement
{
    qint64 id = 0;
    QString title;
    QString body;
    QString shortDate;
    QString longDate;
    bool pinned = false;
    QString image;
    QString link;
    QString linkTitle;
};

ElAnnouncement readElAnnouncement(const JsonObject& row);
// Pinned before not pinned; then the higher id first.
bool compareAnnouncements(const ElAnnouncement& a, const ElAnnouncement& b);

struct ElAnnouncementsPage
{
    QList<JsonObject> rows;
    qint64 total = 0;
};

// "announcements/all" with StartIndex and RowCount 20; throws EarthlinkError.
QCoro::Task<ElAnnouncementsPage> fetchAnnouncements(std::shared_ptr<EarthlinkClient> client, int start = 0);
// In the rows' order; four rows or more are read in a worker.
QCoro::Task<QList<ElAnnouncement>> parseAnnouncements(QList<JsonObject> rows);

// The stored mark through the preferences store: read (none when missing) and write.
struct ElNewsMarkStore
{
    std::function<std::optional<QString>()> read;
    std::function<void(const QString&)> write;
};
// 0 when missing or unreadable.
qint64 readNewsSeenCount(const ElNewsMarkStore& store);
// Raises the mark to `id`; it never goes down.
void markNewsSeen(const ElNewsMarkStore& store, qint64 id);

// The count of announcements newer than the mark, for the shell's menu. With no mark yet the first
// page's newest becomes the mark and the count is 0, so a first run shows no badge.
class ElNewsUnseen final : public QObject
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<EarthlinkClient>()>;

    ElNewsUnseen(ClientSource client, ElNewsMarkStore store, QObject* parent = nullptr);

    // A failed or pending count reads as 0.
    int count() const { return m_count.value_or(0); }
    // Counts again (the token changed, or the news page loaded); a count of an older turn is dropped.
    QCoro::Task<> recount();
    // The session's token turned empty or another: nothing counted for it yet.
    void tokenChanged(const QString& token);

signals:
    void changed();

private:
    ClientSource m_client;
    ElNewsMarkStore m_store;
    std::optional<int> m_count;
    QString m_token;
    int m_generation = 0;
};

} // namespace orvex
