// Support tickets between the managers and the maker's staff: support/list, details, poll, create,
// reply and manage. The sample manager starts with three tickets (one the staff answered that he
// has not read, the staff typing in it until they send; one in progress; one resolved); manage is
// the staff's alone. Stamps are written "yyyy-MM-dd HH:mm:ss", so that they compare as text.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Both limits are checked after trimming and count QString units (UTF-16), not bytes. The limit
// itself still passes: a subject of 120 is accepted, one of 121 is refused.
constexpr int kSubjectLimit = 120;
constexpr int kBodyLimit = 3000;
// A typing flag lasts a little longer than the program's 3 s between polls.
constexpr int kTypingSeconds = 5;

// An invalid time becomes an empty string, which is how a side that has never looked reaches the
// client. Fractions of a second are dropped here, while the unread count compares the full
// QDateTime values.
QString supportStamp(const QDateTime& at)
{
    return at.isValid() ? at.toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
}

// Takes the first staff user in the world's order. Null means there is none, and seedSupportDesk
// then leaves the desk without tickets.
const User* supportStaffOf(World& world)
{
    for (const User& u : world.users())
        if (u.isStaff())
            return &u;
    return nullptr;
}

// Message ids come from one counter for the whole desk, so they are unique across tickets, not
// just within one. The author's role is copied into the message because the unread count later
// tells the two sides apart by it. The returned reference points into ticket.messages and holds
// only until that list changes again.
SupportMessage& addSupportMessage(
    SupportDesk& desk, SupportTicketRecord& ticket, const User& author, const QString& body, const QDateTime& at)
{
    SupportMessage m;
    m.id = ++desk.lastMessageId;
    m.authorId = author.id;
    m.authorRole = author.role;
    m.body = body;
    m.createdAt = at;
    ticket.messages.append(m);
    ticket.updatedAt = at;
    return ticket.messages.last();
}

void seedSupportDesk(World& world)
{
    SupportDesk& desk = world.supportDesk;
    if (desk.seeded)
        return;
    // Set before the users are looked up, so seeding is tried just once. It also keeps a deleted
    // sample ticket from coming back on the next call.
    desk.seeded = true;
    const User* manager = world.userByUsername(u"manager"_s);
    const User* staff = supportStaffOf(world);
    if (!manager || !staff)
        return;
    const QDateTime now = world.now();
    // Returns a reference into desk.tickets. The next append may move the elements, so each sample
    // ticket must be finished before this is called for the following one.
    const auto ticket = [&](const QString& category, const QString& subject, const QString& body, const QString& status,
                            qint64 hoursAgo) -> SupportTicketRecord& {
        SupportTicketRecord t;
        t.id = ++desk.lastTicketId;
        t.adminId = manager->id;
        t.category = category;
        t.subject = subject;
        t.body = body;
        t.status = status;
        t.createdAt = now.addSecs(-hoursAgo * 3600);
        // A starting value only: each addSupportMessage below moves updatedAt to that message's
        // time, so the messages have to be added oldest first.
        t.updatedAt = t.createdAt;
        desk.tickets.append(t);
        return desk.tickets.last();
    };
    SupportTicketRecord& open = ticket(u"system_issue"_s, u"لا تظهر ديون الراوتر الثاني"_s,
        u"منذ صباح اليوم لا تظهر ديون مشتركي الراوتر الثاني في الصفحة، مع أن الراوتر متصل."_s, u"open"_s, 5);
    addSupportMessage(
        desk, open, *staff, u"أهلاً، نراجع الراوتر الآن. هل غيّرت كلمة مرور الـ API مؤخراً؟"_s, now.addSecs(-4 * 3600));
    addSupportMessage(desk, open, *manager, u"لا، لم أغيّر شيئاً."_s, now.addSecs(-3 * 3600 - 1800));
    // The same moment as the manager's answer, 3.5 hours ago. Unread needs a strictly later
    // message, so the staff have 0 unread here.
    open.staffSeenAt = now.addSecs(-3 * 3600 - 1800);
    addSupportMessage(
        desk, open, *staff, u"وجدنا السبب: انتهت شهادة الاتصال. جدّدناها، جرّب الآن من فضلك."_s, now.addSecs(-3600));
    addSupportMessage(desk, open, *staff, u"إن بقيت المشكلة أرسل لنا صورة من الشاشة."_s, now.addSecs(-3500));
    // The manager last looked 3.5 hours ago. The staff message from 4 hours ago is read, those
    // from 3600 and 3500 seconds ago are not, so his unread_count starts at 2.
    open.managerSeenAt = now.addSecs(-3 * 3600 - 1800);
    // The staff are writing in it until they send.
    open.staffTypingUntil = now.addYears(1);
    SupportTicketRecord& progress = ticket(u"server_issue"_s, u"Router 3 drops every night at 2 AM"_s,
        u"The API connection of my third router drops each night around 2 AM and comes back at 2:20."_s,
        u"in_progress"_s, 30);
    addSupportMessage(
        desk, progress, *staff, u"Thanks, we are watching the connection tonight."_s, now.addSecs(-26 * 3600));
    // One hour after the staff's message of 26 hours ago, so the manager has nothing unread in
    // this ticket.
    progress.managerSeenAt = now.addSecs(-25 * 3600);
    progress.staffSeenAt = progress.createdAt;
    SupportTicketRecord& done = ticket(u"general_inquiry"_s, u"How do I add a collector?"_s,
        u"Where do I give a collector the right to send WhatsApp messages?"_s, u"resolved"_s, 96);
    addSupportMessage(desk, done, *staff, u"In the collectors manager: open the collector and turn on Send messages."_s,
        now.addSecs(-95 * 3600));
    addSupportMessage(desk, done, *manager, u"Found it, thank you!"_s, now.addSecs(-94 * 3600));
    done.managerSeenAt = now.addSecs(-94 * 3600);
    done.staffSeenAt = now.addSecs(-93 * 3600);
}

