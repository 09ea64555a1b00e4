/*
 * Reads the reseller's affiliates, permissions and audit log from EarthLink, sends balance and
 * moves cards between affiliates, and checks what the user typed before either. The fetch
 * functions each make one request and return plain rows. ElAffiliatesState::load runs five of them
 * together, keeps the results as its state and emits changed(), after which the card methods build
 * their lists from that state without asking again. Only the affiliate group is essential to a
 * load; the other four fall back to empty results. Loads may overlap, and a generation counter
 * lets only the newest one store its results.
 */
#include "app/earthlink/el_affiliates.h"

#include "app/base/json_read.h"
#include "app/base/panel_json.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_new_subscriber.h"
#include "app/earthlink/el_records.h"
#include "app/earthlink/el_texts.h"

#include <QPointer>

#include <exception>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QCoro::Task<QList<JsonObject>> fetchAffiliateRows(std::shared_ptr<EarthlinkClient> client, QString path)
{
    auto asking = client->getJson(path);
    const JsonValue answer = co_await asking;
    co_return unwrapEarthlinkList(answer);
}

// The lists whose failure only empties their part of the page.
QCoro::Task<QList<JsonObject>> rowsOrNone(QCoro::Task<QList<JsonObject>> task)
{
    try {
        // The await has to be inside the try, because a failed task throws its exception at this
        // point.
        co_return co_await task;
    } catch (const std::exception&) { }
    co_return QList<JsonObject>();
}

// The empty object makes load leave the transfer right unknown rather than refused, so sending is
// still offered.
QCoro::Task<JsonObject> permissionsOrNone(QCoro::Task<JsonObject> task)
{
    try {
        co_return co_await task;
    } catch (const std::exception&) { }
    co_return JsonObject();
}

QCoro::Task<ElListPage> auditOrNone(QCoro::Task<ElListPage> task)
{
    try {
        co_return co_await task;
    } catch (const std::exception&) { }
    co_return ElListPage{{}, 0};
}

QString pickIn(const QString& lang, const QString& arabic, const QString& english)
{
    return lang == u"ar"_s ? arabic : english;
}

QString lowerTrimmed(const QString& text)
{
    return text.trimmed().toLower();
}

} // namespace

QCoro::Task<QList<JsonObject>> fetchAffiliateGroup(std::shared_ptr<EarthlinkClient> client)
{
    // Not a coroutine itself: it hands on the task of fetchAffiliateRows, whose frame owns the
    // client and the path.
    return fetchAffiliateRows(std::move(client), u"reports/affiliategroup"_s);
}

QCoro::Task<QList<JsonObject>> fetchSubAffiliates(std::shared_ptr<EarthlinkClient> client)
{
    return fetchAffiliateRows(std::move(client), u"subaffiliates"_s);
}

QCoro::Task<QList<JsonObject>> fetchTransferTargets(std::shared_ptr<EarthlinkClient> client)
{
    return fetchAffiliateRows(std::move(client), u"affiliate/deposit/transferTargetAffiliates"_s);
}

QCoro::Task<JsonObject> fetchPermissions(std::shared_ptr<EarthlinkClient> client)
{
    auto asking = client->getJson(u"permissions"_s);
    const JsonValue answer = co_await asking;
    // An answer that is no object counts as no permissions given, the same as a failed request
    // does in load.
    co_return answer.is_object() ? answer.get_object() : JsonObject();
}

QCoro::Task<ElListPage> fetchAuditLog(std::shared_ptr<EarthlinkClient> client, int rowCount, qint64 start)
{
    auto asking = client->getJson(u"log/audit"_s, JsonObject{{"StartIndex", start}, {"RowCount", rowCount}});
    const JsonValue answer = co_await asking;
    co_return elListPageOf(answer);
}

// The target goes out under three keys and the amount under two; the copies must stay equal. The
// amount is sent as given, so sendBalanceCheck belongs before this call.
QCoro::Task<> transferBalance(
    std::shared_ptr<EarthlinkClient> client, qint64 amount, QString depositPassword, qint64 targetIndex)
{
    auto sending = client->postJson(u"affiliate/deposit/transferBalance"_s,
        JsonObject{{"TargetAffiliate", targetIndex}, {"TargetAffiliateIndex", targetIndex},
            {"TargetAffiliateID", targetIndex}, {"Amount", amount}, {"TransferAmount", amount},
            {"DepositPassword", jsonString(depositPassword)}});
    co_await sending;
}

// Direct affiliates come first, then the subs. Duplicates are not removed, so one present in both
// lists appears twice, told apart by isSub.
QList<AffiliateChoice> readAffiliateChoices(const QList<JsonObject>& affiliates, const QList<JsonObject>& subs)
{
    QList<AffiliateChoice> out;
    const auto add = [&out](const QList<JsonObject>& rows, bool isSub) {
        for (const JsonObject& row : rows) {
            const std::optional<qint64> index = readJsonInt(row, {"affiliateIndex", "AffiliateIndex", "index"});
            // A row without a readable index can't be the target of a move, so it is left out.
            if (!index)
                continue;
            out.append({*index, readJsonString(row, {"affiliateName", "AffiliateName", "name"}), isSub});
        }
    };
    add(affiliates, false);
    add(subs, true);
    return out;
}

