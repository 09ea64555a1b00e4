/*
 * Finds the unpaid month a sale has produced among the backend's debts and turns it into the texts
 * of an ElSaleDebt. loadSaleDebt drives the work: it starts a session refresh, asks for the
 * subscriber's expiry, then in each try runs the debts sync, fetches the snapshot and hands it to
 * findSaleMonthDebt, which itself waits for nothing. The context and the session can go away
 * during a wait, so both are held weakly and tested again before the session is used.
 */
#include "app/earthlink/el_after_sale.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/debts/debts_api.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_session.h"

#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The first space becomes the "T" of an ISO time, so "yyyy-MM-dd HH:mm:ss" can be read as one. A
// missing or unreadable text gives none, and the item carrying it is passed over.
std::optional<QDateTime> activationTime(const std::optional<QString>& text)
{
    QString t = text.value_or(QString());
    if (const qsizetype space = t.indexOf(u' '); space >= 0)
        t[space] = u'T';
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(t, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// `target` must already be in small letters, since just the listed name is folded here. The result
// points into `listed` and holds good while that list stays unchanged.
const ElSubscriber* listedNamed(const QList<ElSubscriber>& listed, const QString& target)
{
    for (const ElSubscriber& s : listed)
        if (s.userId.toLower() == target)
            return &s;
    return nullptr;
}

} // namespace

QString saleAmountText(double amountK)
{
    // Written as a negation so that NaN gives the empty text too.
    if (!(amountK > 0))
        return {};
    // Below 9.0e15 a whole double is exact and fits a qint64: 25.0 becomes "25", while 25.5 goes
    // on to the 15-digit form and stays "25.5".
    if (amountK == std::floor(amountK) && amountK < 9.0e15)
        return QString::number(qint64(amountK));
    return QString::number(amountK, 'g', 15);
}

std::optional<ElSaleDebt> findSaleMonthDebt(const QList<Debtor>& debtors, const ElSaleLookup& lookup)
{
    const QString target = lookup.username.toLower();
    // For a sale at 12:00:00 an activation from 11:58:00 on is accepted, so clocks that differ a
    // little do not hide the new month.
    const QDateTime since = lookup.saleTime.addSecs(-120);
    const Debtor* keptDebtor = nullptr;
    const DebtItem* kept = nullptr;
    QDateTime keptAt;
    for (const Debtor& debtor : debtors) {
        // For "ali" this takes "ali" and "ali~2" but not "ali2", as the "~" belongs to the prefix
        // compared.
        const QString name = debtor.username.toLower();
        if (name != target && !name.startsWith(target + u'~'))
            continue;
        for (const DebtItem& item : debtor.unpaidItems) {
            if (item.type != u"monthly"_s)
                continue;
            const std::optional<QDateTime> at = activationTime(item.activationDate);
            if (!at || *at < since)
                continue;
            // Strictly later, so of two items with the same time the one met first stays.
            if (!kept || *at > keptAt) {
                kept = &item;
                keptDebtor = &debtor;
                keptAt = *at;
            }
        }
    }
    if (!kept)
        return std::nullopt;
    const ElSubscriber* listed = listedNamed(lookup.listed, target);
    ElSaleDebt out;
    out.routerId = lookup.routerId;
    out.username = keptDebtor->username;
    out.displayName = keptDebtor->displayName;
    if (out.displayName.isEmpty())
        out.displayName = listed ? listed->displayName : lookup.username;
    out.monthKey = kept->monthKey.value_or(QString());
    if (out.monthKey.isEmpty())
        out.monthKey = lookup.now.toString(u"yyyy-MM"_s);
    out.amountText = saleAmountText(kept->amountK);
    const std::optional<QDateTime> expiry = lookup.detailExpiry ? lookup.detailExpiry
        : listed                                                ? listed->expiresAt
                                                                : std::nullopt;
    if (expiry && expiry->isValid())
        out.expiryText = expiry->toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return out;
}

namespace {

QCoro::Task<std::optional<QDateTime>> readDetailExpiry(std::shared_ptr<EarthlinkClient> client, qint64 index)
{
    std::optional<QDateTime> out;
    try {
        auto reading = client->getJson(u"user/"_s + QString::number(index));
        const JsonValue answer = co_await reading;
        if (answer.is_object())
            out = readElSubscriber(answer.as_object()).expiresAt;
    } catch (const EarthlinkError&) {
        // The list row's expiry stands in.
    }
    co_return out;
}

QCoro::Task<bool> syncCaught(ElSalesHooks hooks)
{
    // Without a hook there is nothing to wait for, which counts as done. A sync that throws gives
    // false and costs loadSaleDebt that try.
    if (!hooks.debtsSync)
        co_return true;
    try {
        auto syncing = hooks.debtsSync(true);
        co_await syncing;
    } catch (const std::exception&) {
        co_return false;
    }
    co_return true;
}

} // namespace

QCoro::Task<std::optional<ElSaleDebt>> loadSaleDebt(
    ElSalesHooks hooks, QString username, QDateTime saleTime, const QObject* context)
{
    QPointer<const QObject> alive(context);
    EarthlinkSession* session = hooks.session ? hooks.session() : nullptr;
    if (!session)
        co_return std::nullopt;
    QPointer<EarthlinkSession> sessionAlive(session);
    // Not waited for: the subscribers read just below may still be the old ones, and each try
    // copies the session's list anew to pick up a refreshed one.
    detach(session->refresh());
    const QString target = username.toLower();
    std::optional<QDateTime> detailExpiry;
    // The pointer into the session's list is used up before the wait, since a refresh may change
    // that list meanwhile.
    if (const ElSubscriber* listed = listedNamed(session->state().subscribers, target)) {
        auto reading = readDetailExpiry(session->client(), listed->userIndex);
        detailExpiry = co_await reading;
    }
    const QString routerId = hooks.routerId ? hooks.routerId() : QString();
    // The first try runs at once, so three tries hold two pauses. A missing backend, a failed
    // sync, a failed fetch and a month not found each use up a try.
    for (int attempt = 0; attempt < kSaleDebtTries; ++attempt) {
        if (attempt > 0) {
            auto pausing = delay(kSaleDebtPause, context);
            if (!co_await pausing)
                co_return std::nullopt;
        }
        if (!alive || !sessionAlive)
            co_return std::nullopt;
        std::shared_ptr<BackendClient> backend = hooks.backend ? hooks.backend() : nullptr;
        if (!backend)
            continue;
        auto syncing = syncCaught(hooks);
        if (!co_await syncing)
            continue;
        const DebtsApi api(backend);
        auto fetching = api.fetchDebts(routerId);
        const ApiResult<DebtsSnapshot> debts = co_await fetching;
        if (!alive || !sessionAlive)
            co_return std::nullopt;
        if (debts.isFailure())
            continue;
        ElSaleLookup lookup;
        lookup.routerId = routerId;
        lookup.username = username;
        lookup.saleTime = saleTime;
        lookup.listed = sessionAlive->state().subscribers;
        lookup.detailExpiry = detailExpiry;
        lookup.now = appClock().now();
        if (std::optional<ElSaleDebt> found = findSaleMonthDebt(debts.value().debts, lookup))
            co_return found;
    }
    co_return std::nullopt;
}

} // namespace orvex
