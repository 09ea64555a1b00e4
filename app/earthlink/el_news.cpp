#include "app/earthlink/el_news.h"

#include "app/base/data_workers.h"
#include "app/base/panel_json.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_records.h"
#include "app/earthlink/el_texts.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString plainIfMarkup(const QString& text)
{
    return text.contains(u'<') ? htmlToPlainText(text) : text;
}

QList<ElAnnouncement> readAll(const QList<JsonObject>& rows)
{
    QList<ElAnnouncement> out;
    out.reserve(rows.size());
    for (const JsonObject& row : rows)
        out.append(readElAnnouncement(row));
    return out;
}

} // namespace

ElAnnouncement readElAnnouncement(const JsonObject& row)
{
    ElAnnouncement a;
    a.id = readJsonInt(row, {"announcementId", "AnnouncementId", "id"}).value_or(0);
    a.title
        = plainIfMarkup(readJsonString(row, {"announcementTtitle", "announcementTitle", "AnnouncementTitle", "title"}));
    a.body = plainIfMarkup(readJsonString(row, {"announcementBody", "AnnouncementBody", "body"}));
    const QString date = readJsonString(row, {"announcementPublishDate", "publishDate", "PublishDate"});
    if (const std::optional<QDateTime> parsed = parseEarthlinkDate(date)) {
        a.shortDate = formatElDate(parsed);
        a.longDate = formatElDate(parsed, true);
    } else {
        a.shortDate = date;
        a.longDate = date;
    }
    a.pinned = readJsonBool(row, {"announcementPinnedFlag", "AnnouncementPinnedFlag", "pinned"});
    a.image = readJsonString(row, {"announcementImage", "AnnouncementImage"});
    a.link = readJsonString(row, {"announcementLink", "AnnouncementLink"});
    a.linkTitle = readJsonString(row, {"announcementLinkTitle", "AnnouncementLinkTitle"});
    return a;
}

bool compareAnnouncements(const ElAnnouncement& a, const ElAnnouncement& b)
{
    if (a.pinned != b.pinned)
        return a.pinned;
    return a.id > b.id;
}

QCoro::Task<ElAnnouncementsPage> fetchAnnouncements(std::shared_ptr<EarthlinkClient> client, int start)
{
    JsonObject query;
    query["StartIndex"] = start;
    query["RowCount"] = kElNewsPageRows;
    auto reading = client->getJson(u"announcements/all"_s, std::move(query));
    const JsonValue answer = co_await reading;
    ElAnnouncementsPage page;
    page.rows = unwrapEarthlinkList(answer);
    page.total = totalCountOf(answer, page.rows.size());
    co_return page;
}

QCoro::Task<QList<ElAnnouncement>> parseAnnouncements(QList<JsonObject> rows)
{
    if (rows.size() < 4)
        co_return readAll(rows);
    QFuture<QList<ElAnnouncement>> parsing = QtConcurrent::run(&dataWorkers(), &readAll, rows);
    co_return co_await parsing;
}

qint64 readNewsSeenCount(const ElNewsMarkStore& store)
{
    if (!store.read)
        return 0;
    const std::optional<QString> text = store.read();
    if (!text)
        return 0;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

void markNewsSeen(const ElNewsMarkStore& store, qint64 id)
{
    if (store.write && readNewsSeenCount(store) < id)
        store.write(QString::number(id));
}

ElNewsUnseen::ElNewsUnseen(ClientSource client, ElNewsMarkStore store, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_store(std::move(store))
{ }

void ElNewsUnseen::tokenChanged(const QString& token)
{
    if (token == m_token)
        return;
    m_token = token;
    ++m_generation;
    const bool had = count() != 0;
    m_count.reset();
    if (had)
        emit changed();
}

QCoro::Task<> ElNewsUnseen::recount()
{
    QPointer<ElNewsUnseen> guard(this);
    const int generation = ++m_generation;
    std::shared_ptr<EarthlinkClient> client = m_client ? m_client() : nullptr;
    if (m_token.isEmpty() || !client) {
        m_count = 0;
        emit changed();
        co_return;
    }
    std::optional<int> counted;
    try {
        auto fetching = fetchAnnouncements(client, 0);
        ElAnnouncementsPage page = co_await fetching;
        auto parsing = parseAnnouncements(std::move(page.rows));
        const QList<ElAnnouncement> items = co_await parsing;
        if (!guard || generation != m_generation)
            co_return;
        qint64 newest = 0;
        for (const ElAnnouncement& a : items)
            newest = std::max(newest, a.id);
        const qint64 seen = readNewsSeenCount(m_store);
        if (items.isEmpty()) {
            counted = 0;
        } else if (seen == 0) {
            markNewsSeen(m_store, newest);
            counted = 0;
        } else {
            int n = 0;
            for (const ElAnnouncement& a : items)
                n += a.id > seen ? 1 : 0;
            counted = n;
        }
    } catch (const EarthlinkError&) {
        if (!guard || generation != m_generation)
            co_return;
    }
    m_count = counted;
    emit changed();
}

} // namespace orvex
