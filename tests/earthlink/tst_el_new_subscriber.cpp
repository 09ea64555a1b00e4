// The new-subscriber form without its widgets: the checks in their order, the default domain and
// the names and phones as tables; the requests' fields as EarthLink receives them on 127.0.0.1;
// the look-up, the username check and the sale's customer kept across a failed try; a sale through
// the sample EarthLink API.

#include "app/earthlink/el_client.h"
#include "app/earthlink/el_new_subscriber.h"
#include "app/earthlink/el_texts.h"
#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Shared by the client's base address and the routes set on the fake, so the two can't drift
// apart. Endpoint names are appended directly, so the closing slash must stay.
const QString kBase = u"api/reseller/"_s;

// Wraps a value in the success envelope with its JSON type untouched. The tests lean on that: an
// id may come as 77 or as "88", and true differs from "true".
FakeReply elValue(const JsonValue& value)
{
    return FakeReply::json(JsonObject{{"isSuccessful", true}, {"value", value}});
}

// The refusal carries both HTTP status 400 and isSuccessful false; the tests then expect this
// message unchanged in EarthlinkError::message or the form's error().
FakeReply elRefusal(const QString& message)
{
    return FakeReply::json(JsonObject{{"isSuccessful", false}, {"error", jsonString(message)}}, 400);
}

ElSubscriber subscriber(const QString& userId)
{
    ElSubscriber s;
    s.userId = userId;
    return s;
}

// A fake server and a client pointed at it, built anew by each test that declares one. Members are
// destroyed in reverse order, so the fixture's client reference goes before the server and the
// clock.
struct Fixture
{
    ScaledClock clock{100};
    FakeBackend el;
    std::shared_ptr<EarthlinkClient> client;

    Fixture()
    {
        // The client starts with a token already in hand, so these tests need no sign-in request.
        client = EarthlinkClient::create(u"el-token"_s, {el.baseUrl() + kBase, nullptr});
        client->setLanguage(u"en"_s);
        // Set separately from the client's language; the failures are compared with their English
        // wording.
        setEarthlinkUiLanguage(u"en"_s);
    }
    // The form's hook holds its own shared pointer to the client, but nothing in it keeps the fake
    // server alive. Declare the fixture before its forms, so that they are destroyed first.
    std::unique_ptr<ElNewSubscriberForm> form(bool test, QList<ElSubscriber> subscribers = {})
    {
        // A lambda can't capture a member by name; the local copy lets it own the shared pointer
        // instead of going through the fixture's this.
        auto c = client;
        return std::make_unique<ElNewSubscriberForm>(
            test, ElNewSubscriberForm::Hooks{[c] { return c; }, u"en"_s, std::move(subscribers)});
    }
    // Gives the request only when exactly one reached the path. With none, or with two, the result
    // is an empty request, so the caller's comparison of fields fails and an accidental repeat is
    // caught too.
    RecordedRequest only(const QString& path) const
    {
        const QList<RecordedRequest> r = el.requestsTo(kBase + path);
        return r.size() == 1 ? r.first() : RecordedRequest{};
    }
};

// The form body's fields in the order sent, "name=value".
QStringList formFields(const RecordedRequest& r)
{
    QStringList out;
    // The body is split at its separators before the values are decoded, so an escaped ampersand
    // stays inside its value: DepositPassword=dep%26pw comes out as "DepositPassword=dep&pw". The
    // list keeps order and duplicates.
    for (const auto& [k, v] : QUrlQuery(QString::fromUtf8(r.body)).queryItems(QUrl::FullyDecoded))
        out.append(k + u'=' + v);
    return out;
}

// Turns the exception sell() throws into a value the tests can inspect; nullopt means the sale
// went through. Other exception types still escape. The password is taken by value so that it
// lives in the coroutine's frame, while the form is a bare pointer and must outlive the task.
QCoro::Task<std::optional<EarthlinkError>> sellCaught(ElNewSubscriberForm* form, QString password)
{
    try {
        co_await form->sell(password);
    } catch (const EarthlinkError& e) {
        co_return e;
    }
    co_return std::nullopt;
}

