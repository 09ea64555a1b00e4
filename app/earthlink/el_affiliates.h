#pragma once

// The reseller's affiliates and balance transfers: the affiliate list requests, the permission and
// the activity log's first page, the transfer itself, the affiliates page's state without its
// widgets and the send sheet's checks; and the choices and request of moving a run of prepaid
// cards to another affiliate. Failures are the client's EarthlinkErrors.

#include "app/base/json.h"
#include "app/earthlink/el_paged_list.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class EarthlinkClient;

QCoro::Task<QList<JsonObject>> fetchAffiliateGroup(std::shared_ptr<EarthlinkClient> client);
QCoro::Task<QList<JsonObject>> fetchSubAffiliates(std::shared_ptr<EarthlinkClient> client);
QCoro::Task<QList<JsonObject>> fetchTransferTargets(std::shared_ptr<EarthlinkClient> client);
// The answer when it is an object, else an empty one.
QCoro::Task<JsonObject> fetchPermissions(std::shared_ptr<EarthlinkClient> client);
// "log/audit" from `start`: its rows and total (the rows' number without one).
QCoro::Task<ElListPage> fetchAuditLog(std::shared_ptr<EarthlinkClient> client, int rowCount, qint64 start = 0);
// Not repeated once it may have reached EarthLink: a time-out after sending is an unknown outcome.
QCoro::Task<> transferBalance(
    std::shared_ptr<EarthlinkClient> client, qint64 amount, QString depositPassword, qint64 targetIndex);

// An affiliate cards can be moved to, from the affiliates list or the sub-affiliates list.
struct AffiliateChoice
{
    qint64 index = 0;
    QString name;
    bool isSub = false;
    bool operator==(const AffiliateChoice&) const = default;
};
// The affiliates, then the sub-affiliates (their failure gives none), rows without index skipped.
QCoro::Task<QList<AffiliateChoice>> fetchAffiliateChoices(std::shared_ptr<EarthlinkClient> client);
QList<AffiliateChoice> readAffiliateChoices(const QList<JsonObject>& affiliates, const QList<JsonObject>& subs);
// Type 1 for an affiliate, 2 for a sub-affiliate. Not repeated once it may have reached EarthLink.
QCoro::Task<> requestCardAffiliateChange(
    std::shared_ptr<EarthlinkClient> client, int affiliateType, qint64 count, QString firstSerial, qint64 target);

// A counter's text: a number's whole part, a text read as a whole number, else "—".
QString elCounterText(const JsonObject& row, std::string_view key);
// The row's "affiliateIndex" as a whole number.
std::optional<qint64> elAffiliateIndexOf(const JsonObject& row);
// The digits of the amount field read as a whole number; 0 when none or too long.
qint64 sendAmountValue(const QString& text);
// The first failed check of the send sheet (no target, no amount, a target without index); empty
// when the transfer may be confirmed.
QString sendBalanceCheck(const QString& lang, const std::optional<JsonObject>& selected, const QString& amountText);
// The card affiliate form's check, its number read (0 when not a whole number) and the confirmation.
qint64 cardCountValue(const QString& text);
QString cardAffiliateCheck(
    const QString& lang, const QString& serial, const QString& count, const std::optional<AffiliateChoice>& target);
QString cardAffiliateMessage(const QString& lang, qint64 count, const QString& serial, const QString& name);

// One card of the affiliates page: a target, a sub-affiliate of the group or one outside it.
struct ElAffiliateCard
{
    QString name;
    QString subtitle;
    QList<std::pair<QString, QString>> stats;
    // Set when balance may be sent from the card: the target row it opens the sheet with.
    std::optional<JsonObject> sendTarget;
};

class ElAffiliatesState final : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<std::shared_ptr<EarthlinkClient>()> client;
        // Re-reads the balance; started after every load that applied.
        std::function<void()> refreshSession;
    };

    explicit ElAffiliatesState(Hooks hooks, QObject* parent = nullptr);

    const std::optional<QList<JsonObject>>& group() const { return m_group; }
    const QList<JsonObject>& subAffiliates() const { return m_subs; }
    const QList<JsonObject>& targets() const { return m_targets; }
    const QList<JsonObject>& recentTransfers() const { return m_recent; }
    std::optional<bool> canTransfer() const { return m_canTransfer; }
    QString error() const { return m_error; }
    bool loading() const { return m_running > 0; }

    // The five reads at once; only the affiliate group's failure fails the load. A newer load
    // supersedes an older one still running.
    QCoro::Task<> load();

    // The reseller's own test credit (the group's first row), none when not given.
    std::optional<qint64> ownTests() const;
    bool sendEnabled() const { return m_canTransfer != false && !m_targets.isEmpty(); }
    QList<ElAffiliateCard> targetCards() const;
    // The group's rows after the first, then the sub-affiliates outside the group by name only.
    QList<ElAffiliateCard> subAffiliateCards(const QString& lang) const;

signals:
    void changed();

private:
    Hooks m_hooks;
    std::optional<QList<JsonObject>> m_group;
    QList<JsonObject> m_subs;
    QList<JsonObject> m_targets;
    QList<JsonObject> m_recent;
    std::optional<bool> m_canTransfer;
    QString m_error;
    quint64 m_generation = 0;
    int m_running = 0;
};

} // namespace orvex
