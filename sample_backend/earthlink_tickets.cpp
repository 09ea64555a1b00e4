// The sample EarthLink API's support tickets: four departments (one closed to resellers, one whose
// only kind is closed), two rating criteria, 23 drawn tickets of every status (some with replies
// under the keys EarthLink uses, some rated, the new ones not yet rateable), replies that reopen a
// closed ticket, ratings checked against the criteria, and new tickets that keep their photos.

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/json_text.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Keeps an account's support tickets in memory and answers the calls that list, reply to, rate and
// open them. Both public functions draw the tickets on first use, and the helpers rely on that
// having happened. answerEarthlinkTickets then picks a helper by path and method. The helpers
// check the request against the fixed lists of departments, kinds and criteria, and change the
// account's own tickets only after the checks pass, so a later "ticket/all" shows the result.
struct TicketKind
{
    int id;
    QString name;
    // 0: the kind names no department of its own.
    int departmentId;
    bool open = true;
};

// A ticket can be opened only when both its department and its kind are open. Sales has an open
// kind in a closed department, and Archive has the reverse.
struct TicketDepartment
{
    int id;
    QString name;
    bool open;
    QList<TicketKind> kinds;
};

const QList<TicketDepartment>& departments()
{
    // Kind ids must differ across all departments, because open() finds the department through the
    // kind's id. The first two departments need at least one kind each, since seedTickets gives
    // its tickets their first kind.
    static const QList<TicketDepartment> list = {
        {3, u"الدعم الفني"_s, true,
            {{31, u"انقطاع متكرر"_s, 3}, {32, u"بطء السرعة"_s, 3}, {33, u"Old line faults"_s, 3, false}}},
        {4, u"Accounts & billing"_s, true, {{41, u"Invoice question"_s, 0}, {42, u"Balance transfer"_s, 0}}},
        {5, u"Sales"_s, false, {{51, u"New reseller"_s, 5}}},
        {6, u"Archive"_s, true, {{61, u"Archived request"_s, 6, false}}},
    };
    return list;
}

struct Criterion
{
    int id;
    QString name;
};

// The ids are also the keys of a ticket's stars, so changing one detaches the ratings kept under
// it.
const QList<Criterion>& criteria()
{
    static const QList<Criterion> list = {{1, u"Speed of the answer"_s}, {2, u"Quality of the solution"_s}};
    return list;
}

// An invalid date becomes an empty text, which is how a ticket that isn't closed sends its
// closeDate. 14:07 on 5 March 2024 becomes "05/03/2024 02:07 PM".
QString ticketDate(const QDateTime& at)
{
    return at.isValid() ? at.toString(u"dd/MM/yyyy hh:mm AP"_s) : QString();
}

