/*
 * Reads the account statement page by page and turns its rows into amounts and titles fit to show.
 * A typed password goes to the password holder first, then a load asks for the page after the rows
 * already held; `changed` is emitted as a load starts and as it ends. The holder prefers the
 * session's password to its own, and an error that speaks of the password makes it drop both.
 * Session and state can go away during a wait, so both are watched through `QPointer`.
 */
#include "app/earthlink/el_statement.h"

#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_records.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A missing, infinite or NaN value counts as 0, since `llround` has no defined result for the last
// two. Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
qint64 wholeDinars(std::optional<double> value)
{
    return value && std::isfinite(*value) ? std::llround(*value) : 0;
}

// Thousands-grouped digits of a magnitude.
QString groupedMagnitude(quint64 magnitude)
{
    QString digits = QString::number(magnitude);
    // Going from the right keeps the positions still to come valid: 1234567 becomes 1234,567 at 4,
    // then 1,234,567 at 1. Three digits or fewer get no comma.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return digits;
}

quint64 magnitudeOf(qint64 amount)
{
    // The magnitude of the most negative amount does not fit a signed number.
    return amount < 0 ? quint64(0) - quint64(amount) : quint64(amount);
}

} // namespace

ElStatementEntry ElStatementEntry::fromJson(const JsonObject& row)
{
    ElStatementEntry e;
    e.date = parseEarthlinkDate(readJsonString(row, {"date", "Date"}));
    e.operation = readJsonString(row, {"operation", "Operation"});
    e.user = readJsonString(row, {"userID", "UserID", "userId", "UserId", "user", "User"});
    // A row without one of the two fields counts it as 0, so a lone withdrawal of 2500 gives
    // -2500.
    e.amount = wholeDinars(readJsonDouble(row, {"deposit", "Deposit"}))
        - wholeDinars(readJsonDouble(row, {"withdrawal", "Withdrawal"}));
    // Without the field the balance stays empty, which keeps "not given" apart from a balance of
    // 0.
    if (const std::optional<double> balance = readJsonDouble(row, {"balance", "Balance"}))
        e.balance = wholeDinars(balance);
    e.note = readJsonString(row, {"note", "Note"});
    return e;
}

QCoro::Task<QList<ElStatementEntry>> fetchAccountStatement(
    std::shared_ptr<EarthlinkClient> client, QString password, int startIndex)
{
    JsonObject query;
    query["DepositPassword"] = jsonString(password);
    query["StartIndex"] = startIndex;
    query["RowCount"] = kElStatementRows;
    query["Query"] = "";
    query["OperationType"] = "";
    query["fromDate"] = "";
    query["toDate"] = "";
    auto asking = client->getJson(u"affiliate/deposit/accountStatement"_s, std::move(query));
    const JsonValue value = co_await asking;
    QList<ElStatementEntry> out;
    for (const JsonObject& row : unwrapItemsList(value))
        out.append(ElStatementEntry::fromJson(row));
    co_return out;
}

QString formatDinars(qint64 amount)
{
    return (amount < 0 ? u"-"_s : QString()) + groupedMagnitude(magnitudeOf(amount)) + u" د.ع"_s;
}

QString statementAmountText(qint64 amount)
{
    return (amount >= 0 ? u"+"_s : u"\u2212"_s) + groupedMagnitude(magnitudeOf(amount)) + u" د.ع"_s;
}

QString statementTitle(const QString& lang, const ElStatementEntry& entry)
{
    if (!entry.operation.isEmpty())
        return entry.operation;
    return entry.amount >= 0 ? pickByLanguage(lang, u"إيداع"_s, u"Deposit"_s)
                             : pickByLanguage(lang, u"سحب"_s, u"Withdrawal"_s);
}

bool mentionsPassword(const QString& message)
{
    return message.toLower().contains(u"password");
}

ElDepositPassword::ElDepositPassword(EarthlinkSession* session) : m_session(session) { }

QString ElDepositPassword::value() const
{
    if (m_session && !m_session->keptDepositPassword().isEmpty())
        return m_session->keptDepositPassword();
    return m_own;
}

void ElDepositPassword::set(const QString& password)
{
    if (m_session)
        m_session->keepDepositPassword(password);
    // The session may not have kept the password, so it is read back; a copy is held here only
    // when the session's differs or there is no session.
    m_own = m_session && m_session->keptDepositPassword() == password ? QString() : password;
}

void ElDepositPassword::forget()
{
    if (m_session)
        m_session->forgetDepositPassword();
    m_own.clear();
}

ElStatementState::ElStatementState(
    std::function<std::shared_ptr<EarthlinkClient>()> client, EarthlinkSession* session, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_password(session)
{ }

QCoro::Task<> ElStatementState::answerGate(QString typed)
{
    if (typed.isEmpty())
        co_return;
    m_password.set(typed);
    auto loading = load(true);
    co_await loading;
}

QCoro::Task<> ElStatementState::load(bool reset)
{
    // One load at a time: two running together would ask from the same start index and append the
    // same rows twice.
    if (m_loading)
        co_return;
    QPointer<ElStatementState> guard(this);
    m_loading = true;
    m_error.clear();
    if (reset) {
        m_rows.clear();
        m_reachedEnd = false;
    }
    emit changed();
    try {
        const std::shared_ptr<EarthlinkClient> client = m_client ? m_client() : nullptr;
        if (!client)
            throw EarthlinkError(arOrEn(u"لست مسجلاً في إيرثلنك."_s, u"Not signed in to Earthlink."_s));
        // The rows held are the offset: none after a reset, 50 after one full page.
        auto reading = fetchAccountStatement(client, m_password.value(), int(m_rows.size()));
        const QList<ElStatementEntry> page = co_await reading;
        if (!guard)
            co_return;
        m_rows.append(page);
        // A short page is the last one. When the total is an exact multiple of 50, only one more,
        // empty page shows the end.
        m_reachedEnd = page.size() < kElStatementRows;
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return;
        if (mentionsPassword(e.message))
            m_password.forget();
        m_error = e.message;
    } catch (...) {
        // Any other failure ends the load without a message.
    }
    // The catch-all above does not look at the guard, so this check covers it before members are
    // touched again.
    if (!guard)
        co_return;
    m_loading = false;
    emit changed();
}

} // namespace orvex
