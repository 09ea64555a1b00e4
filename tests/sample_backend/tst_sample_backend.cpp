// The sample backend over real HTTP on 127.0.0.1: sign-in and the token, the envelope of every
// refusal, writes that later reads show, the same world on every start, and a large world.

#include "sample_backend/sample_backend.h"
#include "tests/sample_backend/sample_http.h"
#include "tests/support/time_budget.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <ctime>

using namespace orvex::sample;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// A fixed day, so that seeded dates, expiries and months do not depend on when the tests run.
const QDate kDay(2026, 3, 10);

// Processor time of the calling thread, in milliseconds.
qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Whole milliseconds, the rest cut off: 2 s and 345,678,901 ns give 2345.
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The clock stands still at 15:20 of the fixed day. Tests that compare two backends or count
// expiries depend on that; a test that needs time to pass puts its own clock in the options.
SampleBackend::Options fixedOptions(int subscribers = 300)
{
    SampleBackend::Options options;
    options.subscribers = subscribers;
    options.today = kDay;
    options.clock = [] { return QDateTime(kDay, QTime(15, 20)); };
    return options;
}

// Takes strings and signed integers, so an id or price compares alike whether it was written as
// "7" or 7. Other kinds, such as null, booleans and fractions, give an empty text.
QString textOf(const boost::json::value& v)
{
    if (v.is_string())
        return QString::fromUtf8(v.get_string().data(), qsizetype(v.get_string().size()));
    if (v.is_int64())
        return QString::number(v.get_int64());
    return {};
}

// The debtor of that user name in a debts/list answer; null when he is not listed.
const boost::json::object* debtorIn(const SampleHttp::Answer& list, const QString& username)
{
    // The pointer found refers into the list's envelope: keep the Answer in a variable as long as
    // the pointer is used. An answer without "debts" throws at at() instead of looking like a
    // missing debtor.
    for (const boost::json::value& d : list.data().at("debts").get_array()) {
        if (textOf(d.at("username")) == username)
            return &d.get_object();
    }
    return nullptr;
}

// What he owes in whole dinars; -1 when he is not listed.
qint64 owedBy(const SampleHttp::Answer& list, const QString& username)
{
    const boost::json::object* d = debtorIn(list, username);
    return d ? d->at("total_debt_full").as_int64() : -1;
}

// The same lookup in the users of a view, with the same limits: null when the name is absent, and
// a pointer that lives only as long as the Answer.
const boost::json::object* userIn(const SampleHttp::Answer& view, const QString& username)
{
    for (const boost::json::value& u : view.data().at("users").get_array()) {
        if (textOf(u.at("username")) == username)
            return &u.get_object();
    }
    return nullptr;
}

} // namespace

// Most slots follow one pattern: sign in, write through an endpoint, then read another endpoint
// again, so that a write is judged by what later reads show and not only by its status. Each slot
// and data row gets its own backend of 300 subscribers, so writes stay within it. Slots that need
// other options start a second backend beside the shared one.
class TestSampleBackend : public QObject
{
    Q_OBJECT

    std::unique_ptr<SampleBackend> m_backend;
    std::unique_ptr<SampleHttp> m_http;

    // Only returns the token; the caller has to put it into m_http->token for it to be used. A
    // status other than 200 gives an empty text, so a failed sign-in shows up as a refused request
    // later unless the caller checks it.
    QString signIn(const QString& username, const QString& password)
    {
        const SampleHttp::Answer a = m_http->postJson(u"orvex-api/auth/login.php"_s,
            {{"username", username.toStdString()}, {"password", password.toStdString()}, {"device_name", "test"}});
        return a.status == 200 ? SampleHttp::Answer::text(a.data(), "token") : QString();
    }

private slots:
    void init()
    {
        m_backend = std::make_unique<SampleBackend>(fixedOptions());
        // A start that gives 0 ends the slot here, before its address is asked for.
        QVERIFY(m_backend->start() != 0);
        m_http = std::make_unique<SampleHttp>(m_backend->baseUrl());
    }
    void cleanup()
    {
        // The client closes its connections before the server goes.
        m_http.reset();
        m_backend.reset();
    }

    // A campaign sends one recipient every 2 s of the backend's clock: waiting, queued, then sent, or
    // skipped for a phone it cannot use; it is refused while the link is down or one runs, stopped
    // by a cancel, and closed to a collector without the right to send messages.
    void campaignPacesItsRecipients()
    {
        // The clock captures this variable by reference, so the test moves time by assigning to
        // it. It is declared before the backend and therefore outlives the clock that reads it.
        QDateTime now(kDay, QTime(15, 20));
        SampleBackend::Options options = fixedOptions();
        options.clock = [&now] { return now; };
        SampleBackend backend(options);
        QVERIFY(backend.start() != 0);
        SampleHttp http(backend.baseUrl());
        const QString path = u"orvex-api/whatsapp/campaign.php"_s;
        // Three recipients as one JSON text in a single form field. B's phone, "12", is the one
        // that cannot be used.
        const QString recipients
            = uR"([{"u":"a","n":"A","p":"07701234567","m":"Hi A"},)"
              uR"({"u":"b","n":"B","p":"12","m":"Hi B"},{"u":"c","n":"C","p":"07809876543","m":"Hi C"}])"_s;
        const QList<std::pair<QString, QString>> start{
            {u"action"_s, u"start"_s}, {u"router_id"_s, u"1"_s}, {u"recipients"_s, recipients}};
        // Writes each recipient as state, slash, error, with nothing after the slash when the item
        // has no error: "queued/" or "skipped/invalid_phone".
        const auto states = [](const SampleHttp::Answer& a) {
            QStringList out;
            for (const boost::json::value& item : a.data().at("campaign").at("items").get_array())
                out << textOf(item.at("s")) + u'/'
                        + (item.as_object().contains("e") ? textOf(item.at("e")) : QString());
            return out;
        };
        // signIn() would ask the shared backend, not this one, so a client made for the one
        // request signs in here. The text is copied out before that client and its answer vanish
        // at the end of the statement.
        http.token = textOf(SampleHttp(backend.baseUrl())
                                .postJson(u"orvex-api/auth/login.php"_s,
                                    {{"username", "manager"}, {"password", "manager123"}, {"device_name", "test"}})
                                .data()
                                .at("token"));

        // The link is down at first: the start is refused with a conflict, and the read below
        // finds no campaign left behind by it.
        SampleHttp::Answer a = http.postForm(path, start);
        QCOMPARE(a.status, 409);
        QCOMPARE(SampleHttp::Answer::text(a.data(), "blocked"), u"not_linked"_s);
        QVERIFY(http.get(path).data().at("campaign").is_null());

        // The link is switched on directly in the world, for the manager's account alone, because
        // links are kept by user id.
        for (const User& u : backend.world().users())
            if (u.username == u"manager")
                backend.world().whatsappLink(u.id).status = u"connected"_s;
        a = http.postForm(path, start);
        QCOMPARE(a.status, 200);
        const QString id = textOf(a.data().at("campaign").at("id"));
        QCOMPARE(textOf(a.data().at("campaign").at("status")), u"running"_s);
        // The first recipient is queued by the start itself, before the clock has moved.
        QCOMPARE(states(a), (QStringList{u"queued/"_s, u"waiting/"_s, u"waiting/"_s}));
        // The same start again while the first campaign runs: refused with the reason "running"
        // and without a second campaign.
        QCOMPARE(SampleHttp::Answer::text(http.postForm(path, start).data(), "blocked"), u"running"_s);

        // One step of 2 s: A is sent and B moves up. B is still queued here, so his phone is
        // judged only when his turn is over, not at the start.
        now = now.addSecs(2);
        a = http.get(path + u"?id="_s + id);
        QCOMPARE(states(a), (QStringList{u"sent/"_s, u"queued/"_s, u"waiting/"_s}));
        QCOMPARE(a.data().at("campaign").at("counts").at("sent").as_int64(), 1);
        // Now 6 s after the start, which is three turns of 2 s, so the campaign is done. The
        // skipped B does not stop C from being sent.
        now = now.addSecs(4);
        // Without an id the answer is about the newest campaign, here the one asked for by id
        // above.
        a = http.get(path);
        QCOMPARE(textOf(a.data().at("campaign").at("status")), u"done"_s);
        QCOMPARE(states(a), (QStringList{u"sent/"_s, u"skipped/invalid_phone"_s, u"sent/"_s}));

        // A finished campaign no longer blocks: the same form that was refused as "running" is
        // accepted again.
        a = http.postForm(path, start);
        QCOMPARE(a.status, 200);
        const QString second = textOf(a.data().at("campaign").at("id"));
        // One turn passes before the cancel, so A is already sent and stays so, while the queued B
        // and the waiting C are both cancelled.
        now = now.addSecs(2);
        a = http.postForm(path, {{u"action"_s, u"cancel"_s}, {u"id"_s, second}});
        QCOMPARE(textOf(a.data().at("campaign").at("status")), u"cancelled"_s);
        QCOMPARE(states(a), (QStringList{u"sent/"_s, u"cancelled/"_s, u"cancelled/"_s}));
        // Five more turns of time change nothing: a cancelled campaign does not go on.
        now = now.addSecs(10);
        QCOMPARE(states(http.get(path)), (QStringList{u"sent/"_s, u"cancelled/"_s, u"cancelled/"_s}));

        http.token = textOf(SampleHttp(backend.baseUrl())
                                .postJson(u"orvex-api/auth/login.php"_s,
                                    {{"username", "collector3"}, {"password", "collector123"}, {"device_name", "test"}})
                                .data()
                                .at("token"));
        // Even reading the campaign is refused for him, not only starting one.
        QCOMPARE(http.get(path).status, 403);
    }

