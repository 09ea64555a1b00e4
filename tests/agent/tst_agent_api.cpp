// The agent endpoints and the tools' states against a scripted server on 127.0.0.1: the info
// reply, the command reply's shapes, the fields of every command in order, the transport options,
// the backup list and download (a reply that is not the file is never taken for it), the tools'
// runner and its toasts, the outage schedule's reading and saving, and the compensation's job with
// its polls on a scaled clock.

#include "app/agent/agent_api.h"
#include "app/agent/agent_requests.h"
#include "app/agent/agent_tools_model.h"
#include "app/agent/compensation_flow.h"
#include "app/agent/isp_outage_model.h"
#include "app/base/app_foreground.h"
#include "app/base/json_read.h"
#include "app/net/session_context.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QSignalSpy>
#include <QTest>

// A command's fields as one cell of a data table.
struct AgentFieldsHolder
{
    // AgentFields comes from the orvex namespace, and the wrapper gives the data tables a type
    // that this file declares itself, so registering it below cannot clash with a declaration
    // elsewhere.
    orvex::AgentFields fields;
};
// addColumn and QFETCH find a cell's type through QMetaType. The macro specialises a Qt template,
// so it has to stand at global scope, before the unnamed namespace opens.
Q_DECLARE_METATYPE(AgentFieldsHolder)

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Every agent command goes to this one path and is told apart by its "action" field, so replies
// queued here are used up in the order the commands are sent, whatever those commands are.
const QString kAction = u"orvex-api/agent/action.php"_s;
// The list and the download share this path too; the list request is marked by mode=list in its
// query.
const QString kBackup = u"orvex-api/agent/backup.php"_s;

// Fixtures are written with single quotes to spare the escapes. Every single quote is turned into
// a double one, so a fixture text cannot hold an apostrophe.
JsonValue parsed(const char* text)
{
    auto v = parseJson(QByteArray(text).replace('\'', '"'));
    // qFatal ends the whole run: a fixture that does not parse is a mistake in the test and must
    // not pass for a failure of the code under test.
    if (!v)
        qFatal("bad fixture: %s", text);
    return *v;
}

// The entries read "name=value" and keep the order of sending, so comparing two lists checks
// names, values and order at once.
QStringList fieldsOf(const RecordedRequest& request)
{
    return request.fields();
}

