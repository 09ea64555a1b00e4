// The EarthLink subscriber actions' logic: each request's path and fields as they reach a panel on
// 127.0.0.1, the subscriber object's changes, the cost's forms, the password-error words, the
// entries a user may see, the sale's month in the debts, and where the kept deposit password goes.

#include "app/earthlink/el_actions.h"
#include "app/earthlink/el_after_sale.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/net/session_user.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

// This lets QTest carry the list of entries as a column in entriesFollowRightsAndTheDetail_data.
// The macro specialises a Qt template, so it has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(QList<orvex::ElAction>)

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid JSON object. The object
// is returned by value and so outlives the temporary parse result.
JsonObject parsed(const char* text)
{
    return parseJson(std::string_view(text))->as_object();
}

struct Panel
{
    // Declared before the client because the client's initializer reads server.baseUrl(), and
    // members are built in the order of their declaration.
    FakeBackend server;
    // The base address already holds api/reseller/, so the client's paths are relative to it while
    // the recorded ones include it.
    std::shared_ptr<EarthlinkClient> client
        = EarthlinkClient::create(u"el-token"_s, {server.baseUrl() + u"api/reseller/"_s, nullptr});
    // A request with no answer of its own succeeds with the value true. This lets a test that only
    // looks at what was sent skip the setup, and keeps waitFor from hanging on an error.
    Panel() { server.setFallback(FakeReply::json(JsonObject{{"isSuccessful", true}, {"value", true}})); }
    // Wraps the value in the panel's success envelope. The path is given without the api/reseller/
    // prefix, and the answer must be set before the request it serves.
    void answer(const QString& path, const JsonValue& value)
    {
        server.setDefault(
            u"api/reseller/"_s + path, FakeReply::json(JsonObject{{"isSuccessful", true}, {"value", value}}));
    }
};

// Listed permissions are set to true; the others stay absent from the map rather than being set to
// false.
SessionUser userWith(const QString& role, const QStringList& permissions)
{
    SessionUser u;
    u.id = u"9"_s;
    u.role = role;
    for (const QString& p : permissions)
        u.permissions.insert(p, true);
    return u;
}

Debtor debtor(const QString& username, QList<DebtItem> items, const QString& name = {})
{
    Debtor d;
    d.username = username;
    d.displayName = name;
    d.unpaidItems = std::move(items);
    return d;
}