// The ticket the caller may see: his own, or any for the staff.
SupportTicketRecord* supportTicketFor(const Call& call)
{
    seedSupportDesk(call.world);
    // A missing or non-numeric ticket_id turns into 0. Ids start at 1, so that finds no ticket.
    const qint64 id = call.text(u"ticket_id").toLongLong();
    for (SupportTicketRecord& t : call.world.supportDesk.tickets)
        if (t.id == id && (call.user->isStaff() || t.adminId == call.user->id))
            return &t;
    // Another manager's ticket gives the same null as one that does not exist, so the callers'
    // "not found" does not reveal which it was. A pointer that was found stays good only while
    // desk.tickets is unchanged.
    return nullptr;
}

json::object supportMessageJson(const SupportTicketRecord& ticket, const SupportMessage& m)
{
    json::object o;
    o["id"] = m.id;
    o["ticket_id"] = ticket.id;
    o["author_id"] = m.authorId;
    o["author_role"] = text(m.authorRole);
    o["body"] = text(m.body);
    o["created_at"] = text(supportStamp(m.createdAt));
    return o;
}

// Gives the whole chat in the order it was appended, not just what is new since the last call.
json::array supportMessagesJson(const SupportTicketRecord& ticket)
{
    json::array list;
    for (const SupportMessage& m : ticket.messages)
        list.push_back(supportMessageJson(ticket, m));
    return list;
}

json::object supportTicketJson(World& world, const SupportTicketRecord& t, const User& viewer)
{
    json::object o;
    o["id"] = t.id;
    o["admin_id"] = t.adminId;
    // The ticket holds only the manager's id. If that user is no longer found, the name is sent
    // empty and the ticket is still listed.
    const User* admin = world.userById(t.adminId);
    o["admin_name"] = text(admin ? admin->displayName : QString());
    o["category"] = text(t.category);
    o["subject"] = text(t.subject);
    o["body"] = text(t.body);
    o["status"] = text(t.status);
    o["created_at"] = text(supportStamp(t.createdAt));
    o["updated_at"] = text(supportStamp(t.updatedAt));
    // The other side's messages after the viewer's seen stamp.
    const QDateTime seen = viewer.isStaff() ? t.staffSeenAt : t.managerSeenAt;
    // A message counts when exactly one of author and viewer is staff, so nobody's own side is
    // counted. With no valid seen stamp, all the other side's messages count. The ticket's opening
    // body is not a message, so a new ticket shows the staff 0 unread.
    qint64 unread = 0;
    for (const SupportMessage& m : t.messages)
        if ((m.authorRole == u"super_admin") != viewer.isStaff() && (!seen.isValid() || m.createdAt > seen))
            ++unread;
    o["unread_count"] = unread;
    return o;
}

