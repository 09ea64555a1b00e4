#include "app/earthlink/el_new_subscriber.h"

#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/base/panel_json.h"
#include "app/earthlink/el_texts.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

std::optional<qint64> customerIdOf(const JsonObject& customer)
{
    return readJsonInt(customer, {"id", "Id", "customerId"});
}

} // namespace

std::optional<qint64> elWholeNumberOf(const JsonValue& value)
{
    if (value.is_number())
        return truncatedNumberOr(&value);
    if (value.is_null())
        return std::nullopt;
    return parseDecimalInt(textOf(&value));
}

QCoro::Task<bool> checkUsernameAvailable(std::shared_ptr<EarthlinkClient> client, QString userId)
{
    auto asking = client->postForm(u"user/checkuseravailable"_s, JsonObject{{"UserID", jsonString(userId)}});
    const JsonValue answer = co_await asking;
    co_return answer.is_bool() && answer.get_bool();
}

QCoro::Task<QList<JsonObject>> findCustomerByPhone(std::shared_ptr<EarthlinkClient> client, QString phone)
{
    auto asking = client->postForm(u"usercustomer/phone"_s, JsonObject{{"phoneNumber", jsonString(phone)}});
    const JsonValue answer = co_await asking;
    co_return unwrapEarthlinkList(answer);
}

QCoro::Task<qint64> createCustomer(
    std::shared_ptr<EarthlinkClient> client, QString fullName, QString phone, QString secondPhone)
{
    JsonObject fields{{"customerFullName", jsonString(fullName)}, {"customerPhoneNumber", jsonString(phone)}};
    if (!secondPhone.isEmpty())
        fields["customerSecondPhoneNumber"] = jsonString(secondPhone);
    fields["email"] = "";
    fields["address"] = "";
    auto asking = client->postForm(u"usercustomer/create"_s, std::move(fields));
    const JsonValue answer = co_await asking;
    const std::optional<qint64> id = elWholeNumberOf(answer);
    if (!id || *id <= 0)
        throw EarthlinkError(arOrEn(u"تعذّر إنشاء بيانات الزبون."_s, u"Could not create the customer."_s));
    co_return *id;
}

QCoro::Task<std::optional<qint64>> createSubscriberFromBalance(
    std::shared_ptr<EarthlinkClient> client, ElNewSubscriberFields f, QString depositPassword)
{
    auto asking = client->postForm(u"user/newuserdeposit"_s,
        JsonObject{{"UserID", jsonString(f.userId)}, {"UserPass", jsonString(f.password)},
            {"DisplayName", jsonString(f.displayName)}, {"MobileNumber", jsonString(f.mobile)},
            {"AffiliateIndex", f.affiliateIndex}, {"DepositPassword", jsonString(depositPassword)},
            {"AccountIndex", f.accountIndex}, {"customerId", f.customerId}});
    const JsonValue answer = co_await asking;
    co_return elWholeNumberOf(answer);
}

QCoro::Task<std::optional<qint64>> createTestUser(std::shared_ptr<EarthlinkClient> client, ElNewSubscriberFields f)
{
    auto asking = client->postForm(u"user/newtestuser"_s,
        JsonObject{{"MobileNumber", jsonString(f.mobile)}, {"AccountIndex", f.accountIndex},
            {"UserID", jsonString(f.userId)}, {"DisplayName", jsonString(f.displayName)},
            {"AffiliateIndex", f.affiliateIndex}, {"UserPass", jsonString(f.password)}});
    const JsonValue answer = co_await asking;
    co_return elWholeNumberOf(answer);
}

QCoro::Task<QList<JsonObject>> fetchAffiliates(std::shared_ptr<EarthlinkClient> client)
{
    auto asking = client->getJson(u"affiliates"_s);
    const JsonValue answer = co_await asking;
    co_return unwrapEarthlinkList(answer);
}

QCoro::Task<std::optional<qint64>> fetchTestCount(std::shared_ptr<EarthlinkClient> client, qint64 affiliateIndex)
{
    auto asking = client->getJson(u"testcount"_s, JsonObject{{"affiliateIndex", affiliateIndex}});
    const JsonValue answer = co_await asking;
    co_return elWholeNumberOf(answer);
}