// The activation date stays text, so a row can pass either date form or an unreadable one. Passing
// std::nullopt as the month makes an item without a month key, which differs from leaving the
// argument out.
DebtItem monthly(const QString& activated, double amountK, std::optional<QString> month = u"2026-12"_s)
{
    DebtItem i;
    i.type = u"monthly"_s;
    i.activationDate = activated;
    i.amountK = amountK;
    i.monthKey = std::move(month);
    return i;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that talk to a panel build their own, so request counts start at
// zero for each row.
class TestElSales : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. updateSubscriberWithoutAnObjectSendsNothing compares an
    // English message, so the language has to be fixed first.
    void initTestCase() { setEarthlinkUiLanguage(u"en"_s); }

    void requestsCarryTheirFieldsInOrder_data()
    {
        // The number picks the call in the switch of the test below, so a new row needs a matching
        // case there.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // The space before n3w must reach the panel: a password is sent as typed, not trimmed.
        QTest::newRow("account password") << 0 << u"user/changeaccountpassword"_s
                                          << QByteArray(R"({"userindex":1007,"userid":"el1007","NewPassword":" n3w"})");
        QTest::newRow("router password") << 1 << u"user/changepassword"_s
                                         << QByteArray(R"({"userindex":1007,"userid":"el1007","NewPassword":" n3w"})");
        // The plan's index goes out under four spellings of its key, and the user's index and name
        // under two each. The body is compared as bytes, so all eight must be there in this order.
        QTest::newRow("plan") << 2 << u"user/chnageaccounttype"_s
                              << QByteArray(R"({"userindex":1007,"userIndex":1007,"userid":"el1007","UserID":"el1007",)"
                                            R"("accountIndex":3,"AccountIndex":3,"accountId":3,"AccountID":3})");
        // The subscriber's index travels in the path alone, and the body is an empty object rather
        // than no body.
        QTest::newRow("extend") << 3 << u"user/extend/1007"_s << QByteArray("{}");
        // A refill names the subscriber by user name only, without the index. The space after 4321
        // is kept, as with the passwords above.
        QTest::newRow("refill") << 4 << u"user/newrefilldeposit"_s
                                << QByteArray(R"({"DepositPassword":"4321 ","UserID":"el1007"})");
        QTest::newRow("show account password")
            << 5 << u"user/showaccountpassword"_s << QByteArray(R"({"userindex":1007,"userid":"el1007"})");
        QTest::newRow("show router password")
            << 6 << u"user/showpassword"_s << QByteArray(R"({"userindex":1007,"userid":"el1007"})");
    }
    void requestsCarryTheirFieldsInOrder()
    {
        QFETCH(int, which);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        Panel panel;
        const auto c = panel.client;
        const QString user = u"el1007"_s;
        switch (which) {
        case 0:
            QCoro::waitFor(changeSubscriberPassword(c, 1007, user, u" n3w"_s, ElPasswordKind::account));
            break;
        case 1:
            QCoro::waitFor(changeSubscriberPassword(c, 1007, user, u" n3w"_s, ElPasswordKind::router));
            break;
        case 2:
            QCoro::waitFor(changeSubscriberPlan(c, 1007, user, 3));
            break;
        case 3:
            QCoro::waitFor(extendSubscriber24h(c, 1007));
            break;
        case 4:
            QCoro::waitFor(refillFromBalance(c, user, u"4321 "_s));
            break;
        // Rows 5 and 6 both land here; 5 asks for the account password and 6 for the router
        // password.
        default:
            QCoro::waitFor(
                showSubscriberPassword(c, 1007, user, which == 5 ? ElPasswordKind::account : ElPasswordKind::router));
        }
        // Exactly one request: these actions post at once, without the read that updateSubscriber
        // makes first.
        QCOMPARE(panel.server.requests().size(), 1);
        const RecordedRequest sent = panel.server.last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, u"api/reseller/"_s + path);
        // Only the start is compared, so a charset after the media type does not fail the test.
        QVERIFY(sent.header("Content-Type").startsWith("application/json"));
        QCOMPARE(sent.body, body);
    }

    // The two kinds use different paths. When the account password is asked for, the router path
    // still answers s3cret, so a call to the wrong path would show up. A null value reads as empty
    // text.
    void showsThePasswordAsText()
    {
        Panel panel;
        panel.answer(u"user/showpassword"_s, JsonValue("s3cret"));
        QCOMPARE(QCoro::waitFor(showSubscriberPassword(panel.client, 5, u"u"_s, ElPasswordKind::router)), u"s3cret"_s);
        panel.answer(u"user/showaccountpassword"_s, JsonValue(nullptr));
        QCOMPARE(QCoro::waitFor(showSubscriberPassword(panel.client, 5, u"u"_s, ElPasswordKind::account)), QString());
    }

    // Each row gives the object the panel returns and the whole object expected back. The index 12
    // comes from the call's argument, not from the answer.
    void updateSubscriberPostsTheWholeChangedObject_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("posted");
        // Suspending turns only userActiveManage to false; userActive is still posted as true and
        // isBlocked as false. An inner userObject gets its own userIndex, and fields the change
        // does not know, such as a, go back untouched.
        QTest::newRow("suspend, inner object indexed")
            << u"suspend"_s << QByteArray(R"({"userID":"x","userActiveManage":true,"userObject":{"a":1}})")
            << QByteArray(R"({"userID":"x","userActiveManage":false,"userObject":{"a":1,"userIndex":12},)"
                          R"("userActive":true,"isBlocked":false,"userIndex":12})");
        // isBlocked goes from true to false, and the missing userActive is added. Without a
        // userObject in the answer, none is created.
        QTest::newRow("reactivate") << u"reactivate"_s << QByteArray(R"({"userActiveManage":false,"isBlocked":true})")
                                    << QByteArray(R"({"userActiveManage":true,"isBlocked":false,"userActive":true,)"
                                                  R"("userIndex":12})");
        // The lock is written to callerID and to the lower-case maxmac. A maxMac key that the
        // answer lacks is not added.
        QTest::newRow("lock without maxMac key")
            << u"lock"_s << QByteArray(R"({"callerID":""})")
            << QByteArray(R"({"callerID":"AA:BB","maxmac":"AA:BB","userIndex":12})");
        // Here maxMac exists, so it is emptied along with callerID. The lower-case maxmac is still
        // added, now as empty text.
        QTest::newRow("unlock with maxMac key")
            << u"unlock"_s << QByteArray(R"({"maxMac":"AA:BB","callerID":"AA:BB"})")
            << QByteArray(R"({"maxMac":"","callerID":"","maxmac":"","userIndex":12})");
        // The new name goes to arName only when the answer already has that key, as this row and
        // the next show together.
        QTest::newRow("rename without arName") << u"rename"_s << QByteArray(R"({"displayName":"Old"})")
                                               << QByteArray(R"({"displayName":"New","userIndex":12})");
        QTest::newRow("rename with arName") << u"rename"_s << QByteArray(R"({"displayName":"Old","arName":"Old"})")
                                            << QByteArray(R"({"displayName":"New","arName":"New","userIndex":12})");
    }
    void updateSubscriberPostsTheWholeChangedObject()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, posted);
        Panel panel;
        // The GET gets the row's object, and std::nullopt leaves the POST to the panel's general
        // success answer. The responder holds answer by reference, which works because answer is
        // declared before panel and so outlives it.
        panel.server.setResponder([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.method == "GET")
                return FakeReply::json(JsonObject{{"isSuccessful", true}, {"value", *parseJson(answer)}});
            return std::nullopt;
        });
        // suspendChange takes the wanted active state, so false suspends and true reactivates. An
        // empty MAC makes deviceLockChange an unlock. The last branch takes every remaining name,
        // which here means both rename rows.
        const ElSubscriberChange c = change == u"suspend"_s ? suspendChange(false)
            : change == u"reactivate"_s                     ? suspendChange(true)
            : change == u"lock"_s                           ? deviceLockChange(u"AA:BB"_s)
            : change == u"unlock"_s                         ? deviceLockChange(QString())
                                                            : displayNameChange(u"New"_s);
        QCoro::waitFor(updateSubscriber(panel.client, 12, c));
        // The update reads first and then writes the changed object back to the same path, so
        // there must be two requests in this order.
        const QList<RecordedRequest> sent = panel.server.requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].method, QByteArray("GET"));
        QCOMPARE(sent[0].path, u"api/reseller/user/12"_s);
        QCOMPARE(sent[1].method, QByteArray("POST"));
        QCOMPARE(sent[1].path, u"api/reseller/user/12"_s);
        // Compared as parsed JSON, not as bytes, unlike the bodies in
        // requestsCarryTheirFieldsInOrder.
        QCOMPARE(*sent[1].json(), *parseJson(posted));
    }

    void updateSubscriberWithoutAnObjectSendsNothing()
    {
        Panel panel;
        // The envelope reports success, but the value is an array and so cannot be a subscriber
        // object.
        panel.answer(u"user/12"_s, JsonArray{1, 2});
        // QCoro's waitFor never returns when the task throws: the error is caught inside.
        const std::optional<EarthlinkError> e
            = QCoro::waitFor([](std::shared_ptr<EarthlinkClient> c) -> QCoro::Task<std::optional<EarthlinkError>> {
                  // The client comes in as a parameter, which the coroutine's frame keeps for
                  // itself; a capture would live only in the lambda object.
                  try {
                      co_await updateSubscriber(c, 12, displayNameChange(u"N"_s));
                  } catch (const EarthlinkError& e) {
                      co_return e;
                  }
                  // Reached only when nothing was thrown, and then the check on e below fails.
                  co_return std::nullopt;
              }(panel.client));
        // This returns from the test when there is no error, so the dereferences after it always
        // have a value.
        QVERIFY(e);
        QCOMPARE(e->message, u"Subscriber not found."_s);
        QCOMPARE(e->statusCode, 0);
        // Nothing was posted, so there is no doubt about whether the change took effect.
        QVERIFY(!e->outcomeUnknown);
        // The single request is the read; the POST must not follow it.
        QCOMPARE(panel.server.requests().size(), 1);
    }

    void readsTheCostInEachForm_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<double>("cost"); // < 0: none
        QTest::newRow("number") << QByteArray("25000") << 25000.0;
        // The comma only groups the digits and is dropped, so "35,000" reads as 35000.
        QTest::newRow("value") << QByteArray(R"({"value":"35,000"})") << 35000.0;
        QTest::newRow("Value") << QByteArray(R"({"Value":12.5})") << 12.5;
        QTest::newRow("cost") << QByteArray(R"({"cost":7})") << 7.0;
        QTest::newRow("price") << QByteArray(R"({"price":"9"})") << 9.0;
        // An object without one of the known keys gives no cost, even when another of its fields
        // holds a number.
        QTest::newRow("other object") << QByteArray(R"({"amount":9})") << -1.0;
        // A bare text gives no cost, although a text inside value or price is read as a number.
        QTest::newRow("text") << QByteArray(R"("25000")") << -1.0;
        QTest::newRow("null") << QByteArray("null") << -1.0;
    }
    void readsTheCostInEachForm()
    {
        QFETCH(QByteArray, answer);
        QFETCH(double, cost);
        const std::optional<double> read = readAccountCost(*parseJson(answer));
        // A negative column value becomes std::nullopt here; a zero would still count as a real
        // cost.
        QCOMPARE(read, cost < 0 ? std::nullopt : std::optional<double>(cost));
    }

    void fetchesTheCostAsAForm()
    {
        Panel panel;
        // The cost sits two levels deep: the envelope's value is itself an object with a value,
        // one of the forms readAccountCost takes.
        panel.answer(u"affiliate/deposit/accountCost"_s, JsonObject{{"value", 50000}});
        QCOMPARE(QCoro::waitFor(fetchAccountCost(panel.client, 3)), std::optional<double>(50000));
        // This request goes out as a form field, not as the JSON the other actions send.
        QCOMPARE(panel.server.last().body, QByteArray("AccountID=3"));
    }

    void passwordErrorWords_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("passwordError");
        // The English word is found in any case and anywhere in the message.
        QTest::newRow("English any case") << u"Invalid Deposit PASSWORD"_s << true;
        QTest::newRow("Arabic word") << u"كلمة المرور غير صحيحة"_s << true;
        QTest::newRow("Arabic code") << u"الرمز خاطئ"_s << true;
        QTest::newRow("balance") << u"Your balance is not enough."_s << false;
        // The shorter word is not enough, so a message must hold the full word password to count
        // in English.
        QTest::newRow("pass alone") << u"Wrong pass"_s << false;
    }
    void passwordErrorWords()
    {
        QFETCH(QString, message);
        QFETCH(bool, passwordError);
        QCOMPARE(isDepositPasswordError(message), passwordError);
    }

    void entriesFollowRightsAndTheDetail_data()
    {
        using A = ElAction;
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QByteArray>("detail"); // empty: opened from the list
        QTest::addColumn<QString>("mac");
        QTest::addColumn<bool>("page");
        QTest::addColumn<QList<ElAction>>("entries");
        // The order matters, since the test compares whole lists. Rows with extra entries append
        // them to a copy of this list.
        const QList<A> all{A::refill, A::refillWithCard, A::extend, A::passwords, A::changePlan, A::routerPassword,
            A::accountPassword, A::rename};
        // An admin needs no permissions listed. openPage comes last, and only when the caller can
        // open the page.
        QTest::newRow("list, manager, page")
            << u"admin"_s << QStringList() << QByteArray() << QString() << true << (QList<A>(all) << A::openPage);
        // A current MAC alone offers neither a lock nor a suspend entry; those depend on the
        // detail.
        QTest::newRow("list ignores the current MAC without detail")
            << u"admin"_s << QStringList() << QByteArray() << u"AA"_s << false << all;
        // With canRefill and canExtendUser false, both refill entries and extend are gone.
        // canChangeAccount is the number 0, not false, and changePlan stays.
        QTest::newRow("page, can-keys false")
            << u"admin"_s << QStringList()
            << QByteArray(R"({"canRefill":false,"canExtendUser":false,"canChangeAccount":0})") << QString() << false
            << QList<A>{A::passwords, A::changePlan, A::routerPassword, A::accountPassword, A::rename, A::suspend};
        // A stored lock offers unlock instead of a lock, although a current MAC is known.
        // userActiveManage false turns suspend into reactivate. The can-keys are missing here, and
        // missing keys take nothing away.
        QTest::newRow("page, lock wins over the current MAC, suspended")
            << u"admin"_s << QStringList() << QByteArray(R"({"maxmac":" 11:22 ","userActiveManage":false})") << u"AA"_s
            << false << (QList<A>(all) << A::unlock << A::reactivate);
        // Editing alone brings the password entries, rename and suspend, but none of the charging
        // entries and no plan change.
        QTest::newRow("collector without activate")
            << u"collector"_s << QStringList{u"edit_subscriber"_s} << QByteArray("{}") << QString() << false
            << QList<A>{A::passwords, A::routerPassword, A::accountPassword, A::rename, A::suspend};
        // A current MAC is given and no lock is stored, yet no lock entry appears: the right to
        // toggle covers suspend only.
        QTest::newRow("collector toggling only") << u"collector"_s << QStringList{u"toggle_subscriber"_s}
                                                 << QByteArray("{}") << u"AA"_s << false << QList<A>{A::suspend};
        // The same right without a detail leaves nothing, because suspend needs the detail to know
        // the present state.
        QTest::newRow("collector toggling only, from the list") << u"collector"_s << QStringList{u"toggle_subscriber"_s}
                                                                << QByteArray() << QString() << false << QList<A>{};
        QTest::newRow("collector activating")
            << u"collector"_s << QStringList{u"activate"_s} << QByteArray() << QString() << false
            << QList<A>{A::refill, A::refillWithCard, A::extend, A::changePlan};
    }
    void entriesFollowRightsAndTheDetail()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(QByteArray, detail);
        QFETCH(QString, mac);
        QFETCH(bool, page);
        QFETCH(QList<ElAction>, entries);
        // The input holds a pointer to this user, so he must stay alive until elActionEntries
        // returns.
        const SessionUser user = userWith(role, permissions);
        ElActionsInput input;
        input.user = &user;
        // No text leaves the detail unset, which means opened from the list. The text {} is
        // different: it is a detail that has no keys, and it still brings suspend.
        if (!detail.isEmpty())
            input.detail = parseJson(detail)->as_object();
        input.currentMac = mac;
        input.canOpenPage = page;
        QCOMPARE(elActionEntries(input), entries);
    }

    void refillFindsTheAccountIndex()
    {
        ElSubscriber s;
        s.accountName = u"FIBER 50"_s;
        const QList<ElAccountType> plans{{1, u"Fiber 25"_s, 0, false}, {2, u"Fiber 50"_s, 0, false}};
        // The detail's index wins, even as text and even though no plan in the list has the index
        // 7.
        QCOMPARE(accountIndexFor(s, parsed(R"({"AccountIndex":"7"})"), plans), std::optional<qint64>(7));
        // Zero is not taken as an index, so the account name decides: FIBER 50 matches Fiber 50
        // regardless of case and gives 2.
        QCOMPARE(accountIndexFor(s, parsed(R"({"accountIndex":0})"), plans), std::optional<qint64>(2));
        QCOMPARE(accountIndexFor(s, std::nullopt, plans), std::optional<qint64>(2));
        s.accountName = u"Gone"_s;
        // A name that no plan carries gives no index rather than a first or nearest plan.
        QCOMPARE(accountIndexFor(s, std::nullopt, plans), std::nullopt);
    }

    // The lookup is for X1. A debtor counts under that name in any case, also with a suffix after
    // a tilde, as in x1~2.
    void findsTheSalesMonth_data()
    {
        QTest::addColumn<QList<Debtor>>("debtors");
        QTest::addColumn<QString>("username"); // of the debt found; empty: none
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("amount");
        // The sale at 12:00:00.
        QTest::newRow("suffixed debtor, 90 s before")
            << QList<Debtor>{debtor(u"x1~2"_s, {monthly(u"2026-12-01 11:58:30"_s, 25.0)})} << u"x1~2"_s << u"2026-12"_s
            << u"25"_s;
        // The time fits, being five seconds after the sale, so only the name can rule this debt
        // out: x12 is not x1 with a suffix.
        QTest::newRow("longer name is another")
            << QList<Debtor>{debtor(u"x12"_s, {monthly(u"2026-12-01 12:00:05"_s, 25)})} << QString() << QString()
            << QString();
        // The name matches exactly and only the time rules it out: 11:57:59 is 121 seconds before
        // the sale, while the 90 seconds of the first row still pass.
        QTest::newRow("121 s before is older")
            << QList<Debtor>{debtor(u"X1"_s, {monthly(u"2026-12-01 11:57:59"_s, 25)})} << QString() << QString()
            << QString();
        // Nine seconds after the sale beats one second after it, so month b is found. The dates
        // are read with a space or a T between date and time, and 25.5 keeps its half while 25.0
        // is written as 25.
        QTest::newRow("the later wins, a half") << QList<Debtor>{debtor(
            u"x1"_s, {monthly(u"2026-12-01 12:00:01"_s, 20, u"a"_s), monthly(u"2026-12-01T12:00:09"_s, 25.5, u"b"_s)})}
                                                << u"x1"_s << u"b"_s << u"25.5"_s;
        // Both debts have the same time, so the first debtor's stays. Its amount of 0 becomes
        // empty text, not 0.
        QTest::newRow("a tie keeps the first, no amount")
            << QList<Debtor>{debtor(u"x1"_s, {monthly(u"2026-12-01 12:00:01"_s, 0, u"a"_s)}),
                   debtor(u"x1~1"_s, {monthly(u"2026-12-01 12:00:01"_s, 9, u"b"_s)})}
            << u"x1"_s << u"a"_s << QString();
        QTest::newRow("no month key: this month")
            << QList<Debtor>{debtor(u"x1"_s, {monthly(u"2026-12-01 12:00:01"_s, 25, std::nullopt)})} << u"x1"_s
            << u"2026-12"_s << u"25"_s;
        // This item has a matching name and time, so its type alone excludes it. The monthly item
        // beside it has the right type but a date that cannot be read, and is passed over.
        DebtItem special = monthly(u"2026-12-01 12:00:01"_s, 25);
        special.type = u"special"_s;
        QTest::newRow("special items do not count")
            << QList<Debtor>{debtor(u"x1"_s, {special, monthly(u"bad date"_s, 25)})} << QString() << QString()
            << QString();
    }
    void findsTheSalesMonth()
    {
        QFETCH(QList<Debtor>, debtors);
        QFETCH(QString, username);
        QFETCH(QString, month);
        QFETCH(QString, amount);
        ElSaleLookup lookup;
        lookup.routerId = u"el-1-r"_s;
        lookup.username = u"X1"_s;
        // The rows' activation times are measured against this noon. The current time is set to
        // the same moment, so the month used when a debt has no key does not depend on the day the
        // test runs.
        lookup.saleTime = QDateTime(QDate(2026, 12, 1), QTime(12, 0));
        lookup.now = lookup.saleTime;
        const std::optional<ElSaleDebt> found = findSaleMonthDebt(debtors, lookup);
        QCOMPARE(found.has_value(), !username.isEmpty());
        // The rows that expect no debt end here, before found is dereferenced.
        if (!found)
            return;
        // The debtor's own user name is returned, such as x1~2, not the X1 that was looked up.
        QCOMPARE(found->username, username);
        QCOMPARE(found->monthKey, month);
        QCOMPARE(found->amountText, amount);
        QCOMPARE(found->routerId, u"el-1-r"_s);
    }

    void theSalesDebtNamesAndDatesItsSubscriber()
    {
        ElSubscriber listed;
        // The listed subscriber is matched to the looked-up X1 without regard to case.
        listed.userId = u"x1"_s;
        listed.displayName = QString();
        listed.expiresAt = QDateTime(QDate(2027, 1, 1), QTime(9, 5, 7));
        ElSaleLookup lookup;
        lookup.username = u"X1"_s;
        lookup.saleTime = QDateTime(QDate(2026, 12, 1), QTime(12, 0));
        lookup.now = lookup.saleTime;
        lookup.listed = {listed};
        const QList<Debtor> debtors{debtor(u"x1"_s, {monthly(u"2026-12-01 12:00:01"_s, 25)})};
        // The listed subscriber's empty name stands, and his expiry.
        std::optional<ElSaleDebt> found = findSaleMonthDebt(debtors, lookup);
        QCOMPARE(found->displayName, QString());
        QCOMPARE(found->expiryText, u"2027-01-01 09:05:07"_s);
        // The detail's expiry first; without a listed subscriber the username names him.
        lookup.listed.clear();
        lookup.detailExpiry = QDateTime(QDate(2027, 2, 3), QTime(4, 5, 6));
        found = findSaleMonthDebt(debtors, lookup);
        QCOMPARE(found->displayName, u"X1"_s);
        QCOMPARE(found->expiryText, u"2027-02-03 04:05:06"_s);
        // With no detail expiry and no listed subscriber there is no date to show, and the text is
        // empty.
        lookup.detailExpiry.reset();
        QCOMPARE(findSaleMonthDebt(debtors, lookup)->expiryText, QString());
        // A name on the debtor himself comes before the user name that stood in for it above.
        QCOMPARE(findSaleMonthDebt({debtor(u"x1"_s, {monthly(u"2026-12-01 12:00:01"_s, 25)}, u"Ali"_s)}, lookup)
                     ->displayName,
            u"Ali"_s);
    }

    // The kept deposit password serves only the session that confirmed it.
    void theKeptDepositPasswordEndsWithItsSession()
    {
        ScaledClock clock(100);
        auto host = std::make_shared<MemoryElHost>();
        EarthlinkSession session(
            host, EarthlinkClient::create(u"t"_s, {u"http://127.0.0.1:9/api/reseller/"_s, nullptr}));
        // Each step below keeps the password anew, because the step before it has cleared it;
        // otherwise a later check would pass without proving anything.
        session.keepDepositPassword(u"4321"_s);
        QCOMPARE(session.keptDepositPassword(), u"4321"_s);
        session.signOut();
        QCOMPARE(session.keptDepositPassword(), QString());

        session.keepDepositPassword(u"4321"_s);
        // A change of the app's user ends the keeping just as signing out does.
        session.appUserChanged();
        QCOMPARE(session.keptDepositPassword(), QString());

        session.keepDepositPassword(u"4321"_s);
        session.start();
        QCoro::waitFor(session.enterProxyMode(u"elreseller"_s, {u"http://127.0.0.1:9/"_s, [] { return u"b"_s; }}));
        // Entering proxy mode drops the password that was kept before it.
        QCOMPARE(session.keptDepositPassword(), QString());
        // A collector is asked at every charge.
        session.keepDepositPassword(u"4321"_s);
        // The session is still in proxy mode here, so keepDepositPassword stores nothing. This
        // must come after enterProxyMode to test that.
        QCOMPARE(session.keptDepositPassword(), QString());
    }
};

// Runs the slots with a core application and no GUI, which gives waitFor its event loop. The moc
// include after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestElSales)
#include "tst_el_sales.moc"
