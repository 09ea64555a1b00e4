// The staff's announcement records (each field by its own rule), the dates they carry, the save's
// fields, and the five requests of the endpoint against a scripted server on 127.0.0.1; then the
// sample backend's staff forms, from a save for one picked manager to its end.

#include "app/admin/admin_api.h"
#include "app/base/json_read.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/signed_in_session.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Stops the whole run through qFatal when a fixture is not valid JSON with an object at the top.
// Without that, a typo in a fixture would reach a reader as an empty record and could pass as a
// test of its defaults.
JsonObject object(const QByteArray& text)
{
    std::optional<JsonValue> v = parseJson(std::string_view(text.constData(), size_t(text.size())));
    if (!v || !v->is_object())
        qFatal("bad fixture: %s", text.constData());
    return v->get_object();
}

// Puts a record into one line, so that a single comparison covers the fields and a failure prints
// them together. Empty fields keep their separators: no systems leaves two blanks before the
// audience, and no admin ids with no picked managers leaves three blanks after it. The expected
// texts depend on those exact blanks.
QString described(const AdminAnnouncementItem& a)
{
    QStringList picked;
    for (const auto& [id, name] : a.pickedManagers)
        picked.append(id + u':' + name);
    // The order here is the order of the words in each expected text of itemReaders_data, so the
    // two must change together. A missing device count reads "none", which keeps it apart from a
    // count of 0.
    return QStringList{QString::number(a.id), a.type, a.systems.join(u'|'), a.audience, a.adminIds.join(u'|'),
        picked.join(u'|'), a.pinned ? u"pinned"_s : u"-"_s, a.dismissible ? u"dismissible"_s : u"fixed"_s,
        a.push ? u"push"_s : u"nopush"_s, QString::number(a.pushCount), a.status,
        u"%1/%2/%3"_s.arg(a.stats.targets).arg(a.stats.seen).arg(a.stats.dismissed),
        a.pushDevices ? QString::number(*a.pushDevices) : u"none"_s}
        .join(u' ');
}

} // namespace

