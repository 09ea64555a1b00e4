// The sample world: its shape (ids, parents, clients, ranges), the same world from the same seed in
// every process (figures computed once and written here), and the panel's operations on it.

#include "app/base/deployment.h"
#include "app/demo/demo_hook.h"
#include "app/demo/demo_panel.h"
#include "app/demo/demo_random.h"
#include "app/demo/demo_request.h"
#include "app/demo/demo_world.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <cmath>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// One fixed moment for the worlds built here, so counts and dates can be written down. It lies in
// mid-month: the current month starts on 1 December and the one before on 1 November.
const QDateTime kNow(QDate(2026, 12, 10), QTime(12, 0));

// Everything of the world but its absolute dates (written as seconds before or after the build).
QString dump(const DemoEarthlinkState& w)
{
    // One line per item, with the columns and decimals fixed. sameSeedSameWorld hashes this text,
    // so a new column, another order or another precision changes the expected figure even when
    // the world itself is the same.
    QStringList lines;
    // An hour after kNow is written as 3600 and an hour before it as -3600.
    const auto at = [](const QDateTime& t) { return QString::number(kNow.secsTo(t)); };
    for (const DemoDevice& d : w.devices)
        lines << QStringList{d.id, d.name, d.brand, d.kind, d.ip, d.towerId, d.model, d.version, d.etherSpeed,
            QString::number(d.clients), QString::number(d.signal), QString::number(d.ccq),
            QString::number(d.baseTrafficMbps, 'f', 3), d.parentId, at(d.since), QString::number(d.phase, 'f', 9),
            QString::number(d.swing)}
                     .join(u'|');
    for (const auto& s : w.subscribers)
        lines << QStringList{QString::number(s->index), s->userId, s->displayName, s->phone, s->plan, at(s->expiresAt),
            at(s->activatedAt), s->ip, s->mac, QString::number(s->latitude, 'f', 9),
            QString::number(s->longitude, 'f', 9), s->landmark, s->neighbourhood, s->sectorId,
            QString::number(s->signal), QString::number(s->suspended), QString::number(s->online), at(s->loginAt),
            QString::number(s->downloadGb, 'f', 9), QString::number(s->uploadGb, 'f', 9)}
                     .join(u'|');
    // The last column tells whether the refill's key is among the paid ones, so a change in what
    // is paid shows up in the hash too.
    for (const DemoRefill& r : w.refills)
        lines << QStringList{r.key, r.displayName, r.plan, at(r.date), r.serial,
            QString::number(w.paidRefillKeys.contains(r.key))}
                     .join(u'|');
    for (const auto& [user, debts] : w.specialDebts.entries())
        for (const DemoSpecialDebt& d : debts)
            lines << QStringList{user, d.id, d.note, QString::number(d.amount), at(d.date)}.join(u'|');
    return lines.join(u'\n');
}

// Builds a panel request without a client or a hook. POST is the default, which suits most of the
// operations called below.
DemoRequest panelRequest(const QString& path, JsonObject body = {}, QByteArray method = "POST")
{
    DemoRequest r;
    r.method = std::move(method);
    r.path = path;
    // An empty object leaves the body unset, so the dispatch rows with "{}" send no body at all
    // and show how the panel copes with missing fields.
    if (!body.empty())
        r.body = std::move(body);
    return r;
}

// Returns a reference into the envelope, so it is good only while the envelope lives. The callers
// that pass a fresh answer use the value within the same expression or copy it.
const JsonValue& valueOf(const JsonValue& envelope)
{
    return envelope.as_object().at("value");
}

// The value at "/a/0/b"; a last step "#" gives the size of the list there.
JsonValue at(const JsonValue& root, const QString& pointer)
{
    // Walks down by pointer and copies only the value found, so the result outlives the document.
    // For "/value/itemsList/#" it steps into value, then itemsList, and returns the size of that
    // list.
    const JsonValue* v = &root;
    // Skipping empty parts drops the one before the leading slash. A pointer "/#" therefore counts
    // the root itself.
    for (const QString& step : pointer.split(u'/', Qt::SkipEmptyParts)) {
        if (step == u"#")
            return qint64(v->as_array().size());
        // The node decides how a step is read: as a position in an array, as a name in an object.
        // A name or position that does not exist throws instead of giving null.
        if (v->is_array())
            v = &v->as_array().at(size_t(step.toInt()));
        else
            v = &v->as_object().at(step.toStdString());
    }
    return *v;
}

} // namespace