QList<ElAffiliate> readAffiliates(const QList<JsonObject>& rows)
{
    QList<ElAffiliate> out;
    for (const JsonObject& row : rows) {
        const std::optional<qint64> index = readJsonInt(row, {"affiliateIndex", "AffiliateIndex"});
        if (!index)
            continue;
        out.append({*index, readJsonString(row, {"affiliateName", "AffiliateName"})});
    }
    return out;
}

QString newDefaultPassword()
{
    QString out;
    for (int i = 0; i < 6; ++i)
        out.append(QChar(u'0' + QRandomGenerator::system()->bounded(10)));
    return out;
}

QString defaultDomainOf(const QList<ElSubscriber>& subscribers)
{
    QHash<QString, int> counts;
    QStringList order;
    for (const ElSubscriber& s : subscribers) {
        const qsizetype at = s.userId.indexOf(u'@');
        if (at <= 0)
            continue;
        const QString ending = s.userId.mid(at);
        if (!counts.contains(ending))
            order.append(ending);
        ++counts[ending];
    }
    QString best;
    int bestCount = 0;
    for (const QString& ending : order) {
        if (counts.value(ending) > bestCount) {
            best = ending;
            bestCount = counts.value(ending);
        }
    }
    return best;
}

QString fullElUsername(const QString& typed, const QString& domain)
{
    const QString u = typed.trimmed();
    if (!u.contains(u'@') && !domain.isEmpty())
        return u + domain;
    return u;
}

bool isElPhone(const QString& phone)
{
    static const QRegularExpression pattern(u"^07\\d{9}$"_s);
    return pattern.match(phone.trimmed()).hasMatch();
}

bool isArabicFullName(const QString& name)
{
    static const QRegularExpression word(u"^[\u0621-\u064A]{2,20}$"_s);
    static const QRegularExpression blanks(u"\\s+"_s);
    const QStringList parts = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    for (const QString& part : parts)
        if (!word.match(part).hasMatch())
            return false;
    return true;
}

bool displayNameFollows(const QString& displayName, const QString& fullName)
{
    if (displayName.isEmpty())
        return true;
    return fullName.size() > 1 && displayName == fullName.left(fullName.size() - 1);
}

std::optional<QString> newSubscriberCheck(const ElNewSubscriberInput& in, const QString& lang)
{
    const auto pick = [&lang](const QString& ar, const QString& en) { return lang == u"ar"_s ? ar : en; };
    if (!isElPhone(in.phone))
        return pick(u"رقم الهاتف غير صحيح (07xxxxxxxxx)."_s, u"Phone must be 07xxxxxxxxx."_s);
    if (!in.test && !in.customerId) {
        if (!in.lookedUp)
            return pick(u"ابحث عن الزبون برقم الهاتف أولاً."_s, u"Look the customer up by phone first."_s);
        if (!isArabicFullName(in.customerName))
            return pick(u"اسم الزبون: اسمان على الأقل، كل اسم من 2 إلى 20 حرفاً عربياً."_s,
                u"Customer name: at least two names, each 2–20 Arabic letters."_s);
    }
    if (in.username.trimmed().isEmpty())
        return pick(u"اكتب اليوزر."_s, u"Type the username."_s);
    if (in.usernameFree == false)
        return pick(u"هذا اليوزر مستخدم."_s, u"That username is taken."_s);
    if (in.password.trimmed().size() < 4)
        return pick(u"كلمة المرور قصيرة."_s, u"The password is too short."_s);
    if (in.displayName.trimmed().isEmpty())
        return pick(u"اكتب اسم العرض."_s, u"Type the display name."_s);
    if (!in.plan)
        return pick(u"اختر الباقة."_s, u"Choose the plan."_s);
    if (!in.affiliateIndex)
        return pick(u"لا يوجد وكيل."_s, u"No affiliate."_s);
    if (in.test && in.testCredit && *in.testCredit < 1)
        return pick(u"لا يوجد رصيد تجارب."_s, u"No test credit left."_s);
    return std::nullopt;
}

ElNewSubscriberForm::ElNewSubscriberForm(bool test, Hooks hooks, QObject* parent)
    : QObject(parent), m_test(test), m_hooks(std::move(hooks)), m_password(newDefaultPassword())
{
    m_domain = defaultDomainOf(m_hooks.subscribers);
    m_hooks.subscribers.clear();
}