// The readers and saveFields run without a server. theFiveRequests and managersFetch queue one
// reply per request and look at what was sent. The last test talks to a sample backend that keeps
// its records between calls, so there the order of the steps matters.
class TestAdminAnnouncements : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls itemReaders once for each row added here, with the row's columns picked up by
    // QFETCH. Column names and types must match on both sides.
    void itemReaders_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // These are the defaults the other rows build on: type info, audience all, status live,
        // zero counts and no device count.
        QTest::newRow("empty: dismissible and push absent are true")
            << QByteArray("{}") << u"0 info  all   - dismissible push 0 live 0/0/0 none"_s;
        // A null push counts as absent and so stays true, while the text "0" does turn dismissible
        // off. The text "3" is read as the number 3.
        QTest::newRow("flags as texts, dismissible \"0\"")
            << QByteArray(R"({"id":"12","pinned":"1","dismissible":"0","push":null,"push_count":"3"})")
            << u"12 info  all   pinned fixed push 3 live 0/0/0 none"_s;
        // Neither 3.0 nor the text "3.5" is cut down to 3; both fall back to 0. The reach count in
        // theFiveRequests follows another rule and turns 7.9 into 7.
        QTest::newRow("a real reads 0") << QByteArray(R"({"id":3.0,"push_count":"3.5"})")
                                        << u"0 info  all   - dismissible push 0 live 0/0/0 none"_s;
        // The text is split at the commas, its parts are trimmed and empty ones dropped, so "
        // earthlink, sas4 ," gives two systems and "4,,5" gives two ids.
        QTest::newRow("systems as text") << QByteArray(R"({"systems":" earthlink, sas4 ,","admin_ids":"4,,5"})")
                                         << u"0 info earthlink|sas4 all 4|5  - dismissible push 0 live 0/0/0 none"_s;
        // A JSON list ends in the same record as the comma text above. Numeric ids become texts, 4
        // turning into "4", because adminIds holds strings.
        QTest::newRow("systems as list with an empty element")
            << QByteArray(R"({"systems":["earthlink","","sas4"],"admin_ids":[4,5]})")
            << u"0 info earthlink|sas4 all 4|5  - dismissible push 0 live 0/0/0 none"_s;
        // The bare "x" is dropped without failing the record. The object without an id is kept
        // with an empty one, hence ":Noor".
        QTest::newRow("admins keep only objects")
            << QByteArray(R"({"audience":"selected","admins":["x",{"id":7,"name":"Ali"},{"name":"Noor"}]})")
            << u"0 info  selected  7:Ali|:Noor - dismissible push 0 live 0/0/0 none"_s;
        // Stats of the wrong kind read as three zeros instead of failing the record. The device
        // count of 0 is present, so it shows as 0 and not as none.
        QTest::newRow("stats not an object") << QByteArray(R"({"stats":[1,2,3],"push_devices":0})")
                                             << u"0 info  all   - dismissible push 0 live 0/0/0 0"_s;
        QTest::newRow("stats and devices") << QByteArray(
            R"({"type":"urgent","status":"paused","push":false,"stats":{"targets":"9","seen":4,"dismissed":1},"push_devices":"6"})")
                                           << u"0 urgent  all   - dismissible nopush 0 paused 9/4/1 6"_s;
    }
    void itemReaders()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(described(AdminAnnouncementItem::fromJson(object(json))), expected);
    }

    void pageAndTargets()
    {
        // The text between the two objects is skipped, so the record with id 2 moves up to index
        // 1. Counts accept numbers and numeric texts alike.
        const AdminAnnouncementsPage page = AdminAnnouncementsPage::fromJson(
            object(R"({"counts":{"live":"2","ended":1},"items":[{"id":1},"skip",{"id":2}]})"));
        QCOMPARE(page.items.size(), 2);
        QCOMPARE(page.items.at(1).id, 2);
        QCOMPARE(page.counts, (QMap<QString, qint64>{{u"live"_s, 2}, {u"ended"_s, 1}}));
        // Both members have the wrong kind here, and the page comes out empty rather than as an
        // error.
        const AdminAnnouncementsPage odd = AdminAnnouncementsPage::fromJson(object(R"({"counts":[1],"items":{}})"));
        QVERIFY(odd.items.isEmpty() && odd.counts.isEmpty());

        // The numeric id becomes the text "5", the text "1" becomes true and the comma text
        // becomes a list. The expected value is filled by position, so reordering the struct's
        // members would break this comparison.
        const AnnouncementTarget target = AnnouncementTarget::fromJson(
            object(R"({"id":5,"username":"ali","name":"Ali","has_support":"1","systems":"orvex,sas4"})"));
        QCOMPARE(target, (AnnouncementTarget{u"5"_s, u"ali"_s, u"Ali"_s, true, QStringList{u"orvex"_s, u"sas4"_s}}));
    }

    void dates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("formatted");
        // The label puts the day before the month, without leading zeros or a year: 2025-03-07
        // 09:05:00 gives 7/3 09:05. The formatted text keeps the full date and drops the seconds.
        QTest::newRow("blank between") << u"2025-03-07 09:05:00"_s << u"7/3 09:05"_s << u"2025-03-07 09:05"_s;
        QTest::newRow("iso, spaces around") << u"  2025-12-24T18:30 "_s << u"24/12 18:30"_s << u"2025-12-24 18:30"_s;
        // A date without a time is taken as midnight of that day.
        QTest::newRow("date only") << u"2025-03-07"_s << u"7/3 00:00"_s << u"2025-03-07 00:00"_s;
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("not a date") << u"tomorrow"_s << QString() << QString();
    }
    void dates()
    {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        QFETCH(QString, formatted);
        QCOMPARE(announcementDateLabel(stored), label);
        const std::optional<QDateTime> parsed = parseAnnouncementDate(stored);
        // A failed parse is mapped to an empty text, so the rows for empty and unreadable input
        // can share this comparison with the others.
        QCOMPARE(parsed ? formatAnnouncementDate(*parsed) : QString(), formatted);
        // The formatted text would look the same for a UTC value holding the same clock time, so
        // the time spec is checked on its own.
        if (parsed)
            QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
    }

    void saveFields_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<int>("endPreset");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<QStringList>("expected");
        // The closing fields common to the rows. The test sets pinned and dismissible itself,
        // while push and repush are left alone and so show the defaults of AnnouncementSave.
        const QStringList tail{u"pinned=1"_s, u"dismissible=0"_s, u"push=1"_s, u"repush=0"_s};
        // An id of 0 means a new record, and no id field is sent at all. With preset 0 the end
        // date set below is not sent either: ends_at stays empty and duration_hours is 0.
        QTest::newRow("new, picked ids sent for selected")
            << 0 << u"selected"_s << 0 << false
            << QStringList{u"action=save"_s, u"title=Hi"_s, u"message=Body"_s, u"type=urgent"_s,
                   u"systems=orvex,sas4"_s, u"audience=selected"_s, u"admin_ids=4,9"_s, u"starts_at="_s, u"ends_at="_s,
                   u"duration_hours=0"_s}
                + tail;
        // A positive preset goes out as duration_hours=24 and leaves ends_at empty although an end
        // date is set. The two picked ids are dropped because the audience is not selected, but
        // the admin_ids field itself is still sent.
        QTest::newRow("12, audience all drops the picked ids, preset over a fixed end")
            << 12 << u"all"_s << 24 << false
            << QStringList{u"action=save"_s, u"id=12"_s, u"title=Hi"_s, u"message=Body"_s, u"type=urgent"_s,
                   u"systems=orvex,sas4"_s, u"audience=all"_s, u"admin_ids="_s, u"starts_at="_s, u"ends_at="_s,
                   u"duration_hours=24"_s}
                + tail;
        // With preset -1 the end date itself is sent, and duration_hours is 0. Only a draft adds
        // paused=1, as the last field.
        QTest::newRow("draft with a fixed end")
            << 0 << u"support"_s << -1 << true
            << QStringList{u"action=save"_s, u"title=Hi"_s, u"message=Body"_s, u"type=urgent"_s,
                   u"systems=orvex,sas4"_s, u"audience=support"_s, u"admin_ids="_s, u"starts_at="_s,
                   u"ends_at=2026-01-02 08:00"_s, u"duration_hours=0"_s}
                + tail + QStringList{u"paused=1"_s};
    }
    void saveFields()
    {
        QFETCH(int, id);
        QFETCH(QString, audience);
        QFETCH(int, endPreset);
        QFETCH(bool, draft);
        QFETCH(QStringList, expected);
        AnnouncementSave s;
        s.id = id;
        // The blanks and the line break around the title and message are there to be trimmed: "
        // Hi " must go out as "Hi".
        s.title = u"  Hi "_s;
        s.message = u"\nBody  "_s;
        s.type = u"urgent"_s;
        // Sent in the fixed order, unknown keys dropped.
        s.systems = {u"sas4"_s, u"other"_s, u"orvex"_s};
        s.audience = audience;
        s.adminIds = {u"4"_s, u"9"_s};
        s.endPreset = endPreset;
        // The 45 seconds show that the end is sent to the minute: 08:00:45 becomes 08:00.
        s.end = QDateTime(QDate(2026, 1, 2), QTime(8, 0, 45));
        s.pinned = true;
        s.dismissible = false;
        s.draft = draft;
        QStringList sent;
        for (const auto& [name, value] : announcementSaveFields(s))
            sent.append(name + u'=' + value);
        // Comparing whole lists checks the order of the fields and catches an extra or missing
        // one, which looking up single names would not.
        QCOMPARE(sent, expected);
    }

    void theFiveRequests()
    {
        FakeBackend backend;
        const AdminApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        const QString path = u"orvex-api/admin/announcements.php"_s;
        // Describes the most recent request as its method and its query in the order sent. Fully
        // decoded items keep the commas readable. It must be called before the next request, which
        // replaces the one it reads.
        const auto query = [&]() -> QString {
            QStringList items;
            for (const auto& [k, v] : backend.last().query.queryItems(QUrl::FullyDecoded))
                items.append(k + u'=' + v);
            return QString::fromLatin1(backend.last().method) + u' ' + items.join(u'&');
        };

        // Replies are queued before the call they answer, because waitFor runs the request to its
        // end before returning.
        backend.enqueue(path,
            FakeReply::success(object(R"({"counts":{"live":1},"items":[{"id":4,"status":"live","title":"A"}]})")));
        const ApiResult<AdminAnnouncementsPage> page = QCoro::waitFor(api.adminAnnouncements());
        QVERIFY(page.isSuccess());
        QCOMPARE(page.value().items.value(0).title, u"A"_s);
        QCOMPARE(query(), u"GET manage=1"_s);

        // A real count is cut, not rounded: 7.9 gives 7.
        backend.enqueue(path, FakeReply::success(object(R"({"targets":7.9})")));
        const ApiResult<qint64> reach
            = QCoro::waitFor(api.announcementReach({u"orvex"_s, u"sas4"_s}, u"selected"_s, {u"3"_s, u"8"_s}));
        QVERIFY(reach.isSuccess());
        QCOMPARE(reach.value(), 7);
        QCOMPARE(query(), u"GET count=1&systems=orvex,sas4&audience=selected&admin_ids=3,8"_s);
        // A null count reads as 0. Empty lists still send their names with empty values, as the
        // query below shows.
        backend.enqueue(path, FakeReply::success(object(R"({"targets":null})")));
        QCOMPARE(QCoro::waitFor(api.announcementReach({}, u"all"_s, {})).value(), 0);
        QCOMPARE(query(), u"GET count=1&systems=&audience=all&admin_ids="_s);

        // The number 3 in the list is dropped, leaving one target, and the fetch still succeeds.
        backend.enqueue(path, FakeReply::success(object(R"({"admins":[{"id":1,"name":"Ali"},3]})")));
        const ApiResult<QList<AnnouncementTarget>> targets = QCoro::waitFor(api.announcementTargets());
        QVERIFY(targets.isSuccess());
        QCOMPARE(targets.value().size(), 1);
        QCOMPARE(query(), u"GET admins=1"_s);

        backend.enqueue(path, FakeReply::success(object(R"({"item":{"id":9,"push_devices":3}})")));
        const ApiResult<std::optional<AdminAnnouncementItem>> pushed
            = QCoro::waitFor(api.manageAnnouncement(u"push"_s, 9));
        QVERIFY(pushed.isSuccess() && pushed.value() && pushed.value()->pushDevices == 3);
        QCOMPARE(backend.last().fields(), (QStringList{u"action=push"_s, u"id=9"_s}));
        // An item that is not an object gives a success holding no record. Callers must therefore
        // check the result and then the optional, since an action can succeed with nothing to
        // show.
        backend.enqueue(path, FakeReply::success(object(R"({"item":"gone"})")));
        const ApiResult<std::optional<AdminAnnouncementItem>> deleted
            = QCoro::waitFor(api.manageAnnouncement(u"delete"_s, 9));
        QVERIFY(deleted.isSuccess() && !deleted.value());

        // A save whose reply has no item reads a record of defaults.
        backend.enqueue(path, FakeReply::success(JsonObject{}));
        AnnouncementSave s;
        s.message = u"Body"_s;
        s.systems = {u"orvex"_s};
        const ApiResult<AdminAnnouncementItem> saved = QCoro::waitFor(api.saveAnnouncement(s));
        QVERIFY(saved.isSuccess());
        QCOMPARE(saved.value().status, u"live"_s);
        QCOMPARE(backend.last().method, QByteArray("POST"));
        QCOMPARE(backend.last().fields().value(0), u"action=save"_s);

        // A refusal carries the backend's message; a reply without data is a failure too.
        backend.enqueue(path, FakeReply::failure(u"Not allowed"_s, 403));
        const ApiResult<AdminAnnouncementItem> refused = QCoro::waitFor(api.saveAnnouncement(s));
        QVERIFY(!refused.isSuccess());
        QCOMPARE(refused.error().message, u"Not allowed"_s);
        backend.enqueue(path, FakeReply::json(JsonObject{{"status", "success"}}));
        QVERIFY(!QCoro::waitFor(api.adminAnnouncements()).isSuccess());
    }

    // This list is stricter than the staff's page: there a stray element is skipped, here it fails
    // everything. Items of the wrong kind, or none at all, still count as an empty list.
    void managersFetch_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("count"); // -1: the fetch fails
        QTest::newRow("a list of objects") << QByteArray(R"({"items":[{"id":1},{"id":2,"title":"B"}]})") << 2;
        QTest::newRow("an element that is not an object fails the whole fetch")
            << QByteArray(R"({"items":[{"id":1},7]})") << -1;
        QTest::newRow("items an object") << QByteArray(R"({"items":{"id":1}})") << 0;
        QTest::newRow("items absent") << QByteArray("{}") << 0;
    }
    void managersFetch()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, count);
        FakeBackend backend;
        const AdminApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        backend.enqueue(u"orvex-api/admin/announcements.php"_s, FakeReply::success(object(data)));
        const ApiResult<QList<Announcement>> fetched = QCoro::waitFor(api.announcements(u"sas4"_s));
        QCOMPARE(backend.last().query.query(QUrl::FullyDecoded), u"system=sas4"_s);
        QCOMPARE(fetched.isSuccess(), count >= 0);
        if (count >= 0)
            QCOMPARE(fetched.value().size(), count);
    }

    void theSampleBackendRunsTheStaffsForms()
    {
        sample::SampleBackend::Options options;
        // Date and clock are both pinned to the same day, so the outcome does not depend on when
        // the test is run.
        options.today = QDate(2026, 3, 10);
        options.clock = [] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); };
        sample::SampleBackend sample(options);
        QVERIFY(sample.start() != 0);
        // Two clients signed in at the same server, so what the staff saves can be looked up as
        // the manager would see it.
        const AdminApi staff(signedInSession(sample.baseUrl(), u"staff"_s, u"staff123"_s).client);
        const AdminApi manager(signedInSession(sample.baseUrl(), u"manager"_s, u"manager123"_s).client);

        const ApiResult<AdminAnnouncementsPage> page = QCoro::waitFor(staff.adminAnnouncements());
        QVERIFY(page.isSuccess());
        // The sample data must hold at least one record of each status; the message names the
        // status that is missing.
        for (const char* status : {"live", "scheduled", "paused", "ended"})
            QVERIFY2(page.value().counts.value(QString::fromLatin1(status)) > 0, status);
        // The managers' own list stays the live ones addressed to them.
        QVERIFY(!QCoro::waitFor(manager.adminAnnouncements()).isSuccess());

        const ApiResult<QList<AnnouncementTarget>> targets = QCoro::waitFor(staff.announcementTargets());
        QVERIFY(targets.isSuccess());
        // The manager's id is looked up by username instead of being written into the test. The
        // iterator points into targets, which has to stay alive while own is used.
        const auto own = std::find_if(targets.value().begin(), targets.value().end(),
            [](const AnnouncementTarget& t) { return t.username == u"manager"; });
        QVERIFY(own != targets.value().end());
        // More than one manager must be reachable, or the count of 1 for the picked one below
        // would not prove that the choice narrowed anything.
        const qint64 everyone = QCoro::waitFor(staff.announcementReach({u"orvex"_s}, u"all"_s, {})).value();
        QVERIFY(everyone > 1);
        QCOMPARE(QCoro::waitFor(staff.announcementReach({u"orvex"_s}, u"selected"_s, {own->id})).value(), 1);

        AnnouncementSave s;
        s.title = u"Picked"_s;
        s.message = u"Only for you"_s;
        s.systems = {u"orvex"_s};
        s.audience = u"selected"_s;
        s.adminIds = {own->id};
        const ApiResult<AdminAnnouncementItem> saved = QCoro::waitFor(staff.saveAnnouncement(s));
        QVERIFY(saved.isSuccess());
        QCOMPARE(saved.value().status, u"live"_s);
        QCOMPARE(saved.value().stats.targets, 1);
        QCOMPARE(saved.value().pickedManagers.size(), 1);
        // Push was not set on this save. Its default is on, so the saved record already carries
        // the time of its push.
        QVERIFY(!saved.value().pushSentAt.isEmpty());
        // Asks the server again on each call, so every use sees the board as it stands after the
        // step before it.
        const auto shown = [&] {
            QList<qint64> ids;
            for (const Announcement& a : QCoro::waitFor(manager.announcements(u"orvex"_s)).value())
                ids.append(a.id);
            return ids;
        };
        QVERIFY(shown().contains(saved.value().id));

        // An edit bumps the version; an end takes it off the board.
        s.id = saved.value().id;
        // The same fields are sent again, and only the id that is now set turns the save into an
        // edit.
        const ApiResult<AdminAnnouncementItem> edited = QCoro::waitFor(staff.saveAnnouncement(s));
        QCOMPARE(edited.value().version, saved.value().version + 1);
        const ApiResult<std::optional<AdminAnnouncementItem>> ended
            = QCoro::waitFor(staff.manageAnnouncement(u"end"_s, s.id));
        QVERIFY(ended.isSuccess() && ended.value());
        QCOMPARE(ended.value()->status, u"ended"_s);
        QVERIFY(!shown().contains(s.id));
        // Even an ended record can be duplicated. The copy gets its own id and starts paused, not
        // with the status of its source.
        const ApiResult<std::optional<AdminAnnouncementItem>> copy
            = QCoro::waitFor(staff.manageAnnouncement(u"duplicate"_s, s.id));
        QVERIFY(copy.isSuccess() && copy.value());
        QCOMPARE(copy.value()->status, u"paused"_s);
        QVERIFY(copy.value()->id != s.id);
    }
};

QTEST_GUILESS_MAIN(TestAdminAnnouncements)
#include "tst_admin_announcements.moc"
