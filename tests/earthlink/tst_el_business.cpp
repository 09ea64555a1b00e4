// The reseller's business calls and rules: the affiliates page's five reads against the sample
// EarthLink panel and against scripted answers (permission shapes, silent and loud failures, an
// older load superseded), the transfer and card move requests' fields in order, the send sheet's and
// card form's checks, the card choices, and the cards page's statuses and search, as tables.

#include "app/base/detach.h"
#include "app/earthlink/el_affiliates.h"
#include "app/earthlink/el_cards.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_texts.h"
#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QUrlQuery>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Malformed text throws at value(), so a typo in a fixture stops the test. The temporary
// std::string lives to the end of the full expression, which keeps the view valid while parseJson
// reads it.
JsonValue json(const QString& text)
{
    return parseJson(std::string_view(text.toStdString())).value();
}

// The text must have an object at its top level, since get_object() has no fallback for a list or
// a plain value.
JsonObject object(const QString& text)
{
    return json(text).get_object();
}

// The value is pasted in as raw JSON, so a caller passes u"[]" or u"true" as it stands, and a text
// value would have to bring its own quotes.
FakeReply elValue(const QString& value)
{
    return FakeReply::json(json(u"{\"isSuccessful\":true,\"value\":"_s + value + u"}"_s));
}

// The message goes between the quotes unescaped, so it must not hold a quote or a backslash, or
// the reply no longer parses.
FakeReply elRefusal(const QString& message)
{
    return FakeReply::json(json(u"{\"isSuccessful\":false,\"responseMessage\":\""_s + message + u"\"}"_s));
}

// Turns a call's EarthlinkError into its message, so a test can check success with isEmpty(). An
// error whose message is empty would read as success, and an exception of another type passes
// through to the caller.
QCoro::Task<QString> failureOf(QCoro::Task<> task)
{
    try {
        co_await task;
    } catch (const EarthlinkError& e) {
        co_return QString(e.message);
    }
    co_return QString();
}

// A scripted EarthLink for the affiliates page's five reads.
struct ScriptedPanel
{
    // Members are built in this order and destroyed in reverse, so the clock is in place before
    // the backend and the client exist and outlasts them both.
    ScaledClock clock{100};
    FakeBackend el;
    std::shared_ptr<EarthlinkClient> client;
    ScriptedPanel()
    {
        // Built in the constructor's body because the base URL comes from the running backend. It
        // ends in api/reseller/, which is why the scripted paths below begin with that prefix.
        client = EarthlinkClient::create(u"el-token"_s, {el.baseUrl() + u"api/reseller/"_s, nullptr});
        client->setLanguage(u"en"_s);
        // The defaults answer whenever nothing is queued for a path. A test overrides one with
        // setDefault, or queues a single answer with enqueue, after which the default serves
        // again.
        el.setDefault(u"api/reseller/reports/affiliategroup"_s,
            elValue(uR"([{"affiliateIndex":10,"affiliateName":"me","testsCredit":"4"},
                {"affiliateIndex":21,"affiliateName":"Karrada"}])"_s));
        el.setDefault(u"api/reseller/subaffiliates"_s, elValue(u"[]"_s));
        // The index is text here and a number in the group above, so the two lists name Karrada's
        // row in different types.
        el.setDefault(u"api/reseller/affiliate/deposit/transferTargetAffiliates"_s,
            elValue(uR"([{"affiliateIndex":"21","affiliateName":"Karrada"}])"_s));
        // An empty object has no transfer entry, so the permission stays unknown unless a test
        // scripts one.
        el.setDefault(u"api/reseller/permissions"_s, elValue(u"{}"_s));
        el.setDefault(u"api/reseller/log/audit"_s, elValue(u"{\"itemsList\":[]}"_s));
    }
    // The first hook holds its own shared pointer to the client. The second keeps the raw counter
    // pointer, so the counter must outlive the state; with null the refreshes go uncounted.
    ElAffiliatesState::Hooks hooks(int* refreshes = nullptr)
    {
        return {[c = client] { return c; },
            [refreshes] {
                if (refreshes)
                    ++*refreshes;
            }};
    }
};

