#pragma once

// EarthLink's own support tickets: the six calls (departments, rating criteria, the paged list, a
// reply, a rating and a new ticket with photos) and the readers of the records they return. Records
// stay EarthLink's JSON maps; the screens read their keys as they draw. Every call throws
// EarthlinkError and catches nothing.

#include "app/base/json.h"
#include "app/earthlink/el_paged_list.h"
#include "app/net/api_request.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex {

class EarthlinkClient;

inline constexpr int kTicketPageSize = 10;
inline constexpr int kMaxTicketPhotos = 3;
inline constexpr int kTicketSubjectMaxLength = 150;

// "ticket/categories": the department records.
QCoro::Task<QList<JsonObject>> fetchTicketCategories(std::shared_ptr<EarthlinkClient> client);
// "ticket/GetRates": the rating criteria as EarthLink sends them.
QCoro::Task<QList<JsonObject>> fetchTicketRates(std::shared_ptr<EarthlinkClient> client);
// "ticket/all" from `start`, ten rows; each row gains "_body" and "_summary", its plain texts, so
// that drawing never converts HTML. The total defaults to the rows' number.
QCoro::Task<ElListPage> fetchTickets(std::shared_ptr<EarthlinkClient> client, qint64 start);
QCoro::Task<> postTicketResponse(std::shared_ptr<EarthlinkClient> client, qint64 ticket, QString text);
QCoro::Task<> postTicketRating(
    std::shared_ptr<EarthlinkClient> client, qint64 ticket, QString comment, qint64 criterion, qint64 stars);

struct NewTicket
{
    QString subject;
    QString description;
    qint64 kindId = 0;
    qint64 departmentId = 0;
    // Photo files in the order attached.
    QStringList photos;
};
// "ticket/new" as one multipart request, sent once (plus the runner's repeat after a re-login, which
// builds the body again). A photo that cannot be read fails before anything is sent.
QCoro::Task<> createTicket(std::shared_ptr<EarthlinkClient> client, NewTicket ticket);

// The request bodies, as sent.
JsonObject ticketResponseBody(qint64 ticket, const QString& text);
JsonObject ticketRatingBody(qint64 ticket, const QString& comment, qint64 criterion, qint64 stars);
// The eight text fields, then one "Attachments" file part per photo. Throws EarthlinkError when a
// photo cannot be read.
MultipartForm ticketForm(const NewTicket& ticket);
// The last segment of a path split at "/" and "\".
QString ticketPhotoFileName(const QString& path);

// Kinds of a department whose "canOpenTicket" is not exactly false.
QList<JsonObject> openableTicketKinds(const JsonObject& department);
// Departments that may be used: not closed, and with at least one openable kind.
QList<JsonObject> openableDepartments(const QList<JsonObject>& departments);
// The department's or kind's "name", trimmed.
QString ticketItemName(const JsonObject& item);
// The kind's "departmentId", else the department's, else 0.
qint64 ticketDepartmentIdFor(const JsonObject& department, const JsonObject& kind);

// A value's text, trimmed, made plain when it holds markup.
QString ticketText(const JsonValue* value);
QString ticketBodyText(const JsonObject& ticket);
QString ticketSummaryText(const JsonObject& ticket);
// The ticket number as received ("id" as text; empty when absent).
QString ticketNumberText(const JsonObject& ticket);
// "status" lower-cased contains "closed".
bool isTicketClosed(const JsonObject& ticket);
// The status in words, or the status as received when it is not a known one.
QString ticketStatusWord(const QString& status, const QString& lang);
enum class TicketTone { muted, waiting, active };
TicketTone ticketStatusTone(const QString& status);
QString ticketReplyDate(const JsonObject& reply);
QString ticketReplyText(const JsonObject& reply);
// The entries of "responses" that are maps, and the count of all its entries.
QList<JsonObject> ticketReplies(const JsonObject& ticket);
int ticketReplyCount(const JsonObject& ticket);
// "ticketRating", 0 when absent; and "canRate" not exactly false.
double ticketRating(const JsonObject& ticket);
bool ticketCanRate(const JsonObject& ticket);
// 4 as "4", 4.5 as "4.5".
QString ticketRatingText(double rating);
// "Replies" for none, else "1 Reply" / "3 Replies" ("n رد" in Arabic).
QString ticketRepliesLabel(int count, const QString& lang);

enum class TicketFilter { all, open, closed };
bool ticketPassesFilter(const JsonObject& ticket, TicketFilter filter);

struct RateCriterion
{
    qint64 id = 0;
    qint64 min = 1;
    qint64 max = 5;
    QString name;
};
RateCriterion readRateCriterion(const JsonObject& row);
// The criteria of an answer; the one unnamed criterion of id 0 and 1 to 5 stars when it has none.
QList<RateCriterion> rateCriteriaOf(const QList<JsonObject>& rows);
// The stars each criterion starts with: the ticket's rating rounded when it is rated, else 0.
qint64 initialStars(double rating);

} // namespace orvex
