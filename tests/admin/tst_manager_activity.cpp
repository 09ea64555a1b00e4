// The staff's activity report: how its replies are read (leniently, each field by its rule), the
// texts the screens speak in both languages, and what the three requests carry, over real HTTP on
// 127.0.0.1.

#include "app/admin/admin_api.h"
#include "app/base/bidi_text.h"
#include "tests/support/fake_backend.h"

#include <QTest>
#include <QTimeZone>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Small JSON texts go through the readers and the resulting fields are compared; members and times
// are then turned into display texts, list rows and the stored view. Times are seconds since the
// epoch, and the moment to measure from is passed in, so the expected ages do not depend on the
// running clock. The last test alone uses a server, to see what each request sends and how its
// reply is read. A fixture that is not a JSON object ends the program, being a mistake in the test
// itself.
JsonObject object(const QString& text)
{
    std::optional<JsonValue> v = parseJson(text.toUtf8());
    if (!v || !v->is_object())
        qFatal("bad fixture");
    return v->get_object();
}

} // namespace

class TestManagerActivity : public QObject
{
    Q_OBJECT

private slots:
    void membersReadLeniently_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<int>("level");
        QTest::addColumn<qint64>("registered"); // -1: none
        QTest::addColumn<bool>("bound");
        QTest::newRow("numbers") << u"\"level\":\"week\",\"registered_at\":1700,\"bound\":true"_s
                                 << int(ActivityLevel::week) << qint64(1700) << true;
        // Digits in quotes are accepted as a time, but "true" in quotes is not accepted as a flag.
        QTest::newRow("numeric text") << u"\"level\":\"dormant\",\"registered_at\":\"1700\",\"bound\":\"true\""_s
                                      << int(ActivityLevel::dormant) << qint64(1700) << false;
        // A time of 0 means none, and the number 1 does not count as true: the flag needs a JSON
        // true.
        QTest::newRow("zero, one") << u"\"level\":\"signup_only\",\"registered_at\":0,\"bound\":1"_s
                                   << int(ActivityLevel::signupOnly) << qint64(-1) << false;
        // Level names are matched with their case, so "TODAY" is unknown and falls back to signup
        // only.
        QTest::newRow("empty text") << u"\"level\":\"TODAY\",\"registered_at\":\"\""_s << int(ActivityLevel::signupOnly)
                                    << qint64(-1) << false;
        QTest::newRow("null, absent level")
            << u"\"registered_at\":null"_s << int(ActivityLevel::signupOnly) << qint64(-1) << false;
        // A word that is not a number reads as no time; the level beside it is still read.
        QTest::newRow("word") << u"\"level\":\"today\",\"registered_at\":\"soon\""_s << int(ActivityLevel::today)
                              << qint64(-1) << false;
    }
    void membersReadLeniently()
    {
        QFETCH(QString, fields);
        QFETCH(int, level);
        QFETCH(qint64, registered);
        QFETCH(bool, bound);
        // The row's fields are put into a fixed member whose other values test the same leniency:
        // a number as id becomes text, "3" becomes 3, 12.9 is cut to 12 rather than rounded to 13,
        // and a null text becomes empty.
        const ActivityMember m = ActivityMember::fromJson(
            object(u"{\"id\":42,\"ops_today\":\"3\",\"minutes_30\":12.9,\"status\":null,%1}"_s.arg(fields)));
        QCOMPARE(int(m.level), level);
        // An optional time is compared through -1, the table's sign for none.
        QCOMPARE(m.registeredAt.value_or(-1), registered);
        QCOMPARE(m.bound, bound);
        QCOMPARE(m.id, u"42"_s);
        QCOMPARE(m.opsToday, 3);
        QCOMPARE(m.minutes30, 12);
        QCOMPARE(m.status, QString());
    }

    void aReportWithoutItsPartsReadsAsZeros()
    {
        // The parts have the wrong kind here, an object where a list belongs and the reverse. They
        // read as empty and do not fail the whole report.
        const ActivityReport empty = ActivityReport::fromJson(object(u"{\"system\":null,\"people\":{},\"tabs\":[]}"_s));
        QCOMPARE(empty.system, u"orvex"_s);
        QCOMPARE(empty.generatedAt, 0);
        QCOMPARE(empty.summary.managers, 0);
        // Asking for a level that the reply did not mention gives 0.
        for (ActivityLevel level : enumValues<ActivityLevel>())
            QCOMPARE(empty.summary.count(level), 0);
        QVERIFY(empty.tabs.isEmpty() && empty.people.isEmpty() && empty.failedLogins.isEmpty());

        const ActivityReport full = ActivityReport::fromJson(object(uR"({"generated_at":1800000000,"system":"sas4",
            "tabs":{"orvex":{"members":9,"active_today":"4"},"sas4":5},
            "summary":{"managers":9,"levels":{"today":4,"signup_only":2,"week":"1"},"active_today":4},
            "people":[{"id":"7","name":"Ali"},"x",{"id":"8"}],
            "failed_logins":[{"name":"ali","count":3,"last_at":0},{"name":"zed","count":"2","last_at":1799999000}]})"_s));
        QCOMPARE(full.system, u"sas4"_s);
        // One of the two tabs is a bare number instead of an object and is skipped.
        QCOMPARE(full.tabs.size(), 1);
        QCOMPARE(full.tabs.value(u"orvex"_s).activeToday, 4);
        QCOMPARE(full.summary.count(ActivityLevel::today), 4);
        QCOMPARE(full.summary.count(ActivityLevel::week), 1);
        QCOMPARE(full.summary.count(ActivityLevel::signupOnly), 2);
        QCOMPARE(full.summary.count(ActivityLevel::dormant), 0);
        // The text among the people is skipped, while the person without a name is kept.
        QCOMPARE(full.people.size(), 2);
        QCOMPARE(full.failedLogins.size(), 2);
        // A last time of 0 means none, yet the entry itself stays in the list.
        QVERIFY(!full.failedLogins[0].lastAt);
        QCOMPARE(full.failedLogins[1].count, 2);
    }

    void theDetailReadsItsLists()
    {
        const ManagerActivity a = ManagerActivity::fromJson(object(uR"({
            "days":[{"day":"2026-12-18","minutes":30,"ops":2,"systems":[]},{"day":"2026-12-19","minutes":"5"}],
            "devices":[{"id":"12","name":"Orvex Pro","created_at":null,"last_used_at":"1700"}],
            "apps":[{"platform":"ios","version":3.4,"build":341,"updated_at":-4}],
            "recent_ops":[{"type":"pay_month","amount":25000,"at":1700},{"type":"edit","amount":"25000"},
                          {"type":"extend","amount":12.5}],
            "failed_logins":[1700,"1800","x"]})"_s));
        QCOMPARE(a.days.size(), 2);
        // The minutes come as text and the day has no other numbers; neither makes it unreadable.
        QCOMPARE(a.days[1].minutes, 5);
        // A device's id is read as a number, whereas a member's id is kept as text.
        QCOMPARE(a.devices.first().id, 12);
        // A missing creation time is 0, since this field is not optional; the last use is.
        QCOMPARE(a.devices.first().createdAt, 0);
        QCOMPARE(a.devices.first().lastUsedAt.value_or(-1), 1700);
        // The build arrives as a number and is kept as text.
        QCOMPARE(a.apps.first().build, u"341"_s);
        // A negative time is treated as none, like 0.
        QVERIFY(!a.apps.first().updatedAt);
        QCOMPARE(a.recentOps[0].amount.value_or(-1), 25000.0);
        // An amount must be a JSON number. Text is refused here, although counts and times in the
        // same reply accept it.
        QVERIFY(!a.recentOps[1].amount);
        QCOMPARE(a.recentOps[2].amount.value_or(-1), 12.5);
        // An unreadable time becomes 0 and keeps its place, so the length of the list still tells
        // how many logins failed.
        QCOMPARE(a.failedLogins, (QList<qint64>{1700, 1800, 0}));
        QVERIFY(ManagerActivity::fromJson(object(u"{\"days\":{},\"devices\":7}"_s)).days.isEmpty());
    }

    void agoText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        // A time later than the reference gives a negative age, which must not appear as a
        // negative number.
        QTest::newRow("ahead of the server") << qint64(-50) << u"Just now"_s << u"الآن"_s;
        QTest::newRow("119 s") << qint64(119) << u"Just now"_s << u"الآن"_s;
        // Minutes begin at 120 seconds; a second less still reads as just now, so "1 min ago" does
        // not occur.
        QTest::newRow("120 s") << qint64(120) << u"2 min ago"_s << u"منذ 2 دقائق"_s;
        QTest::newRow("10 min") << qint64(600) << u"10 min ago"_s << u"منذ 10 دقائق"_s;
        // The Arabic noun changes its form between 10 and 11, and the rows on both sides of that
        // step hold it for minutes, hours and days.
        QTest::newRow("11 min") << qint64(660) << u"11 min ago"_s << u"منذ 11 دقيقة"_s;
        // Ages are cut, not rounded: 3,599 seconds are 59.98 minutes and read as 59.
        QTest::newRow("3,599 s") << qint64(3599) << u"59 min ago"_s << u"منذ 59 دقيقة"_s;
        QTest::newRow("1 h") << qint64(3600) << u"1 h ago"_s << u"منذ ساعة"_s;
        // One and two hours, like one and two days, have their own Arabic words and show no digit.
        QTest::newRow("2 h") << qint64(7200) << u"2 h ago"_s << u"منذ ساعتين"_s;
        QTest::newRow("10 h") << qint64(36000) << u"10 h ago"_s << u"منذ 10 ساعات"_s;
        QTest::newRow("11 h") << qint64(39600) << u"11 h ago"_s << u"منذ 11 ساعة"_s;
        QTest::newRow("86,399 s") << qint64(86399) << u"23 h ago"_s << u"منذ 23 ساعة"_s;
        QTest::newRow("1 d") << qint64(86400) << u"1 d ago"_s << u"منذ يوم"_s;
        QTest::newRow("2 d") << qint64(2 * 86400) << u"2 d ago"_s << u"منذ يومين"_s;
        QTest::newRow("3 d") << qint64(3 * 86400) << u"3 d ago"_s << u"منذ 3 أيام"_s;
        QTest::newRow("11 d") << qint64(11 * 86400) << u"11 d ago"_s << u"منذ 11 يوماً"_s;
        // 9,000,000,000 seconds would be 104,166 days. The age is capped first: 24,855 is the
        // number of whole days in 2,147,483,647 seconds, the largest signed 32-bit value.
        QTest::newRow("beyond the clamp") << qint64(9'000'000'000LL) << u"24855 d ago"_s << u"منذ 24855 يوماً"_s;
    }
    void agoText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        const qint64 reference = 1'800'000'000;
        // The test slot has the same name and hides the function, so the namespace has to be
        // written out.
        QCOMPARE(orvex::agoText(u"en"_s, reference - seconds, reference), english);
        QCOMPARE(orvex::agoText(u"ar"_s, reference - seconds, reference), arabic);
    }

    void theOtherTexts()
    {
        QCOMPARE(orvex::agoText(u"en"_s, std::nullopt, 5), u"Never seen"_s);
        QCOMPARE(orvex::agoText(u"ar"_s, std::nullopt, 5), u"لم يُرَ أبداً"_s);
        // 59 and 60 lie on the two sides of the step to hours; a full hour still shows its 0
        // minutes.
        QCOMPARE(minutesText(u"en"_s, 59), u"59 m"_s);
        QCOMPARE(minutesText(u"en"_s, 60), u"1 h 0 m"_s);
        QCOMPARE(minutesText(u"ar"_s, 125), u"2 س 5 د"_s);
        QCOMPARE(operationLabel(u"ar"_s, u"pay_month"_s), u"دفع شهر"_s);
        QCOMPARE(operationLabel(u"en"_s, u"undo_payment"_s), u"Undo payment"_s);
        // An operation without a label is shown by its own key, so a new kind from the backend
        // stays readable.
        QCOMPARE(operationLabel(u"ar"_s, u"teleport"_s), u"teleport"_s);
        QCOMPARE(activitySystemLabel(u"ar"_s, u"sas4"_s), u"ساس 4"_s);
        QCOMPARE(activitySystemLabel(u"en"_s, u"earthlink"_s), u"Earthlink"_s);
        QCOMPARE(activitySystemLabel(u"ar"_s, u"orvex"_s), u"Orvex"_s);
        QCOMPARE(activitySystemLabel(u"en"_s, u"wimax"_s), u"wimax"_s);
        QCOMPARE(levelLabel(u"ar"_s, ActivityLevel::dormant), u"متوقف (+30 يوماً)"_s);
        // A language other than the two known ones gets the English level name.
        QCOMPARE(levelLabel(u"fr"_s, ActivityLevel::signupOnly), u"Signed up only"_s);
        QCOMPARE(stampText(std::nullopt), u"—"_s);
        const qint64 stamp = 1'800'000'000;
        // The expected text is built in the machine's own time zone, so the test passes wherever
        // it runs.
        const QString local
            = QDateTime::fromSecsSinceEpoch(stamp, QTimeZone::systemTimeZone()).toString(u"yyyy-MM-dd HH:mm"_s);
        // The two characters are Unicode's left-to-right isolate and its end. They keep the date
        // and time in order inside Arabic text.
        QCOMPARE(stampText(stamp), QString(QChar(0x2066) + local + QChar(0x2069)));
    }

    void theOverviewReadsItsCards()
    {
        // -1 says that the reply had no activity block, which a screen can tell apart from a real
        // 0.
        QCOMPARE(AdminOverview::fromJson(object(u"{}"_s)).activeToday, -1);
        QCOMPARE(AdminOverview::fromJson(object(u"{\"activity\":[]}"_s)).activeToday, -1);
        const AdminOverview texts = AdminOverview::fromJson(object(u"{\"activity\":{\"active_today\":\"4\"}}"_s));
        // The block is there, so the count is not -1; but these counts take JSON numbers only, so
        // a "4" in quotes reads as 0.
        QCOMPARE(texts.activeToday, 0);
        QCOMPARE(texts.signupOnly, 0);
        const AdminOverview full = AdminOverview::fromJson(object(uR"({"activity":{"active_today":4.8,
            "active_yesterday":3,"active_7":9,"new_7":2,"levels":{"signup_only":5}}})"_s));
        // 4.8 is cut to 4, as in the report.
        QCOMPARE(full.activeToday, 4);
        QCOMPARE(full.activeYesterday, 3);
        QCOMPARE(full.active7, 9);
        QCOMPARE(full.new7, 2);
        // This count sits one level deeper than the others, under "levels".
        QCOMPARE(full.signupOnly, 5);
    }

    void rowsSayWhatEachManagerDid()
    {
        const qint64 now = 1'800'000'000;
        ActivityMember m;
        m.name = u"Ali Hasan"_s;
        m.username = u"Ali.Net"_s;
        m.activeDays30 = 12;
        m.ops30 = 40;
        m.opsToday = 3;
        m.appVersion = u"3.4.1"_s;
        m.registeredAt = now - 3 * 86'400;
        m.lastSeenAt = now - 7'200;
        const ActivityRow en = activityRow(u"en"_s, m, now);
        // Name and username in lower case, joined by a blank: the text that the search runs over.
        QCOMPARE(en.haystack, u"ali hasan ali.net"_s);
        QCOMPARE(en.lastSeenText, u"2 h ago"_s);
        // The version stands between isolates so that its digits and dots keep their order in a
        // right-to-left line.
        QCOMPARE(en.detailsLine, u"Active days 12/30  ·  Ops 40 (today 3)  ·  \u2066v3.4.1\u2069  ·  Joined 3 d ago"_s);
        // With these fields cleared the line shortens instead of showing gaps: the last source
        // takes the version's place, and the part in brackets and the joining date vanish.
        m.appVersion.clear();
        m.opsToday = 0;
        m.lastSource = u"web"_s;
        m.registeredAt.reset();
        QCOMPARE(activityRow(u"ar"_s, m, now).detailsLine, u"أيام النشاط 12/30  ·  عمليات 40  ·  الويب"_s);
    }

    void rowsFilterAndSort()
    {
        const auto member = [](const char* name, ActivityLevel level, std::optional<qint64> seen, qint64 days,
                                qint64 ops, qint64 minutes, bool outdated) {
            ActivityMember m;
            m.name = QString::fromUtf8(name);
            m.username = m.name.toLower() + u"_u"_s;
            m.level = level;
            m.lastSeenAt = seen;
            // Registration is set 100 seconds before the last visit, so sorting by newest has a
            // known order; a member never seen has neither time.
            m.registeredAt = seen ? std::optional<qint64>(*seen - 100) : std::nullopt;
            m.activeDays30 = days;
            m.ops30 = ops;
            m.minutes30 = minutes;
            m.appOutdated = outdated;
            return activityRow(u"en"_s, m, 2'000);
        };
        // The values are chosen to tie: three members share 10 days, and two of those share 5
        // operations, so the later sort keys decide.
        const QList<ActivityRow> rows{
            member("Amal", ActivityLevel::today, 1'900, 10, 5, 50, true),
            member("Basim", ActivityLevel::week, 1'500, 10, 5, 90, false),
            member("Ghada", ActivityLevel::signupOnly, std::nullopt, 10, 0, 0, true),
            member("Dana", ActivityLevel::today, 1'950, 3, 9, 10, false),
        };
        const auto view = [](ActivitySort sort, std::optional<ActivityLevel> period = {}, bool outdated = false) {
            ActivityView v;
            v.sort = sort;
            v.period = period;
            v.outdatedOnly = outdated;
            return v;
        };
        const auto names = [&](const ActivityView& v, const QString& search = {}) {
            QStringList out;
            for (const ActivityRow& r : visibleActivityRows(rows, v, search))
                out.append(r.member.name);
            return out;
        };
        // The default sort is by last visit: 1,950, 1,900, 1,500, and then the one never seen.
        QCOMPARE(names({}), (QStringList{u"Dana"_s, u"Amal"_s, u"Basim"_s, u"Ghada"_s}));
        // Operations come first, so 9 leads. Amal and Basim tie at 5, and the 90 minutes go before
        // the 50.
        QCOMPARE(names(view(ActivitySort::work)), (QStringList{u"Dana"_s, u"Basim"_s, u"Amal"_s, u"Ghada"_s}));
        // Equal days: the one seen comes before the one never seen.
        QCOMPARE(names(view(ActivitySort::days)), (QStringList{u"Amal"_s, u"Basim"_s, u"Ghada"_s, u"Dana"_s}));
        QCOMPARE(names(view(ActivitySort::newest, ActivityLevel::today)), (QStringList{u"Dana"_s, u"Amal"_s}));
        // The old-app filter leaves out who only signed up, as its count does.
        QCOMPARE(names(view(ActivitySort::last, std::nullopt, true)), (QStringList{u"Amal"_s}));
        // Ghada's app is outdated too, but she only signed up and is not counted.
        QCOMPARE(outdatedCount(rows), 1);
        // The underscore occurs only in the usernames, so the match shows that they are searched
        // as well.
        QCOMPARE(names({}, u"  BASIM_ "_s), (QStringList{u"Basim"_s}));
        // A search of blanks is trimmed to nothing and filters nothing.
        QCOMPARE(names({}, u"   "_s).size(), 4);
    }

    void theViewIsStoredAndRestored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("openedOnLevel");
        QTest::addColumn<QString>("expected"); // the view afterwards, in its stored form
        QTest::newRow("nothing stored") << QString() << false << u"last|all|orvex"_s;
        // A single part is not taken as a view at all, so even its valid sort is dropped.
        QTest::newRow("one part") << u"work"_s << false << u"last|all|orvex"_s;
        QTest::newRow("full") << u"work|dormant|sas4"_s << false << u"work|dormant|sas4"_s;
        // The stored sort and system apply, but the period the screen was opened on wins over the
        // stored one.
        QTest::newRow("opened on a level keeps it") << u"days|dormant|sas4"_s << true << u"days|today|sas4"_s;
        // The old-app filter is stored in the place of the level, so the two cannot be stored
        // together.
        QTest::newRow("outdated") << u"newest|outdated|earthlink"_s << false << u"newest|outdated|earthlink"_s;
        // An unknown part falls back on its own; the level between them is kept.
        QTest::newRow("unknown sort and system") << u"fast|week|wimax"_s << false << u"last|week|orvex"_s;
        // Two parts are enough, and the system then takes its default.
        QTest::newRow("two parts") << u"work|signupOnly"_s << false << u"work|signupOnly|orvex"_s;
    }
    void theViewIsStoredAndRestored()
    {
        QFETCH(QString, stored);
        QFETCH(bool, openedOnLevel);
        QFETCH(QString, expected);
        ActivityView start;
        if (openedOnLevel)
            start.period = ActivityLevel::today;
        // Comparing the written form tests reading and writing together.
        QCOMPARE(activityViewText(restoredActivityView(stored, start, openedOnLevel)), expected);
    }

    void requestsCarryWhatTheySay()
    {
        FakeBackend backend;
        const AdminApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        // The same reply serves each call until it is replaced; the readers pass over the member
        // they do not use.
        backend.setFallback(FakeReply::success(JsonObject{{"revoked", 2.7}}));

        // Runs the event loop until the reply is in, so last() below is the request just made.
        QVERIFY(QCoro::waitFor(api.adminOverview()).isSuccess());
        QCOMPARE(backend.last().path, u"orvex-api/admin/overview.php"_s);
        QVERIFY(QCoro::waitFor(api.managersActivity(u"earthlink"_s)).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("GET"));
        QCOMPARE(backend.last().path, u"orvex-api/admin/activity.php"_s);
        QCOMPARE(backend.last().query.toString(), u"system=earthlink"_s);

        QVERIFY(QCoro::waitFor(api.managerActivity(u"17"_s, u"sas4"_s)).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"user_id=17&system=sas4"_s);
        // An empty system leaves the parameter out altogether instead of sending it empty.
        QVERIFY(QCoro::waitFor(api.managerActivity(u"17"_s, QString())).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"user_id=17"_s);

        // Without a token id the call covers the manager's sessions as a whole and sends "all" in
        // place of "token_id"; the reply's 2.7 is cut to 2.
        const ApiResult<qint64> all = QCoro::waitFor(api.revokeManagerSessions(u"17"_s, std::nullopt));
        QCOMPARE(all.value(), 2);
        QCOMPARE(backend.last().method, QByteArray("POST"));
        QCOMPARE(backend.last().path, u"orvex-api/admin/activity_revoke.php"_s);
        // jsonMember gives the raw JSON, quotes included, so these lines also fix the type: the
        // user id is sent as text and the token id as a number.
        QCOMPARE(backend.last().jsonMember("user_id"), u"\"17\""_s);
        QCOMPARE(backend.last().jsonMember("all"), u"\"1\""_s);
        QVERIFY(backend.last().jsonMember("token_id").isNull());
        QVERIFY(QCoro::waitFor(api.revokeManagerSessions(u"17"_s, 55)).isSuccess());
        QCOMPARE(backend.last().jsonMember("token_id"), u"55"_s);
        QVERIFY(backend.last().jsonMember("all").isNull());

        // A refusal carries the backend's message.
        backend.setFallback(FakeReply::json(JsonObject{{"status", "error"}, {"message", "Not yours."}}, 403));
        const ApiResult<ActivityReport> refused = QCoro::waitFor(api.managersActivity(u"orvex"_s));
        QVERIFY(!refused.isSuccess());
        QCOMPARE(refused.error().message, u"Not yours."_s);
    }
};

QTEST_GUILESS_MAIN(TestManagerActivity)
#include "tst_manager_activity.moc"