// Folds name, order and send target into one list, so a single comparison covers all three: a card
// that can be sent to reads "Karrada Net [send]", another just "Zayouna Wifi".
QStringList cardNames(const QList<ElAffiliateCard>& cards)
{
    QStringList out;
    for (const ElAffiliateCard& c : cards)
        out.append(c.name + (c.sendTarget ? u" [send]"_s : QString()));
    return out;
}

} // namespace

class TestElBusiness : public QObject
{
    Q_OBJECT

private slots:
    // The texts expected in this class are mostly English, so the language is fixed once before
    // the first test.
    void initTestCase() { setEarthlinkUiLanguage(u"en"_s); }

    // The sample account: its own row never a card, the group's sub-affiliates with their figures
    // (one sent as text), a sub-affiliate outside the group by name only, one named with other case
    // and blanks not twice, and only deposit events among the recent transfers.
    void sampleAccount()
    {
        ScaledClock clock{100};
        sample::SampleBackend server{sample::SampleBackend::Options{}};
        // A start that returns 0 counts as a failure, and baseUrl() below is of use after a
        // successful start.
        QVERIFY(server.start() != 0);
        auto client = EarthlinkClient::create({}, {server.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        client->setLanguage(u"en"_s);
        // The client goes in as a parameter, not a capture, so the coroutine's frame holds its own
        // reference for as long as it is suspended.
        QVERIFY(QCoro::waitFor(failureOf([](std::shared_ptr<EarthlinkClient> c) -> QCoro::Task<> {
            auto signing = c->signIn(u"elreseller"_s, u"el123"_s);
            co_await signing;
        }(client)))
                    .isEmpty());
        int refreshes = 0;
        ElAffiliatesState state({[client] { return client; }, [&refreshes] { ++refreshes; }});
        QCoro::waitFor(state.load());
        QVERIFY(state.error().isEmpty());
        // Four rows with the reseller's own among them. Three of them become cards, and the
        // sub-affiliate outside the group makes the fourth card expected below.
        QCOMPARE(state.group()->size(), 4);
        QCOMPARE(state.canTransfer(), std::optional<bool>(true));
        QCOMPARE(state.ownTests(), std::optional<qint64>(5));
        // One finished load calls the refresh hook once, not once for each of its five reads.
        QCOMPARE(refreshes, 1);
        const QList<ElAffiliateCard> subs = state.subAffiliateCards(u"en"_s);
        QCOMPARE(cardNames(subs),
            (QStringList{u"Karrada Net [send]"_s, u"شبكة المنصور [send]"_s, u"Zayouna Wifi"_s, u"Jadriya Link"_s}));
        // The figures are compared as shown text and in order: the balance has separators and a
        // currency, while a zero is printed as "0" and not left out.
        QCOMPARE(subs.at(1).stats,
            (QList<std::pair<QString, QString>>{{u"Balance"_s, u"480,500 IQD"_s}, {u"Tests"_s, u"0"_s},
                {u"Active"_s, u"12"_s}, {u"Online"_s, u"5"_s}}));
        QVERIFY(subs.at(3).stats.isEmpty() && subs.at(3).subtitle.isEmpty());
        // The target cards are the two marked [send] above; sub-affiliates that cannot receive a
        // transfer are absent here.
        QCOMPARE(cardNames(state.targetCards()), (QStringList{u"Karrada Net [send]"_s, u"شبكة المنصور [send]"_s}));
        QCOMPARE(state.recentTransfers().size(), 2);

        const QList<AffiliateChoice> choices = QCoro::waitFor(fetchAffiliateChoices(client));
        // The choices for moving cards come from a separate fetch and count more entries than the
        // cards above, since the reseller's own affiliates are offered too.
        QCOMPARE(choices.size(), 6);
        QCOMPARE(choices.first(), (AffiliateChoice{11, u"elreseller — main"_s, false}));
        // The choice keeps the spelling "karrada NET", while the card for the same affiliate shows
        // "Karrada Net". The true flag marks a sub-affiliate, as choicesRead() shows.
        QCOMPARE(choices.at(2), (AffiliateChoice{21, u"karrada NET"_s, true}));

        // The second account may not send: only its own row, no send on any card.
        auto other = EarthlinkClient::create({}, {server.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        QVERIFY(QCoro::waitFor(failureOf([](std::shared_ptr<EarthlinkClient> c) -> QCoro::Task<> {
            auto signing = c->signIn(u"elbound"_s, u"el123"_s);
            co_await signing;
        }(other)))
                    .isEmpty());
        // The refresh hook is left empty here, so a load has to cope without one.
        ElAffiliatesState refused({[other] { return other; }, {}});
        QCoro::waitFor(refused.load());
        // A definite false, not nullopt: the panel answered that this account may not send, and
        // that is what turns sending off.
        QCOMPARE(refused.canTransfer(), std::optional<bool>(false));
        QVERIFY(!refused.sendEnabled());
        QVERIFY(!refused.subAffiliateCards(u"en"_s).first().sendTarget);
    }

    void permission_data()
    {
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<int>("can"); // -1 unknown
        QTest::newRow("no entry") << u"{}"_s << -1;
        QTest::newRow("entry not an object") << uR"({"transferBalancePermission":true})"_s << -1;
        // A null inside the entry counts as permission, unlike a missing entry, which stays
        // unknown. Both leave sending enabled, but canTransfer() tells them apart.
        QTest::newRow("null allows") << uR"({"transferBalancePermission":{"canTransferBalance":null}})"_s << 1;
        QTest::newRow("true") << uR"({"transferBalancePermission":{"canTransferBalance":true}})"_s << 1;
        QTest::newRow("false forbids") << uR"({"transferBalancePermission":{"canTransferBalance":false}})"_s << 0;
        // The call succeeds but its value has the wrong shape. That reads as unknown and must not
        // fail the load.
        QTest::newRow("a list answer") << u"[1]"_s << -1;
    }

    void permission()
    {
        QFETCH(QString, permissions);
        QFETCH(int, can);
        ScriptedPanel panel;
        // Replaces the default before the load starts, since load() reads the permissions along
        // with the other four.
        panel.el.setDefault(u"api/reseller/permissions"_s, elValue(permissions));
        ElAffiliatesState state(panel.hooks());
        QCoro::waitFor(state.load());
        // The column's -1 stands for nullopt, 0 for false and 1 for true, because an int column
        // can hold all three.
        QCOMPARE(state.canTransfer(), can < 0 ? std::nullopt : std::optional<bool>(can == 1));
        // Only a definite no closes sending. With -1 the button stays on and the decision is left
        // to EarthLink when the transfer is sent.
        QCOMPARE(state.sendEnabled(), can != 0);
        QCOMPARE(state.targetCards().first().sendTarget.has_value(), can != 0);
    }

    // Only the group's failure fails the load, keeping what was shown; the others empty their part.
    void failures()
    {
        ScriptedPanel panel;
        int refreshes = 0;
        ElAffiliatesState state(panel.hooks(&refreshes));
        QCoro::waitFor(state.load());
        QCOMPARE(state.targets().size(), 1);

        // Queued for one request, so the second load's group read is refused and the third load
        // gets the default rows again.
        panel.el.enqueue(u"api/reseller/reports/affiliategroup"_s, elRefusal(u"Group refused"_s));
        QCoro::waitFor(state.load());
        QCOMPARE(state.error(), u"Group refused"_s);
        QCOMPARE(state.group()->size(), 2);
        QCOMPARE(state.targets().size(), 1);
        // Still one after two loads: a load whose group read failed does not call the refresh
        // hook.
        QCOMPARE(refreshes, 1);

        // The group read keeps its default here, so this load succeeds although its other four
        // reads are refused.
        for (const QString& path :
            {u"subaffiliates"_s, u"affiliate/deposit/transferTargetAffiliates"_s, u"permissions"_s, u"log/audit"_s})
            panel.el.enqueue(u"api/reseller/"_s + path, elRefusal(u"No"_s));
        QCoro::waitFor(state.load());
        QVERIFY(state.error().isEmpty());
        QVERIFY(state.targets().isEmpty());
        QCOMPARE(state.canTransfer(), std::nullopt);
        // The permission is unknown here too, which by itself leaves sending on in permission().
        // The difference is that there is now no target to send to.
        QVERIFY(!state.sendEnabled());
        // Three loads ran and two of them succeeded, so the hook was called twice.
        QCOMPARE(refreshes, 2);
    }

    // A pull while a load runs: the newer answer stays even when the older arrives after it.
    void olderLoadSuperseded()
    {
        ScriptedPanel panel;
        // Queued answers are served in order of arrival, so the first load gets this slow one and
        // the second load gets the quick one below.
        panel.el.enqueue(u"api/reseller/reports/affiliategroup"_s,
            elValue(uR"([{"affiliateName":"me"},{"affiliateName":"Old"}])"_s).after(2000ms));
        panel.el.enqueue(u"api/reseller/reports/affiliategroup"_s,
            elValue(uR"([{"affiliateName":"me"},{"affiliateName":"New"}])"_s));
        ElAffiliatesState state(panel.hooks());
        // The task starts running at the call, before anything awaits it, so its requests go out
        // while the test continues.
        auto older = state.load();
        // Waits until all five reads of the first load have arrived. Starting the second load
        // sooner could let it take the slow answer and swap the two roles.
        QVERIFY(panel.el.waitForRequests(5));
        QCoro::waitFor(state.load());
        QCOMPARE(state.group()->at(1), object(uR"({"affiliateName":"New"})"_s));
        // Without this wait the test would end before the late answer arrived, and the check after
        // it would prove nothing.
        QCoro::waitFor(std::move(older));
        QCOMPARE(state.group()->at(1), object(uR"({"affiliateName":"New"})"_s));
        // The superseded load must not leave the loading flag set once both have finished.
        QVERIFY(!state.loading());
    }

    // The two changes' fields as EarthLink receives them, in order.
    void requestFields_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("fields");
        // The target goes out under three names and the amount under two. The password keeps its
        // trailing blank, so it must not be trimmed. Its quotes are JSON's own, while numbers
        // appear bare.
        QTest::newRow("transfer") << u"transfer"_s << u"api/reseller/affiliate/deposit/transferBalance"_s
                                  << QStringList{u"TargetAffiliate=21"_s, u"TargetAffiliateIndex=21"_s,
                                         u"TargetAffiliateID=21"_s, u"Amount=25000"_s, u"TransferAmount=25000"_s,
                                         u"DepositPassword=\"4321 \""_s};
        QTest::newRow("card affiliate, sub") << u"cards"_s << u"api/reseller/prepaycard/changecardffiliate"_s
                                             << QStringList{u"StartSerial=8001000"_s, u"AffiliateTypeID=2"_s,
                                                    u"TargetAffiliate=21"_s, u"ItemsCount=7"_s};
    }

    void requestFields()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QStringList, fields);
        ScriptedPanel panel;
        panel.el.setDefault(path, elValue(u"true"_s));
        // The conditional builds just the chosen task. As tasks start at once, building both would
        // send a second request.
        const QString failure = QCoro::waitFor(
            failureOf(kind == u"transfer"_s ? transferBalance(panel.client, 25'000, u"4321 "_s, 21)
                                            : requestCardAffiliateChange(panel.client, 2, 7, u"8001000"_s, 21)));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // value(0) gives an empty request when none arrived, so a missing call fails the
        // comparison below and does not index past the end.
        const RecordedRequest sent = panel.el.requestsTo(path).value(0);
        QStringList got;
        // The body's own format picks the branch: one that parses as JSON is read member by
        // member, and otherwise it is taken as form fields. Both keep the order sent.
        if (const std::optional<JsonValue> body = sent.json()) {
            QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
            for (const auto& entry : body->get_object()) {
                const std::string_view key(entry.key().data(), entry.key().size());
                // The view need not end in a zero byte, so the length is passed along with the
                // pointer.
                got.append(QString::fromUtf8(key.data(), qsizetype(key.size())) + u"="_s + sent.jsonMember(key));
            }
        } else {
            for (const auto& [key, value] : QUrlQuery(QString::fromUtf8(sent.body)).queryItems(QUrl::FullyDecoded))
                got.append(key + u"="_s + value);
        }
        QCOMPARE(got, fields);
    }

    // A change cut off after it left: reported as unknown, never sent again.
    void transferCutOff()
    {
        ScriptedPanel panel;
        panel.el.enqueue(u"api/reseller/affiliate/deposit/transferBalance"_s, FakeReply::truncate());
        bool unknown = false;
        // failureOf() keeps just the message, so this coroutine catches the error itself to read
        // its outcomeUnknown flag. The pointer stays valid because waitFor blocks until the task
        // ends.
        QCoro::waitFor([](std::shared_ptr<EarthlinkClient> c, bool* out) -> QCoro::Task<> {
            try {
                auto sending = transferBalance(c, 1000, u"1"_s, 21);
                co_await sending;
            } catch (const EarthlinkError& e) {
                *out = e.outcomeUnknown;
            }
        }(panel.client, &unknown));
        QVERIFY(unknown);
        // A retry would raise this to 2, and if the first request had gone through, the balance
        // would be sent twice.
        QCOMPARE(panel.el.count(u"api/reseller/affiliate/deposit/transferBalance"_s), 1);
    }

    void sendChecks_data()
    {
        QTest::addColumn<QString>("target"); // empty: none chosen
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("error");
        const QString karrada = uR"({"affiliateIndex":21,"affiliateName":"Karrada"})"_s;
        QTest::newRow("ok with separators") << karrada << u"25,000"_s << qint64(25000) << QString();
        QTest::newRow("ok with a currency word") << karrada << u"10,000 IQD"_s << qint64(10000) << QString();
        // Dots separate thousands just as commas do, so " 25.000 " is twenty-five thousand and not
        // twenty-five.
        QTest::newRow("dots and blanks") << karrada << u" 25.000 "_s << qint64(25000) << QString();
        QTest::newRow("index as text") << uR"({"affiliateIndex":"21"})"_s << u"5"_s << qint64(5) << QString();
        // Both inputs are bad here, which fixes the order of the checks: the missing affiliate is
        // reported before the unreadable amount.
        QTest::newRow("no target first") << QString() << u"abc"_s << qint64(0) << u"Choose the affiliate."_s;
        QTest::newRow("letters") << karrada << u"abc"_s << qint64(0) << u"Type the amount."_s;
        QTest::newRow("zero") << karrada << u"0"_s << qint64(0) << u"Type the amount."_s;
        // Twenty nines exceed the largest qint64, 9223372036854775807. The value falls to 0 and is
        // refused like letters, with no wrapped or clipped amount.
        QTest::newRow("too long") << karrada << u"99999999999999999999"_s << qint64(0) << u"Type the amount."_s;
        // The amount reads as 5, so the refusal comes from the affiliate: one was chosen, but its
        // row has no index to send to.
        QTest::newRow("no index") << uR"({"affiliateName":"X"})"_s << u"5"_s << qint64(5) << u"Unknown affiliate."_s;
    }

    void sendChecks()
    {
        QFETCH(QString, target);
        QFETCH(QString, amount);
        QFETCH(qint64, value);
        QFETCH(QString, error);
        // The value is checked apart from the target, since the same reading of the amount is used
        // whether or not an affiliate is chosen.
        QCOMPARE(sendAmountValue(amount), value);
        const std::optional<JsonObject> selected = target.isEmpty() ? std::nullopt : std::optional(object(target));
        QCOMPARE(sendBalanceCheck(u"en"_s, selected, amount), error);
    }

    void cardChecks_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("message"); // empty: the form's error
        // The leading zeros go and the count becomes 7, while the serial is trimmed but stays
        // text.
        QTest::newRow("007 reads 7")
            << u" 8001000 "_s << u"007"_s << true
            << u"7 card(s) starting at serial 8001000 will move to the affiliate \"Karrada\"."_s;
        QTest::newRow("count with blanks")
            << u"5"_s << u" 2 "_s << true
            << u"2 card(s) starting at serial 5 will move to the affiliate \"Karrada\"."_s;
        QTest::newRow("count 0") << u"5"_s << u"0"_s << true << QString();
        QTest::newRow("count empty") << u"5"_s << QString() << true << QString();
        // A count with trailing letters is refused whole; "2x" must not pass as 2.
        QTest::newRow("count not a number") << u"5"_s << u"2x"_s << true << QString();
        QTest::newRow("no serial") << u"  "_s << u"1"_s << true << QString();
        QTest::newRow("no affiliate") << u"5"_s << u"1"_s << false << QString();
    }

    void cardChecks()
    {
        QFETCH(QString, serial);
        QFETCH(QString, count);
        QFETCH(bool, chosen);
        QFETCH(QString, message);
        const std::optional<AffiliateChoice> target
            = chosen ? std::optional(AffiliateChoice{21, u"Karrada"_s, true}) : std::nullopt;
        const QString error = cardAffiliateCheck(u"en"_s, serial, count, target);
        // Each row has either an error or a message. An empty message in the table therefore means
        // that the check has to refuse.
        QCOMPARE(error.isEmpty(), !message.isEmpty());
        // The form has one text for every refusal, so the table need not say which field was at
        // fault.
        if (message.isEmpty())
            QCOMPARE(error, u"Enter the first card serial and the number of cards, and choose the affiliate."_s);
        else
            QCOMPARE(cardAffiliateMessage(u"en"_s, cardCountValue(count), serial.trimmed(), target->name), message);
    }

    void choicesRead()
    {
        // The index may be text and the keys capitalised. The second row has no index, so it
        // cannot be chosen and is dropped from the result.
        const QList<JsonObject> affiliates = {object(uR"({"AffiliateIndex":"11","AffiliateName":"Main"})"_s),
            object(uR"({"affiliateName":"No index"})"_s)};
        // Sub-affiliates may use the shorter keys "index" and "name", and both spellings must end
        // up as the same kind of choice.
        const QList<JsonObject> subs = {object(uR"({"index":21,"name":"Karrada"})"_s)};
        QCOMPARE(readAffiliateChoices(affiliates, subs),
            (QList<AffiliateChoice>{{11, u"Main"_s, false}, {21, u"Karrada"_s, true}}));
        QCOMPARE(cardAffiliateMessage(u"ar"_s, 3, u"5"_s, u"الكرادة"_s),
            u"ستُنقل 3 بطاقة بدءاً من الرقم 5 إلى الوكيل «الكرادة»."_s);
    }

    void cardsShown_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("serials");
        QTest::newRow("all") << QString() << QString() << QStringList{u"ab10"_s, u"ab11"_s, u"cd12"_s, u"cd13"_s};
        QTest::newRow("capitals find small letters") << QString() << u" AB "_s << QStringList{u"ab10"_s, u"ab11"_s};
        QTest::newRow("by user") << QString() << u"EL77"_s << QStringList{u"cd12"_s};
        QTest::newRow("by plan") << QString() << u"turbo"_s << QStringList{u"ab11"_s};
        // Both conditions must hold: the search matches cd12 and cd13, the status ab11 and cd12,
        // which leaves cd12.
        QTest::newRow("status and search together") << u"Used"_s << u"cd"_s << QStringList{u"cd12"_s};
        // Unlike the search, the status is compared with its case, so "used" finds none of the
        // "Used" cards.
        QTest::newRow("status exactly") << u"used"_s << QString() << QStringList();
    }