QString ElNewSubscriberForm::text(const QString& arabic, const QString& english) const
{
    return m_hooks.lang == u"ar"_s ? arabic : english;
}

void ElNewSubscriberForm::fail(const EarthlinkError& error)
{
    m_lastFailure = error;
    m_error = error.message;
}

void ElNewSubscriberForm::setPhone(const QString& phone)
{
    m_phone = phone;
}

void ElNewSubscriberForm::setCustomerName(const QString& name)
{
    if (name == m_customerName)
        return;
    m_customerName = name;
    if (displayNameFollows(m_displayName, name)) {
        m_displayName = name;
        emit changed();
    }
}

void ElNewSubscriberForm::setUsername(const QString& username)
{
    if (username == m_username)
        return;
    m_username = username;
    if (m_usernameFree) {
        m_usernameFree.reset();
        emit changed();
    }
}

void ElNewSubscriberForm::newPassword()
{
    m_password = newDefaultPassword();
    emit changed();
}

void ElNewSubscriberForm::chooseCustomer(std::optional<qint64> id)
{
    m_customerId = id;
    if (id && m_displayName.trimmed().isEmpty() && m_customers) {
        for (const JsonObject& c : *m_customers)
            if (customerIdOf(c) == id) {
                m_displayName = readJsonString(c, {"customerFullName"});
                break;
            }
    }
    emit changed();
}

QList<ElAccountType> ElNewSubscriberForm::offeredPlans(const QList<ElAccountType>& accountTypes) const
{
    if (!m_test)
        return accountTypes;
    QList<ElAccountType> out;
    for (const ElAccountType& t : accountTypes)
        if (t.canTest)
            out.append(t);
    return out;
}

void ElNewSubscriberForm::setPlan(const ElAccountType& plan)
{
    m_plan = plan;
    emit changed();
}

void ElNewSubscriberForm::setAffiliateIndex(qint64 index)
{
    if (m_affiliateIndex == index)
        return;
    m_affiliateIndex = index;
    // The credit shown and checked is the chosen affiliate's own.
    if (m_test) {
        m_testCredit.reset();
        detach(readTestCredit());
    }
    emit changed();
}

QCoro::Task<> ElNewSubscriberForm::readTestCredit()
{
    if (!m_affiliateIndex)
        co_return;
    QPointer<ElNewSubscriberForm> guard(this);
    const qint64 affiliate = *m_affiliateIndex;
    try {
        auto counting = fetchTestCount(m_hooks.client(), affiliate);
        const std::optional<qint64> credit = co_await counting;
        // An answer for an affiliate no longer chosen is dropped.
        if (!guard || m_affiliateIndex != affiliate)
            co_return;
        m_testCredit = credit;
        emit changed();
    } catch (const EarthlinkError& e) {
        if (!guard || m_affiliateIndex != affiliate)
            co_return;
        fail(e);
        emit changed();
    }
}

void ElNewSubscriberForm::setError(const QString& error)
{
    m_error = error;
    emit changed();
}

QCoro::Task<> ElNewSubscriberForm::load()
{
    QPointer<ElNewSubscriberForm> guard(this);
    try {
        auto fetching = fetchAffiliates(m_hooks.client());
        const QList<JsonObject> rows = co_await fetching;
        if (!guard)
            co_return;
        m_affiliates = readAffiliates(rows);
        m_affiliateIndex = m_affiliates.isEmpty() ? std::nullopt : std::optional<qint64>(m_affiliates.first().index);
        emit changed();
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return;
        fail(e);
        emit changed();
        co_return;
    }
    if (m_test) {
        auto reading = readTestCredit();
        co_await reading;
    }
}

QCoro::Task<> ElNewSubscriberForm::lookUpCustomer()
{
    const QString phone = m_phone.trimmed();
    if (!isElPhone(phone)) {
        setError(text(u"رقم الهاتف يبدأ بـ 07 ومن 11 رقماً."_s, u"The phone starts with 07, 11 digits."_s));
        co_return;
    }
    if (m_lookingUp)
        co_return;
    QPointer<ElNewSubscriberForm> guard(this);
    m_lookingUp = true;
    m_error.clear();
    m_customers.reset();
    m_customerId.reset();
    emit changed();
    try {
        auto finding = findCustomerByPhone(m_hooks.client(), phone);
        const QList<JsonObject> found = co_await finding;
        if (!guard)
            co_return;
        // A customer of another phone than the one now typed would carry the sale.
        if (m_phone.trimmed() == phone) {
            m_customers = found;
            if (found.size() == 1) {
                m_customerId = customerIdOf(found.first());
                if (m_displayName.trimmed().isEmpty())
                    m_displayName = readJsonString(found.first(), {"customerFullName"});
            }
        }
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return;
        fail(e);
    }
    m_lookingUp = false;
    emit changed();
}

