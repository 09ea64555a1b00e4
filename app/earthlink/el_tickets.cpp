/*
 * Carries EarthLink's support tickets both ways: coroutines that fetch or send through
 * EarthlinkClient, builders of the request bodies, and readers that turn the returned JSON records
 * into texts, flags and numbers. The records stay JSON maps, and fetchTickets adds two ready-made
 * plain texts to each row, which the body and summary readers then prefer. The sending calls take
 * their bodies from the builders, so a body can be made without a client. Nothing is kept between
 * calls; a failure travels to the caller as an exception.
 */
#include "app/earthlink/el_tickets.h"

#include "app/base/json_read.h"
#include "app/base/panel_json.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_records.h"
#include "app/earthlink/el_texts.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A list member, or none for anything else (absent, or a value that is not a list).
const JsonArray* ticketListMember(const JsonObject& object, std::string_view key)
{
    const JsonValue* v = member(object, key);
    return v && v->is_array() ? &v->as_array() : nullptr;
}

// Absent or any value but exactly false: open.
bool openFlag(const JsonObject& object)
{
    const JsonValue* v = member(object, "canOpenTicket");
    return !(v && v->is_bool() && !v->as_bool());
}

} // namespace

// The client is taken by value, here and in the other calls, so the coroutine's own frame keeps it
// alive while the request is under way.
QCoro::Task<QList<JsonObject>> fetchTicketCategories(std::shared_ptr<EarthlinkClient> client)
{
    auto reading = client->getJson(u"ticket/categories"_s);
    const JsonValue answer = co_await reading;
    co_return unwrapEarthlinkList(answer);
}

QCoro::Task<QList<JsonObject>> fetchTicketRates(std::shared_ptr<EarthlinkClient> client)
{
    auto reading = client->getJson(u"ticket/GetRates"_s);
    const JsonValue answer = co_await reading;
    co_return unwrapEarthlinkList(answer);
}

QCoro::Task<ElListPage> fetchTickets(std::shared_ptr<EarthlinkClient> client, qint64 start)
{
    JsonObject fields;
    // Both paging values go out as texts, not numbers. `start` is passed on unchanged.
    fields["StartIndex"] = jsonString(QString::number(start));
    fields["RowCount"] = jsonString(QString::number(kTicketPageSize));
    auto reading = client->postForm(u"ticket/all"_s, std::move(fields));
    const JsonValue answer = co_await reading;
    ElListPage page = elListPageOf(answer);
    for (JsonObject& row : page.rows) {
        // Converted once here, because the screens read the rows each time they draw. The added
        // keys start with an underscore, which keeps them apart from the two source keys; those
        // stay in the row untouched.
        row["_body"] = jsonString(ticketText(member(row, "ticketBody")));
        row["_summary"] = jsonString(ticketText(member(row, "ticketSummary")));
    }
    co_return page;
}

JsonObject ticketResponseBody(qint64 ticket, const QString& text)
{
    JsonObject body;
    body["TicketID"] = ticket;
    // The same text is sent under all four keys.
    for (const char* key : {"ResponseBody", "Response", "Body", "Comment"})
        body[key] = jsonString(text);
    return body;
}

// Repeats the rating at the top level and as the single entry of "Rates". Ticket 12, criterion 3
// and 4 stars give TicketID 12, RateID 3 and 4 under Rate, Rating and Value, then one entry with 3
// under RateID and Id and 4 under Value and Rate. An empty comment leaves the "Comment" key out
// altogether.
JsonObject ticketRatingBody(qint64 ticket, const QString& comment, qint64 criterion, qint64 stars)
{
    JsonObject body;
    body["TicketID"] = ticket;
    body["RateID"] = criterion;
    body["Rate"] = stars;
    body["Rating"] = stars;
    body["Value"] = stars;
    if (!comment.isEmpty())
        body["Comment"] = jsonString(comment);
    JsonObject one;
    one["RateID"] = criterion;
    one["Id"] = criterion;
    one["Value"] = stars;
    one["Rate"] = stars;
    body["Rates"] = JsonArray{std::move(one)};
    return body;
}

QCoro::Task<> postTicketResponse(std::shared_ptr<EarthlinkClient> client, qint64 ticket, QString text)
{
    auto sending = client->postJson(u"ticket/addresponse"_s, ticketResponseBody(ticket, text));
    co_await sending;
}

// The ticket's number goes into both the path and the body. The comment is held by value, so it
// outlives the caller's copy across the await.
QCoro::Task<> postTicketRating(
    std::shared_ptr<EarthlinkClient> client, qint64 ticket, QString comment, qint64 criterion, qint64 stars)
{
    auto sending = client->postJson(
        u"ticket/rateTicket/"_s + QString::number(ticket), ticketRatingBody(ticket, comment, criterion, stars));
    co_await sending;
}