    void cardsShown()
    {
        QFETCH(QString, status);
        QFETCH(QString, search);
        QFETCH(QStringList, serials);
        // Each row serves a case: ab11 has the one Turbo plan, cd12 the user el77, and cd13 an
        // empty status.
        const QList<JsonObject> rows = {object(uR"({"serialNumber":"ab10","status":"Ready","accountName":"Plus"})"_s),
            object(uR"({"serialNumber":"ab11","status":"Used","accountName":"Turbo","userId":"el1"})"_s),
            object(uR"({"serialNumber":"cd12","status":"Used","accountName":"Plus","userId":"el77"})"_s),
            object(uR"({"serialNumber":"cd13","status":"","accountName":"Plus"})"_s)};
        // "Used" occurs twice but is listed once, and the empty status of cd13 gives no entry, so
        // there is no blank choice to filter by.
        QCOMPARE(cardStatuses(rows), (QStringList{u"Ready"_s, u"Used"_s}));
        QStringList got;
        for (const JsonObject& row : visibleCards(rows, status, search))
            got.append(cardText(row, "serialNumber"));
        QCOMPARE(got, serials);
    }
};

// No widgets are made here, so a core application is enough; it provides the event loop that the
// awaited network calls need.
QTEST_GUILESS_MAIN(TestElBusiness)
#include "tst_el_business.moc"