QCoro::Task<> ElNewSubscriberForm::checkUsername()
{
    if (m_username.trimmed().isEmpty())
        co_return;
    QPointer<ElNewSubscriberForm> guard(this);
    const QString typed = m_username;
    try {
        auto checking = checkUsernameAvailable(m_hooks.client(), fullUsername());
        const bool free = co_await checking;
        // The answer speaks of a username no longer typed.
        if (!guard || m_username != typed)
            co_return;
        m_usernameFree = free;
        emit changed();
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return;
        fail(e);
        emit changed();
    }
}

QCoro::Task<bool> ElNewSubscriberForm::prepare()
{
    const ElNewSubscriberInput input{.test = m_test,
        .phone = m_phone,
        .customerName = m_customerName,
        .username = m_username,
        .password = m_password,
        .displayName = m_displayName,
        .lookedUp = m_customers.has_value(),
        .customerId = m_customerId,
        .usernameFree = m_usernameFree,
        .plan = m_plan,
        .affiliateIndex = m_affiliateIndex,
        .testCredit = m_testCredit};
    if (const std::optional<QString> failure = newSubscriberCheck(input, m_hooks.lang)) {
        setError(*failure);
        co_return false;
    }
    QPointer<ElNewSubscriberForm> guard(this);
    m_lastFailure.reset();
    setError({});
    auto checking = checkUsername();
    co_await checking;
    if (!guard)
        co_return false;
    if (m_usernameFree == false) {
        setError(text(u"هذا اليوزر مستخدم."_s, u"That username is taken."_s));
        co_return false;
    }
    co_return true;
}

QList<std::pair<QString, QString>> ElNewSubscriberForm::rows() const
{
    return {{text(u"اليوزر"_s, u"Username"_s), fullUsername()}, {text(u"الاسم"_s, u"Name"_s), m_displayName.trimmed()},
        {text(u"الهاتف"_s, u"Phone"_s), m_phone.trimmed()},
        {text(u"الباقة"_s, u"Plan"_s), m_plan ? m_plan->accountName : QString()}};
}

ElNewSubscriberFields ElNewSubscriberForm::saleFields() const
{
    return {.userId = fullUsername(),
        .password = m_password.trimmed(),
        .displayName = m_displayName.trimmed(),
        .mobile = m_phone.trimmed(),
        .affiliateIndex = m_affiliateIndex.value_or(0),
        .accountIndex = m_plan ? m_plan->accountIndex : 0,
        .customerId = m_customerId.value_or(0)};
}

QCoro::Task<> ElNewSubscriberForm::sell(QString depositPassword)
{
    QPointer<ElNewSubscriberForm> guard(this);
    const std::shared_ptr<EarthlinkClient> client = m_hooks.client();
    if (!m_customerId) {
        auto creating = createCustomer(client, m_customerName.trimmed(), m_phone.trimmed(), m_secondPhone.trimmed());
        const qint64 id = co_await creating;
        if (!guard)
            co_return;
        m_customerId = id;
        emit changed();
    }
    auto selling = createSubscriberFromBalance(client, saleFields(), depositPassword);
    co_await selling;
}

QCoro::Task<ElNewSubscriberForm::Outcome> ElNewSubscriberForm::createTest()
{
    if (m_busy)
        co_return Outcome::failed;
    QPointer<ElNewSubscriberForm> guard(this);
    m_busy = true;
    m_lastFailure.reset();
    emit changed();
    try {
        auto creating = createTestUser(m_hooks.client(), saleFields());
        co_await creating;
        if (!guard)
            co_return Outcome::done;
        m_busy = false;
        emit changed();
        co_return Outcome::done;
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return e.outcomeUnknown ? Outcome::unknown : Outcome::failed;
        m_busy = false;
        fail(e);
        emit changed();
        co_return e.outcomeUnknown ? Outcome::unknown : Outcome::failed;
    }
}

} // namespace orvex