void seedTickets(World& world, ElSampleAccount& account)
{
    // Without this check each request would add the 23 tickets again under the same ids.
    if (account.ticketsSeeded)
        return;
    account.ticketsSeeded = true;
    const QStringList statuses = {
        u"Open"_s, u"In Progress"_s, u"Pending reply"_s, u"Resolved"_s, u"Closed"_s, u"New"_s, u"ClosedByCustomer"_s};
    const QStringList subjects = {u"Subscriber keeps dropping"_s, u"<b>Slow</b> speed at night"_s, u"فاتورة مكررة"_s,
        u"Balance did not arrive"_s, u"Card serial refused"_s};
    const QDateTime drawnUntil = world.historyEnd();
    const int count = 23;
    for (int i = 0; i < count; ++i) {
        ElSampleTicket t;
        // The list runs from newest to oldest, so ids go down: 5123 for i = 0 and 5101 for i = 22.
        t.id = 5100 + count - i;
        // Seven statuses and five subjects cycle at different lengths, so no pair of them repeats
        // within 23 tickets.
        t.status = statuses[i % statuses.size()];
        // Tickets are 19 hours apart, counted back from world.historyEnd(): 5 hours for i = 0, 24
        // for i = 1, 423 for i = 22.
        t.createdAt = drawnUntil.addSecs(-3600 * (5 + i * 19));
        t.summary = subjects[i % subjects.size()];
        // Four bodies take turns: HTML, plain Arabic, none at all, and plain text with a bare "&".
        t.body = i % 4 == 0
            ? u"<p>The subscriber <b>ali.k%1</b> drops every evening.</p><p>Router restarted.</p>"_s.arg(i)
            : i % 4 == 1 ? u"المشترك يشتكي من بطء السرعة منذ يومين، اليوزر sara.m%1"_s.arg(i)
            : i % 4 == 2 ? QString()
                         : u"Please check the invoice of card %1 & refund it."_s.arg(880000 + i);
        // Drawn tickets alternate between the first two departments. Their names get outer spaces
        // here, while open() stores the name as it is.
        const TicketDepartment& d = departments()[i % 2];
        t.department = u"  "_s + d.name + u" "_s;
        t.kindId = d.kinds.first().id;
        t.lastUpdate = t.createdAt.addSecs(3600 * 3);
        // The search for "closed" catches both "Closed" and "ClosedByCustomer"; "Resolved" needs
        // its own test.
        if (t.status.toLower().contains(u"closed"_s) || t.status == u"Resolved"_s)
            t.closedAt = t.createdAt.addSecs(3600 * 20);
        // Every third ticket gets two replies, half an hour and two hours after it was made, both
        // before its last update at three hours. Each keeps its text under a different key.
        if (i % 3 == 0) {
            t.replies.append(
                {t.createdAt.addSecs(1800), u"responseBody"_s, u"<p>We are checking the line, please wait.</p>"_s});
            t.replies.append({t.createdAt.addSecs(7200), u"message"_s, u"تم إصلاح العطل، يرجى التأكد."_s});
        }
        // Only the total is set and the stars stay empty, so the first call of rate() replaces
        // this figure instead of averaging with it.
        if (t.status == u"Resolved"_s || t.status == u"Closed"_s)
            t.rating = i % 2 == 0 ? 4 : 4.5;
        t.canRate = t.status != u"New"_s;
        account.tickets.append(std::move(t));
    }
    // One above the highest drawn id, so the first new ticket is 5124.
    account.nextTicketId = 5100 + count + 1;
}

json::object ticketRow(const ElSampleTicket& t)
{
    json::object o;
    // Numbers as numbers on even tickets, as text on odd ones.
    if (t.id % 2 == 0)
        o["id"] = t.id;
    else
        o["id"] = jsonText(QString::number(t.id));
    o["status"] = jsonText(t.status);
    o["createDate"] = jsonText(ticketDate(t.createdAt));
    o["ticketSummary"] = jsonText(t.summary);
    o["ticketBody"] = jsonText(t.body);
    o["department"] = jsonText(t.department);
    json::array replies;
    for (const ElSampleTicketReply& r : t.replies) {
        json::object reply;
        reply["createDate"] = jsonText(ticketDate(r.at));
        // The key is the one stored with the reply, so replies of one ticket can differ in shape.
        reply[r.textKey.toStdString()] = jsonText(r.text);
        replies.push_back(std::move(reply));
    }
    o["responses"] = std::move(replies);
    o["lastedUpdate"] = jsonText(ticketDate(t.lastUpdate));
    o["closeDate"] = jsonText(ticketDate(t.closedAt));
    // A rating of 0 means not rated, and the key is then left out. Ticket 5120 sends 4.5 as a
    // number, ticket 5113 sends 4 as text.
    if (t.rating > 0) {
        if (t.id % 2 == 0)
            o["ticketRating"] = t.rating;
        else
            o["ticketRating"] = jsonText(QString::number(t.rating));
    }
    // Sent only when false, so a missing key means the ticket can be rated.
    if (!t.canRate)
        o["canRate"] = false;
    json::array photos;
    for (const ElSampleTicketPhoto& p : t.photos)
        photos.push_back(jsonText(p.fileName));
    // Only file names are listed, and a ticket without photos has no such key.
    if (!photos.empty())
        o["attachments"] = std::move(photos);
    return o;
}

