#pragma once

// The reseller's EarthLink balance statement: every deposit, withdrawal and transfer of his deposit
// balance, 50 at a time, which EarthLink gives only against his deposit password. The password is
// the one the EarthLink session keeps for its sales; where the session keeps none (a collector
// through the proxy) the statement holds it for as long as it is open.

#include "app/base/json.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class EarthlinkClient;
class EarthlinkSession;

struct ElStatementEntry
{
    std::optional<QDateTime> date;
    QString operation;
    QString user;
    // Deposit minus withdrawal, whole dinars: money in is 0 or more.
    qint64 amount = 0;
    std::optional<qint64> balance;
    QString note;

    static ElStatementEntry fromJson(const JsonObject& row);
};

inline constexpr int kElStatementRows = 50;

// "affiliate/deposit/accountStatement" with DepositPassword, StartIndex, RowCount (50) and the empty
// Query, OperationType, fromDate and toDate, in that order; EarthLink's failures are thrown.
QCoro::Task<QList<ElStatementEntry>> fetchAccountStatement(
    std::shared_ptr<EarthlinkClient> client, QString password, int startIndex);

// "25,000 د.ع" in both languages.
QString formatDinars(qint64 amount);
// "+" followed by the dinars for money in, "−" (U+2212) for money out.
QString statementAmountText(qint64 amount);
// The row's title: its operation, else "Deposit" or "Withdrawal" by the sign.
QString statementTitle(const QString& lang, const ElStatementEntry& entry);
// Whether an EarthLink error is about the deposit password.
bool mentionsPassword(const QString& message);

// The deposit password of the EarthLink session, or of the page where the session keeps none.
class ElDepositPassword
{
public:
    explicit ElDepositPassword(EarthlinkSession* session);
    QString value() const;
    void set(const QString& password);
    void forget();

private:
    QPointer<EarthlinkSession> m_session;
    QString m_own;
};

class ElStatementState final : public QObject
{
    Q_OBJECT
public:
    ElStatementState(
        std::function<std::shared_ptr<EarthlinkClient>()> client, EarthlinkSession* session, QObject* parent = nullptr);

    // The gate stands while no deposit password is held.
    bool gateShown() const { return m_password.value().isEmpty(); }
    // The gate's answer: an empty text does nothing; otherwise the password is kept and the
    // statement loads from its start.
    QCoro::Task<> answerGate(QString typed);
    QCoro::Task<> load(bool reset = false);

    const QList<ElStatementEntry>& rows() const { return m_rows; }
    bool loading() const { return m_loading; }
    bool reachedEnd() const { return m_reachedEnd; }
    const QString& error() const { return m_error; }

signals:
    void changed();

private:
    std::function<std::shared_ptr<EarthlinkClient>()> m_client;
    ElDepositPassword m_password;
    QList<ElStatementEntry> m_rows;
    bool m_loading = false;
    bool m_reachedEnd = false;
    QString m_error;
};

} // namespace orvex
