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
        QTest::newRow("numeric text") << u"\"level\":\"dormant\",\"registered_at\":\"1700\",\"bound\":\"true\""_s
                                      << int(ActivityLevel::dormant) << qint64(1700) << false;
        QTest::newRow("zero, one") << u"\"level\":\"signup_only\",\"registered_at\":0,\"bound\":1"_s
                                   << int(ActivityLevel::signupOnly) << qint64(-1) << false;
        QTest::newRow("empty text") << u"\"level\":\"TODAY\",\"registered_at\":\"\""_s << int(ActivityLevel::signupOnly)
                                    << qint64(-1) << false;
        QTest::newRow("null, absent level")
            << u"\"registered_at\":null"_s << int(ActivityLevel::signupOnly) << qint64(-1) << false;
        QTest::newRow("word") << u"\"level\":\"today\",\"registered_at\":\"soon\""_s << int(ActivityLevel::today)
                              << qint64(-1) << false;
    }
    void membersReadLeniently()
    {
        QFETCH(QString, fields);
        QFETCH(int, level);
        QFETCH(qint64, registered);
        QFETCH(bool, bound);
        const ActivityMember m = ActivityMember::fromJson(
            object(u"{\"id\":42,\"ops_today\":\"3\",\"minutes_30\":12.9,\"status\":null,%1}"_s.arg(fields)));
        QCOMPARE(int(m.level), level);
        QCOMPARE(m.registeredAt.value_or(-1), registered);
        QCOMPARE(m.bound, bound);
        QCOMPARE(m.id, u"42"_s);
        QCOMPARE(m.opsToday, 3);
        QCOMPARE(m.minutes30, 12);
        QCOMPARE(m.status, QString());
    }

    void aReportWithoutItsPartsReadsAsZeros()
    {
        const ActivityReport empty = ActivityReport::fromJson(object(u"{\"system\":null,\"people\":{},\"tabs\":[]}"_s));
        QCOMPARE(empty.system, u"orvex"_s);
        QCOMPARE(empty.generatedAt, 0);
        QCOMPARE(empty.summary.managers, 0);
        for (ActivityLevel level : enumValues<ActivityLevel>())
            QCOMPARE(empty.summary.count(level), 0);
        QVERIFY(empty.tabs.isEmpty() && empty.people.isEmpty() && empty.failedLogins.isEmpty());

        const ActivityReport full = ActivityReport::fromJson(object(uR"({"generated_at":1800000000,"system":"sas4",
            "tabs":{"orvex":{"members":9,"active_today":"4"},"sas4":5},
            "summary":{"managers":9,"levels":{"today":4,"signup_only":2,"week":"1"},"active_today":4},
            "people":[{"id":"7","name":"Ali"},"x",{"id":"8"}],
            "failed_logins":[{"name":"ali","count":3,"last_at":0},{"name":"zed","count":"2","last_at":1799999000}]})"_s));
        QCOMPARE(full.system, u"sas4"_s);
        QCOMPARE(full.tabs.size(), 1);
        QCOMPARE(full.tabs.value(u"orvex"_s).activeToday, 4);
        QCOMPARE(full.summary.count(ActivityLevel::today), 4);
        QCOMPARE(full.summary.count(ActivityLevel::week), 1);
        QCOMPARE(full.summary.count(ActivityLevel::signupOnly), 2);
        QCOMPARE(full.summary.count(ActivityLevel::dormant), 0);
        QCOMPARE(full.people.size(), 2);
        QCOMPARE(full.failedLogins.size(), 2);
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
        QCOMPARE(a.days[1].minutes, 5);
        QCOMPARE(a.devices.first().id, 12);
        QCOMPARE(a.devices.first().createdAt, 0);
        QCOMPARE(a.devices.first().lastUsedAt.value_or(-1), 1700);
        QCOMPARE(a.apps.first().build, u"341"_s);
        QVERIFY(!a.apps.first().updatedAt);
        QCOMPARE(a.recentOps[0].amount.value_or(-1), 25000.0);
        QVERIFY(!a.recentOps[1].amount);
        QCOMPARE(a.recentOps[2].amount.value_or(-1), 12.5);
        QCOMPARE(a.failedLogins, (QList<qint64>{1700, 1800, 0}));
        QVERIFY(ManagerActivity::fromJson(object(u"{\"days\":{},\"devices\":7}"_s)).days.isEmpty());
    }

    void agoText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::newRow("ahead of the server") << qint64(-50) << u"Just now"_s << u"الآن"_s;
        QTest::newRow("119 s") << qint64(119) << u"Just now"_s << u"الآن"_s;
        QTest::newRow("120 s") << qint64(120) << u"2 min ago"_s << u"منذ 2 دقائق"_s;
        QTest::newRow("10 min") << qint64(600) << u"10 min ago"_s << u"منذ 10 دقائق"_s;
        QTest::newRow("11 min") << qint64(660) << u"11 min ago"_s << u"منذ 11 دقيقة"_s;
        QTest::newRow("3,599 s") << qint64(3599) << u"59 min ago"_s << u"منذ 59 دقيقة"_s;
        QTest::newRow("1 h") << qint64(3600) << u"1 h ago"_s << u"منذ ساعة"_s;
        QTest::newRow("2 h") << qint64(7200) << u"2 h ago"_s << u"منذ ساعتين"_s;
        QTest::newRow("10 h") << qint64(36000) << u"10 h ago"_s << u"منذ 10 ساعات"_s;
        QTest::newRow("11 h") << qint64(39600) << u"11 h ago"_s << u"منذ 11 ساعة"_s;
        QTest::newRow("86,399 s") << qint64(86399) << u"23 h ago"_s << u"منذ 23 ساعة"_s;
        QTest::newRow("1 d") << qint64(86400) << u"1 d ago"_s << u"منذ يوم"_s;
        QTest::newRow("2 d") << qint64(2 * 86400) << u"2 d ago"_s << u"منذ يومين"_s;
        QTest::newRow("3 d") << qint64(3 * 86400) << u"3 d ago"_s << u"منذ 3 أيام"_s;
        QTest::newRow("11 d") << qint64(11 * 86400) << u"11 d ago"_s << u"منذ 11 يوماً"_s;
        QTest::newRow("beyond the clamp") << qint64(9'000'000'000LL) << u"24855 d ago"_s << u"منذ 24855 يوماً"_s;
    }
    void agoText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        const qint64 reference = 1'800'000'000;
        QCOMPARE(orvex::agoText(u"en"_s, reference - seconds, reference), english);
        QCOMPARE(orvex::agoText(u"ar"_s, reference - seconds, reference), arabic);
    }

    void theOtherTexts()
    {
        QCOMPARE(orvex::agoText(u"en"_s, std::nullopt, 5), u"Never seen"_s);
        QCOMPARE(orvex::agoText(u"ar"_s, std::nullopt, 5), u"لم يُرَ أبداً"_s);
        QCOMPARE(minutesText(u"en"_s, 59), u"59 m"_s);
        QCOMPARE(minutesText(u"en"_s, 60), u"1 h 0 m"_s);
        QCOMPARE(minutesText(u"ar"_s, 125), u"2 س 5 د"_s);
        QCOMPARE(operationLabel(u"ar"_s, u"pay_month"_s), u"دفع شهر"_s);
        QCOMPARE(operationLabel(u"en"_s, u"undo_payment"_s), u"Undo payment"_s);
        QCOMPARE(operationLabel(u"ar"_s, u"teleport"_s), u"teleport"_s);
        QCOMPARE(activitySystemLabel(u"ar"_s, u"sas4"_s), u"ساس 4"_s);
        QCOMPARE(activitySystemLabel(u"en"_s, u"earthlink"_s), u"Earthlink"_s);
        QCOMPARE(activitySystemLabel(u"ar"_s, u"orvex"_s), u"Orvex"_s);
        QCOMPARE(activitySystemLabel(u"en"_s, u"wimax"_s), u"wimax"_s);
        QCOMPARE(levelLabel(u"ar"_s, ActivityLevel::dormant), u"متوقف (+30 يوماً)"_s);
        QCOMPARE(levelLabel(u"fr"_s, ActivityLevel::signupOnly), u"Signed up only"_s);
        QCOMPARE(stampText(std::nullopt), u"—"_s);
        const qint64 stamp = 1'800'000'000;
        const QString local
            = QDateTime::fromSecsSinceEpoch(stamp, QTimeZone::systemTimeZone()).toString(u"yyyy-MM-dd HH:mm"_s);
        QCOMPARE(stampText(stamp), QString(QChar(0x2066) + local + QChar(0x2069)));
    }

    void requestsCarryWhatTheySay()
    {
        FakeBackend backend;
        const AdminApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        backend.setFallback(FakeReply::success(JsonObject{{"revoked", 2.7}}));

        QVERIFY(QCoro::waitFor(api.managersActivity(u"earthlink"_s)).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("GET"));
        QCOMPARE(backend.last().path, u"orvex-api/admin/activity.php"_s);
        QCOMPARE(backend.last().query.toString(), u"system=earthlink"_s);

        QVERIFY(QCoro::waitFor(api.managerActivity(u"17"_s, u"sas4"_s)).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"user_id=17&system=sas4"_s);
        QVERIFY(QCoro::waitFor(api.managerActivity(u"17"_s, QString())).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"user_id=17"_s);

        const ApiResult<qint64> all = QCoro::waitFor(api.revokeManagerSessions(u"17"_s, std::nullopt));
        QCOMPARE(all.value(), 2);
        QCOMPARE(backend.last().method, QByteArray("POST"));
        QCOMPARE(backend.last().path, u"orvex-api/admin/activity_revoke.php"_s);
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