// A failure of the direct list goes to the caller, while an EarthlinkError from the sub-affiliates
// is swallowed; other exceptions from them still pass.
QCoro::Task<QList<AffiliateChoice>> fetchAffiliateChoices(std::shared_ptr<EarthlinkClient> client)
{
    auto direct = fetchAffiliates(client);
    const QList<JsonObject> affiliates = co_await direct;
    QList<JsonObject> subs;
    try {
        auto reading = fetchSubAffiliates(client);
        subs = co_await reading;
    } catch (const EarthlinkError&) {
        // Only the direct affiliates are offered then.
    }
    co_return readAffiliateChoices(affiliates, subs);
}

QCoro::Task<> requestCardAffiliateChange(
    std::shared_ptr<EarthlinkClient> client, int affiliateType, qint64 count, QString firstSerial, qint64 target)
{
    auto sending = client->postForm(u"prepaycard/changecardffiliate"_s,
        JsonObject{{"StartSerial", jsonString(firstSerial)}, {"AffiliateTypeID", affiliateType},
            {"TargetAffiliate", target}, {"ItemsCount", count}});
    co_await sending;
}

// The dash means a missing or unreadable counter; a real zero shows as "0".
QString elCounterText(const JsonObject& row, std::string_view key)
{
    const std::optional<qint64> n = readJsonInt(row, {key});
    return n ? QString::number(*n) : u"—"_s;
}

std::optional<qint64> elAffiliateIndexOf(const JsonObject& row)
{
    return readJsonInt(row, {"affiliateIndex"});
}