QString ticketPhotoFileName(const QString& path)
{
    // lastIndexOf gives -1 for a separator that isn't there, so a bare "a.png" is cut at 0 and
    // stays whole. With both kinds present the later one decides: "C:\x/a.png" gives "a.png".
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

MultipartForm ticketForm(const NewTicket& ticket)
{
    MultipartForm form;
    // One boundary for the form's life, so that a repeat sends the same body.
    form.boundary = "orvex-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    form.addField(u"TicketSummary"_s, ticket.subject);
    form.addField(u"Summary"_s, ticket.subject);
    form.addField(u"TicketBody"_s, ticket.description);
    form.addField(u"Body"_s, ticket.description);
    // The chosen kind, not its department, fills all three category fields; the department has its
    // own field below.
    for (const QString& key : {u"CategoryID"_s, u"SubCategoryID"_s, u"TicketCategoryID"_s})
        form.addField(key, QString::number(ticket.kindId));
    form.addField(u"DepartmentID"_s, QString::number(ticket.departmentId));
    for (const QString& path : ticket.photos) {
        // Each photo is checked while the form is built, so a missing file, a folder or an
        // unreadable file throws before createTicket reaches the send. The message names only the
        // file, not its folder.
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable())
            throw EarthlinkError(
                arOrEn(u"تعذّرت قراءة الصورة %1."_s, u"Could not read the photo %1."_s).arg(ticketPhotoFileName(path)));
        MultipartForm::Part part;
        part.name = u"Attachments"_s;
        part.isFile = true;
        part.fileName = ticketPhotoFileName(path);
        // Read from the file as the request is built, for every attempt.
        part.filePath = path;
        form.parts.append(std::move(part));
    }
    return form;
}

QCoro::Task<> createTicket(std::shared_ptr<EarthlinkClient> client, NewTicket ticket)
{
    ElRequest request;
    request.method = "POST";
    request.path = u"ticket/new"_s;
    request.body = ElRequest::Body::multipart;
    // The form must be complete before send is called: an exception from ticketForm leaves here
    // with nothing sent.
    request.multipart = ticketForm(ticket);
    auto sending = client->send(std::move(request), false);
    co_await sending;
}

QList<JsonObject> openableTicketKinds(const JsonObject& department)
{
    QList<JsonObject> kinds;
    // A missing or non-list "subCategories" gives no kinds, and openableDepartments then drops the
    // department. Entries that are not maps are passed over.
    if (const JsonArray* list = ticketListMember(department, "subCategories"))
        for (const JsonValue& v : *list)
            if (v.is_object() && openFlag(v.as_object()))
                kinds.append(v.as_object());
    return kinds;
}

QList<JsonObject> openableDepartments(const QList<JsonObject>& departments)
{
    QList<JsonObject> out;
    for (const JsonObject& d : departments)
        if (openFlag(d) && !openableTicketKinds(d).isEmpty())
            out.append(d);
    return out;
}

QString ticketItemName(const JsonObject& item)
{
    return readJsonString(item, {"name"});
}

qint64 ticketDepartmentIdFor(const JsonObject& department, const JsonObject& kind)
{
    // Presence decides, not the value: a kind that carries its own id of 0 still wins over its
    // department.
    if (const std::optional<qint64> own = readJsonInt(kind, {"departmentId"}))
        return *own;
    return readJsonInt(department, {"departmentId"}).value_or(0);
}

QString ticketText(const JsonValue* value)
{
    const QString text = textOf(value).trimmed();
    // Only text with a "<" takes the costlier path through the HTML patterns.
    return text.contains(u'<') ? htmlToPlainText(text) : text;
}

QString ticketBodyText(const JsonObject& ticket)
{
    // The key's presence is tested, not its content, so an empty text prepared by fetchTickets is
    // used as it is. A record without the key is converted on the spot.
    if (const JsonValue* plain = member(ticket, "_body"))
        return textOf(plain);
    return ticketText(member(ticket, "ticketBody"));
}

QString ticketSummaryText(const JsonObject& ticket)
{
    if (const JsonValue* plain = member(ticket, "_summary"))
        return textOf(plain);
    return ticketText(member(ticket, "ticketSummary"));
}

QString ticketNumberText(const JsonObject& ticket)
{
    return textOf(member(ticket, "id"));
}

bool isTicketClosed(const JsonObject& ticket)
{
    return textOf(member(ticket, "status")).toLower().contains(u"closed"_s);
}

QString ticketStatusWord(const QString& status, const QString& lang)
{
    struct Word
    {
        QLatin1StringView key;
        QString english;
        QString arabic;
    };
    static const QList<Word> words = {
        {QLatin1StringView("closed"), u"Closed"_s, u"مغلقة"_s},
        {QLatin1StringView("open"), u"Open"_s, u"مفتوحة"_s},
        {QLatin1StringView("new"), u"New"_s, u"جديدة"_s},
        {QLatin1StringView("inprogress"), u"In progress"_s, u"قيد المعالجة"_s},
        {QLatin1StringView("pending"), u"Pending"_s, u"بانتظار الرد"_s},
        {QLatin1StringView("resolved"), u"Resolved"_s, u"محلولة"_s},
    };
    // Matches the whole word after dropping case and whitespace, so "In Progress" finds
    // "inprogress". A longer status such as "Closed by user" matches no entry and is returned as
    // received, though isTicketClosed still counts it as closed.
    QString key = status.toLower();
    key.removeIf([](QChar c) { return c.isSpace(); });
    for (const Word& w : words)
        if (key == w.key)
            return lang == u"ar"_s ? w.arabic : w.english;
    return status;
}

