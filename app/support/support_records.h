#pragma once

#include "app/base/json.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace orvex {

// One support ticket of a manager to the maker's staff.
struct SupportTicket
{
    QString id;
    QString adminId;
    QString adminName; // shown in the staff's view only
    QString category;
    QString subject;
    QString body;
    QString status = QStringLiteral("open");
    QString createdAt; // as the backend writes it
    QString updatedAt;
    qint64 unreadCount = 0; // replies of the other side the viewer has not seen

    static SupportTicket fromJson(const JsonObject& json);
    bool operator==(const SupportTicket&) const = default;
};

struct SupportTicketList
{
    QList<SupportTicket> tickets; // in the reply's order
    qint64 openCount = 0;

    static SupportTicketList fromJson(const JsonObject& json);
    bool operator==(const SupportTicketList&) const = default;
};

// One message of a ticket's chat.
struct SupportReply
{
    QString id;
    QString authorRole;
    QString body;
    QString createdAt; // compared as text with the other side's seen stamp

    static SupportReply fromJson(const JsonObject& json);
    // From the staff ("super_admin"); anything else is the manager's.
    bool isFromStaff() const { return authorRole == u"super_admin"; }
    bool operator==(const SupportReply&) const = default;
};

struct SupportTicketThread
{
    SupportTicket ticket;
    QList<SupportReply> replies; // oldest first

    static SupportTicketThread fromJson(const JsonObject& json);
};

struct SupportPollResult
{
    QList<SupportReply> replies;
    QString status = QStringLiteral("open");
    QString otherSeenAt; // empty: the other side has seen nothing
    bool otherTyping = false;

    static SupportPollResult fromJson(const JsonObject& json);
};

// What a reply's answer says: the stored reply when it came as an object, and the ticket's state
// after it when given.
struct SupportReplyOutcome
{
    std::optional<SupportReply> reply;
    std::optional<QString> status;

    static SupportReplyOutcome fromJson(const JsonObject& json);
};

// The categories, in the order the new-ticket sheet offers them; any other text reads as the last.
inline constexpr std::array<const char*, 3> kSupportCategories{"system_issue", "server_issue", "general_inquiry"};
QString normalizedSupportCategory(const QString& category);
QString supportCategoryTextKey(const QString& category);

// The states, in the order of the staff's chips and the manage sheet; any text but the first two
// shows as "resolved" (the staff's filter still compares the exact text).
inline constexpr std::array<const char*, 3> kSupportStatuses{"open", "in_progress", "resolved"};
QString shownSupportStatus(const QString& status);
QString supportStatusTextKey(const QString& status);

// "2025-03-07 02:05 PM": the time as written (no zone conversion), "/" read as "-", a blank allowed
// for the "T"; a text that is no date comes back as it is. Shown left to right.
QString formatSupportTime(const QString& language, const QString& text);

// Whether a poll's replies differ from the held ones: another count, or another id of the last.
bool supportChatChanged(const QList<SupportReply>& held, const QList<SupportReply>& polled);
// A blue double tick on my reply: the other side's seen stamp is set and not before the reply.
bool supportReplySeen(const SupportReply& reply, const QString& otherSeenAt);

} // namespace orvex