// Keeps the digits 0 to 9 and drops everything else, so "25,000 IQD" gives 25000. No digits, or a
// number too large for qint64, gives 0, which sendBalanceCheck refuses.
qint64 sendAmountValue(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

// Returns the first problem found, in the order the user fills in the form; an empty text means
// the transfer may be sent.
QString sendBalanceCheck(const QString& lang, const std::optional<JsonObject>& selected, const QString& amountText)
{
    if (!selected)
        return pickIn(lang, u"اختر الوكيل."_s, u"Choose the affiliate."_s);
    if (sendAmountValue(amountText) <= 0)
        return pickIn(lang, u"اكتب المبلغ."_s, u"Type the amount."_s);
    if (!elAffiliateIndexOf(*selected))
        return pickIn(lang, u"وكيل غير معروف."_s, u"Unknown affiliate."_s);
    return {};
}

// Stricter than sendAmountValue: only outer spaces are forgiven, so " 12 " gives 12 but "1,000"
// gives 0 and fails the check below.
qint64 cardCountValue(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// One message covers all three inputs, whichever is missing; an empty text means they are
// complete.
QString cardAffiliateCheck(
    const QString& lang, const QString& serial, const QString& count, const std::optional<AffiliateChoice>& target)
{
    if (serial.trimmed().isEmpty() || cardCountValue(count) < 1 || !target)
        return pickIn(lang, u"أدخل رقم أول بطاقة وعدد البطاقات واختر الوكيل."_s,
            u"Enter the first card serial and the number of cards, and choose the affiliate."_s);
    return {};
}

QString cardAffiliateMessage(const QString& lang, qint64 count, const QString& serial, const QString& name)
{
    if (lang == u"ar"_s)
        return u"ستُنقل "_s + QString::number(count) + u" بطاقة بدءاً من الرقم "_s + serial + u" إلى الوكيل «"_s + name
            + u"»."_s;
    return QString::number(count) + u" card(s) starting at serial "_s + serial + u" will move to the affiliate \""_s
        + name + u"\"."_s;
}

ElAffiliatesState::ElAffiliatesState(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) { }

// Starts a new load even while another runs. A failed group request sets only the error, so the
// rows of an earlier load stay on show.
QCoro::Task<> ElAffiliatesState::load()
{
    // Each load remembers its own number. If load 5 starts while load 4 waits, load 4 later finds
    // 4 != 5 and drops its results.
    const quint64 generation = ++m_generation;
    ++m_running;
    m_error.clear();
    emit changed();
    // The object may be destroyed while the requests are awaited, so this pointer must be tested
    // before any member is touched again.
    QPointer<ElAffiliatesState> self(this);
    const std::shared_ptr<EarthlinkClient> client = m_hooks.client ? m_hooks.client() : nullptr;
    std::optional<QList<JsonObject>> group;
    QString failure;
    QList<JsonObject> subs;
    QList<JsonObject> targets;
    JsonObject permissions;
    ElListPage audit;
    if (!client) {
        failure = arOrEn(u"أنت غير مسجّل الدخول في إيرثلنك."_s, u"You are not signed in to Earthlink."_s);
    } else {
        // All five leave at once; each is awaited in turn.
        auto groupTask = fetchAffiliateGroup(client);
        // A QCoro task starts running when it is created, so making them all before the first
        // await is what lets the requests overlap.
        auto subsTask = rowsOrNone(fetchSubAffiliates(client));
        auto targetsTask = rowsOrNone(fetchTransferTargets(client));
        auto permissionsTask = permissionsOrNone(fetchPermissions(client));
        auto auditTask = auditOrNone(fetchAuditLog(client, 100, 0));
        // The failure is kept as text instead of leaving the function, so the other four tasks are
        // still awaited and m_running is still lowered.
        try {
            group = co_await groupTask;
        } catch (const EarthlinkError& e) {
            failure = e.message;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        subs = co_await subsTask;
        targets = co_await targetsTask;
        permissions = co_await permissionsTask;
        audit = co_await auditTask;
    }
    if (!self)
        co_return;
    // Done for outdated loads as well, before the generation test; otherwise the count would never
    // come back down after an overlap.
    --m_running;
    // An older load that ends after a newer one started changes nothing.
    if (generation != m_generation) {
        emit changed();
        co_return;
    }
    if (!group) {
        m_error = failure;
        emit changed();
        co_return;
    }
    m_group = *group;
    m_subs = subs;
    m_targets = targets;
    // The right has three states: unset when the permissions hold no such object, false only for
    // an explicit false, and true otherwise.
    const JsonValue* permission = member(permissions, "transferBalancePermission");
    if (!permission || !permission->is_object())
        m_canTransfer.reset();
    else {
        const JsonValue* can = member(permission, "canTransferBalance");
        m_canTransfer = !(can && can->is_bool() && !can->get_bool());
    }
    // Rebuilt from the audit rows just read, up to 100 asked for, keeping those whose category is
    // "deposit" in any case and with outer spaces ignored.
    m_recent.clear();
    for (const JsonObject& row : audit.rows)
        if (lowerTrimmed(textOf(member(row, "eventCategory"))) == u"deposit"_s)
            m_recent.append(row);
    emit changed();
    // Reached only by the newest load and only when the group was read.
    if (m_hooks.refreshSession)
        m_hooks.refreshSession();
}

// The first row of the group is taken as the reseller's own, which is why subAffiliateCards starts
// at the second. Before a first successful load there is no answer.
std::optional<qint64> ElAffiliatesState::ownTests() const
{
    if (!m_group || m_group->isEmpty())
        return std::nullopt;
    return readJsonInt(m_group->first(), {"testsCredit", "TestsCredit"});
}

QList<ElAffiliateCard> ElAffiliatesState::targetCards() const
{
    QList<ElAffiliateCard> cards;
    for (const JsonObject& target : m_targets) {
        ElAffiliateCard card;
        card.name = textOf(member(target, "affiliateName")).trimmed();
        // An unset right also differs from false, so sending is withheld only when EarthLink has
        // refused it outright.
        if (m_canTransfer != false)
            card.sendTarget = target;
        cards.append(card);
    }
    return cards;
}

// Joins two sources: group rows come first with their figures, then the sub-affiliates the group
// doesn't name, with a name only.
QList<ElAffiliateCard> ElAffiliatesState::subAffiliateCards(const QString& lang) const
{
    QList<ElAffiliateCard> cards;
    if (!m_group)
        return cards;
    QSet<QString> groupNames;
    for (qsizetype i = 1; i < m_group->size(); ++i) {
        const JsonObject& row = m_group->at(i);
        ElAffiliateCard card;
        card.name = textOf(member(row, "affiliateName")).trimmed();
        card.subtitle = textOf(member(row, "affiliateHierarchy")).trimmed();
        card.stats = {{pickIn(lang, u"الرصيد"_s, u"Balance"_s), formatIqdValue(lang, member(row, "depositBalance"))},
            {pickIn(lang, u"التجارب"_s, u"Tests"_s), elCounterText(row, "testsCredit")},
            {pickIn(lang, u"الفعّالون"_s, u"Active"_s), elCounterText(row, "activeUsers")},
            {pickIn(lang, u"المتصلون"_s, u"Online"_s), elCounterText(row, "online")}};
        // Names are stored trimmed and in lower case, so "North " in the group hides "north" among
        // the sub-affiliates.
        groupNames.insert(lowerTrimmed(card.name));
        const std::optional<qint64> index = elAffiliateIndexOf(row);
        // Sending is offered only if a transfer target has the same index, and the card then
        // carries the target's row, not the group's. As the index is known to be present, a target
        // without one can't match.
        if (m_canTransfer != false && index) {
            for (const JsonObject& target : m_targets) {
                if (elAffiliateIndexOf(target) == index) {
                    card.sendTarget = target;
                    break;
                }
            }
        }
        cards.append(card);
    }
    for (const JsonObject& sub : m_subs) {
        const QString name = textOf(member(sub, "affiliateName")).trimmed();
        // The name is already trimmed, so lowering it is enough to match the stored form. The set
        // isn't extended here: it guards against group names, not against repeats among the subs.
        if (groupNames.contains(name.toLower()))
            continue;
        cards.append({name, {}, {}, std::nullopt});
    }
    return cards;
}

} // namespace orvex
