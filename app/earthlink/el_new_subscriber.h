#pragma once

// A new EarthLink subscriber, sold from the reseller's deposit balance (with the customer record
// EarthLink wants for him) or as a free 24-hour test user from the affiliate's test credit: the
// requests, the form's rules and the form's state without its widgets.

#include "app/base/json.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_records.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

struct ElAffiliate
{
    qint64 index = 0;
    QString name;
    bool operator==(const ElAffiliate&) const = default;
};

// What a new subscriber or test user is created with.
struct ElNewSubscriberFields
{
    QString userId;
    QString password;
    QString displayName;
    QString mobile;
    qint64 affiliateIndex = 0;
    qint64 accountIndex = 0;
    qint64 customerId = 0;
};

// EarthLink's requests of the form. Failures are the client's EarthlinkErrors.
// Free only when EarthLink answers the JSON value true.
QCoro::Task<bool> checkUsernameAvailable(std::shared_ptr<EarthlinkClient> client, QString userId);
QCoro::Task<QList<JsonObject>> findCustomerByPhone(std::shared_ptr<EarthlinkClient> client, QString phone);
// The new customer's id; an answer that is no id above 0 throws "Could not create the customer.".
QCoro::Task<qint64> createCustomer(
    std::shared_ptr<EarthlinkClient> client, QString fullName, QString phone, QString secondPhone);
QCoro::Task<std::optional<qint64>> createSubscriberFromBalance(
    std::shared_ptr<EarthlinkClient> client, ElNewSubscriberFields fields, QString depositPassword);
QCoro::Task<std::optional<qint64>> createTestUser(
    std::shared_ptr<EarthlinkClient> client, ElNewSubscriberFields fields);
QCoro::Task<QList<JsonObject>> fetchAffiliates(std::shared_ptr<EarthlinkClient> client);
QCoro::Task<std::optional<qint64>> fetchTestCount(std::shared_ptr<EarthlinkClient> client, qint64 affiliateIndex);

// Rows of "affiliates" whose index can be read, in EarthLink's order.
QList<ElAffiliate> readAffiliates(const QList<JsonObject>& rows);
// An EarthLink answer read as a whole number: a number truncated, a text as a whole number.
std::optional<qint64> elWholeNumberOf(const JsonValue& value);

// Six digits from the system's secure random source.
QString newDefaultPassword();
// The most frequent ending from an at sign on (the at sign not first) among the usernames; the first
// met among equal counts; empty when none.
QString defaultDomainOf(const QList<ElSubscriber>& subscribers);
// The typed username, trimmed, with the domain added when it holds no at sign.
QString fullElUsername(const QString& typed, const QString& domain);
// "07" and nine more digits, once trimmed.
bool isElPhone(const QString& phone);
// At least two words, each of 2 to 20 Arabic letters.
bool isArabicFullName(const QString& name);
// Whether the display name still follows the customer's full name once that became `fullName`.
bool displayNameFollows(const QString& displayName, const QString& fullName);

// What the checks read.
struct ElNewSubscriberInput
{
    bool test = false;
    QString phone;
    QString customerName;
    QString username;
    QString password;
    QString displayName;
    bool lookedUp = false;
    std::optional<qint64> customerId;
    std::optional<bool> usernameFree;
    std::optional<ElAccountType> plan;
    std::optional<qint64> affiliateIndex;
    std::optional<qint64> testCredit;
};

// The first check that fails, in `lang`; none when all pass.
std::optional<QString> newSubscriberCheck(const ElNewSubscriberInput& input, const QString& lang);