json::array departmentsJson()
{
    json::array out;
    for (const TicketDepartment& d : departments()) {
        json::object o;
        // The department id as text on the second department, as EarthLink sometimes sends it.
        if (d.id == 4)
            o["departmentId"] = jsonText(QString::number(d.id));
        else
            o["departmentId"] = d.id;
        o["name"] = jsonText(d.name);
        // A department sends this flag only when it is closed, whereas a kind below sends it
        // either way.
        if (!d.open)
            o["canOpenTicket"] = false;
        json::array kinds;
        for (const TicketKind& k : d.kinds) {
            json::object kind;
            kind["id"] = k.id;
            kind["name"] = jsonText(k.name);
            // A kind with 0 sends no department id, so only its place under the department tells
            // where it belongs.
            if (k.departmentId != 0)
                kind["departmentId"] = k.departmentId;
            kind["canOpenTicket"] = k.open;
            kinds.push_back(std::move(kind));
        }
        o["subCategories"] = std::move(kinds);
        out.push_back(std::move(o));
    }
    return out;
}

// Points into the account's own list, so changes through it are kept. Adding a ticket can move the
// list's items, so the pointer must not be held across that.
ElSampleTicket* ticketById(ElSampleAccount& account, int id)
{
    for (ElSampleTicket& t : account.tickets)
        if (t.id == id)
            return &t;
    return nullptr;
}

// Takes a whole number, a fraction cut to its whole part (4.9 gives 4) or a number as text. A
// missing or unreadable value gives 0, which no ticket, criterion or star count uses, so the
// callers' checks refuse it.
int jsonInt(const SampleRequest& request, std::string_view key)
{
    const json::value* v = request.jsonMember(key);
    if (!v)
        return 0;
    if (v->is_int64())
        return int(v->as_int64());
    if (v->is_double())
        return int(v->as_double());
    return scalarText(*v).toInt();
}

Reply reply(World& world, ElSampleAccount& account, const SampleRequest& request)
{
    if (!request.hasJsonBody())
        return earthlinkPanelRefused(415, u"The reply is sent as JSON."_s);
    ElSampleTicket* t = ticketById(account, jsonInt(request, "TicketID"));
    if (!t)
        return earthlinkPanelRefused(404, u"No such ticket."_s);
    const QString text = request.text(u"ResponseBody").trimmed();
    if (text.isEmpty())
        return earthlinkPanelRefused(400, u"The reply is empty."_s);
    // Stored under "comment", a key that the drawn replies don't use.
    t->replies.append({world.now(), u"comment"_s, text});
    t->lastUpdate = world.now();
    // A reply reopens a closed ticket.
    if (t->status.toLower().contains(u"closed"_s)) {
        // "Resolved" doesn't contain "closed", so a reply leaves that status and its close date
        // alone.
        t->status = u"Open"_s;
        t->closedAt = {};
    }
    return earthlinkPanelOk(true);
}

Reply rate(ElSampleAccount& account, const SampleRequest& request, int id)
{
    if (!request.hasJsonBody())
        return earthlinkPanelRefused(415, u"The rating is sent as JSON."_s);
    ElSampleTicket* t = ticketById(account, id);
    // The ticket is named in both the path and the body, and the two must agree.
    if (!t || jsonInt(request, "TicketID") != id)
        return earthlinkPanelRefused(404, u"No such ticket."_s);
    if (!t->canRate)
        return earthlinkPanelRefused(400, u"This ticket can be rated once it is resolved."_s);
    const int criterion = jsonInt(request, "RateID");
    const bool known = std::any_of(
        criteria().cbegin(), criteria().cend(), [criterion](const Criterion& c) { return c.id == criterion; });
    const int stars = jsonInt(request, "Value");
    if (!known || stars < 1 || stars > 5)
        return earthlinkPanelRefused(400, u"The rating is not valid."_s);
    // Keyed by criterion, so rating the same one again replaces its stars.
    t->stars[criterion] = stars;
    t->ratingComment = request.text(u"Comment");
    double sum = 0;
    for (const int s : t->stars)
        sum += s;
    // The mean covers the criteria rated so far: 5 for speed alone gives 5, and 2 for quality
    // after it gives 3.5. The line that stores the stars ensures there is at least one, so this
    // never divides by zero.
    t->rating = sum / double(t->stars.size());
    return earthlinkPanelOk(true);
}