// A form that passes every check of the deposit mode but the one a row changes.
ElNewSubscriberInput passing(bool test)
{
    // customerId, usernameFree and testCredit are left unset on purpose: the "all good" row shows
    // that an unchecked username is no obstacle.
    ElNewSubscriberInput in;
    in.test = test;
    // The spaces around the number are part of the test: the check has to accept a phone typed
    // with them.
    in.phone = u" 07701234567 "_s;
    in.customerName = u"احمد محمد"_s;
    in.username = u"ali"_s;
    in.password = u"1234"_s;
    in.displayName = u"Ali"_s;
    in.lookedUp = true;
    in.plan = ElAccountType{3, u"Fiber 25"_s, 25000, true};
    in.affiliateIndex = 7;
    return in;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that talk to a server build their own, so requests and replies
// don't carry over between them.
class TestElNewSubscriber : public QObject
{
    Q_OBJECT

private slots:
    // The change column lists edits to passing(test) as key=value pairs parted by commas.
    // "phone=1,username=" sets a bad phone and empties the username, and only the phone's message
    // may come back. A value can't hold a comma itself.
    void checksInTheirOrder_data()
    {
        QTest::addColumn<bool>("test");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("failure"); // empty: passes
        QTest::newRow("all good") << false << u""_s << u""_s;
        // Ten and twelve digits stand on either side of the accepted eleven.
        QTest::newRow("ten digits") << false << u"phone=0770123456"_s << u"Phone must be 07xxxxxxxxx."_s;
        QTest::newRow("twelve digits") << false << u"phone=077012345678"_s << u"Phone must be 07xxxxxxxxx."_s;
        QTest::newRow("not 07") << false << u"phone=08701234567"_s << u"Phone must be 07xxxxxxxxx."_s;
        // A bad phone is reported before everything after it.
        QTest::newRow("phone first") << false << u"phone=1,username="_s << u"Phone must be 07xxxxxxxxx."_s;
        QTest::newRow("not looked up") << false << u"lookedUp=0"_s << u"Look the customer up by phone first."_s;
        const QString nameFailure = u"Customer name: at least two names, each 2–20 Arabic letters."_s;
        QTest::newRow("one word") << false << u"customerName=احمد"_s << nameFailure;
        QTest::newRow("latin words") << false << u"customerName=Ahmed Mohammed"_s << nameFailure;
        QTest::newRow("one-letter word") << false << u"customerName=احمد م"_s << nameFailure;
        // Twenty-one copies of one Arabic letter, one above the limit of 20, so only the length
        // can be at fault.
        QTest::newRow("word of 21 letters")
            << false << (u"customerName=احمد "_s + QString(21, QChar(0x0628))) << nameFailure;
        // With a customer id set no new customer has to be made, so the empty name is no longer
        // checked.
        QTest::newRow("chosen customer needs no name") << false << u"customerName=,customerId=5"_s << u""_s;
        QTest::newRow("test mode asks no look-up") << true << u"lookedUp=0,customerName="_s << u""_s;
        // Splitting the change text doesn't trim it, so the two spaces reach the check, which must
        // treat them as no username.
        QTest::newRow("no username") << false << u"username=  "_s << u"Type the username."_s;
        QTest::newRow("taken") << false << u"free=0"_s << u"That username is taken."_s;
        QTest::newRow("free") << false << u"free=1"_s << u""_s;
        // One below the shortest password known to pass here, the four characters "1234" of
        // passing().
        QTest::newRow("three characters") << false << u"password=123"_s << u"The password is too short."_s;
        QTest::newRow("no display name") << false << u"displayName= "_s << u"Type the display name."_s;
        // The value after "plan=" or "affiliate=" isn't read; naming the key is enough to unset
        // the field.
        QTest::newRow("no plan") << false << u"plan="_s << u"Choose the plan."_s;
        QTest::newRow("no affiliate") << false << u"affiliate="_s << u"No affiliate."_s;
        QTest::newRow("no test credit") << true << u"credit=0"_s << u"No test credit left."_s;
        // Together with the row above this separates a credit of 0, which stops the test user,
        // from a credit never read, which doesn't.
        QTest::newRow("credit unknown passes") << true << u""_s << u""_s;
        QTest::newRow("credit ignored when selling") << false << u"credit=0"_s << u""_s;
    }
    void checksInTheirOrder()
    {
        QFETCH(bool, test);
        QFETCH(QString, change);
        QFETCH(QString, failure);
        ElNewSubscriberInput in = passing(test);
        for (const QString& part : change.split(u',', Qt::SkipEmptyParts)) {
            // A key without a branch below changes nothing and raises no error, so a row with a
            // new key needs a new branch here.
            const QString key = part.section(u'=', 0, 0);
            // Takes everything after the first equals sign, so a value may contain further ones.
            const QString value = part.section(u'=', 1);
            if (key == u"phone")
                in.phone = value;
            else if (key == u"lookedUp")
                in.lookedUp = value == u"1";
            else if (key == u"customerName")
                in.customerName = value;
            else if (key == u"customerId")
                in.customerId = value.toLongLong();
            else if (key == u"username")
                in.username = value;
            else if (key == u"free")
                in.usernameFree = value == u"1";
            else if (key == u"password")
                in.password = value;
            else if (key == u"displayName")
                in.displayName = value;
            else if (key == u"plan")
                in.plan.reset();
            else if (key == u"affiliate")
                in.affiliateIndex.reset();
            else if (key == u"credit")
                in.testCredit = value.toLongLong();
        }
        // A passing check returns no text; value_or turns that into a null QString, which compares
        // equal to the empty failure column.
        QCOMPARE(newSubscriberCheck(in, u"en"_s).value_or(QString()), failure);
        // The Arabic wording isn't compared, only required to exist for the same failing input.
        if (!failure.isEmpty())
            QVERIFY(!newSubscriberCheck(in, u"ar"_s).value_or(QString()).isEmpty());
    }

    void defaultDomainAndFullUsername_data()
    {
        QTest::addColumn<QStringList>("userIds");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("full");
        // "@one.iq" occurs twice, "@two.iq" once, and "plain" has no domain to count, so "@one.iq"
        // wins.
        const QStringList mixed{u"a@one.iq"_s, u"b@two.iq"_s, u"c@one.iq"_s, u"plain"_s};
        QTest::newRow("most frequent") << mixed << u"@one.iq"_s << u" ali "_s << u"ali@one.iq"_s;
        QTest::newRow("typed with its own domain") << mixed << u"@one.iq"_s << u"ali@x.iq"_s << u"ali@x.iq"_s;
        // Each domain occurs once, so the tie goes to the one met first in the list, not to the
        // alphabetically first.
        QTest::newRow("first among equals")
            << QStringList{u"a@two.iq"_s, u"b@one.iq"_s} << u"@two.iq"_s << u"ali"_s << u"ali@two.iq"_s;
        // An at sign in first place does not count: two of them would otherwise win.
        QTest::newRow("at sign first") << QStringList{u"@one.iq"_s, u"@one.iq"_s, u"b@two.iq"_s} << u"@two.iq"_s
                                       << u"x"_s << u"x@two.iq"_s;
        QTest::newRow("no domain") << QStringList{u"plain"_s, u"@x"_s} << u""_s << u"ali"_s << u"ali"_s;
        // "@One.iq" counts once and "@one.iq" twice, so the latter wins. Folding case and keeping
        // the first spelling would give "@One.iq" instead.
        QTest::newRow("case as written") << QStringList{u"a@One.iq"_s, u"b@one.iq"_s, u"c@one.iq"_s} << u"@one.iq"_s
                                         << u"z"_s << u"z@one.iq"_s;
    }
    void defaultDomainAndFullUsername()
    {
        QFETCH(QStringList, userIds);
        QFETCH(QString, domain);
        QFETCH(QString, typed);
        QFETCH(QString, full);
        QList<ElSubscriber> subs;
        for (const QString& id : userIds)
            subs.append(subscriber(id));
        QCOMPARE(defaultDomainOf(subs), domain);
        QCOMPARE(fullElUsername(typed, domain), full);
    }

    void passwordsAndFollowingNames()
    {
        // One draw could satisfy the checks by chance; fifty make a stray character or a dropped
        // leading zero likely to show.
        for (int i = 0; i < 50; ++i) {
            const QString p = newDefaultPassword();
            QCOMPARE(p.size(), 6);
            // isDigit() is also true for digits of other scripts, such as the Arabic-Indic ones;
            // the bound of 128 leaves only 0 to 9.
            for (QChar ch : p)
                QVERIFY(ch.isDigit() && ch.unicode() < 128);
        }
        QVERIFY(isArabicFullName(u"احمد محمد"_s));
        // Outer spaces and runs of spaces between words don't count as empty names, and three
        // names are as good as two.
        QVERIFY(isArabicFullName(u"  علي   حسين  كاظم "_s));
        // The display name follows the full name letter by letter, and stops once edited by hand.
        Fixture f;
        auto form = f.form(false);
        for (const QString& n : {u"ع"_s, u"عل"_s, u"علي"_s})
            form->setCustomerName(n);
        QCOMPARE(form->displayName(), u"علي"_s);
        form->setDisplayName(u"Ali"_s);
        // The new name does extend the previous one, "علي", but the display name is now "Ali", so
        // it must not be overwritten.
        form->setCustomerName(u"علي ح"_s);
        QCOMPARE(form->displayName(), u"Ali"_s);
        // Deleting a letter stops it too.
        auto other = f.form(false);
        // The second call shortens the name from three letters to two, and the display name keeps
        // the longer text.
        other->setCustomerName(u"علي"_s);
        other->setCustomerName(u"عل"_s);
        QCOMPARE(other->displayName(), u"علي"_s);
    }

    // Each request as EarthLink receives it: its path, method and fields in their order.
    void requestFields()
    {
        Fixture f;
        f.el.setDefault(kBase + u"user/checkuseravailable"_s, elValue(true));
        // The id arrives as the string "88", and createCustomer() must still return the number 88.
        f.el.setDefault(kBase + u"usercustomer/create"_s, elValue(jsonString(u"88"_s)));
        f.el.setDefault(kBase + u"user/newuserdeposit"_s, elValue(501));
        // A success with a null value: createTestUser() then returns nullopt, which here means no
        // id was given and not that the call failed.
        f.el.setDefault(kBase + u"user/newtestuser"_s, elValue(nullptr));
        f.el.setDefault(kBase + u"testcount"_s, elValue(jsonString(u"4"_s)));
        f.el.setDefault(kBase + u"usercustomer/phone"_s, elValue(JsonArray{}));

        QVERIFY(QCoro::waitFor(checkUsernameAvailable(f.client, u"ali@one.iq"_s)));
        QCOMPARE(formFields(f.only(u"user/checkuseravailable"_s)), QStringList{u"UserID=ali@one.iq"_s});
        QCoro::waitFor(findCustomerByPhone(f.client, u"07701234567"_s));
        QCOMPARE(formFields(f.only(u"usercustomer/phone"_s)), QStringList{u"phoneNumber=07701234567"_s});
        // The empty e-mail and address are still sent as fields with no value, not left out of the
        // body.
        QCOMPARE(QCoro::waitFor(createCustomer(f.client, u"احمد محمد"_s, u"07701234567"_s, u""_s)), 88);
        QCOMPARE(formFields(f.only(u"usercustomer/create"_s)),
            (QStringList{
                u"customerFullName=احمد محمد"_s, u"customerPhoneNumber=07701234567"_s, u"email="_s, u"address="_s}));
        // The affiliate (7), the account (3) and the customer (88) have different numbers, so
        // swapping two of them would show in the bodies compared below.
        const ElNewSubscriberFields fields{u"ali@one.iq"_s, u"482913"_s, u"Ali Hassan"_s, u"07701234567"_s, 7, 3, 88};
        // The ampersand proves that values are escaped: sent raw, it would end the password at
        // "dep" and start another field.
        QCOMPARE(QCoro::waitFor(createSubscriberFromBalance(f.client, fields, u"dep&pw"_s)), 501);
        const RecordedRequest sale = f.only(u"user/newuserdeposit"_s);
        QCOMPARE(sale.method, QByteArray("POST"));
        QVERIFY(sale.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(formFields(sale),
            (QStringList{u"UserID=ali@one.iq"_s, u"UserPass=482913"_s, u"DisplayName=Ali Hassan"_s,
                u"MobileNumber=07701234567"_s, u"AffiliateIndex=7"_s, u"DepositPassword=dep&pw"_s, u"AccountIndex=3"_s,
                u"customerId=88"_s}));
        // The same fields go out in another order, and without the deposit password or the
        // customer id.
        QCOMPARE(QCoro::waitFor(createTestUser(f.client, fields)), std::nullopt);
        QCOMPARE(formFields(f.only(u"user/newtestuser"_s)),
            (QStringList{u"MobileNumber=07701234567"_s, u"AccountIndex=3"_s, u"UserID=ali@one.iq"_s,
                u"DisplayName=Ali Hassan"_s, u"AffiliateIndex=7"_s, u"UserPass=482913"_s}));
        // The count comes as the string "4" and is read as a number; the affiliate travels in the
        // query of a GET, not in a form body.
        QCOMPARE(QCoro::waitFor(fetchTestCount(f.client, 7)), std::optional<qint64>(4));
        const RecordedRequest count = f.only(u"testcount"_s);
        QCOMPARE(count.method, QByteArray("GET"));
        QCOMPARE(count.queryValue(u"affiliateIndex"_s), u"7"_s);
    }

    void customerCreationRefused_data()
    {
        // These answers all come inside a successful envelope, so it is the value that must be
        // rejected. A numeric string such as "88" is accepted elsewhere, while "no" isn't, and the
        // object's inner id of 5 isn't dug out.
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("text") << QByteArray("\"no\"");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("object") << QByteArray("{\"id\":5}");
    }
    void customerCreationRefused()
    {
        QFETCH(QByteArray, answer);
        Fixture f;
        f.el.setDefault(kBase + u"usercustomer/create"_s, elValue(parseJson(answer.toStdString()).value()));
        // The sale would succeed if it were sent, so the count of 0 at the end shows that sell()
        // stopped at the customer.
        f.el.setDefault(kBase + u"user/newuserdeposit"_s, elValue(1));
        auto form = f.form(false);
        // Nothing has been filled in, yet sell() gets as far as creating the customer: it doesn't
        // run the form's checks itself. Those belong to prepare(), which has to come first.
        const auto error = QCoro::waitFor(sellCaught(form.get(), u"pw"_s));
        QVERIFY(error);
        QCOMPARE(error->message, u"Could not create the customer."_s);
        QCOMPARE(f.el.count(kBase + u"user/newuserdeposit"_s), 0);
    }

    // A sale refused after the customer was made keeps his id: the next try makes no second one.
    void secondTryKeepsTheNewCustomer()
    {
        Fixture f;
        // A default answers any number of requests, so a second creation would succeed unnoticed
        // but for the count below.
        f.el.setDefault(kBase + u"usercustomer/create"_s, elValue(77));
        // Queued replies are used in order: the first try is refused, the second accepted.
        f.el.enqueue(kBase + u"user/newuserdeposit"_s, elRefusal(u"Wrong deposit password"_s));
        f.el.enqueue(kBase + u"user/newuserdeposit"_s, elValue(9));
        auto form = f.form(false);
        form->setCustomerName(u"احمد محمد"_s);
        form->setPhone(u"07701234567"_s);
        const auto first = QCoro::waitFor(sellCaught(form.get(), u"bad"_s));
        QVERIFY(first && first->message == u"Wrong deposit password"_s);
        QCOMPARE(form->customerId(), std::optional<qint64>(77));
        QVERIFY(!QCoro::waitFor(sellCaught(form.get(), u"good"_s)));
        QCOMPARE(f.el.count(kBase + u"usercustomer/create"_s), 1);
        const QList<RecordedRequest> sales = f.el.requestsTo(kBase + u"user/newuserdeposit"_s);
        QCOMPARE(sales.size(), 2);
        // The last sale must carry the kept id 77 together with the password of its own call, not
        // the "bad" one of the first try.
        QVERIFY(formFields(sales.last()).contains(u"customerId=77"_s));
        QVERIFY(formFields(sales.last()).contains(u"DepositPassword=good"_s));
    }

    void lookUp()
    {
        Fixture f;
        auto form = f.form(false);
        // A bad phone sends nothing.
        form->setPhone(u"0770123456"_s);
        QCoro::waitFor(form->lookUpCustomer());
        QCOMPARE(form->error(), u"The phone starts with 07, 11 digits."_s);
        QCOMPARE(f.el.requests().size(), 0);

        // One customer is chosen and fills the empty display name; two wait for a choice.
        const JsonObject one{{"Id", "41"}, {"customerFullName", " علي حسين "}};
        // This answer has the list inside itemsList, with "Id" as a string; the next has a bare
        // array and "id" as a number. Both shapes must be read, and the name's outer spaces
        // dropped.
        f.el.enqueue(kBase + u"usercustomer/phone"_s, elValue(JsonObject{{"itemsList", JsonArray{one}}}));
        form->setPhone(u"07701234567"_s);
        QCoro::waitFor(form->lookUpCustomer());
        QVERIFY(form->error().isEmpty());
        QCOMPARE(form->customerId(), std::optional<qint64>(41));
        QCOMPARE(form->displayName(), u"علي حسين"_s);

        const JsonObject two{{"id", 42}, {"customerFullName", "حسن علي"}};
        f.el.enqueue(kBase + u"usercustomer/phone"_s, elValue(JsonArray{one, two}));
        // The new answer holds customer 41 again, but the earlier choice is cleared because there
        // are now two to choose from.
        QCoro::waitFor(form->lookUpCustomer());
        QCOMPARE(form->customers()->size(), 2);
        QCOMPARE(form->customerId(), std::nullopt);
        form->chooseCustomer(42);
        QCOMPARE(form->customerId(), std::optional<qint64>(42));
        // Choosing 42 leaves the display name alone, since the first look-up had already filled
        // it.
        QCOMPARE(form->displayName(), u"علي حسين"_s);

        // No customer: a new one will be made, after a name check.
        f.el.enqueue(kBase + u"usercustomer/phone"_s, elValue(JsonArray{}));
        QCoro::waitFor(form->lookUpCustomer());
        // The list must be present and empty: an answer with no customers still counts as a
        // look-up done.
        QVERIFY(form->customers() && form->customers()->isEmpty());
        QCOMPARE(form->customerId(), std::nullopt);

        f.el.enqueue(kBase + u"usercustomer/phone"_s, elRefusal(u"Service down"_s));
        QCoro::waitFor(form->lookUpCustomer());
        QCOMPARE(form->error(), u"Service down"_s);
        // A refusal must end the looking-up state as well, not only show its message.
        QVERIFY(!form->lookingUp());
    }

    void usernameCheck()
    {
        Fixture f;
        auto form = f.form(false, {subscriber(u"a@one.iq"_s)});
        form->setUsername(u"ali"_s);
        f.el.enqueue(kBase + u"user/checkuseravailable"_s, elValue(false));
        QCoro::waitFor(form->checkUsername());
        // The one known subscriber gives the domain, so the request asks for the full username and
        // not for the "ali" typed.
        QCOMPARE(formFields(f.el.last()), QStringList{u"UserID=ali@one.iq"_s});
        QCOMPARE(form->usernameFree(), std::optional<bool>(false));
        // The answer belonged to "ali"; changing the text must forget it, or the new name would
        // count as taken.
        form->setUsername(u"ali2"_s);
        QCOMPARE(form->usernameFree(), std::nullopt);
        // Only the JSON true means free.
        f.el.enqueue(kBase + u"user/checkuseravailable"_s, elValue(jsonString(u"true"_s)));
        QCoro::waitFor(form->checkUsername());
        QCOMPARE(form->usernameFree(), std::optional<bool>(false));

        // An answer for a username no longer typed is dropped.
        form->setUsername(u"ali3"_s);
        f.el.enqueue(kBase + u"user/checkuseravailable"_s, elValue(true).after(std::chrono::milliseconds(10000)));
        // The task starts running at once and is kept without being awaited, so the username can
        // change while the answer is pending.
        auto checking = form->checkUsername();
        // The two checks above make this the third request. Waiting for it ensures that "ali3" was
        // sent before the form moves to "ali4".
        QVERIFY(f.el.waitForRequests(3));
        form->setUsername(u"ali4"_s);
        QCoro::waitFor(std::move(checking));
        // The late answer was true for "ali3"; applying it would mark "ali4" free without asking.
        QCOMPARE(form->usernameFree(), std::nullopt);
    }

    // The main button's first steps: a failed check stops before any request; a failed username
    // check lets the sale go on with its message; a taken one stops it.
    void prepare()
    {
        Fixture f;
        auto form = f.form(true);
        f.el.setDefault(kBase + u"affiliates"_s, elValue(JsonArray{JsonObject{{"AffiliateIndex", "7"}}}));
        f.el.setDefault(kBase + u"testcount"_s, elValue(0));
        QCoro::waitFor(form->load());
        QCOMPARE(form->affiliateIndex(), std::optional<qint64>(7));
        QCOMPARE(form->testCredit(), std::optional<qint64>(0));
        form->setPhone(u"07701234567"_s);
        form->setUsername(u"ali"_s);
        form->setDisplayName(u"Ali"_s);
        form->setPlan({3, u"Fiber 25"_s, 0, true});
        // load() has sent requests of its own; clearing them lets the count of 0 below speak for
        // prepare() alone.
        f.el.clearRequests();
        QVERIFY(!QCoro::waitFor(form->prepare()));
        QCOMPARE(form->error(), u"No test credit left."_s);
        QCOMPARE(f.el.requests().size(), 0);

        auto selling = f.form(true);
        // A second form is loaded after the default changes to 2, as the first one read its credit
        // of 0 during its own load().
        f.el.setDefault(kBase + u"testcount"_s, elValue(2));
        QCoro::waitFor(selling->load());
        // Neither a password nor a look-up is supplied, and prepare() still passes: the form
        // starts with an acceptable password, and test mode needs no look-up.
        selling->setPhone(u"07701234567"_s);
        selling->setUsername(u"ali"_s);
        selling->setDisplayName(u"Ali"_s);
        selling->setPlan({3, u"Fiber 25"_s, 0, true});
        f.el.enqueue(kBase + u"user/checkuseravailable"_s, elRefusal(u"Check failed"_s));
        // True together with an error text is a valid result here, so a caller must go by the
        // return value and not by whether error() is empty.
        QVERIFY(QCoro::waitFor(selling->prepare()));
        QCOMPARE(selling->error(), u"Check failed"_s);
        f.el.enqueue(kBase + u"user/checkuseravailable"_s, elValue(false));
        QVERIFY(!QCoro::waitFor(selling->prepare()));
        QCOMPARE(selling->error(), u"That username is taken."_s);
    }

    void affiliatesAndTestUser()
    {
        Fixture f;
        // The entry without an index can't be sold under and is skipped. The other two differ in
        // key spelling and in the index's type, and "12" becomes the choice as the first usable
        // one.
        f.el.setDefault(kBase + u"affiliates"_s,
            elValue(JsonArray{JsonObject{{"affiliateName", "no index"}},
                JsonObject{{"affiliateIndex", 12}, {"affiliateName", " Main "}},
                JsonObject{{"AffiliateIndex", "13"}, {"AffiliateName", "Branch"}}}));
        auto form = f.form(false);
        QCoro::waitFor(form->load());
        QCOMPARE(form->affiliates(), (QList<ElAffiliate>{{12, u"Main"_s}, {13, u"Branch"_s}}));
        QCOMPARE(form->affiliateIndex(), std::optional<qint64>(12));
        // The deposit mode reads no test credit.
        QCOMPARE(f.el.count(kBase + u"testcount"_s), 0);

        f.el.setDefault(kBase + u"affiliates"_s, elRefusal(u"Not allowed"_s));
        auto refused = f.form(true);
        QCoro::waitFor(refused->load());
        QCOMPARE(refused->error(), u"Not allowed"_s);
        // Test mode would read the credit, but that is asked per affiliate, and the refused list
        // leaves none to ask for.
        QCOMPARE(f.el.count(kBase + u"testcount"_s), 0);

        // A test user refused shows the message; one without an answer says so too.
        f.el.enqueue(kBase + u"user/newtestuser"_s, elRefusal(u"No credit"_s));
        QCOMPARE(QCoro::waitFor(form->createTest()), ElNewSubscriberForm::Outcome::failed);
        QCOMPARE(form->error(), u"No credit"_s);
        QVERIFY(!form->busy());
        // The reply breaks off, so the test user may or may not exist at EarthLink. That is why
        // the outcome is unknown and not failed.
        f.el.enqueue(kBase + u"user/newtestuser"_s, FakeReply::truncate());
        QCOMPARE(QCoro::waitFor(form->createTest()), ElNewSubscriberForm::Outcome::unknown);
        QVERIFY(form->lastFailure() && form->lastFailure()->outcomeUnknown);
        // One request for each call: a broken reply isn't retried by itself, which could create
        // the user twice.
        QCOMPARE(f.el.count(kBase + u"user/newtestuser"_s), 2);
    }

    // The sample panel takes the sale only with the deposit password, charges the plan's price once
    // and refuses the same username again.
    void sellsThroughTheSamplePanel()
    {
        ScaledClock clock{100};
        sample::SampleBackend server{sample::SampleBackend::Options{}};
        QVERIFY(server.start() != 0);
        // No token is given this time; signIn() below has to obtain one before the form can load.
        auto client = EarthlinkClient::create({}, {server.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        client->setLanguage(u"en"_s);
        QCoro::waitFor(client->signIn(u"elreseller"_s, u"el123"_s));
        // A pointer into the running server's own data, so the balance and subscribers read below
        // are current after each sale. The server must outlive its use.
        sample::ElSampleAccount* account = sample::earthlinkSampleAccount(server.world(), u"elreseller"_s);
        const double balance = account->balance;
        const auto form = std::make_unique<ElNewSubscriberForm>(
            false, ElNewSubscriberForm::Hooks{[client] { return client; }, u"en"_s, {}});
        QCoro::waitFor(form->load());
        form->setPhone(u"07712345678"_s);
        form->setCustomerName(u"حسن علي"_s);
        form->setUsername(u"fresh@fiber.iq"_s);
        form->setPlan({6, u"Plus"_s, 30000, true});

        const auto wrong = QCoro::waitFor(sellCaught(form.get(), u"1111"_s));
        QVERIFY(wrong && wrong->message == u"The deposit password is wrong."_s);
        // The customer is created before the sale is tried, so his id is there although the
        // password was refused and nothing was charged.
        QVERIFY(form->customerId());
        QCOMPARE(account->balance, balance);
        QVERIFY(!QCoro::waitFor(sellCaught(form.get(), account->depositPassword)));
        QCOMPARE(account->balance, balance - 30000);
        QCOMPARE(account->subscribers.last().userId, u"fresh@fiber.iq"_s);
        QCOMPARE(account->subscribers.last().plan, u"Plus"_s);
        // The form still holds the username just sold. The password is right, so the refusal comes
        // from the name alone, and the balance must stay 30000 below its start, not 60000.
        const auto again = QCoro::waitFor(sellCaught(form.get(), account->depositPassword));
        QVERIFY(again && again->message == u"The username is used already."_s);
        QCOMPARE(account->balance, balance - 30000);
        QCOMPARE(server.world().earthlinkPanel.customers.last().fullName, u"حسن علي"_s);
    }
};

// Supplies an application object without a GUI: the coroutines and the local servers need an event
// loop, but the form under test has no widgets.
QTEST_GUILESS_MAIN(TestElNewSubscriber)
#include "tst_el_new_subscriber.moc"