    // The manager signs in; his token opens the session's endpoints until he signs out.
    void signInAndTheToken()
    {
        // The token is only compared and sent from here on; it stays in m_http->token for the
        // whole slot.
        const QString token = signIn(u"manager"_s, u"manager123"_s);
        QVERIFY(!token.isEmpty());

        m_http->token = token;
        const SampleHttp::Answer me = m_http->get(u"orvex-api/auth/me.php"_s);
        QCOMPARE(me.status, 200);
        QCOMPARE(me.envelopeStatus(), u"success"_s);
        QCOMPARE(SampleHttp::Answer::text(me.data().at("user").get_object(), "role"), u"admin"_s);
        QCOMPARE(me.data().at("routers").get_array().size(), size_t(3));

        // Signed out, the token is refused until the next sign-in, which gives it again.
        QCOMPARE(m_http->postJson(u"orvex-api/auth/logout.php"_s, {}).status, 200);
        // The request still carries the old token, which is now answered like an unknown one.
        const SampleHttp::Answer refused = m_http->get(u"orvex-api/auth/me.php"_s);
        QCOMPARE(refused.status, 401);
        QCOMPARE(refused.message(), u"Invalid API token"_s);
        // An account's token is the same at each sign-in. The client still holds it, so the read
        // below works again without setting it anew; sameWorldOnEveryStart() builds on this too.
        QCOMPARE(signIn(u"manager"_s, u"manager123"_s), token);
        QCOMPARE(m_http->get(u"orvex-api/auth/me.php"_s).status, 200);

        // Each account has its own token.
        QVERIFY(signIn(u"collector"_s, u"collector123"_s) != token);
        QVERIFY(signIn(u"staff"_s, u"staff123"_s) != token);
    }