// The form's state: the customer, the login, the plan and the affiliate, the look-up and the
// username check, and the sale's requests. Answers for a phone or username no longer typed are
// dropped.
class ElNewSubscriberForm final : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<std::shared_ptr<EarthlinkClient>()> client;
        QString lang = QStringLiteral("ar");
        // The session's subscribers when the form opened.
        QList<ElSubscriber> subscribers;
    };
    enum class Outcome { done, failed, unknown };

    ElNewSubscriberForm(bool test, Hooks hooks, QObject* parent = nullptr);

    bool isTest() const { return m_test; }
    const QString& defaultDomain() const { return m_domain; }

    QString phone() const { return m_phone; }
    void setPhone(const QString& phone);
    QString secondPhone() const { return m_secondPhone; }
    void setSecondPhone(const QString& phone) { m_secondPhone = phone; }
    QString customerName() const { return m_customerName; }
    // The display name follows while it is empty or was the name one letter shorter.
    void setCustomerName(const QString& name);
    QString username() const { return m_username; }
    // Any change makes the availability unknown again.
    void setUsername(const QString& username);
    QString password() const { return m_password; }
    void setPassword(const QString& password) { m_password = password; }
    void newPassword();
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& name) { m_displayName = name; }
    QString fullUsername() const { return fullElUsername(m_username, m_domain); }

    bool lookingUp() const { return m_lookingUp; }
    // None until a look-up finished.
    const std::optional<QList<JsonObject>>& customers() const { return m_customers; }
    std::optional<qint64> customerId() const { return m_customerId; }
    // Chooses a customer found by phone (none: a new customer); fills an empty display name.
    void chooseCustomer(std::optional<qint64> id);
    std::optional<bool> usernameFree() const { return m_usernameFree; }

    // The session's plans, in test mode only those that allow a test.
    QList<ElAccountType> offeredPlans(const QList<ElAccountType>& accountTypes) const;
    const std::optional<ElAccountType>& plan() const { return m_plan; }
    void setPlan(const ElAccountType& plan);
    const QList<ElAffiliate>& affiliates() const { return m_affiliates; }
    std::optional<qint64> affiliateIndex() const { return m_affiliateIndex; }
    // In test mode the new affiliate's credit is read (an answer for an earlier one is dropped).
    void setAffiliateIndex(qint64 index);
    std::optional<qint64> testCredit() const { return m_testCredit; }

    bool busy() const { return m_busy; }
    const QString& error() const { return m_error; }
    void setError(const QString& error);
    // The last failure of a request (its outcome flag for the notice).
    const std::optional<EarthlinkError>& lastFailure() const { return m_lastFailure; }

    // The affiliates with the first chosen and, in test mode, its test credit.
    QCoro::Task<> load();
    QCoro::Task<> lookUpCustomer();
    QCoro::Task<> checkUsername();
    // The main button's first steps: the checks, then the username check. True when the sale may be
    // confirmed; otherwise the error says why.
    QCoro::Task<bool> prepare();
    // ("Username", ...), ("Name", ...), ("Phone", ...), ("Plan", ...) in the form's language.
    QList<std::pair<QString, QString>> rows() const;
    ElNewSubscriberFields saleFields() const;
    // The deposit sale, given the deposit password: the customer first when none is chosen (his id
    // kept at once, so a second try does not make a second one), then the subscriber. Throws the
    // EarthlinkError for the charge sheet to show.
    QCoro::Task<> sell(QString depositPassword);
    // The test user: busy while it runs; a failure's message becomes the error.
    QCoro::Task<Outcome> createTest();

signals:
    void changed();

private:
    QString text(const QString& arabic, const QString& english) const;
    void fail(const EarthlinkError& error);
    QCoro::Task<> readTestCredit();

    bool m_test;
    Hooks m_hooks;
    QString m_domain;
    QString m_phone;
    QString m_secondPhone;
    QString m_customerName;
    QString m_username;
    QString m_password;
    QString m_displayName;
    bool m_lookingUp = false;
    std::optional<QList<JsonObject>> m_customers;
    std::optional<qint64> m_customerId;
    std::optional<bool> m_usernameFree;
    std::optional<ElAccountType> m_plan;
    QList<ElAffiliate> m_affiliates;
    std::optional<qint64> m_affiliateIndex;
    std::optional<qint64> m_testCredit;
    bool m_busy = false;
    QString m_error;
    std::optional<EarthlinkError> m_lastFailure;
};

} // namespace orvex
