/*
 * Turns the backend's JSON into the support records, and their raw text into what the screens
 * show. The fromJson readers build on each other, a thread reading its ticket and replies through
 * the same readers a list or a poll uses, and fill in a default where a field has one. The free
 * functions work on plain values and hold no state: they map a category or state to a known code
 * and its text key, format a time, and compare chat replies.
 */
#include "app/support/support_records.h"

#include "app/base/json_read.h"
#include "app/base/texts.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace orvex {

SupportTicket SupportTicket::fromJson(const JsonObject& json)
{
    SupportTicket t;
    t.id = textOf(member(json, "id"));
    t.adminId = textOf(member(json, "admin_id"));
    t.adminName = textOf(member(json, "admin_name"));
    t.category = textOf(member(json, "category"));
    t.subject = textOf(member(json, "subject"));
    t.body = textOf(member(json, "body"));
    t.status = textOr(member(json, "status"), u"open"_s);
    t.createdAt = textOf(member(json, "created_at"));
    t.updatedAt = textOf(member(json, "updated_at"));
    t.unreadCount = truncatedNumberOr(member(json, "unread_count"));
    return t;
}

SupportTicketList SupportTicketList::fromJson(const JsonObject& json)
{
    SupportTicketList l;
    l.tickets = readObjectList<SupportTicket>(&arrayOrEmpty(json, "tickets"), &SupportTicket::fromJson);
    l.openCount = truncatedNumberOr(member(json, "open_count"));
    return l;
}

SupportReply SupportReply::fromJson(const JsonObject& json)
{
    SupportReply r;
    r.id = textOf(member(json, "id"));
    r.authorRole = textOf(member(json, "author_role"));
    r.body = textOf(member(json, "body"));
    r.createdAt = textOf(member(json, "created_at"));
    return r;
}

SupportTicketThread SupportTicketThread::fromJson(const JsonObject& json)
{
    SupportTicketThread t;
    t.ticket = SupportTicket::fromJson(objectOrEmpty(json, "ticket"));
    t.replies = readObjectList<SupportReply>(&arrayOrEmpty(json, "replies"), &SupportReply::fromJson);
    return t;
}

SupportPollResult SupportPollResult::fromJson(const JsonObject& json)
{
    SupportPollResult p;
    p.replies = readObjectList<SupportReply>(&arrayOrEmpty(json, "replies"), &SupportReply::fromJson);
    p.status = textOr(member(json, "status"), u"open"_s);
    p.otherSeenAt = textOf(member(json, "other_seen_at"));
    p.otherTyping = isJsonTrue(member(json, "other_typing"));
    return p;
}

SupportReplyOutcome SupportReplyOutcome::fromJson(const JsonObject& json)
{
    SupportReplyOutcome o;
    // Neither field gets a default here, unlike the poll's "open", so a caller can tell a state
    // that was not sent from one that was.
    if (const JsonObject* reply = objectIfAny(json, "reply"))
        o.reply = SupportReply::fromJson(*reply);
    o.status = optionalTextOf(member(json, "status"));
    return o;
}

QString normalizedSupportCategory(const QString& category)
{
    // The match is exact, capitals included: "billing" or "System_Issue" falls through to
    // general_inquiry, so a text key is built only from a listed code.
    for (const char* code : kSupportCategories)
        if (category == QLatin1StringView(code))
            return category;
    return u"general_inquiry"_s;
}

QString supportCategoryTextKey(const QString& category)
{
    return u"support_cat_"_s + normalizedSupportCategory(category);
}

QString shownSupportStatus(const QString& status)
{
    return status == u"open" || status == u"in_progress" ? status : u"resolved"_s;
}

QString supportStatusTextKey(const QString& status)
{
    return u"support_status_"_s + shownSupportStatus(status);
}

QString formatSupportTime(const QString& language, const QString& text)
{
    QString iso = text.trimmed();
    iso.replace(u'/', u'-');
    iso.replace(u' ', u'T');
    QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
    // Text that reads only as a date gets midnight, printed as 12:00 with the AM text; text that
    // is neither comes back untrimmed and unchanged.
    if (!at.isValid()) {
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        if (!day.isValid())
            return text;
        at = QDateTime(day, QTime(0, 0));
    }
    // The clock time as written: an offset in the text is not applied.
    const QDate d = at.date();
    const QTime t = at.time();
    // Hours 0 and 12 both leave remainder 0 and print as 12; 14 prints as 02, and the AM or PM
    // text tells the halves apart.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return u"%1-%2-%3 %4:%5 %6"_s.arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(hour12, 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(appText(language, t.hour() < 12 ? "time_am" : "time_pm"));
}

bool supportChatChanged(const QList<SupportReply>& held, const QList<SupportReply>& polled)
{
    if (held.size() != polled.size())
        return true;
    // The counts are equal by now, so a held list with a last reply means the polled one has a
    // last reply too.
    return !held.isEmpty() && held.last().id != polled.last().id;
}

bool supportReplySeen(const SupportReply& reply, const QString& otherSeenAt)
{
    // Text order equals time order only while both stamps share one fixed-width layout; a stamp
    // equal to the reply's counts as seen.
    return !otherSeenAt.isEmpty() && reply.createdAt <= otherSeenAt;
}

} // namespace orvex
