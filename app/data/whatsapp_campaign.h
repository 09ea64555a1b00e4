#pragma once

#include "app/base/json.h"
#include "app/debts/debts_snapshot.h"

#include <QHash>
#include <QList>
#include <QString>

namespace orvex {

// One recipient of a debt-reminder campaign, in the short keys the start request uses too.
struct CampaignRecipient
{
    QString username; // "u"
    QString name; // "n"
    QString phone; // "p"
    QString state = QStringLiteral("waiting"); // "s"
    QString error; // "e"

    static CampaignRecipient fromJson(const JsonObject& json);
    // The name shown for him: the name, else the user name.
    QString shownName() const { return name.isEmpty() ? username : name; }
    bool operator==(const CampaignRecipient&) const = default;
};

// A campaign as the backend reports it; the backend paces the sending and keeps every state.
struct WhatsAppCampaign
{
    QString id;
    QString status = QStringLiteral("done");
    QString note;
    qint64 total = 0;
    QHash<QString, qint64> counts;
    QList<CampaignRecipient> items;

    static WhatsAppCampaign fromJson(const JsonObject& json);
    bool isRunning() const { return status == u"running"; }
    qint64 count(const QString& state) const { return counts.value(state, 0); }
    // Waiting and queued: the messages still to go.
    qint64 remaining() const { return count(QStringLiteral("waiting")) + count(QStringLiteral("queued")); }
    // (total - remaining) / total; 0 without recipients.
    double progress() const;
    bool operator==(const WhatsAppCampaign&) const = default;
};

// How the screens tint a send state or a campaign's status line.
enum class CampaignTone { green, accent, red, amber, grey };

// A send state's row label, chip label ("Sending" without the dots) and tone; unknown states read as
// waiting.
QString campaignStateLabel(const QString& state, const QString& language);
QString campaignChipLabel(const QString& state, const QString& language);
CampaignTone campaignStateTone(const QString& state);
// The states the summary counts, in chip order.
const QStringList& campaignCountedStates();
// A recipient's error code as his detail line; empty for a code without text.
QString campaignErrorText(const QString& error, const QString& language);

// The campaign's status line and its tone.
struct CampaignStatusLine
{
    QString text;
    CampaignTone tone = CampaignTone::green;
};
CampaignStatusLine campaignStatusLine(const WhatsAppCampaign& campaign, const QString& language);

// One recipient of the start request: user name, shown name, the phone as the debts list gave it and
// the finished message.
struct CampaignOutgoing
{
    QString username;
    QString name;
    QString phone;
    QString message;
};
// The "recipients" field: a JSON array of {u, n, p, m} in list order.
QString campaignRecipientsJson(const QList<CampaignOutgoing>& recipients);

// The reminder for one debtor: one "label: amount currency" line per unpaid item, filled into the
// canonical form of `templateText`, trimmed.
QString buildReminderMessage(const Debtor& debtor, const QString& templateText, const QString& language);
// The same with the template already canonical and the texts of the language looked up once (the
// start request builds thousands).
QString reminderMessageFor(
    const Debtor& debtor, const QString& canonicalTemplate, const QString& currency, const QString& specialNote);

// "about N min" / "about N h" for n messages at the backend's pace; empty below 1.
QString estimateSendingTime(qint64 messages, const QString& language);

} // namespace orvex