// waitFor spins an event loop until the task ends, so timers, sockets and the scripted server all
// go on working inside this call. Once it has returned nothing more happens until the next wait,
// which several checks below rely on.
template <typename T> T wait(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

// Each test function scripts replies on the fake backend, runs one call of the API or of a model
// to its end, then checks both the outcome and the requests the backend recorded. A queued reply
// serves one request, while a default goes on answering. Clock, backend, client and session are
// made anew for every function and every data row, so no reply or recorded request leaks from one
// to the next.
class TestAgentApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScaledClock> clock;
    std::unique_ptr<FakeBackend> backend;
    // Shared, because the session and the AgentApi objects made by api() work with the same
    // client.
    std::shared_ptr<BackendClient> client;
    std::unique_ptr<SessionContext> session;

    // The temporary AgentApi lives until the end of the full expression, so in
    // wait(api().info(...)) it outlasts the coroutine. A task stored and awaited on a later line
    // would outlive the object it was started on.
    AgentApi api() const { return AgentApi(client); }

private slots:
    void init()
    {
        // A hundredfold clock: a poll delay of 700 ms passes in about 7 ms of real time.
        clock = std::make_unique<ScaledClock>(100.0);
        backend = std::make_unique<FakeBackend>();
        // The token is handed over as a function, not as a fixed text. The download test looks for
        // this value in the request's header.
        client = BackendClient::configure(backend->baseUrl(), [] { return u"tok-123"_s; });
        session = std::make_unique<SessionContext>(client->context());
        // Router 7 is the one expected as router_id=7 in the requests of the models, which take it
        // from the session and not from an argument.
        session->set({client, std::nullopt, RouterRef::fromId(u"7"_s), u"en"_s, true});
    }
    void cleanup()
    {
        // Reverse order of creation: the session goes before the client it holds, the client
        // before the server it talks to, and the clock last, so nothing is torn down while a later
        // one still uses it.
        session.reset();
        client.reset();
        backend.reset();
        clock.reset();
    }

    // The info request names the router; a reply of the wrong shape fails with its reason.
    void infoReadsTheReplyOrFails()
    {
        const QString path = u"orvex-api/agent/info.php"_s;
        backend->enqueue(path,
            FakeReply::success(parsed("{'speed':{'profiles':[{'profile':'A','found':true}]},'nano_settings':{}}")));
        const auto ok = wait(api().info(u"7"_s));
        QVERIFY(ok.isSuccess());
        QCOMPARE(ok.value().speed.profiles.first().profile, u"A"_s);
        QCOMPARE(backend->last().method, QByteArray("GET"));
        QCOMPARE(backend->last().queryValue(u"router_id"_s), u"7"_s);

        // "profiles" is a text here where a list is needed. The reader's error must come back as a
        // failed result, not as an exception out of the coroutine.
        backend->enqueue(path, FakeReply::success(parsed("{'speed':{'profiles':'none'}}")));
        const auto bad = wait(api().info(u"7"_s));
        QVERIFY(bad.isFailure());
        // The code is 0 because this is no HTTP error, and the message names the member that could
        // not be read.
        QCOMPARE(bad.error().code, 0);
        QVERIFY(bad.error().message.contains(u"profiles"_s));

        // For a real error reply the server's own words are passed on unchanged.
        backend->enqueue(path, FakeReply::failure(u"Router offline"_s, 422));
        QCOMPARE(wait(api().info(u"7"_s)).error().message, u"Router offline"_s);
    }

    void actionReplyShapes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("expected"); // "ok|message" or "code|message|offline"
        // The rows use single quotes like the other fixtures; the test function turns them into
        // double quotes before sending.
        QTest::newRow("success with message") << 200 << QByteArray("{'status':'success','message':'Stopped','data':{}}")
                                              << QByteArray("application/json") << u"ok|Stopped"_s;
        QTest::newRow("success without message")
            << 200 << QByteArray("{'status':'success'}") << QByteArray("application/json") << u"ok|"_s;
        // HTTP 200 does not make a success: the envelope's status decides. With an empty message a
        // general text is built from the HTTP code, giving "200|Request failed (HTTP 200).|0".
        QTest::newRow("error with empty message")
            << 200 << QByteArray("{'status':'error','message':''}") << QByteArray("application/json")
            << u"200|Request failed (HTTP 200).|0"_s;
        // A body that is not JSON gives a fixed text, and the page's own words are not shown. The
        // download, tested further down, does quote them.
        QTest::newRow("html body") << 500 << QByteArray("<html><body>Fatal</body></html>") << QByteArray("text/html")
                                   << u"500|Unexpected server response.|0"_s;
    }
    void actionReplyShapes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, expected);
        backend->setDefault(kAction, FakeReply::raw(status, body.replace('\'', '"'), contentType));
        const auto r = wait(api().action(u"7"_s, u"emergency_stop_service"_s));
        // Both outcomes are folded into one text so that a single column can hold either. A
        // missing message reads as an empty text, hence "ok|"; the offline flag is printed as 0 or
        // 1.
        if (r.isSuccess())
            QCOMPARE(u"ok|"_s + textOf(member(r.value(), "message")), expected);
        else
            QCOMPARE(
                QString::number(r.error().code) + u'|' + r.error().message + u'|' + QString::number(r.error().offline),
                expected);
    }

    // Without a network the command fails offline; it is not a POST that is sent again blindly.
    void actionWithoutNetwork()
    {
        // With the server closed the connection is refused, so there is no HTTP reply to take a
        // message from.
        backend->stopListening();
        const auto r = wait(api().action(u"7"_s, u"emergency_stop_service"_s));
        QVERIFY(r.isFailure());
        QCOMPARE(r.error().message, u"Could not connect to network"_s);
        // The code is 0 here as it is for a reply of the wrong shape, so the offline flag is what
        // tells the two apart.
        QVERIFY(r.error().offline);
        QCOMPARE(r.error().code, 0);
    }

    void everyCommandSendsItsFieldsInOrder_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<AgentFieldsHolder>("fields");
        QTest::addColumn<QStringList>("expected");
        // The order is percentage, day burst, night burst, night start and night end, as the
        // "profile" and "night" rows show.
        const NightSettingsTexts night{u"35"_s, u"30"_s, u"5"_s, u"00:30"_s, u"07:00"_s};
        SpeedProfile profile;
        profile.profile = u"10M"_s;
        profile.dlId = u"*1"_s;
        profile.ulId = u"*2"_s;
        // Blanks around the user name and the password are cut off for the nano settings.
        QTest::newRow("nano") << u"save_nano_settings"_s
                              << AgentFieldsHolder{nanoSettingsFields(u" user "_s, u" pw "_s, u"router"_s)}
                              << QStringList{u"nano_username=user"_s, u"nano_password=pw"_s, u"nano_mode=router"_s};
        QTest::newRow("unify") << u"unify_time_execute"_s << AgentFieldsHolder{unifyTimeFields(u"00:00"_s)}
                               << QStringList{u"target_time=00:00"_s};
        // The router's password is sent exactly as typed, inner and outer blanks included, because
        // a blank can be part of a password. Trimming it like the nano one would break this row.
        QTest::newRow("verify") << u"verify_mikrotik_password"_s << AgentFieldsHolder{verifyPasswordFields(u" p w "_s)}
                                << QStringList{u"mikrotik_password= p w "_s};
        // The download rate "Unlimited" goes out as it stands, while the upload rate " unlimited "
        // becomes 0. Three percentages follow, but the night's start and end times are not part of
        // this command.
        QTest::newRow("profile") << u"update_profile_queue_speeds"_s
                                 << AgentFieldsHolder{profileSpeedFields(
                                        u"pw"_s, profile, u"Unlimited"_s, u" unlimited "_s, night)}
                                 << QStringList{u"mikrotik_password=pw"_s, u"profile_name=10M"_s, u"dl_queue_id=*1"_s,
                                        u"ul_queue_id=*2"_s, u"rate=Unlimited"_s, u"upload_rate=0"_s,
                                        u"percentage=35"_s, u"day_burst_percentage=30"_s,
                                        u"night_burst_percentage=5"_s};
        // The builder does not check or drop anything: an empty percentage and the time "x" are
        // sent as they are, and an empty value still sends its field.
        QTest::newRow("night") << u"update_night_settings"_s
                               << AgentFieldsHolder{nightSettingsFields(
                                      u"pw"_s, {u""_s, u"30"_s, u"5"_s, u"x"_s, u""_s})}
                               << QStringList{u"mikrotik_password=pw"_s, u"percentage="_s, u"day_burst_percentage=30"_s,
                                      u"night_burst_percentage=5"_s, u"night_start_time=x"_s, u"night_end_time="_s};
        // A flag travels as 0 or 1, not as true or false.
        QTest::newRow("routing") << u"routing_switch_set"_s << AgentFieldsHolder{routingSwitchFields(u"iq-s"_s, false)}
                                 << QStringList{u"key=iq-s"_s, u"on=0"_s};
    }
    void everyCommandSendsItsFieldsInOrder()
    {
        QFETCH(QString, action);
        QFETCH(AgentFieldsHolder, fields);
        QFETCH(QStringList, expected);
        backend->setDefault(kAction, FakeReply::success());
        QVERIFY(wait(api().action(u"7"_s, action, fields.fields)).isSuccess());
        // router_id and action come before the command's own fields. Comparing lists pins the
        // order, so a sorted map for AgentFields would fail here.
        QCOMPARE(fieldsOf(backend->last()), QStringList({u"router_id=7"_s, u"action="_s + action}) + expected);
    }

    // The idempotent mark lets a cut reply be sent again; without it the command goes once. A
    // command's own receive time-out ends its wait early.
    void transportOptions()
    {
        // A slower clock than the other cases': at a hundredfold the connect and receive limits are
        // 150-300 ms, which a loaded machine's stall can outlast and turn the retried reply into a
        // time-out.
        clock = std::make_unique<ScaledClock>(10.0);
        // The first reply breaks off half way. The options are the receive time-out and the
        // idempotent mark; with the mark set the command is sent a second time and takes the good
        // reply, so two requests are counted.
        backend->enqueue(kAction, FakeReply::truncate());
        backend->enqueue(kAction, FakeReply::success());
        QVERIFY(wait(api().action(u"7"_s, u"compensation_apply"_s, {}, {30s, true})).isSuccess());
        QCOMPARE(backend->count(kAction), 2);

        backend->clearRequests();
        // The same cut without the mark is a failure after one request. The server may already
        // have carried the command out before the reply was lost, so a repeat could do the work
        // twice.
        backend->enqueue(kAction, FakeReply::truncate());
        QVERIFY(wait(api().action(u"7"_s, u"compensation_preview"_s, {}, {60s, false})).isFailure());
        QCOMPARE(backend->count(kAction), 1);

        backend->clearRequests();
        // The server takes the request and never answers, which leaves the command's own limit of
        // 10 s to end the wait.
        backend->setDefault(kAction, FakeReply::stall());
        const QDateTime start = clock->now();
        QVERIFY(wait(api().action(u"7"_s, u"compensation_status"_s, {}, {10s, false})).isFailure());
        // Measured on the scaled clock: 10 s there is about 1 s of real time. The lower bound
        // leaves room for a timer that fires a little early, the upper one for a slow machine.
        const qint64 waited = start.msecsTo(clock->now());
        QVERIFY2(waited >= 9'000 && waited < 30'000, qPrintable(QString::number(waited)));
    }

    void backupListAndDownload()
    {
        backend->enqueue(kBackup,
            FakeReply::success(
                parsed("{'subscribers':[{'name':'ali','profile':'10M'},{'name':'sara','label':'Sara'}]}")));
        const auto list = wait(api().backupSubscribers(u"7"_s));
        QVERIFY(list.isSuccess());
        QCOMPARE(list.value().size(), 2);
        // The first entry has no label, so its name "ali" stands in for it.
        QCOMPARE(list.value().first(), (BackupSubscriber{u"ali"_s, u"ali"_s, u"10M"_s}));
        QCOMPARE(backend->last().queryValue(u"mode"_s), u"list"_s);

        // One entry that is not an object fails the whole list. It is not skipped, since a
        // subscriber missing from the list would go unnoticed.
        backend->enqueue(kBackup, FakeReply::success(parsed("{'subscribers':[{'name':'ali'},'bob']}")));
        QVERIFY(wait(api().backupSubscribers(u"7"_s)).isFailure());

        backend->enqueue(kBackup, FakeReply::raw(200, "name,profile\nali,10M\n", "text/csv"));
        const auto file = wait(api().downloadBackup(u"7"_s, u"mine"_s, QStringList{u"ali"_s, u"sara"_s}));
        QVERIFY(file.isSuccess());
        // The file comes back byte for byte, line ends included.
        QCOMPARE(file.value(), QByteArray("name,profile\nali,10M\n"));
        const RecordedRequest sent = backend->last();
        // The token goes in the Authorization header and must stay out of the address.
        QCOMPARE(sent.header("authorization"), QByteArray("Bearer tok-123"));
        QVERIFY(!sent.query.toString().contains(u"tok-123"_s));
        QCOMPARE(sent.queryValue(u"router_id"_s), u"7"_s);
        QCOMPARE(sent.queryValue(u"filename"_s), u"mine"_s);
        // The chosen names are joined with commas into one query item.
        QCOMPARE(sent.queryValue(u"names"_s), u"ali,sara"_s);

        // Without a list of names the item is left out altogether; an empty names= would be a
        // different request.
        backend->enqueue(kBackup, FakeReply::raw(200, "x", "text/csv"));
        QVERIFY(wait(api().downloadBackup(u"7"_s, u"all"_s, std::nullopt)).isSuccess());
        QVERIFY(!backend->last().query.hasQueryItem(u"names"_s));
    }

    // Only a successful reply that is no envelope and no page is the file.
    void downloadRefusesWhatIsNotTheFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message");
        // An error envelope is still read for its message, although a file was asked for.
        QTest::newRow("error envelope") << 403 << QByteArray("{\"status\":\"error\",\"message\":\"No access\"}")
                                        << QByteArray("application/json") << u"No access"_s;
        // A JSON envelope is refused even when it says success with HTTP 200; otherwise its text
        // would be saved as the backup.
        QTest::newRow("envelope with 200")
            << 200 << QByteArray("{\"status\":\"success\",\"message\":\"\"}") << QByteArray("application/json")
            << u"Unexpected server response (HTTP 200)."_s;
        // The tags are stripped and the words left over are added to the message, so
        // "<html><b>Internal error</b></html>" ends it with "Internal error".
        QTest::newRow("error page") << 500 << QByteArray("<html><b>Internal error</b></html>")
                                    << QByteArray("text/html")
                                    << u"Unexpected server response (HTTP 500): Internal error"_s;
        // A login page with HTTP 200 is the case where the status alone would let a wrong file
        // through.
        QTest::newRow("page with 200") << 200 << QByteArray("<html>Login</html>") << QByteArray("text/html")
                                       << u"Unexpected server response (HTTP 200): Login"_s;
        // The right content type does not help when the status is an error.
        QTest::newRow("not found csv") << 404 << QByteArray("missing") << QByteArray("text/csv")
                                       << u"Unexpected server response (HTTP 404): missing"_s;
    }
    void downloadRefusesWhatIsNotTheFile()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, message);
        backend->setDefault(kBackup, FakeReply::raw(status, body, contentType));
        const auto r = wait(api().downloadBackup(u"7"_s, u"b"_s, std::nullopt));
        QVERIFY(r.isFailure());
        QCOMPARE(r.error().message, message);
    }

    // The runner: no router sends nothing; a failure is told, never silent; a success tells the
    // reply's message or the completed text and reloads the info unless asked not to.
    void toolsRunnerTellsEveryOutcome()
    {
        AgentToolsModel model(*session);
        // The spies must be connected before the first command, as signals emitted earlier are not
        // recorded.
        QSignalSpy ok(&model, &AgentToolsModel::succeeded);
        QSignalSpy failed(&model, &AgentToolsModel::failed);
        backend->setDefault(u"orvex-api/agent/info.php"_s, FakeReply::success(parsed("{}")));

        backend->enqueue(kAction, FakeReply::failure(u"Router unreachable"_s, 502));
        QVERIFY(!wait(model.runAgentAction(u"emergency_stop_service"_s)));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), u"Router unreachable"_s);
        QVERIFY(!model.busy());
        // After a failure the info is not reloaded.
        QCOMPARE(backend->count(u"orvex-api/agent/info.php"_s), 0);

        backend->enqueue(kAction, FakeReply::success(JsonObject{}, u""_s));
        QVERIFY(wait(model.runAgentAction(u"emergency_restore_service"_s)));
        QCOMPARE(ok.last().first().toString(), u"Action completed."_s);
        // Three requests: the failed command, the successful one and the reload. The reload may
        // still be on its way when the runner returns, so the test waits for it before looking at
        // the last request.
        QVERIFY(backend->waitForRequests(3));
        QCOMPARE(backend->last().path, u"orvex-api/agent/info.php"_s);

        backend->enqueue(kAction, FakeReply::success(JsonObject{}, u"Password OK"_s));
        QVERIFY(wait(model.runAgentAction(u"verify_mikrotik_password"_s, verifyPasswordFields(u"x"_s), false)));
        QCOMPARE(ok.last().first().toString(), u"Password OK"_s);

        // A session with an empty router id stands for no choice made. The requests are cleared
        // afterwards so that the count below covers just the two calls that must send nothing.
        session->set({client, std::nullopt, RouterRef::fromId(QString()), u"en"_s, true});
        backend->clearRequests();
        QVERIFY(!wait(model.runAgentAction(u"emergency_stop_service"_s)));
        wait(model.loadInfo());
        QCOMPARE(backend->requests().size(), 0);
        // loadInfo keeps its failure in error(), while a command's failure is told by a signal.
        QCOMPARE(*model.error(), u"No router selected. Please choose a router from the dashboard."_s);
    }

    // The schedule as read (dates in reply order, lenient times and flags) and as saved, with
    // the time-order check and a failed save told.
    void outageScheduleReadsAndSaves()
    {
        IspOutageModel model(*session);
        QSignalSpy refused(&model, &IspOutageModel::refused);
        QSignalSpy failed(&model, &IspOutageModel::failed);
        // The reply mixes kinds on purpose: no down_time, an hour of one digit, a flag and a count
        // given as texts.
        backend->enqueue(kAction,
            FakeReply::success(parsed("{'dates':['2025-05-02','2025-04-01'],'up_time':'7:30','enabled':'1',"
                                      "'today':'2025-04-20','pppoe_total':3,'pppoe_disabled':'3'}")));
        wait(model.loadConfig());
        QCOMPARE(fieldsOf(backend->last()), (QStringList{u"router_id=7"_s, u"action=isp_outage_get_config"_s}));
        // Reading keeps the reply's order, May before April; sorting happens when a date is added.
        QCOMPARE(model.dates(), (QStringList{u"2025-05-02"_s, u"2025-04-01"_s}));
        // "7:30" is not taken for half past seven: the hour needs two digits, so the time falls
        // back to 06:00. The missing down_time gets the same default.
        QCOMPARE(model.upTime(), (TimeOfDay{6, 0}));
        QCOMPARE(model.downTime(), (TimeOfDay{6, 0}));
        // The text '1' does not count as true, so the schedule is read as switched off.
        QVERIFY(!model.enabled());
        QCOMPARE(model.today(), u"2025-04-20"_s);
        // The text '3' is read as a number: 3 of 3 are disabled, and that banner comes before the
        // one for an inactive schedule.
        QCOMPARE(model.banner(), OutageBanner::pppoeOff);

        // Adding sorts the whole list, so the dates that came unordered are now in order as well.
        QVERIFY(model.addDate(QDate(2025, 4, 20)));
        QCOMPARE(model.dates(), (QStringList{u"2025-04-01"_s, u"2025-04-20"_s, u"2025-05-02"_s}));
        QVERIFY(!model.addDate(QDate(2025, 4, 20)));
        QCOMPARE(refused.last().first().toString(), u"This date is already added."_s);

        backend->clearRequests();
        // save() gives the server's message on success and no value when it is refused or fails.
        // The times are still the equal defaults here.
        QVERIFY(!wait(model.save())); // 06:00 is not before 06:00
        QCOMPARE(refused.last().first().toString(), u"Restore time must be after disconnect time (same day)."_s);
        // From 23:00 to 01:00 would run past midnight. Both times belong to the same day, so this
        // is refused, again without a request.
        model.setDownTime({23, 0});
        model.setUpTime({1, 0});
        QVERIFY(!wait(model.save()));
        QCOMPARE(backend->requests().size(), 0);

        // One minute apart is enough, which shows that the minutes are compared and not just the
        // hours.
        model.setDownTime({9, 5});
        model.setUpTime({9, 6});
        model.removeDate(u"2025-04-20"_s);
        model.setEnabled(true);
        backend->enqueue(kAction, FakeReply::failure(u"Router busy"_s, 500));
        QVERIFY(!wait(model.save()));
        QCOMPARE(failed.last().first().toString(), u"Router busy"_s);
        // The saving flag must drop after a failure too, or the model would look busy for good.
        QVERIFY(!model.saving());
        // The dates travel as one JSON text in a form field, the times are padded to two digits
        // and the flag is sent as 1.
        QCOMPARE(fieldsOf(backend->last()),
            (QStringList{u"router_id=7"_s, u"action=isp_outage_save_config"_s,
                u"dates=[\"2025-04-01\",\"2025-05-02\"]"_s, u"down_time=09:05"_s, u"up_time=09:06"_s, u"enabled=1"_s}));

        backend->enqueue(kAction, FakeReply::success(JsonObject{}, u"Saved"_s));
        QCOMPARE(wait(model.save()).value_or(QString()), u"Saved"_s);
    }

    // The compensation: the amount checked before anything is sent; the preview; an apply that
    // fails while the backend started the job follows that job; polls at 700 ms, 1 s, then 2, 3,
    // 4 and 5 s after misses; a stop, then finish the rest with the done of the first run added.
    void compensationFollowsItsJob()
    {
        CompensationFlow flow(*session);
        // The unit starts as days, so 9 is cut to the limit of 7 while it is being typed.
        flow.setAmountText(u"9"_s);
        QCOMPARE(flow.amountText(), u"7"_s);
        flow.setUnit(u"hours"_s);
        // Zero is not raised to 1 but stays as typed, and the check before the preview refuses it.
        flow.setAmountText(u"0"_s);
        wait(flow.requestPreview());
        QCOMPARE(*flow.errorText(), u"Invalid amount (1–7 days or 1–168 hours)."_s);
        QCOMPARE(backend->requests().size(), 0);

        flow.setAmountText(u"12"_s);
        // Of the four entries 'junk' is no object and is dropped, which leaves three. Both entries
        // for ali stay in the preview.
        backend->enqueue(kAction,
            FakeReply::success(parsed("{'amount':12,'unit':'hours','amount_text':'12 hours','template':'Hi {name}, "
                                      "{amount} until {new_end}','items':[{'username':'ali','name':'Ali','old':"
                                      "'2024-06-01 00:30:00','new':'2024-06-01 12:30:00'},{'username':'ali','old':'X'},"
                                      "'junk',{'username':'sara','old':'2024-07-01 10:00'}]}")));
        wait(flow.requestPreview());
        QCOMPARE(flow.stage(), CompensationStage::preview);
        QCOMPARE(fieldsOf(backend->last()).mid(1),
            (QStringList{u"action=compensation_preview"_s, u"amount=12"_s, u"unit=hours"_s}));
        QCOMPARE(flow.previewData()->items.size(), 3);
        QCOMPARE(flow.templateText(), u"Hi {name}, {amount} until {new_end}"_s);
        // The template is filled from the first entry: its name Ali, the reply's amount_text, and
        // its new end 12:30:00 written in twelve-hour form with the Arabic mark for the afternoon.
        QCOMPARE(flow.messagePreview(), u"Hi Ali, 12 hours until 2024/06/01 12:30 م"_s);

        // The apply is refused, but the status shows that the job started.
        backend->enqueue(kAction, FakeReply::failure(u"Timed out"_s, 504));
        // This answers the status request that follows the failed apply; the four replies after it
        // are for the timed polls: two misses, a running job, then a stalled one.
        backend->enqueue(kAction, FakeReply::success(parsed("{'job':{'token':'tk','state':'reading'}}")));
        backend->enqueue(kAction, FakeReply::failure(u"gone"_s, 502));
        backend->enqueue(kAction, FakeReply::failure(u"gone"_s, 502));
        backend->enqueue(kAction,
            FakeReply::success(parsed("{'job':{'token':'tk','state':'writing','total':4,"
                                      "'done':1,'changed':0,'failed':1}}")));
        backend->enqueue(kAction,
            FakeReply::success(parsed("{'job':{'token':'tk','state':'stalled','done':2,"
                                      "'failed':1,'error':'router_lost'}}")));
        // Waits noted before this point belong to the preview and would mix with the poll delays
        // read below.
        clock->clearWaits();
        wait(flow.applyConfirmed());
        // Since the job was found, the failed apply is not shown as an error. Reporting it could
        // lead the user to apply the same time again.
        QCOMPARE(flow.stage(), CompensationStage::progress);
        QVERIFY(!flow.errorText());
        // Index 0 is the preview, index 1 the apply.
        const RecordedRequest apply = backend->requestsTo(kAction).at(1);
        const QStringList applied = fieldsOf(apply);
        QCOMPARE(applied.at(1), u"action=compensation_apply"_s);
        QCOMPARE(applied.at(2), u"amount=12"_s);
        QVERIFY(QRegularExpression(u"^token=[0-9a-f]{24}$"_s).match(applied.at(4)).hasMatch());
        // The old ends are sent along by user name, as the preview showed them. A JSON object
        // holds one value for a name, and the later entry for ali wins, hence "X".
        QCOMPARE(applied.at(5), u"expect_json={\"ali\":\"X\",\"sara\":\"2024-07-01 10:00\"}"_s);
        QCOMPARE(applied.at(6), u"send_message=1"_s);
        QCOMPARE(applied.at(7), u"template=Hi {name}, {amount} until {new_end}"_s);
        // Read before any further waiting, so the first timed poll cannot have been sent yet.
        // Having no token, this request has just router_id and action.
        QVERIFY(fieldsOf(backend->last()).size() == 2); // the status without a token

        QVERIFY(QTest::qWaitFor([&] { return flow.stage() == CompensationStage::stopped; }, 20000));
        // Shorter waits of other kinds are filtered out, and the comparison starts at the first
        // 700 ms.
        QList<std::chrono::milliseconds> polls;
        for (const auto w : clock->waits())
            if (w == 700ms || w >= 1000ms)
                polls.append(w);
        // 700 ms leads to the first miss, 2 s to the second, 3 s to a good reply, which resets the
        // count; after 1 s more the job is reported stalled and polling ends.
        QCOMPARE(polls.mid(polls.indexOf(700ms)), (QList<std::chrono::milliseconds>{700ms, 2000ms, 3000ms, 1000ms}));
        QCOMPARE(fieldsOf(backend->last()).last(), u"token=tk"_s);
        QCOMPARE(textOf(member(*flow.jobResult(), "done")), u"2"_s);
        // The stalled reply has no "messages", and the result then says that they are off.
        QVERIFY(isJsonTrue(member(member(*flow.jobResult(), "messages"), "off")));
        QVERIFY(flow.canFinishRest());

        // Connected after the stop, so it counts the end of the second run alone.
        QSignalSpy done(&flow, &CompensationFlow::jobDone);
        // This time the start is accepted and the reply itself carries the job, so no status
        // request is needed to find it.
        backend->enqueue(kAction, FakeReply::success(parsed("{'token':'t2','state':'queued'}")));
        backend->enqueue(kAction,
            FakeReply::success(parsed("{'job':{'token':'t2','state':'done','result':{'done':3,'changed':2,'failed':0,'"
                                      "messages':{'queued':3}}}}")));
        wait(flow.finishRest());
        // The first run's 2 done are kept as an offset before the new job's numbers replace them.
        QCOMPARE(flow.doneOffset(), 2);
        QVERIFY(QTest::qWaitFor([&] { return flow.stage() == CompensationStage::result; }, 20000));
        QCOMPARE(done.size(), 1);
        // 3 from the second run and the offset of 2 give 5.
        QCOMPARE(textOf(member(*flow.jobResult(), "done")), u"5"_s);
        QVERIFY(!flow.pollScheduled());
    }

    // A poll that falls due while the program is in the background waits until it is in front.
    void compensationPollWaitsInTheBackground()
    {
        CompensationFlow flow(*session);
        backend->enqueue(kAction, FakeReply::success(parsed("{'job':{'token':'tk','state':'writing','total':2}}")));
        // The job is still writing, so this poll also schedules the next one.
        QVERIFY(wait(flow.pollJob()));
        // The foreground state is one object for the whole program, not part of the fixture, so it
        // must be true again before other tests poll.
        AppForeground::instance().setValue(false);
        QVERIFY(QTest::qWaitFor([&] { return flow.pollWaitsForForeground(); }));
        // The time is up but nothing was sent: still the one request made by hand.
        QCOMPARE(backend->count(kAction), 1);
        // Queued before the return to the front, because that releases the held poll.
        backend->enqueue(kAction, FakeReply::success(parsed("{'job':{'token':'tk','state':'done','done':2}}")));
        AppForeground::instance().setValue(true);
        QVERIFY(QTest::qWaitFor([&] { return flow.stage() == CompensationStage::result; }));
        // One poll was held back and one is sent, however long the program was behind.
        QCOMPARE(backend->count(kAction), 2);
    }
};

// No window is needed, so the test runs on a QCoreApplication, which still gives the sockets and
// timers their event loop. The moc include below is required since the Q_OBJECT class is declared
// in a .cpp file.
QTEST_GUILESS_MAIN(TestAgentApi)
#include "tst_agent_api.moc"