    // A wrong password and an unknown name give the same 401. An empty password is a faulty form,
    // 422, and an account stopped by its manager is known but refused, 403.
    void refusedSignIns_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("wrong password") << u"manager"_s << u"manager124"_s << 401;
        QTest::newRow("unknown user") << u"nobody"_s << u"x"_s << 401;
        QTest::newRow("empty password") << u"manager"_s << QString() << 422;
        QTest::newRow("collector stopped by his manager") << u"collector2"_s << u"collector123"_s << 403;
    }
    void refusedSignIns()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(int, status);
        // The device name is left out here, so a refusal in these rows must come from the name,
        // the password or the account.
        const SampleHttp::Answer a = m_http->postJson(u"orvex-api/auth/login.php"_s,
            {{"username", username.toStdString()}, {"password", password.toStdString()}});
        QCOMPARE(a.status, status);
        QCOMPARE(a.envelopeStatus(), u"error"_s);
        QVERIFY(!a.message().isEmpty());
        // data() gives an empty object when the refusal carries none, so this holds without a
        // check for the member itself.
        QVERIFY(!a.data().contains("token"));
    }

    // A registration is kept pending: it signs nobody in, its name is taken from then on, and the
    // backend checks again what the screen checks.
    void registrationWaitsForApproval_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<int>("status");
        // The spaces around the name are removed on the server; the sign-in after the registration
        // therefore uses the trimmed "shop12".
        QTest::newRow("accepted, trimmed") << u" shop12 "_s << u"secret1"_s << u"secret1"_s << u"Shop"_s << 200;
        // Differs from the manager1 registered at the start of the row only in case, which is
        // enough to collide.
        QTest::newRow("name taken, any case") << u"MANAGER1"_s << u"secret1"_s << u"secret1"_s << u"M"_s << 409;
        QTest::newRow("no digit") << u"shopper"_s << u"secret1"_s << u"secret1"_s << u"Shop"_s << 422;
        // The name has digits, so only its Arabic letters can be what refuses it.
        QTest::newRow("not English") << u"علي12345"_s << u"secret1"_s << u"secret1"_s << u"Shop"_s << 422;
        // Five characters with letters and digits, and a matching confirmation: the length is the
        // one thing wrong.
        QTest::newRow("short password") << u"shop12"_s << u"abc12"_s << u"abc12"_s << u"Shop"_s << 422;
        QTest::newRow("confirmation differs") << u"shop12"_s << u"secret1"_s << u"secret2"_s << u"Shop"_s << 422;
        QTest::newRow("blank display name") << u"shop12"_s << u"secret1"_s << u"secret1"_s << u"   "_s << 422;
    }
    void registrationWaitsForApproval()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, displayName);
        QFETCH(int, status);
        // A first account that the "taken" row collides with.
        QCOMPARE(m_http
                     ->postForm(u"orvex-api/auth/register.php"_s,
                         {{u"username"_s, u"manager1"_s}, {u"password"_s, u"secret1"_s},
                             {u"confirm_password"_s, u"secret1"_s}, {u"display_name"_s, u"M"_s}})
                     .status,
            200);
        const SampleHttp::Answer a = m_http->postForm(u"orvex-api/auth/register.php"_s,
            {{u"username"_s, username}, {u"password"_s, password}, {u"confirm_password"_s, confirm},
                {u"display_name"_s, displayName}, {u"lang"_s, u"en"_s}, {u"theme_mode"_s, u"light"_s}});
        QCOMPARE(a.status, status);
        QVERIFY(!a.message().isEmpty());
        // The refused rows end here; what follows is about an accepted registration.
        if (status != 200)
            return;
        QCOMPARE(a.data().at("pending_approval"), boost::json::value(true));
        QVERIFY(!a.data().contains("token"));
        // Until approved he cannot sign in, and says why.
        const SampleHttp::Answer login = m_http->postJson(u"orvex-api/auth/login.php"_s,
            {{"username", username.trimmed().toStdString()}, {"password", password.toStdString()}});
        // 403 and not 401: name and password are those just registered, and it is the account that
        // is not open yet.
        QCOMPARE(login.status, 403);
        QVERIFY(login.message().contains(u"approval"_s));
    }

    // A fresh installation creates its first super admin once, with the installation's key, and
    // is signed in by the answer; a backend that has one refuses the form.
    void firstSetupCreatesTheSuperAdminOnce()
    {
        // A second backend without an administrator, with a key of its own, runs beside the shared
        // one, which already has one. The same requests go to both.
        SampleBackend::Options options = fixedOptions();
        options.freshInstall = true;
        options.setupKey = u"key-7"_s;
        SampleBackend fresh(options);
        QVERIFY(fresh.start() != 0);
        SampleHttp http(fresh.baseUrl());
        // Asks the server at each call, so it shows the state of the moment. The return type is
        // deduced as a value, so the flag is copied before the answer it came from is gone.
        const auto required = [&http] { return http.get(u"orvex-api/auth/setup.php"_s).data().at("setup_required"); };
        QCOMPARE(required(), boost::json::value(true));
        QCOMPARE(m_http->get(u"orvex-api/auth/setup.php"_s).data().at("setup_required"), boost::json::value(false));

        // The client is a parameter, so the one form can go to the fresh backend and to the shared
        // one.
        const auto create = [](SampleHttp& on, const QString& key, const QString& username) {
            return on.postForm(u"orvex-api/auth/setup.php"_s,
                {{u"username"_s, username}, {u"password"_s, u"secret1"_s}, {u"confirm_password"_s, u"secret1"_s},
                    {u"display_name"_s, u"Boss"_s}, {u"setup_key"_s, key}});
        };
        QCOMPARE(create(http, u"key-8"_s, u"boss"_s).status, 403);
        QCOMPARE(create(http, u" key-7"_s, u"boss"_s).status, 403); // sent as typed, compared as sent
        // The key is right this time, so the name is what refuses it: "manager" is taken on a
        // fresh installation too.
        QCOMPARE(create(http, u"key-7"_s, u"manager"_s).status, 409); // a taken name
        // Three refused tries have not used up the setup.
        QCOMPARE(required(), boost::json::value(true));

        // The name is trimmed, unlike the key: me.php below gives "boss".
        const SampleHttp::Answer made = create(http, u"key-7"_s, u" boss "_s);
        QCOMPARE(made.status, 200);
        // The answer to the setup brings a token itself; no sign-in comes between it and the read
        // below.
        http.token = SampleHttp::Answer::text(made.data(), "token");
        QCOMPARE(SampleHttp::Answer::text(made.data().at("user").get_object(), "role"), u"super_admin"_s);
        const SampleHttp::Answer me = http.get(u"orvex-api/auth/me.php"_s);
        QCOMPARE(me.status, 200);
        QCOMPARE(SampleHttp::Answer::text(me.data().at("user").get_object(), "username"), u"boss"_s);

        QCOMPARE(required(), boost::json::value(false));
        // The right key and a free name, yet refused: once an administrator exists the form stays
        // closed, as it does on the shared backend in the next line.
        QCOMPARE(create(http, u"key-7"_s, u"boss2"_s).status, 409);
        QCOMPARE(create(*m_http, QString(), u"boss3"_s).status, 409);
    }

    // The daily backup address: a manager without one is reminded; the time comes back on a
    // 24-hour clock; collectors have none.
    void backupEmailOfAManager()
    {
        m_http->token = signIn(u"manager"_s, u"manager123"_s);
        SampleHttp::Answer status = m_http->get(u"orvex-api/backup_email/status.php"_s);
        QCOMPARE(status.status, 200);
        QCOMPARE(status.data().at("needs_prompt"), boost::json::value(true));

        // Sends the time as the form does, in three parts: an hour of the 12-hour clock, a minute,
        // and AM or PM.
        const auto save
            = [this](const QString& email, const QString& hour, const QString& minute, const QString& ampm) {
                  return m_http->postForm(u"orvex-api/backup_email/save.php"_s,
                      {{u"backup_email"_s, email}, {u"start_hour"_s, hour}, {u"start_minute"_s, minute},
                          {u"start_ampm"_s, ampm}});
              };
        // Each of the three refused forms has one bad part: an address without an at sign, an hour
        // above 12, and a half of the day that does not exist.
        QCOMPARE(save(u"no-at-sign"_s, u"3"_s, u"0"_s, u"AM"_s).status, 422);
        QCOMPARE(save(u"a@b.iq"_s, u"13"_s, u"0"_s, u"AM"_s).status, 422);
        QCOMPARE(save(u"a@b.iq"_s, u"3"_s, u"0"_s, u"XM"_s).status, 422);
        // 12:05 AM is five past midnight: 12 AM becomes hour 0, written without a leading zero,
        // while the minute is padded, so the time comes back as "0:05". The address is stored
        // without its outer spaces.
        QCOMPARE(save(u" a@b.iq "_s, u"12"_s, u"5"_s, u"AM"_s).status, 200);
        status = m_http->get(u"orvex-api/backup_email/status.php"_s);
        QCOMPARE(SampleHttp::Answer::text(status.data(), "backup_time"), u"0:05"_s);
        QCOMPARE(SampleHttp::Answer::text(status.data(), "backup_email"), u"a@b.iq"_s);
        // A stored address ends the reminder that was due at the first read.
        QCOMPARE(status.data().at("needs_prompt"), boost::json::value(false));
        // In the afternoon 12 is added: 7:30 PM gives 19:30. Saving again replaces the earlier
        // time.
        QCOMPARE(save(u"a@b.iq"_s, u"7"_s, u"30"_s, u"PM"_s).status, 200);
        QCOMPARE(SampleHttp::Answer::text(m_http->get(u"orvex-api/backup_email/status.php"_s).data(), "backup_time"),
            u"19:30"_s);

        m_http->token = signIn(u"collector"_s, u"collector123"_s);
        QCOMPARE(m_http->get(u"orvex-api/backup_email/status.php"_s).status, 403);
    }

    // Every refusal is the backend's envelope with a status, and the server answers on.
    void refusalsAreEnvelopes_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("authorization"); // "manager", "collector", none or a header
        QTest::addColumn<int>("status");
        // Left empty where the wording does not matter; the slot then only checks that there is a
        // message.
        QTest::addColumn<QString>("message");

        const QByteArray json = "application/json";
        const QByteArray form = "application/x-www-form-urlencoded";
        QTest::newRow("no token") << QByteArray("GET") << u"orvex-api/auth/me.php"_s << QByteArray() << QByteArray()
                                  << QByteArray() << 401 << u"Missing API token"_s;
        QTest::newRow("wrong token") << QByteArray("GET") << u"orvex-api/auth/me.php"_s << QByteArray() << QByteArray()
                                     << QByteArray("Bearer smp_0000") << 401 << u"Invalid API token"_s;
        // Another scheme counts as no token at all, so the message is the one for a missing token
        // and not for an invalid one.
        QTest::newRow("not a bearer token")
            << QByteArray("GET") << u"orvex-api/reseller/users.php?router_id=1"_s << QByteArray() << QByteArray()
            << QByteArray("Basic bWFuYWdlcg==") << 401 << u"Missing API token"_s;
        // Sent with a valid token, so that the 404 is about the path and not hidden behind a 401.
        QTest::newRow("unknown path") << QByteArray("GET") << u"orvex-api/nothing/here.php"_s << QByteArray()
                                      << QByteArray() << QByteArray("manager") << 404 << QString();
        // Without a token and still 404: outside the API no sign-in is asked for.
        QTest::newRow("outside the api") << QByteArray("GET") << u"index.html"_s << QByteArray() << QByteArray()
                                         << QByteArray() << 404 << QString();
        // The path exists and the token is valid; only the method is wrong.
        QTest::newRow("wrong method") << QByteArray("DELETE") << u"orvex-api/auth/me.php"_s << QByteArray()
                                      << QByteArray() << QByteArray("manager") << 405 << QString();
        // The text breaks off after the colon. This and the next row differ: here the body is no
        // JSON, there it is valid JSON but a list.
        QTest::newRow("malformed JSON") << QByteArray("POST") << u"orvex-api/router/add.php"_s << json
                                        << QByteArray("{\"name\": ") << QByteArray("manager") << 400 << QString();
        QTest::newRow("JSON that is no object") << QByteArray("POST") << u"orvex-api/auth/login.php"_s << json
                                                << QByteArray("[1, 2]") << QByteArray() << 400 << QString();
        // The boundary is found, but the blank line that ends a part's headers never comes.
        QTest::newRow("broken multipart")
            << QByteArray("POST") << u"orvex-api/router/add.php"_s << QByteArray("multipart/form-data; boundary=b0")
            << QByteArray("--b0\r\nno headers end") << QByteArray("manager") << 400 << QString();
        // Without the boundary parameter the body cannot be divided into parts, whatever it holds.
        QTest::newRow("multipart without boundary")
            << QByteArray("POST") << u"orvex-api/router/add.php"_s << QByteArray("multipart/form-data")
            << QByteArray("x") << QByteArray("manager") << 400 << QString();
        QTest::newRow("unknown body type")
            << QByteArray("POST") << u"orvex-api/auth/login.php"_s << QByteArray("text/plain") << QByteArray("hello")
            << QByteArray() << 400 << QString();
        // Each endpoint reads one encoding: form fields unless it names a JSON object.
        QTest::newRow("JSON to a form endpoint")
            << QByteArray("POST") << u"orvex-api/debts/mark_month_paid.php"_s << json
            << QByteArray(R"({"router_id": "1", "username": "old-shop", "month_key": "2026-03"})")
            << QByteArray("manager") << 415 << QString();
        // Both this row and the one before send a well-formed body in the encoding of the other
        // kind of endpoint. That is 415, whereas a body that cannot be read at all is 400.
        QTest::newRow("form to a JSON endpoint")
            << QByteArray("POST") << u"orvex-api/auth/login.php"_s << form
            << QByteArray("username=manager&password=manager123") << QByteArray() << 415 << QString();
        // The name is there but empty and the other fields are missing: the form could be read, so
        // it is 422 and not 400.
        QTest::newRow("missing fields") << QByteArray("POST") << u"orvex-api/router/add.php"_s << form
                                        << QByteArray("name=") << QByteArray("manager") << 422 << QString();
        // A router that is not there is 404, while leaving the id out, as in the next row, is a
        // faulty request, 422.
        QTest::newRow("router of nobody")
            << QByteArray("GET") << u"orvex-api/reseller/users.php?router_id=99"_s << QByteArray() << QByteArray()
            << QByteArray("manager") << 404 << u"Router not found."_s;
        QTest::newRow("no router id") << QByteArray("GET") << u"orvex-api/reseller/dashboard.php"_s << QByteArray()
                                      << QByteArray() << QByteArray("manager") << 422 << QString();
        QTest::newRow("unknown view") << QByteArray("GET") << u"orvex-api/reseller/users.php?router_id=1&view=x"_s
                                      << QByteArray() << QByteArray() << QByteArray("manager") << 422 << QString();
        QTest::newRow("collector on a manager's page")
            << QByteArray("GET") << u"orvex-api/collectors/list.php"_s << QByteArray() << QByteArray()
            << QByteArray("collector") << 403 << QString();
        // Recording the full payment of a debt needs a right this collector lacks. He may still
        // report a special debt as paid, as collectorPaymentWaitsForTheManager() does for the same
        // debtor.
        QTest::newRow("collector without the right")
            << QByteArray("POST") << u"orvex-api/debts/pay_remaining.php"_s << form
            << QByteArray("router_id=1&username=old-shop") << QByteArray("collector") << 403 << QString();
        // The manager may delete routers, and router 2 exists; the secret code alone is wrong.
        QTest::newRow("wrong delete code")
            << QByteArray("POST") << u"orvex-api/router/delete.php"_s << form
            << QByteArray("router_id=2&secret_code=1111") << QByteArray("manager") << 403 << QString();
    }
    void refusalsAreEnvelopes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        QFETCH(QString, message);

        // "manager" and "collector" are replaced by a real token, signed in with the name followed
        // by 123. Other text is sent as it stands, and an empty one sends no header, since
        // m_http->token is never set in this slot.
        QByteArray header = authorization;
        if (authorization == "manager" || authorization == "collector")
            header = "Bearer "
                + signIn(QString::fromLatin1(authorization), QString::fromLatin1(authorization) + u"123"_s).toUtf8();
        const SampleHttp::Answer a = m_http->send(method, path, body, contentType, header);
        QCOMPARE(a.status, status);
        QCOMPARE(a.envelopeStatus(), u"error"_s);
        QVERIFY(!a.message().isEmpty());
        // Rows without an expected message pass with the check above.
        if (!message.isEmpty())
            QCOMPARE(a.message(), message);

        // Nothing of it stopped the server.
        QCOMPARE(m_http->send("GET", u"orvex-api/auth/setup.php"_s).status, 200);
    }

    // Debts of panel accounts are refused the way the program recognises an unlinked panel.
    void panelDebtsAreNotBound()
    {
        // The two panel kinds are asked through different endpoints and encodings. The status is
        // the one a missing right gives as well, so the word under "blocked" is what tells the
        // cases apart.
        m_http->token = signIn(u"manager"_s, u"manager123"_s);
        const SampleHttp::Answer el = m_http->get(u"orvex-api/debts/list.php?router_id=el-12"_s);
        QCOMPARE(el.status, 403);
        QCOMPARE(SampleHttp::Answer::text(el.envelope.at("data").get_object(), "blocked"), u"el_not_bound"_s);
        const SampleHttp::Answer s4 = m_http->postJson(u"orvex-api/sas4/proxy.php"_s, {{"path", "x"}});
        QCOMPARE(s4.status, 403);
        QCOMPARE(SampleHttp::Answer::text(s4.envelope.at("data").get_object(), "blocked"), u"s4_not_bound"_s);
    }

    // Adding, editing, switching off and deleting a subscriber show in the next view.
    void subscriberWritesShowInLaterReads()
    {
        m_http->token = signIn(u"manager"_s, u"manager123"_s);
        const QString users = u"orvex-api/reseller/users.php?router_id=3&view=users"_s;
        // The router already has seeded subscribers, so the count is compared with this one and
        // not with a fixed number.
        const qsizetype before = m_http->get(users).data().at("users").get_array().size();

        // The password contains a space and the name is Arabic, so the form must carry both
        // through unchanged in UTF-8.
        const SampleHttp::Answer added = m_http->postForm(u"orvex-api/reseller/add_user.php"_s,
            {{u"router_id"_s, u"3"_s}, {u"username"_s, u"newcomer"_s}, {u"password"_s, u"p 1"_s},
                {u"profile"_s, u"Plus"_s}, {u"user_type"_s, u"monthly"_s}, {u"subscriber_name"_s, u"ضيف جديد"_s},
                {u"phone_number"_s, u"07700000001"_s}, {u"user_note"_s, QString()}});
        QCOMPARE(added.status, 200);
        // A monthly subscriber owes his first month, offered for payment right away.
        const auto& modal = added.data().at("payment_modal_data").get_object();
        QCOMPARE(textOf(modal.at("username")), u"newcomer"_s);
        // The offer gives the price in thousands, as its trailing note says: 40 stands for 40,000
        // dinars. The debts list gives whole dinars in total_debt_full.
        QCOMPARE(textOf(modal.at("price")), u"40"_s); // thousands
        // The id from the answer addresses the subscriber in every later step.
        const QString id = SampleHttp::Answer::text(added.data(), "id");

        SampleHttp::Answer view = m_http->get(users);
        QCOMPARE(qsizetype(view.data().at("users").get_array().size()), before + 1);
        // Checked before the next line follows the pointer, so a missing subscriber fails the slot
        // instead of crashing it.
        QVERIFY(userIn(view, u"newcomer"_s));
        QCOMPARE(textOf(userIn(view, u"newcomer"_s)->at("subscriber_name")), u"ضيف جديد"_s);
        // The new subscriber is in the debts list without a write of its own: adding him as
        // monthly made the debt.
        QVERIFY(debtorIn(m_http->get(u"orvex-api/debts/list.php?router_id=3"_s), u"newcomer"_s));
        // The same name again is refused.
        QCOMPARE(m_http
                     ->postForm(u"orvex-api/reseller/add_user.php"_s,
                         {{u"router_id"_s, u"3"_s}, {u"username"_s, u"newcomer"_s}, {u"password"_s, u"x"_s},
                             {u"profile"_s, u"Plus"_s}, {u"user_type"_s, u"test"_s}})
                     .status,
            422);

        const SampleHttp::Answer edited = m_http->postForm(u"orvex-api/reseller/user_update.php"_s,
            {{u"router_id"_s, u"3"_s}, {u"id"_s, id}, {u"username"_s, u"newcomer"_s}, {u"profile"_s, u"Standard"_s},
                {u"password"_s, QString()}, {u"subscriber_name"_s, u"Guest"_s}, {u"phone_number"_s, u"07700000002"_s},
                {u"user_note"_s, u"corner shop"_s}, {u"expiration_date"_s, u"2026-04-01 10:00:00"_s},
                {u"disconnect"_s, u"false"_s}});
        QCOMPARE(edited.status, 200);
        view = m_http->get(users);
        // Points into view, so it may be used only until view is read anew after the subscriber is
        // disabled.
        const boost::json::object* record = userIn(view, u"newcomer"_s);
        QVERIFY(record);
        QCOMPARE(textOf(record->at("profile")), u"Standard"_s);
        QCOMPARE(textOf(record->at("phone")), u"07700000002"_s);
        QCOMPARE(textOf(record->at("expiration_date")), u"2026-04-01 10:00:00"_s);

        QCOMPARE(m_http
                     ->postForm(u"orvex-api/reseller/user_action.php"_s,
                         {{u"router_id"_s, u"3"_s}, {u"id"_s, id}, {u"action"_s, u"disable"_s}, {u"days"_s, u"0"_s}})
                     .status,
            200);
        // From here on record is no longer valid; the lookups below ask the new answer again.
        view = m_http->get(users);
        QVERIFY(userIn(view, u"newcomer"_s));
        QCOMPARE(userIn(view, u"newcomer"_s)->at("disabled").as_int64(), 1); // router 3 writes flags as numbers
        // His expiry, 1 April 2026, lies after the fixed day of 10 March, so he is disabled with a
        // subscription that still runs, and this view has to list him.
        QVERIFY(userIn(m_http->get(u"orvex-api/reseller/users.php?router_id=3&view=disabled_active_subscription"_s),
            u"newcomer"_s));

        QCOMPARE(m_http
                     ->postForm(u"orvex-api/reseller/user_action.php"_s,
                         {{u"router_id"_s, u"3"_s}, {u"id"_s, id}, {u"action"_s, u"delete"_s}, {u"days"_s, u"0"_s}})
                     .status,
            200);
        // Gone from the list, and asking for him by id below is 404 as well.
        QVERIFY(!userIn(m_http->get(users), u"newcomer"_s));
        QCOMPARE(m_http->get(u"orvex-api/reseller/user.php?router_id=3&id="_s + id).status, 404);
    }

    // A subscriber's own Nano setup is the manager's: a collector, even one allowed to edit
    // subscribers, may read it but neither test, save nor remove it.
    void nanoSetupIsTheManagersOnly()
    {
        // Both roles are needed in turn; the manager's token is kept to switch back to after the
        // collector's tries.
        const QString manager = signIn(u"manager"_s, u"manager123"_s);
        m_http->token = manager;
        // The manager first gives the collector the right to edit subscribers, so that a missing
        // edit right cannot be the reason for the refusals below.
        QCOMPARE(m_http
                     ->postForm(
                         u"orvex-api/collectors/update.php"_s, {{u"id"_s, u"2"_s}, {u"perm_edit_subscriber"_s, u"1"_s}})
                     .status,
            200);
        const SampleHttp::Answer view = m_http->get(u"orvex-api/reseller/users.php?router_id=1&view=users"_s);
        // The first subscriber of the view will do, because the test is about who asks and not
        // about whom.
        const QString username = textOf(view.data().at("users").get_array().at(0).at("username"));
        QVERIFY(!username.isEmpty());
        const QString path = u"orvex-api/reseller/nano.php"_s;
        const QList<std::pair<QString, QString>> setup{{u"router_id"_s, u"1"_s}, {u"username"_s, username},
            {u"placement"_s, u"router"_s}, {u"nano_ip"_s, u"10.9.9.9"_s}, {u"brand"_s, u"auto"_s},
            {u"own_login"_s, u"0"_s}};
        // Puts the action in front of the same setup fields, so the refused and the accepted
        // requests differ only in who sends them.
        const auto withAction = [&](const QString& action) {
            QList<std::pair<QString, QString>> fields{{u"action"_s, action}};
            fields.append(setup);
            return fields;
        };

        m_http->token = signIn(u"collector"_s, u"collector123"_s);
        // He has no setup of his own yet, and reading that is still a success.
        QCOMPARE(m_http->get(path + u"?action=sub_cfg&router_id=1&username="_s + username).status, 200);
        for (const QString& action : {u"save_sub_cfg"_s, u"test_sub_cfg"_s, u"delete_sub_cfg"_s}) {
            const SampleHttp::Answer refused = m_http->postForm(path, withAction(action));
            // Names the action in the failure, since the loop runs the same check for three of
            // them.
            QVERIFY2(refused.status == 403, qPrintable(action));
            QCOMPARE(refused.envelopeStatus(), u"error"_s);
        }

        m_http->token = manager;
        // The same forms as above, now accepted. The removal comes last, after the save that gave
        // it something to remove.
        QCOMPARE(m_http->postForm(path, withAction(u"save_sub_cfg"_s)).status, 200);
        QCOMPARE(m_http->postForm(path, withAction(u"test_sub_cfg"_s)).status, 200);
        QCOMPARE(m_http->postForm(path, withAction(u"delete_sub_cfg"_s)).status, 200);
    }

    // Paying a month, the same operation sent twice, undoing it and a partial payment.
    void debtWritesShowInLaterReads()
    {
        // One debtor is followed through the whole slot: month paid, undone, replayed, part paid,
        // rest paid. Each step expects the amount the step before left, so their order matters.
        m_http->token = signIn(u"manager"_s, u"manager123"_s);
        const QString list = u"orvex-api/debts/list.php?router_id=1"_s;
        SampleHttp::Answer debts = m_http->get(list);
        // The first debtor without partial payments and with monthly items.
        QString username, monthKey;
        qint64 owed = 0;
        for (const boost::json::value& d : debts.data().at("debts").get_array()) {
            const auto& items = d.at("unpaid_items").get_array();
            // Skips debtors with a partial payment, because the sums below start from none. The
            // empty check stands before items[0], which must not be touched in an empty list.
            if (d.at("partial_locked").as_bool() || items.empty() || textOf(items[0].at("type")) != u"monthly")
                continue;
            username = textOf(d.at("username"));
            monthKey = textOf(items[0].at("month_key"));
            owed = d.at("total_debt_full").as_int64();
            break;
        }
        // No suitable debtor in the seeded world ends the slot here, before debtorIn() is followed
        // without a check.
        QVERIFY(!username.isEmpty());
        // The amount of the first open month alone, which may be less than everything he owes.
        const qint64 month = debtorIn(debts, username)->at("unpaid_items").get_array()[0].at("amount_full").as_int64();
        // The operation id belongs to the request: the very same fields are sent three times in
        // this slot and applied once.
        const QList<std::pair<QString, QString>> pay{{u"router_id"_s, u"1"_s}, {u"username"_s, username},
            {u"month_key"_s, monthKey}, {u"client_op_id"_s, u"op-1"_s}};
        QCOMPARE(m_http->postForm(u"orvex-api/debts/mark_month_paid.php"_s, pay).status, 200);
        // Sent again (a lost answer), the operation is recognised and not applied twice.
        QCOMPARE(m_http->postForm(u"orvex-api/debts/mark_month_paid.php"_s, pay).status, 200);
        debts = m_http->get(list);
        const qint64 afterPaying = owed - month;
        // A debtor who owes nothing leaves the list, and owedBy() then gives -1. Owing 40,000 with
        // one such month expects -1; owing 80,000 expects 40,000, which also shows that the second
        // request took nothing more off.
        QCOMPARE(owedBy(debts, username), afterPaying == 0 ? -1 : afterPaying);
        if (afterPaying > 0)
            QCOMPARE(debtorIn(debts, username)->at("total_debt_k").as_double(), double(afterPaying) / 1000.0);

        QCOMPARE(m_http
                     ->postForm(u"orvex-api/debts/undo_mark_paid.php"_s,
                         {{u"router_id"_s, u"1"_s}, {u"username"_s, username}, {u"month_key"_s, monthKey}})
                     .status,
            200);
        // Undoing brings back the exact amount of the start, so the month is open again for the
        // replay below.
        QCOMPARE(owedBy(m_http->get(list), username), owed);
        // The earlier operation id stays done: a late replay does not pay the month again.
        QCOMPARE(m_http->postForm(u"orvex-api/debts/mark_month_paid.php"_s, pay).status, 200);
        QCOMPARE(owedBy(m_http->get(list), username), owed);

        // A payment with a message for the subscriber attached.
        const SampleHttp::Answer part = m_http->postForm(u"orvex-api/debts/apply_partial_payment.php"_s,
            {{u"router_id"_s, u"1"_s}, {u"username"_s, username}, {u"amount_full"_s, u"5000"_s},
                {u"client_op_id"_s, u"op-2"_s}, {u"wa_phone"_s, u"07700000000"_s}, {u"wa_message"_s, u"thanks"_s}});
        QCOMPARE(part.status, 200);
        // The manager's link is not connected, so the message is not sent. The payment is taken
        // all the same, with status 200.
        QCOMPARE(SampleHttp::Answer::text(part.data(), "wa"), u"not_linked"_s);
        // Kept in a variable, because the pointer taken from it is used for the next four checks.
        const SampleHttp::Answer afterPart = m_http->get(list);
        const boost::json::object* after = debtorIn(afterPart, username);
        QVERIFY(after);
        QVERIFY(after->at("partial_locked").as_bool());
        // In thousands: the 5,000 dinars paid are 5.0.
        QCOMPARE(after->at("partial_paid_k").as_double(), 5.0);
        QCOMPARE(after->at("total_debt_full").as_int64(), owed - 5000);
        // More than is owed is refused with a final answer (the program drops such an operation).
        QCOMPARE(
            m_http
                ->postForm(u"orvex-api/debts/apply_partial_payment.php"_s,
                    {{u"router_id"_s, u"1"_s}, {u"username"_s, username}, {u"amount_full"_s, QString::number(owed)}})
                .status,
            422);
        // The rest, with the amount the screen showed.
        QCOMPARE(m_http
                     ->postForm(u"orvex-api/debts/pay_remaining.php"_s,
                         {{u"router_id"_s, u"1"_s}, {u"username"_s, username},
                             {u"expected_full"_s, QString::number(owed - 5000)}, {u"client_op_id"_s, u"op-3"_s}})
                     .status,
            200);
        // Nothing is left to pay, so he is no longer listed.
        QVERIFY(!debtorIn(m_http->get(list), username));
    }

    // A collector's payment waits as a request; the manager's confirmation pays the debt.
    void collectorPaymentWaitsForTheManager()
    {
        // Both sign in at the start, and the slot then changes roles by swapping the token; the
        // two tokens stay valid side by side.
        const QString collector = signIn(u"collector"_s, u"collector123"_s);
        const QString manager = signIn(u"manager"_s, u"manager123"_s);
        m_http->token = manager;
        const QString list = u"orvex-api/debts/list.php?router_id=1"_s;
        const SampleHttp::Answer debts = m_http->get(list);
        // The seeded world already has requests waiting, so only the increase is checked.
        const qint64 pendingBefore = debts.data().at("pending_collections").as_int64();
        // Refers into debts, which is kept for that reason.
        const boost::json::object* special = nullptr;
        for (const boost::json::value& d : debts.data().at("debts").get_array()) {
            if (textOf(d.at("username")) == u"old-shop")
                special = &d.get_object();
        }
        QVERIFY(special);
        // The special debt is addressed by the id of its item, where a monthly one is addressed by
        // its month key.
        const QString debtId = textOf(special->at("unpaid_items").get_array()[0].at("id"));

        m_http->token = collector;
        const SampleHttp::Answer sent = m_http->postForm(u"orvex-api/debts/mark_special_paid.php"_s,
            {{u"router_id"_s, u"1"_s}, {u"username"_s, u"old-shop"_s}, {u"debt_id"_s, debtId},
                {u"client_op_id"_s, u"c-1"_s}});
        // The same status as a real payment gets; the reads below show that it was only noted.
        QCOMPARE(sent.status, 200);
        // Nothing is paid yet; the manager sees one more request waiting.
        m_http->token = manager;
        QVERIFY(debtorIn(m_http->get(list), u"old-shop"_s));
        QCOMPARE(m_http->get(list).data().at("pending_collections").as_int64(), pendingBefore + 1);
        const SampleHttp::Answer pending = m_http->get(u"orvex-api/collectors/pending.php"_s);
        // The newest request comes first, so index 0 is the one just sent and not a seeded one.
        // The reference lives as long as pending.
        const boost::json::object& newest = pending.data().at("collections").get_array()[0].get_object();
        QCOMPARE(textOf(newest.at("username")), u"old-shop"_s);
        QCOMPARE(textOf(newest.at("kind")), u"special"_s);
        // In whole dinars, taken from the debt itself: the collector's form carried no amount.
        QCOMPARE(newest.at("amount").as_int64(), 150000);

        const QString id = textOf(newest.at("id"));
        QCOMPARE(
            m_http->postForm(u"orvex-api/collectors/decide.php"_s, {{u"id"_s, id}, {u"action"_s, u"confirm"_s}}).status,
            200);
        // The debt disappears only now, with the manager's confirmation.
        QVERIFY(!debtorIn(m_http->get(list), u"old-shop"_s));
        // Decided once only.
        QCOMPARE(
            m_http->postForm(u"orvex-api/collectors/decide.php"_s, {{u"id"_s, id}, {u"action"_s, u"reject"_s}}).status,
            422);
        m_http->token = collector;
        // The collector's own list, newest first as well, shows him what became of his request.
        const SampleHttp::Answer mine = m_http->get(u"orvex-api/collector/mine.php"_s);
        QCOMPARE(textOf(mine.data().at("collections").get_array()[0].at("status")), u"confirmed"_s);
    }

    // Two starts for the same size and day answer byte for byte alike.
    void sameWorldOnEveryStart()
    {
        // Built from the same size, day and standing clock as the shared backend, which is what
        // makes the answers comparable.
        SampleBackend other(fixedOptions());
        QVERIFY(other.start() != 0);
        SampleHttp second(other.baseUrl());
        const QString token = signIn(u"manager"_s, u"manager123"_s);
        m_http->token = token;
        // Nobody signs in on the second backend. That it accepts the first one's token belongs to
        // the sameness checked here.
        second.token = token;
        QStringList paths{u"orvex-api/router/list.php"_s, u"orvex-api/collectors/pending.php?status=all"_s,
            u"orvex-api/admin/announcements.php?system=orvex"_s, u"orvex-api/auth/me.php"_s};
        // Four paths for each of the three routers and the four above make 16 answers to compare.
        for (int router = 1; router <= 3; ++router) {
            const QString id = QString::number(router);
            paths << u"orvex-api/reseller/users.php?view=users&router_id="_s + id
                  << u"orvex-api/reseller/dashboard.php?router_id="_s + id
                  << u"orvex-api/debts/list.php?router_id="_s + id << u"orvex-api/locations/list.php?router_id="_s + id;
        }
        for (const QString& path : paths) {
            const SampleHttp::Answer a = m_http->get(path);
            // Checked first, so that two equal refusals cannot pass for equal worlds.
            QCOMPARE(a.status, 200);
            // The raw bytes are compared and not the parsed values, so the order of members and
            // the way numbers are written count too.
            QCOMPARE(second.get(path).body, a.body);
        }
    }

    // The seeded world holds every case the screens show.
    void seededWorldHasEveryCase()
    {
        // Reads the world directly, since it asks what was seeded and not how an endpoint shows
        // it.
        World& world = m_backend->world();
        const QDateTime now = world.now();
        int arabic = 0, latin = 0, expired = 0, expiringSoon = 0, far = 0, unlimited = 0, online = 0, offline = 0;
        for (qint64 router = 1; router <= 3; ++router) {
            world.forEachSubscriber(router, [&](const Subscriber& s) {
                (s.name.contains(QRegularExpression(u"\\p{Arabic}"_s)) ? arabic : latin) += 1;
                // The order of the tests puts each subscriber into exactly one of four groups.
                // With the clock at 10 March, 15:20, an expiry at 15:19 that day is expired, one
                // at 15:20 is soon, and one from 13 March, 15:20, is far.
                if (!s.expiry.isValid())
                    ++unlimited;
                else if (s.expiry < now)
                    ++expired;
                else if (s.expiry < now.addDays(3))
                    ++expiringSoon;
                else
                    ++far;
                (s.isOnlineAt(now) ? online : offline) += 1;
            });
        }
        QCOMPARE(world.subscriberCount(), 300);
        // Every subscriber counts once as Arabic or Latin, once by expiry and once as online or
        // offline, and none of these eight groups may have fewer than five.
        for (int count : {arabic, latin, expired, expiringSoon, far, unlimited, online, offline})
            QVERIFY(count >= 5);
        int partial = 0, special = 0, severalMonths = 0;
        for (const Debtor& d : world.debtors()) {
            partial += d.partials.isEmpty() ? 0 : 1;
            // Counts special items, so a debtor with two of them adds two, while the counts beside
            // it go by debtor.
            special += std::count_if(
                d.items.cbegin(), d.items.cend(), [](const DebtItem& i) { return i.type == u"special"; });
            severalMonths += d.items.size() > 1 ? 1 : 0;
        }
        QVERIFY(partial >= 2);
        QVERIFY(special >= 2);
        QVERIFY(severalMonths >= 5);
        const auto pending = std::count_if(world.collections().cbegin(), world.collections().cend(),
            [](const Collection& c) { return c.status == u"pending"; });
        // An exact number: a change of the seeding that adds or drops a waiting request fails
        // here.
        QCOMPARE(int(pending), 3);
        QVERIFY(!world.announcements().isEmpty());
        QCOMPARE(int(world.routersOf(1).size()), 3);
    }

    // 20,000 subscribers: the world is made and the largest view answered quickly. Time is the
    // server thread's processor time, so that a loaded test machine does not count.
    void twentyThousandSubscribersAnswerQuickly()
    {
        // The processor time so far is taken off, so the figure covers making the world and
        // starting the server, not the slots run before.
        const qint64 beforeSeeding = threadCpuMs();
        SampleBackend large(fixedOptions(20000));
        QVERIFY(large.start() != 0);
        const qint64 seeding = threadCpuMs() - beforeSeeding;
        QVERIFY2(seeding < budgetMs(3000), qPrintable(QString::number(seeding)));

        SampleHttp http(large.baseUrl());
        const SampleHttp::Answer login
            = http.postJson(u"orvex-api/auth/login.php"_s, {{"username", "manager"}, {"password", "manager123"}});
        http.token = SampleHttp::Answer::text(login.data(), "token");
        const SampleHttp::Answer all = http.get(u"orvex-api/reseller/users.php?router_id=1&view=users"_s);
        QCOMPARE(all.status, 200);
        // Router 1 has 11,000 of the 20,000 subscribers, which makes its users view the largest.
        QCOMPARE(all.data().at("users").get_array().size(), size_t(11000));
        QCOMPARE(all.data().at("total").as_int64(), 11000);

        // answer() below is called directly and not through SampleHttp, so the bearer header has
        // to be passed by hand.
        const QList<std::pair<QByteArray, QByteArray>> headers{{"Authorization", "Bearer " + http.token.toUtf8()}};
        for (const char* view : {"users", "online", "expiring_soon"}) {
            const qint64 before = threadCpuMs();
            // Calls the backend in this thread, without the HTTP exchange, so the time measured
            // leaves out the client and the parsing of several megabytes.
            const Reply reply = large.answer("GET", u"orvex-api/reseller/users.php"_s,
                QUrlQuery(u"router_id=1&view="_s + QLatin1String(view)), headers, {});
            // Asked for before the time is taken, so that the cost of producing the text counts as
            // well.
            const QByteArray body = reply.bodyText();
            const qint64 spent = threadCpuMs() - before;
            QCOMPARE(reply.status, 200);
            // A quiet machine needs a tenth of this for the largest view (about 5 MB).
            QVERIFY2(spent < budgetMs(2000), qPrintable(QLatin1String(view) + u": "_s + QString::number(spent)));
        }
        // The dashboard is timed on its own, with half the budget of a view.
        const qint64 before = threadCpuMs();
        const Reply dashboard
            = large.answer("GET", u"orvex-api/reseller/dashboard.php"_s, QUrlQuery(u"router_id=1"_s), headers, {});
        QCOMPARE(dashboard.status, 200);
        QVERIFY(threadCpuMs() - before < budgetMs(1000));
    }

    // A set number of the first router's debtors (benchmarks of a large reseller): exactly that many,
    // all of them subscribers there who may owe, the other routers still with debtors; more than can
    // owe gives all who can.
    void firstRouterDebtorsAreSet()
    {
        // The pointers refer to the debtors of the world passed in, so they are of use only while
        // it exists and its debtors stay unchanged.
        const auto debtorsOf = [](World& world, qint64 router) {
            QList<const Debtor*> out;
            for (const Debtor& d : world.debtors())
                if (d.routerId == router)
                    out.append(&d);
            return out;
        };
        // None, a number well within reach, and far more than the 600 subscribers could supply.
        for (const int wanted : {0, 40, 100000}) {
            World world(World::Options{600, wanted, kDay, {}});
            int mayOwe = 0;
            QSet<QString> subscribers;
            world.forEachSubscriber(1, [&](const Subscriber& s) {
                // Who may owe: a subscriber with an expiry date on a plan that is not free. The
                // names are collected to check below that no one else was made a debtor.
                if (s.expiry.isValid() && !World::isFreePlan(s.plan)) {
                    ++mayOwe;
                    subscribers.insert(s.username);
                }
            });
            const auto first = debtorsOf(world, 1);
            // The neighbour's special debt on the first router is there in every world.
            QCOMPARE(int(first.size()), std::min(wanted, mayOwe) + 1);
            // "old-shop" is allowed by name, because he need not be among the router's subscribers
            // who may owe.
            for (const Debtor* d : first)
                QVERIFY(subscribers.contains(d->username) || d->username == u"old-shop");
            // The number set is for the first router only; even with 0 wanted there, the second
            // keeps its debtors.
            QVERIFY(!debtorsOf(world, 2).isEmpty());
        }
    }

    // The simulated network delay holds every answer back; a client that leaves meanwhile is fine.
    void delayedAnswers()
    {
        // A small world of 30, since only the timing of the answers matters here.
        SampleBackend::Options options = fixedOptions(30);
        options.delay = std::chrono::milliseconds(300);
        SampleBackend slow(options);
        QVERIFY(slow.start() != 0);
        SampleHttp http(slow.baseUrl());
        const SampleHttp::Answer a = http.get(u"orvex-api/auth/setup.php"_s);
        QCOMPARE(a.status, 200);
        // The limit is 10 ms under the delay of 300 ms, because elapsedMs starts counting in
        // finish(), after the request has been handed over.
        QVERIFY(a.elapsedMs >= 290);

        {
            // SampleHttp waits for its reply and cannot leave early, so the request to be
            // abandoned is made with a manager of its own.
            QNetworkAccessManager network;
            const int received = slow.requestsReceived();
            std::unique_ptr<QNetworkReply> left(
                network.get(QNetworkRequest(QUrl(slow.baseUrl() + u"orvex-api/auth/setup.php"_s))));
            // The server must have the request before the client leaves; aborting earlier could
            // mean that it never arrived, and nothing would be tested.
            QVERIFY(QTest::qWaitFor([&] { return slow.requestsReceived() > received; }, 10000));
            left->abort();
        }
        // The next answer comes after the abandoned one was due.
        QCOMPARE(http.get(u"orvex-api/auth/setup.php"_s).status, 200);
    }
};

// Creates the application object whose event loop both the server and the client run on.
QTEST_MAIN(TestSampleBackend)
#include "tst_sample_backend.moc"