class TestDemoWorld : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other functions, so the worlds of this class are built
    // under the same settings.
    void initTestCase()
    {
        DeploymentSettings settings;
        settings.reviewBackendUsers = {u"storereview"_s};
        settings.reviewEarthlinkUser = u"review@tamiq7.x"_s;
        settings.reviewEarthlinkPassword = u"Pa55word"_s;
        overrideDeploymentSettingsForTests(settings);
    }

    void panelDispatch_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("expected");
        // Lets a row be written with plain literals, in the order path, method, body, pointer,
        // expected. The body and the expected value are JSON text, so a string needs its own
        // quotes, as in "More".
        const auto row = [](const char* name, const char* path, const char* method, const char* body,
                             const char* pointer, const char* expected) {
            QTest::newRow(name) << QString::fromLatin1(path) << QByteArray(method) << QByteArray(body)
                                << QString::fromLatin1(pointer) << QByteArray(expected);
        };
        // Rows called bare have a pointer that starts at the root: these answers come without the
        // envelope and its value member.
        row("token, bare", "token", "POST", "{}", "/access_token", R"("kiosk-lanternfly-chip")");
        // The balance of 700000 is a floating-point number, which the JSON writer prints as 7E5. A
        // balance held as an integer would be written as 700000 and not match.
        row("balance", "affiliate/deposit/balance", "GET", "{}", "/value", "7E5");
        row("users", "user/all", "POST", R"({"StartIndex":0,"RowCount":500})", "/value/totalCount", "80");
        // From row 78 of 80 only two are left, although 500 were asked for.
        row("users, page", "user/all", "POST", R"({"StartIndex":78,"RowCount":500})", "/value/itemsList/#", "2");
        row("users, no match", "user/all", "POST", R"({"Query":"zzz"})", "/value/totalCount", "0");
        // The query is in capitals and the user id in lower case, so the search must ignore case.
        row("users, query lower-cased", "user/all", "POST", R"({"Query":"001308@TAMIQ7"})", "/value/totalCount", "1");
        row("active sessions, bare", "usersession/active", "POST", "{}", "/totalCount", "54");
        row("completed sessions", "usersession/completed", "POST", "{}", "/itemsList/#", "60");
        row("completed ended", "usersession/completed", "POST", "{}", "/itemsList/0/isOnline", "false");
        row("plans", "accounts/all", "GET", "{}", "/value/4/accountName", R"("More")");
        row("plan cost", "affiliate/deposit/accountCost", "POST", R"({"AccountID":3})", "/value", "28000");
        // An AccountID that is no known plan costs 18000, the same as the Economy plan, and is not
        // refused.
        row("plan cost, unknown", "affiliate/deposit/accountCost", "POST", R"({"AccountID":"x"})", "/value", "18000");
        // No subscriber has the index 1. The panel answers with the first subscriber of the world
        // instead of failing.
        row("detail of nobody", "user/1", "GET", "{}", "/value/userID", R"("001308@tamiq7")");
        // The same path reads with GET and edits with POST, so the dispatch has to look at the
        // method as well.
        row("detail edit", "user/210000", "POST", "{}", "/value", "true");
        // The path must end in a number to count as a subscriber; "abc" falls through to the
        // answer for unknown paths.
        row("user and letters", "user/abc", "GET", "{}", "/value", "null");
        row("phone", "usercustomer/phone", "POST", "{}", "/value/#", "0");
        row("user id taken", "user/checkuseravailable", "POST", R"({"UserID":"001308@TAMIQ7"})", "/value", "false");
        row("user id free", "user/checkuseravailable", "POST", R"({"UserID":"free@x"})", "/value", "true");
        row("customer", "usercustomer/create", "POST", "{}", "/value", "880080");
        row("new user", "user/newuserdeposit", "POST", "{}", "/value", "219980");
        row("card valid", "prepaycard/validate", "POST", "{}", "/value", "true");
        row("card info", "prepaycard/cardinfo", "POST", R"({"CardSerial":"123"})", "/value/serialNumber", R"("123")");
        // A refill for a user id that does not exist still answers true. Only the password calls
        // below refuse.
        row("card refill", "user/newrefillprepay", "POST", R"({"UserID":"nobody"})", "/value", "true");
        // The path has to match the panel's spelling letter for letter, as a path it does not know
        // is answered with null.
        row("plan change", "user/chnageaccounttype", "POST", R"({"userindex":1,"accountIndex":2})", "/value", "true");
        row("deposit refill", "user/newrefilldeposit", "POST", R"({"UserID":"nobody"})", "/value", "true");
        row("extend", "user/extend/1", "POST", "{}", "/value", "true");
        row("invoices", "userpayment/usersInvoice", "POST", R"({"RowCount":2})", "/value/itemsList/#", "2");
        // The same figure as the world's number of refills, since the invoice list is made from
        // them. The row above shows that RowCount limits the rows.
        row("invoices total", "userpayment/usersInvoice", "POST", "{}", "/value/totalCount", "74");
        row("prices", "prepaycard/prices/forreseller", "GET", "{}", "/value/0/minimumEndUserPrice/value", "30000");
        row("permissions", "permissions", "GET", "{}", "/value/usersPermission/canExtend", "true");
        row("affiliate", "affiliate", "GET", "{}", "/value/mainAffiliate", R"("tamiq7.x")");
        row("affiliates, bare", "affiliates", "GET", "{}", "/0/affiliateIndex", "4417");
        row("subaffiliates, bare", "subaffiliates", "GET", "{}", "/#", "0");
        row("tests", "testcount", "GET", "{}", "/value", "6");
        row("announcements", "announcements/all", "GET", "{}", "/value/totalCount", "0");
        row("audit", "log/audit", "GET", "{}", "/value/itemsList/#", "0");
        row("user log", "userlog/all", "POST", "{}", "/value/totalCount", "0");
        row("tests used", "reports/testsUsed", "GET", "{}", "/value/#", "0");
        row("subscriptions", "reports/usersSubscriptions", "POST", "{}", "/value/allUsers", "80");
        row("affiliate group", "reports/affiliategroup", "GET", "{}", "/value/0/testsCredit", "6");
        row("prepaid needed", "home/PrepaidNeeded", "GET", "{}", "/value/#", "0");
        row("tickets", "ticket/all", "POST", "{}", "/value/totalCount", "0");
        row("ticket departments", "ticket/categories", "GET", "{}", "/value/0/subCategories/0/id", "11");
        row("ticket rates", "ticket/GetRates", "GET", "{}", "/value/#", "0");
        row("new ticket", "ticket/new", "POST", "{}", "/value", "true");
        row("ticket rating", "ticket/rateTicket/3", "POST", "{}", "/value", "true");
        // A refusal is told inside the envelope, by isSuccessful and responseMessage.
        row("password of nobody", "user/showpassword", "POST", R"({"userindex":1})", "/isSuccessful", "false");
        row("password too short", "user/changepassword", "POST", R"({"userindex":210000,"NewPassword":"12"})",
            "/responseMessage", R"("The new password must have at least 4 characters.")");
        row("prepaid cards", "prepaycard/all", "POST", R"({"StartIndex":0,"RowCount":50})", "/value/totalCount", "24");
        // A path the mock does not know gets a null value, so the caller still receives a
        // well-formed envelope.
        row("anything else", "user/changeemail", "POST", "{}", "/value", "null");
    }
    void panelDispatch()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        QFETCH(QString, pointer);
        QFETCH(QByteArray, expected);
        // Each row gets a world of its own, so the rows that add or change something cannot affect
        // the counts in the others.
        auto w = DemoEarthlinkState::build(kNow);
        const JsonValue answer
            = answerEarthlinkPanel(panelRequest(path, parseJson(body)->as_object(), method), *w, kNow);
        // Both sides go through the same writer, so blanks in the expected text do not matter. The
        // type still does: "123" as a text is not equal to the number 123.
        QCOMPARE(writeJson(at(answer, pointer)), writeJson(*parseJson(expected)));
    }

    void panelOperationsChangeTheWorld()
    {
        auto w = DemoEarthlinkState::build(kNow);
        const double balance = w->balance;
        const DemoDevice* least = nullptr;
        // Finds the sector with the fewest clients. The strict comparison keeps the first one on a
        // tie, and the panel has to choose the same sector for the checks below to hold.
        for (const DemoDevice& d : w->devices)
            if (d.kind == u"sector" && (!least || d.clients < least->clients))
                least = &d;
        // Copied now because the pointer shows the live device, whose count goes up with the new
        // subscriber.
        const int leastClients = least->clients;

        // A new subscriber without fields: the default user id, Economy, on the least loaded sector.
        answerEarthlinkPanel(panelRequest(u"user/newuserdeposit"_s), *w, kNow);
        // New subscribers are put at the front of the list. The list holds pointers, so this
        // reference stays good when more are added.
        const DemoSubscriber& added = *w->subscribers.first();
        QCOMPARE(added.userId, u"new@tamiq7"_s);
        QCOMPARE(added.plan, u"Economy"_s);
        QVERIFY(added.online);
        QCOMPARE(added.sectorId, least->id);
        QCOMPARE(least->clients, leastClients + 1);
        QCOMPARE(added.expiresAt, kNow.addDays(30));
        // The creation also counts as a first refill, which is why the deposit pays for it: 700000
        // - 18000 = 682000.
        QCOMPARE(w->refills.first().userId, u"new@tamiq7"_s);
        QCOMPARE(w->balance, balance - 18000);
        // The id is asked for in capitals, so the check for a taken id ignores case and already
        // knows the new subscriber.
        const JsonValue taken = answerEarthlinkPanel(
            panelRequest(u"user/checkuseravailable"_s, JsonObject{{"UserID", "NEW@TAMIQ7"}}), *w, kNow);
        QCOMPARE(valueOf(taken).as_bool(), false);

        // A test user runs a day on the test credit, without a refill or a charge; none is left after six.
        const qsizetype refills = w->refills.size();
        // The credit is six tests, so the users t0 to t5 use it up and testcount falls to 0. The
        // call after that is answered with null.
        for (int i = 0; i < 6; ++i)
            answerEarthlinkPanel(
                panelRequest(u"user/newtestuser"_s, JsonObject{{"UserID", jsonString(u"t"_s + QString::number(i))}}),
                *w, kNow);
        QCOMPARE(w->subscribers.first()->userId, u"t5"_s);
        QCOMPARE(w->subscribers.first()->expiresAt, kNow.addDays(1));
        QCOMPARE(w->refills.size(), refills);
        QCOMPARE(w->balance, balance - 18000);
        QCOMPARE(valueOf(answerEarthlinkPanel(panelRequest(u"testcount"_s), *w, kNow)).to_number<qint64>(), 0);
        QVERIFY(valueOf(answerEarthlinkPanel(panelRequest(u"user/newtestuser"_s), *w, kNow)).is_null());

        // Refills by card leave the balance, from the deposit take the plan's cost.
        DemoSubscriber& s = *w->subscribers[5];
        // Turbo costs 37000 and Economy 18000, so the charge below shows that the subscriber's own
        // plan is used: 682000 - 37000 = 645000.
        s.plan = u"Turbo"_s;
        answerEarthlinkPanel(
            panelRequest(u"user/newrefillprepay"_s, JsonObject{{"UserID", jsonString(s.userId.toUpper())}}), *w, kNow);
        QCOMPARE(w->balance, balance - 18000);
        answerEarthlinkPanel(
            panelRequest(u"user/newrefilldeposit"_s, JsonObject{{"UserID", jsonString(s.userId)}}), *w, kNow);
        QCOMPARE(w->balance, balance - 18000 - 37000);

        // A plan change by index, either spelling of the fields; an unknown plan changes nothing.
        answerEarthlinkPanel(
            panelRequest(u"user/chnageaccounttype"_s, JsonObject{{"userIndex", s.index}, {"AccountIndex", 5}}), *w,
            kNow);
        QCOMPARE(s.plan, u"More"_s);
        answerEarthlinkPanel(
            panelRequest(u"user/chnageaccounttype"_s, JsonObject{{"userindex", s.index}, {"accountIndex", 9}}), *w,
            kNow);
        QCOMPARE(s.plan, u"More"_s);

        // An extension of an expired subscriber runs from now.
        s.expiresAt = kNow.addDays(-4);
        // The extension is one day. Counted from the old end it would give 7 December, still in
        // the past; counted from now it gives 11 December.
        answerEarthlinkPanel(panelRequest(u"user/extend/"_s + QString::number(s.index)), *w, kNow);
        QCOMPARE(s.expiresAt, kNow.addDays(1));
    }

    void negativePageIsAnsweredEmpty()
    {
        // Goes through answerDemoRequest and not straight to the panel, because the point is what
        // the caller gets for a page that cannot be cut: a normal 200 with a null value.
        DemoRequest r = panelRequest(u"user/all"_s, JsonObject{{"StartIndex", -1}});
        const HttpResult result = QCoro::waitFor(answerDemoRequest(r, DemoTarget::earthlinkPanel));
        QCOMPARE(std::get<HttpResponse>(result).status, 200);
        QCOMPARE(std::get<HttpResponse>(result).json->as_object().at("value").is_null(), true);
    }

    void statusTextAtItsBoundaries_data()
    {
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<bool>("suspended");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("daysLeft");
        // Half an hour past the end still reads as ExpiringSoon, two hours past as Suspended. The
        // days left do not go below 0 in either case.
        QTest::newRow("expired 30 minutes ago") << qint64(-1800) << false << u"ExpiringSoon"_s << qint64(0);
        QTest::newRow("expired 2 hours ago") << qint64(-7200) << false << u"Suspended"_s << qint64(0);
        // 71 hours and 59 seconds are just under three days, so the whole days left are 2. At
        // exactly 72 hours they become 3 and the text changes to Active.
        QTest::newRow("71 hours left") << qint64(71 * 3600 + 59) << false << u"ExpiringSoon"_s << qint64(2);
        QTest::newRow("72 hours left") << qint64(72 * 3600) << false << u"Active"_s << qint64(3);
        // A suspension by hand outranks the time left, but the days are still counted: 500 hours
        // are 20.8 days, given as 20.
        QTest::newRow("suspended by hand") << qint64(500 * 3600) << true << u"Suspended"_s << qint64(20);
    }
    void statusTextAtItsBoundaries()
    {
        QFETCH(qint64, secondsLeft);
        QFETCH(bool, suspended);
        QFETCH(QString, status);
        QFETCH(qint64, daysLeft);
        auto w = DemoEarthlinkState::build(kNow);
        DemoSubscriber& s = *w->subscribers.first();
        s.expiresAt = kNow.addSecs(secondsLeft);
        s.suspended = suspended;
        const JsonObject row = demoEarthlinkUserRow(*w, s, kNow);
        QCOMPARE(row.at("accountStatus").as_string(), status.toStdString());
        QCOMPARE(row.at("activeDaysLeft").to_number<qint64>(), daysLeft);
        // This member follows the suspension flag alone. A subscriber who expired two hours ago
        // has the status Suspended and is still userActive.
        QCOMPARE(row.at("userActive").as_bool(), !suspended);
    }
    void generatorAndHashAreFixed()
    {
        // The world is drawn from this generator, so its exact output is part of the contract. If
        // these figures change, the figures written for the world change with them.
        DemoRandom r(7);
        QCOMPARE(r.next(), Q_UINT64_C(7191089600892374487));
        QCOMPARE(stableTextHash(u"dv_001"_s), 58562691U);
        DemoRandom s(20261025);
        QList<int> draws;
        // below(10) gives values from 0 to 9. The sequence is checked in order, since a draw added
        // or left out would shift those after it.
        for (int i = 0; i < 6; ++i)
            draws << s.below(10);
        QCOMPARE(draws, (QList<int>{5, 5, 7, 4, 7, 5}));
    }

    void sameSeedSameWorld()
    {
        const auto one = DemoEarthlinkState::build(kNow);
        const auto two = DemoEarthlinkState::build(kNow);
        // Two builds in one process must agree, which rules out state carried over from one build
        // to the next.
        QCOMPARE(dump(*one), dump(*two));
        // Across processes and builds: the figures of this world, computed once.
        QCOMPARE(stableTextHash(dump(*one)), 1427263545U);
        QCOMPARE(one->subscribers.first()->userId, u"001308@tamiq7"_s);
        QCOMPARE(one->subscribers.first()->displayName, u"زيد أمير المياحي"_s);
        QCOMPARE(one->refills.size(), 74);
        QCOMPARE(one->paidRefillKeys.size(), 73);
        // An hour later only the dates move.
        const auto later = DemoEarthlinkState::build(kNow.addSecs(3600));
        QCOMPARE(later->subscribers.size(), one->subscribers.size());
        // Compared place by place: the same subscriber stands at the same position, and the end
        // date moves by exactly the hour between the two builds. The draws must therefore not
        // depend on the time of the build.
        for (qsizetype i = 0; i < one->subscribers.size(); ++i) {
            QCOMPARE(later->subscribers[i]->userId, one->subscribers[i]->userId);
            QCOMPARE(one->subscribers[i]->expiresAt.secsTo(later->subscribers[i]->expiresAt), 3600);
        }
    }

    void worldKeepsItsShape()
    {
        const auto w = DemoEarthlinkState::build(kNow);
        QCOMPARE(w->towers.size(), 3);
        QCOMPARE(w->devices.size(), 19);
        QCOMPARE(w->links.size(), 4);
        for (qsizetype i = 0; i < w->devices.size(); ++i) {
            const DemoDevice& d = w->devices[i];
            // Ids follow the position, starting at 1 and padded to three digits: position 0 is
            // dv_001 and position 18 is dv_019.
            QCOMPARE(d.id, QStringLiteral("dv_%1").arg(i + 1, 3, 10, QLatin1Char('0')));
            QCOMPARE(d.modelLong, d.model);
            // Slaves hang on the device before them.
            QCOMPARE(d.parentId, d.kind == u"link_slave" ? w->devices[i - 1].id : QString());
        }
        int online = 0;
        int sectorClients = 0;
        QSet<QString> userIds;
        QSet<int> indexes;
        for (const auto& s : w->subscribers) {
            // The number before the @ leads back to the subscriber's place in the build. Integer
            // division drops a remainder of up to 2: for 001308, (1308 - 1100) / 3 = 69.
            const int number = s->userId.section(u'@', 0, 0).toInt();
            const int j = (number - 1100) / 3;
            QVERIFY(j >= 0 && j < 80);
            // Indexes lie in blocks of seven of which five are used, so two subscribers cannot
            // share one. Place 69 may have 210483 to 210487.
            QVERIFY(s->index >= 210000 + 7 * j && s->index <= 210004 + 7 * j);
            QVERIFY(s->userId.endsWith(u"@tamiq7"));
            userIds << s->userId;
            indexes << s->index;
            const DemoDevice* sector = w->deviceById(s->sectorId);
            QVERIFY(sector && sector->kind == u"sector");
            // The neighbourhood comes from the tower of the subscriber's sector, and the
            // coordinates stay within a small box around that quarter's centre. A subscriber moved
            // to another sector needs all of these changed together.
            const DemoQuarter& q = w->quarterOfTower(sector->towerId);
            QCOMPARE(s->neighbourhood, q.name);
            QVERIFY(std::abs(s->latitude - q.latitude) <= 0.0055 && std::abs(s->longitude - q.longitude) <= 0.0065);
            // Being online implies an active subscription. The reverse is not required, so active
            // subscribers may be offline.
            if (s->online) {
                ++online;
                QVERIFY(isActiveSubscriber(*s, kNow));
            }
        }
        // The sets drop duplicates, so a size of 80 proves that the user ids, and likewise the
        // indexes, are unique.
        QCOMPARE(userIds.size(), 80);
        QCOMPARE(indexes.size(), 80);
        for (const DemoDevice& d : w->devices)
            if (d.kind == u"sector") {
                sectorClients += d.clients;
                // Traffic is derived from the client count: a sector with 10 clients has 10 * 3.4
                // + 4 = 38 Mbps. A change to the clients at build time has to come before this is
                // worked out.
                QCOMPARE(d.baseTrafficMbps, d.clients * 3.4 + 4);
            }
        // Each online subscriber is counted on exactly one sector, so the sectors' clients add up
        // to those online.
        QCOMPARE(sectorClients, online);
        QVERIFY(online > 0 && online <= 54);
        // Refills only since day 1 of last month; serials grow as the dates get older.
        const QDateTime m1 = demoMonthStart(kNow).addMonths(-1);
        for (qsizetype i = 0; i < w->refills.size(); ++i) {
            QVERIFY(w->refills[i].date > m1);
            // The built list runs from newest to oldest. Serials are texts, so they are compared
            // as numbers; as text, "10" would come before "9".
            if (i > 0)
                QVERIFY(w->refills[i].serial.toLongLong() > w->refills[i - 1].serial.toLongLong());
        }
        int specials = 0;
        // The entries pair a user with a list, so one user may owe several special debts; the sum
        // counts the debts and not the users.
        for (const auto& [user, debts] : w->specialDebts.entries())
            specials += int(debts.size());
        QCOMPARE(specials, 3);
    }

    void newMonthAfterAPaidOneIsOwed()
    {
        auto w = DemoEarthlinkState::build(kNow);
        DemoSubscriber& s = *w->subscribers[2];
        // Drops the subscriber's sample refills, so the one added next, dated 10 November, is the
        // only one and the result does not depend on the draw.
        w->refills.removeIf([&s](const DemoRefill& r) { return r.userId == s.userId; });
        w->refills.append({s.userId, s.userId, s.displayName, s.plan, kNow.addMonths(-1), u"7"_s});
        // The paid mark belongs to the key and not to the refill. The key here is the plain user
        // id, which a refill in a new month also takes.
        w->paidRefillKeys.insert(s.userId);

        // The new refill takes over the plain key, and it must not inherit the paid mark, or
        // December would look paid at once.
        const DemoRefill fresh = w->refill(s, kNow);
        QCOMPARE(fresh.key, s.userId);
        QVERIFY(!w->paidRefillKeys.contains(fresh.key));
        // Last month's stays paid under a key of its own, in the same debtor's row.
        const DemoRefill& old = w->refills.last();
        // The old refill is renamed after its month, here to the user id followed by ~m2026-11,
        // and its paid mark moves with it.
        QCOMPARE(old.key, s.userId + u"~m"_s + kNow.addMonths(-1).toString(u"yyyy-MM"_s));
        QVERIFY(w->paidRefillKeys.contains(old.key));
    }

    void refillsInAMonth()
    {
        auto w = DemoEarthlinkState::build(kNow);
        // One that has expired and one with ten days left.
        DemoSubscriber& expired = *w->subscribers.last();
        expired.expiresAt = kNow.addDays(-3);
        expired.suspended = true;
        DemoSubscriber& running = *w->subscribers[1];
        running.expiresAt = kNow.addDays(10);
        // A plan name that the price list does not have must neither stop a refill nor be replaced
        // by another name.
        running.plan = u"No such plan"_s;
        const double balance = w->balance;

        const DemoRefill first = w->refill(expired, kNow);
        // The time since the end is not made up for: thirty days run from now and not from three
        // days ago. The refill also lifts the suspension.
        QCOMPARE(expired.expiresAt, kNow.addDays(30));
        QVERIFY(!expired.suspended);
        QCOMPARE(w->balance, balance - 18000);
        // The third argument makes it a refill by card, so the deposit stays as it was.
        QCOMPARE(w->refill(running, kNow, true).plan, u"No such plan"_s);
        // Time still left is kept: 10 days and 30 more make 40.
        QCOMPARE(running.expiresAt, kNow.addDays(40));
        QCOMPARE(w->balance, balance - 18000);
        // Position 1, because the refill by card came later and stands at position 0.
        const qint64 firstInvoice = valueOf(answerEarthlinkPanel(panelRequest(u"userpayment/usersInvoice"_s), *w, kNow))
                                        .at("itemsList")
                                        .as_array()[1]
                                        .at("invoinceID")
                                        .as_int64();

        // A second refill in the same month gets the key with ~2 and a numbered display name, so
        // each can be marked as paid on its own.
        const DemoRefill second = w->refill(expired, kNow.addSecs(60));
        QCOMPARE(first.key, expired.userId);
        QCOMPARE(second.key, expired.userId + u"~2"_s);
        QCOMPARE(second.displayName, expired.displayName + u" (تجديد 2)"_s);
        // Serials are handed out across subscribers: the refill by card in between took the next
        // one, so this one is two further on.
        QCOMPARE(second.serial.toLongLong(), first.serial.toLongLong() + 2);
        // The first refill ran to kNow plus 30 days, and the second adds 30 to that and not to its
        // own time. The 60 seconds added and taken away cancel out, which leaves kNow plus 60
        // days.
        QCOMPARE(expired.expiresAt, kNow.addSecs(60).addDays(30).addDays(30).addSecs(-60));
        const JsonArray invoices = valueOf(answerEarthlinkPanel(panelRequest(u"userpayment/usersInvoice"_s), *w, kNow))
                                       .at("itemsList")
                                       .as_array();
        // The first refill moved one place down and its id with it.
        QCOMPARE(invoices[2].at("invoinceID").as_int64(), firstInvoice + 1);
    }
};

// No GUI is needed, as the world and the panel are plain data and functions; the core application
// provides the event loop for the one awaited answer.
QTEST_GUILESS_MAIN(TestDemoWorld)
#include "tst_demo_world.moc"