// Moves the viewer's own stamp only; the other side gets it as other_seen_at when polling.
// Details, poll and reply call this, but the list does not, so listing tickets leaves them unread.
void markSupportSeen(SupportTicketRecord& t, const User& viewer, const QDateTime& now)
{
    (viewer.isStaff() ? t.staffSeenAt : t.managerSeenAt) = now;
}

Reply supportList(const Call& call)
{
    seedSupportDesk(call.world);
    json::array tickets;
    // Counts only the tickets this caller may see, and only status "open": one in progress is left
    // out. With the untouched sample tickets the result is 1.
    qint64 open = 0;
    // Newest first, as the backend lists them.
    QList<const SupportTicketRecord*> shown;
    for (const SupportTicketRecord& t : call.world.supportDesk.tickets)
        if (call.user->isStaff() || t.adminId == call.user->id)
            shown.append(&t);
    // The sort is stable, so tickets created at the same moment keep their order in the desk.
    std::stable_sort(shown.begin(), shown.end(),
        [](const SupportTicketRecord* a, const SupportTicketRecord* b) { return a->createdAt > b->createdAt; });
    for (const SupportTicketRecord* t : shown) {
        tickets.push_back(supportTicketJson(call.world, *t, *call.user));
        if (t->status == u"open")
            ++open;
    }
    json::object data;
    data["tickets"] = std::move(tickets);
    data["open_count"] = open;
    return Reply::success(std::move(data));
}

Reply supportDetails(const Call& call)
{
    SupportTicketRecord* t = supportTicketFor(call);
    if (!t)
        return Reply::notFound(u"Ticket not found."_s);
    json::object data;
    // Built before markSupportSeen, so unread_count still tells what was new on opening. With the
    // stamp moved first, the sample ticket would report 0 instead of 2.
    data["ticket"] = supportTicketJson(call.world, *t, *call.user);
    data["replies"] = supportMessagesJson(*t);
    markSupportSeen(*t, *call.user, call.world.now());
    return Reply::success(std::move(data));
}

Reply supportPoll(const Call& call)
{
    SupportTicketRecord* t = supportTicketFor(call);
    if (!t)
        return Reply::notFound(u"Ticket not found."_s);
    const QDateTime now = call.world.now();
    const bool staff = call.user->isStaff();
    // A reference, so the assignment below changes the ticket itself. An invalid deadline sorts
    // before any valid one, so std::max takes the new time. Typing polls at 12:00:00 and 12:00:03
    // set 12:00:05 and then 12:00:08; without another one the flag lapses by itself.
    QDateTime& mineTyping = staff ? t->staffTypingUntil : t->managerTypingUntil;
    // A seeded deadline far ahead stands until the staff send; a poll's own lasts a moment.
    if (call.text(u"typing") == u"1")
        mineTyping = std::max(mineTyping, now.addSecs(kTypingSeconds));
    // Every poll marks the chat as read, whether or not the caller is typing.
    markSupportSeen(*t, *call.user, now);
    const QDateTime otherTyping = staff ? t->managerTypingUntil : t->staffTypingUntil;
    json::object data;
    data["replies"] = supportMessagesJson(*t);
    data["status"] = text(t->status);
    data["other_seen_at"] = text(supportStamp(staff ? t->managerSeenAt : t->staffSeenAt));
    data["other_typing"] = otherTyping.isValid() && otherTyping > now;
    return Reply::success(std::move(data));
}

Reply supportCreate(const Call& call)
{
    if (call.user->isStaff())
        return Reply::forbidden(u"The support team does not open tickets."_s);
    // Seeding has to come before the id is taken. The sample tickets then hold 1 to 3 and the
    // first created one gets 4.
    seedSupportDesk(call.world);
    // Trimming comes before the checks, so a text of blanks counts as empty and outer blanks do
    // not use up the limits.
    const QString category = call.text(u"category").trimmed();
    const QString subject = call.text(u"subject").trimmed();
    const QString body = call.text(u"body").trimmed();
    if (category != u"system_issue" && category != u"server_issue" && category != u"general_inquiry")
        return Reply::unprocessable(u"Unknown category."_s);
    if (subject.isEmpty() || body.isEmpty())
        return Reply::unprocessable(u"The subject and the description are required."_s);
    if (subject.size() > kSubjectLimit || body.size() > kBodyLimit)
        return Reply::unprocessable(u"The subject or the description is too long."_s);
    SupportDesk& desk = call.world.supportDesk;
    SupportTicketRecord t;
    t.id = ++desk.lastTicketId;
    t.adminId = call.user->id;
    t.category = category;
    t.subject = subject;
    t.body = body;
    // One reading of the clock serves all three stamps. staffSeenAt stays invalid, and the status
    // keeps the record's default, "open".
    t.createdAt = t.updatedAt = t.managerSeenAt = call.world.now();
    desk.tickets.append(t);
    json::object data;
    data["ticket_id"] = t.id;
    return Reply::success(std::move(data), u"Ticket created."_s);
}

