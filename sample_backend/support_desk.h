#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace orvex::sample {

// One message of a support ticket's chat.
struct SupportMessage
{
    qint64 id = 0;
    qint64 authorId = 0;
    QString authorRole; // "super_admin" for the staff, else the manager's role
    QString body;
    QDateTime createdAt;
};

// A manager's support ticket with its chat, each side's seen stamp and typing deadline.
struct SupportTicketRecord
{
    qint64 id = 0;
    qint64 adminId = 0;
    QString category;
    QString subject;
    QString body;
    QString status = QStringLiteral("open");
    QDateTime createdAt;
    QDateTime updatedAt;
    QList<SupportMessage> messages;
    QDateTime managerSeenAt; // invalid: never
    QDateTime staffSeenAt;
    QDateTime managerTypingUntil;
    QDateTime staffTypingUntil;
};

// The tickets between the managers and the maker's staff (support_area.cpp), seeded on first use.
struct SupportDesk
{
    bool seeded = false;
    QList<SupportTicketRecord> tickets;
    qint64 lastTicketId = 0;
    qint64 lastMessageId = 0;
};

} // namespace orvex::sample