Reply open(World& world, ElSampleAccount& account, const SampleRequest& request)
{
    if (!request.hasFormBody() || request.header("Content-Type").toLower().indexOf("multipart/form-data") < 0)
        return earthlinkPanelRefused(415, u"A new ticket is sent as multipart form data."_s);
    const QString subject = request.text(u"TicketSummary").trimmed();
    const QString body = request.text(u"TicketBody").trimmed();
    // Both were trimmed first, so a text of spaces alone counts as missing.
    if (subject.isEmpty() || body.isEmpty())
        return earthlinkPanelRefused(400, u"The subject and the details are required."_s);
    const int kindId = request.text(u"CategoryID").toInt();
    const int departmentId = request.text(u"DepartmentID").toInt();
    const TicketDepartment* department = nullptr;
    const TicketKind* kind = nullptr;
    for (const TicketDepartment& d : departments())
        for (const TicketKind& k : d.kinds)
            if (k.id == kindId) {
                department = &d;
                kind = &k;
            }
    // Kind and department are set together, so testing kind first also guards the department
    // pointer. The id sent is compared with the department that holds the kind, which works for
    // kinds whose own departmentId is 0: kind 41 must come with department 4.
    if (!kind || !kind->open || !department->open || department->id != departmentId)
        return earthlinkPanelRefused(400, u"This kind of ticket cannot be opened."_s);
    QList<ElSampleTicketPhoto> photos;
    // Files under other field names are ignored, and of a photo only its name and size are kept.
    for (const SampleRequest::FilePart& f : request.files())
        if (f.field == u"Attachments"_s)
            photos.append({f.fileName, f.content.size()});
    if (photos.size() > 3)
        return earthlinkPanelRefused(400, u"At most three photos."_s);
    ElSampleTicket t;
    // Taken after the last check, so a refused request uses up no id.
    t.id = account.nextTicketId++;
    t.status = u"New"_s;
    t.createdAt = world.now();
    t.lastUpdate = world.now();
    t.summary = subject;
    t.body = body;
    t.department = department->name;
    t.kindId = kindId;
    t.canRate = false;
    t.photos = std::move(photos);
    // Goes to the front to keep the list newest first. The ticket has been moved from by then, so
    // the reply reads the id back from the list.
    account.tickets.prepend(std::move(t));
    return earthlinkPanelOk(account.tickets.first().id);
}

} // namespace

// Draws the tickets first, so a lookup works even before any ticket call. Null for an unknown id.
const ElSampleTicket* earthlinkSampleTicket(World& world, ElSampleAccount& account, int id)
{
    seedTickets(world, account);
    return ticketById(account, id);
}

std::optional<Reply> answerEarthlinkTickets(
    World& world, ElSampleAccount& account, const QString& path, const SampleRequest& request)
{
    if (!path.startsWith(u"ticket/"_s))
        return std::nullopt;
    // Has to come before the helpers, which neither draw the tickets nor check that they are
    // there.
    seedTickets(world, account);
    const bool post = request.method() == "POST";
    if (path == u"ticket/categories"_s && !post)
        return earthlinkPanelOk(departmentsJson());
    if (path == u"ticket/GetRates"_s && !post) {
        json::array out;
        for (const Criterion& c : criteria()) {
            json::object o;
            // The second criterion leaves its stars to the defaults.
            o["id"] = c.id == 2 ? json::value(jsonText(u"2"_s)) : json::value(c.id);
            o["name"] = jsonText(c.name);
            if (c.id == 1) {
                o["min"] = 1;
                o["max"] = 5;
            }
            out.push_back(std::move(o));
        }
        return earthlinkPanelOk(std::move(out));
    }
    // A POST although it only reads.
    if (path == u"ticket/all"_s && post) {
        QList<json::object> rows;
        for (const ElSampleTicket& t : account.tickets)
            rows.append(ticketRow(t));
        return earthlinkPage(rows, request);
    }
    if (path == u"ticket/addresponse"_s && post)
        return reply(world, account, request);
    if (path.startsWith(u"ticket/rateTicket/"_s) && post) {
        // Tells a bad number from a real id: "ticket/rateTicket/abc" gets a 404 without reaching
        // rate().
        bool ok = false;
        const int id = path.mid(QStringLiteral("ticket/rateTicket/").size()).toInt(&ok);
        return ok ? rate(account, request, id) : earthlinkPanelRefused(404, u"No such ticket."_s);
    }
    if (path == u"ticket/new"_s && post)
        return open(world, account, request);
    // A known ticket path with the wrong method ends here too.
    return std::nullopt;
}

} // namespace orvex::sample