Reply supportReply(const Call& call)
{
    SupportTicketRecord* t = supportTicketFor(call);
    if (!t)
        return Reply::notFound(u"Ticket not found."_s);
    const bool staff = call.user->isStaff();
    const bool close = call.text(u"close") == u"1";
    const QString body = call.text(u"body").trimmed();
    if (close && !staff)
        return Reply::forbidden(u"Only the support team closes tickets."_s);
    // Only the manager is stopped here. The staff may still write in a resolved ticket, and their
    // reply leaves it resolved.
    if (!staff && t->status == u"resolved")
        return Reply::unprocessable(u"This ticket is resolved. Open a new ticket."_s);
    // Closing needs no text: with an empty body the ticket is resolved and no message is added.
    if (body.isEmpty() && !close)
        return Reply::missingField(u"body"_s);
    if (body.size() > kBodyLimit)
        return Reply::unprocessable(u"The reply is too long."_s);
    const QDateTime now = call.world.now();
    json::object data;
    if (!body.isEmpty()) {
        const SupportMessage& m = addSupportMessage(call.world.supportDesk, *t, *call.user, body, now);
        data["reply"] = supportMessageJson(*t, m);
    }
    (staff ? t->staffTypingUntil : t->managerTypingUntil) = QDateTime();
    // Closing wins over the other change. Otherwise a staff reply moves "open" to "in_progress",
    // while a manager's reply never changes the status.
    if (close)
        t->status = u"resolved"_s;
    else if (staff && t->status == u"open")
        t->status = u"in_progress"_s;
    // addSupportMessage has already set this when there was a body; closing without one relies on
    // this line.
    t->updatedAt = now;
    markSupportSeen(*t, *call.user, now);
    data["status"] = text(t->status);
    return Reply::success(std::move(data));
}

Reply supportManage(const Call& call)
{
    SupportTicketRecord* t = supportTicketFor(call);
    if (!t)
        return Reply::notFound(u"Ticket not found."_s);
    const QString action = call.text(u"action");
    if (action == u"delete") {
        // Copied first because t points into the list that removeIf is about to change.
        const qint64 id = t->id;
        call.world.supportDesk.tickets.removeIf([id](const SupportTicketRecord& r) { return r.id == id; });
        return Reply::success({}, u"Ticket deleted."_s);
    }
    if (action != u"set_status")
        return Reply::badRequest(u"Unknown action."_s);
    // Any of the three may follow any other. Setting a resolved ticket back to "open" lets its
    // manager reply again.
    const QString status = call.text(u"status");
    if (status != u"open" && status != u"in_progress" && status != u"resolved")
        return Reply::unprocessable(u"Unknown status."_s);
    t->status = status;
    t->updatedAt = call.world.now();
    json::object data;
    data["status"] = text(status);
    return Reply::success(std::move(data), u"Status changed."_s);
}

} // namespace

void addSupportRoutes(Routes& routes)
{
    routes.get(u"orvex-api/support/list.php"_s, Access::manager, supportList);
    // Although a GET, this changes the ticket: it moves the caller's seen stamp.
    routes.get(u"orvex-api/support/details.php"_s, Access::manager, supportDetails);
    routes.post(u"orvex-api/support/poll.php"_s, Access::manager, supportPoll);
    routes.post(u"orvex-api/support/create.php"_s, Access::manager, supportCreate);
    routes.post(u"orvex-api/support/reply.php"_s, Access::manager, supportReply);
    // supportManage does not check the role itself. Access::staff is what keeps a manager from
    // deleting his own ticket, which supportTicketFor would find for him.
    routes.post(u"orvex-api/support/manage.php"_s, Access::staff, supportManage);
}

} // namespace orvex::sample