TicketTone ticketStatusTone(const QString& status)
{
    const QString s = status.toLower();
    // Looks for parts of the status, unlike ticketStatusWord, and the finished states win: a
    // status with both "pending" and "closed" is muted. Anything unrecognised, an empty status
    // included, is active.
    if (s.contains(u"closed"_s) || s.contains(u"resolved"_s))
        return TicketTone::muted;
    if (s.contains(u"pending"_s) || s.contains(u"progress"_s))
        return TicketTone::waiting;
    return TicketTone::active;
}

QString ticketReplyDate(const JsonObject& reply)
{
    return readJsonString(reply, {"createDate", "date", "responseDate", "createdAt", "time"});
}

QString ticketReplyText(const JsonObject& reply)
{
    // The first key in this order with a non-empty text wins, so a blank "responseBody" falls
    // through to "body" and onwards.
    for (const char* key : {"responseBody", "body", "text", "message", "comment", "reply", "replay"})
        if (QString text = ticketText(member(reply, key)); !text.isEmpty())
            return text;
    QStringList pieces;
    // Last resort when no known key has text: gather the record's string members, whatever their
    // keys. Texts of one or two characters are left out, so "ok" is dropped while "Line fixed" is
    // kept.
    for (const auto& m : reply)
        if (m.value().is_string())
            if (QString text = ticketText(&m.value()); text.size() > 2)
                pieces.append(text);
    return pieces.join(u'\n');
}

QList<JsonObject> ticketReplies(const JsonObject& ticket)
{
    QList<JsonObject> replies;
    if (const JsonArray* list = ticketListMember(ticket, "responses"))
        for (const JsonValue& v : *list)
            if (v.is_object())
                replies.append(v.as_object());
    return replies;
}

int ticketReplyCount(const JsonObject& ticket)
{
    const JsonArray* list = ticketListMember(ticket, "responses");
    return list ? int(list->size()) : 0;
}

double ticketRating(const JsonObject& ticket)
{
    return readJsonDouble(ticket, {"ticketRating"}).value_or(0);
}

bool ticketCanRate(const JsonObject& ticket)
{
    // Rating is allowed unless "canRate" is exactly false; an absent key or a value of another
    // type allows it.
    const JsonValue* v = member(ticket, "canRate");
    return !(v && v->is_bool() && !v->as_bool());
}

QString ticketRatingText(double rating)
{
    // Whole ratings lose their decimals, so 4.0 shows as "4"; others are rounded to one, so 3.67
    // shows as "3.7".
    if (rating == std::floor(rating))
        return QString::number(qint64(rating));
    return QString::number(rating, 'f', 1);
}

QString ticketRepliesLabel(int count, const QString& lang)
{
    const bool ar = lang == u"ar"_s;
    if (count == 0)
        return ar ? u"الردود"_s : u"Replies"_s;
    // Arabic uses the same word for every count but zero; only English tells one reply from
    // several.
    if (ar)
        return QString::number(count) + u" رد"_s;
    return QString::number(count) + (count == 1 ? u" Reply"_s : u" Replies"_s);
}

bool ticketPassesFilter(const JsonObject& ticket, TicketFilter filter)
{
    switch (filter) {
    case TicketFilter::all:
        return true;
    case TicketFilter::open:
        // Open means simply not closed, so a "Resolved" ticket passes here although its tone is
        // muted.
        return !isTicketClosed(ticket);
    case TicketFilter::closed:
        return isTicketClosed(ticket);
    }
    return true;
}

RateCriterion readRateCriterion(const JsonObject& row)
{
    RateCriterion c;
    c.id = readJsonInt(row, {"id"}).value_or(0);
    c.min = readJsonInt(row, {"min"}).value_or(1);
    c.max = readJsonInt(row, {"max"}).value_or(5);
    c.name = textOf(member(row, "name")).trimmed();
    return c;
}

QList<RateCriterion> rateCriteriaOf(const QList<JsonObject>& rows)
{
    QList<RateCriterion> criteria;
    for (const JsonObject& row : rows)
        criteria.append(readRateCriterion(row));
    // The result is never empty, so a rating can still be given when EarthLink lists no criteria.
    if (criteria.isEmpty())
        criteria.append(RateCriterion{});
    return criteria;
}

qint64 initialStars(double rating)
{
    // Halves round up, so 4.5 starts at 5 and 0.4 at 0. A negative or NaN rating fails the
    // comparison and gives 0.
    return rating > 0 ? qint64(std::llround(rating)) : 0;
}

} // namespace orvex
