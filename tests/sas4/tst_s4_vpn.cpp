// The SAS4 company VPN's logic: the status and profile report read from their odd shapes, the
// predicates, summaries and texts as tables; the notifier's one read at a time, its actions' bodies
// and refusals, and its disposal when nothing watches it, against servers on 127.0.0.1; and the
// sample backend's vpn.php taking a profile with a companion file, refusing a wrong password and
// connecting with the right one.

#include "app/base/json.h"
#include "app/base/vpn_link.h"
#include "app/sas4/s4_vpn.h"
#include "sample_backend/sample_backend.h"
#include "sample_backend/sas4_panel.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

JsonObject parse(const QByteArray& text)
{
    return boost::json::parse(std::string_view(text.constData(), size_t(text.size()))).as_object();
}

std::shared_ptr<BackendClient> clientOf(const QString& base, const QString& token = u"t"_s)
{
    return BackendClient::configure(base, [token] { return token; });
}

QByteArray statusBody(const QByteArray& data)
{
    return QByteArray(R"({"status":"success","data":)") + data + '}';
}

const QString kPath = u"orvex-api/sas4/vpn.php"_s;

// A profile of the company: a certificate login with a password, its key in a companion file.
QByteArray sampleProfile()
{
    return QByteArray("client\ndev tun\nproto udp\nremote vpn.example-company.net 1194\n"
                      "remote vpn2.example-company.net 1194\nauth-user-pass\nkey client.key\n"
                      "route 10.20.0.0 255.255.0.0\n"
                      "<ca>\n-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----\n</ca>\n"
                      "<cert>\nsubject=CN=noc-monitor\n-----BEGIN CERTIFICATE-----\nREVG\n-----END CERTIFICATE-----\n"
                      "</cert>\n");
}

QByteArray sampleKey()
{
    return QByteArray("-----BEGIN PRIVATE KEY-----\nR0hJ\n-----END PRIVATE KEY-----\n");
}

} // namespace

class TestS4Vpn : public QObject
{
    Q_OBJECT

private slots:
    void readsTheStatus_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<qint64>("stateAge");
        QTest::addColumn<qint64>("connectedFor");
        QTest::addColumn<bool>("wasConnected");
        QTest::addColumn<qint64>("retryIn");
        QTest::addColumn<QStringList>("routes");
        QTest::newRow("nothing: unlinked")
            << QByteArray("{}") << false << u"unlinked"_s << 0LL << 0LL << 0LL << false << 0LL << QStringList();
        QTest::newRow("linked only when JSON true")
            << QByteArray(R"({"linked":"true","state":"connected"})") << false << u"connected"_s << 0LL << 0LL << 0LL
            << false << 0LL << QStringList();
        QTest::newRow("numbers and numeric texts")
            << QByteArray(R"({"linked":true,"state":"connected","profile":{"port":"1194"},"server_time":"10000",)"
                          R"("since":9400.9,"connected_at":"4000","retry_at":10300,"routes":["10.0.0.0/8",7]})")
            << true << u"connected"_s << 1194LL << 600LL << 6000LL << true << 300LL
            << QStringList{u"10.0.0.0/8"_s, u"7"_s};
        QTest::newRow("a profile that is no object reads empty")
            << QByteArray(R"({"linked":true,"state":"x","profile":[1],"routes":"10.0.0.0/8"})") << true << u"x"_s << 0LL
            << 0LL << 0LL << false << 0LL << QStringList();
        QTest::newRow("no server time: no ages, no retry")
            << QByteArray(R"({"linked":true,"state":"x","since":400,"connected_at":100,"retry_at":900})") << true
            << u"x"_s << 0LL << 0LL << 0LL << true << 0LL << QStringList();
        QTest::newRow("times at or after the server's, a retry a week away")
            << QByteArray(R"({"linked":true,"state":"x","server_time":1000,"since":1000,"connected_at":2000,)"
                          R"("retry_at":605800})")
            << true << u"x"_s << 0LL << 0LL << 0LL << true << 0LL << QStringList();
        QTest::newRow("a retry just under a week away")
            << QByteArray(R"({"linked":true,"state":"x","server_time":1000,"retry_at":605799})") << true << u"x"_s
            << 0LL << 0LL << 0LL << false << 604799LL << QStringList();
        QTest::newRow("a retry not after the server time")
            << QByteArray(R"({"linked":true,"state":"x","server_time":1000,"retry_at":1000})") << true << u"x"_s << 0LL
            << 0LL << 0LL << false << 0LL << QStringList();
        QTest::newRow("a decimal text reads 0") << QByteArray(R"({"server_time":1000,"connected_at":"100.5"})") << false
                                                << u"unlinked"_s << 0LL << 0LL << 0LL << false << 0LL << QStringList();
    }
    void readsTheStatus()
    {
        QFETCH(QByteArray, data);
        const CompanyVpnStatus s = CompanyVpnStatus::fromJson(parse(data));
        QTEST(s.linked, "linked");
        QTEST(s.state, "state");
        QTEST(s.port, "port");
        QTEST(s.stateAge, "stateAge");
        QTEST(s.connectedFor, "connectedFor");
        QTEST(s.wasConnected, "wasConnected");
        QTEST(s.retryIn, "retryIn");
        QTEST(s.routes, "routes");
    }

    // The predicates, the summary row and the poll's period, for each kind of status.
    void summariesAndPeriods_data()
    {
        QTest::addColumn<QByteArray>("data"); // empty: no status held
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("spinning");
        QTest::addColumn<int>("periodSeconds");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        using Row = CompanyVpnSummary::Row;
        QTest::newRow("none yet") << QByteArray() << int(Row::none) << true << 4 << u"Company VPN"_s << QString();
        QTest::newRow("connected") << QByteArray(
            R"({"linked":true,"state":"connected","name":"office.ovpn","tunnel_ip":"10.8.0.6"})")
                                   << int(Row::connected) << false << 30 << u"Connected to the company VPN"_s
                                   << u"office.ovpn  ·  10.8.0.6"_s;
        QTest::newRow("connected without a name")
            << QByteArray(R"({"linked":true,"state":"connected","tunnel_ip":"10.8.0.6"})") << int(Row::connected)
            << false << 30 << u"Connected to the company VPN"_s << u"10.8.0.6"_s;
        QTest::newRow("refused") << QByteArray(R"({"linked":true,"state":"auth_failed","error":"auth"})")
                                 << int(Row::needsLogin) << false << 30
                                 << u"The company's server refused the username or password."_s
                                 << u"Monitoring is paused — tap to correct it"_s;
        QTest::newRow("a wrong passphrase asks for the login")
            << QByteArray(R"({"linked":true,"state":"error","error":"key_pass"})") << int(Row::needsLogin) << false
            << 30 << u"The private key passphrase is wrong."_s << u"Monitoring is paused — tap to correct it"_s;
        QTest::newRow("a lost secret asks for the login")
            << QByteArray(R"({"linked":true,"state":"error","error":"secret"})") << int(Row::needsLogin) << false << 30
            << u"Enter the login again."_s << u"Monitoring is paused — tap to correct it"_s;
        QTest::newRow("a certificate error is hard")
            << QByteArray(R"({"linked":true,"state":"error","error":"cert"})") << int(Row::hardError) << false << 30
            << u"Cannot connect to the company VPN"_s
            << u"The VPN server's certificate was not accepted — the profile may be old; ask the company for a new one."_s;
        QTest::newRow("unreachable keeps connecting")
            << QByteArray(
                   R"({"linked":true,"state":"error","error":"unreachable","profile":{"server":"vpn.co","port":1194}})")
            << int(Row::connecting) << true << 4 << u"Connecting to the company VPN…"_s
            << u"The VPN server (vpn.co:1194) cannot be reached. Check that the company's server is up."_s;
        QTest::newRow("dropped once connected")
            << QByteArray(R"({"linked":true,"state":"reconnecting","connected_at":5})") << int(Row::dropped) << true
            << 4 << u"The company VPN dropped"_s << u"Reconnecting by itself · device states are held"_s;
        QTest::newRow("connecting shows the profile's name")
            << QByteArray(R"({"linked":true,"state":"starting","name":"office.ovpn"})") << int(Row::connecting) << true
            << 4 << u"Connecting to the company VPN…"_s << u"office.ovpn"_s;
        QTest::newRow("connected but not linked is unlinked")
            << QByteArray(R"({"linked":false,"state":"connected"})") << int(Row::unlinked) << false << 30
            << u"The monitor is not connected to the company VPN"_s
            << u"Import your company's VPN profile (.ovpn) so the server can see the devices behind it"_s;
    }
    void summariesAndPeriods()
    {
        QFETCH(QByteArray, data);
        std::optional<CompanyVpnStatus> status;
        if (!data.isEmpty())
            status = CompanyVpnStatus::fromJson(parse(data));
        const CompanyVpnSummary summary = companyVpnSummary(status, u"en"_s);
        QTEST(int(summary.row), "row");
        QTEST(summary.spinning, "spinning");
        QTEST(int(std::chrono::duration_cast<std::chrono::seconds>(companyVpnPollPeriod(status)).count()),
            "periodSeconds");
        QTEST(summary.title, "title");
        QTEST(summary.detail, "detail");
        // Every Arabic summary has its own words.
        QVERIFY(companyVpnSummary(status, u"ar"_s).title != summary.title || summary.title.isEmpty());
    }

    void errorTexts_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("english");
        QTest::newRow("dns without a port")
            << QByteArray(R"({"error":"unreachable","detail":"dns","profile":{"server":"vpn.co","port":0}})")
            << u"The VPN server name (vpn.co) cannot be found."_s;
        QTest::newRow("dns without a server")
            << QByteArray(R"({"error":"unreachable","detail":"dns"})") << u"The VPN server name cannot be found."_s;
        QTest::newRow("no answer") << QByteArray(R"({"error":"no_answer","profile":{"server":"v","port":443}})")
                                   << u"The VPN server (v:443) does not answer — the port or protocol in the profile "
                                      u"may be different."_s;
        QTest::newRow("options name the setting") << QByteArray(R"({"error":"options","detail":"fragment"})")
                                                  << u"The server or profile wants an unsupported setting: fragment"_s;
        QTest::newRow("a profile error by its code") << QByteArray(R"({"error":"profile","detail":"no_ca"})")
                                                     << u"The profile has no company certificate (CA)."_s;
        QTest::newRow("an unknown profile code as it came")
            << QByteArray(R"({"error":"profile","detail":"odd_thing"})") << u"odd_thing"_s;
        QTest::newRow("a private remote names it")
            << QByteArray(R"({"error":"remote_private","detail":"10.0.0.1"})")
            << u"The VPN server in the profile (10.0.0.1) is an internal address, not reachable from the internet."_s;
        QTest::newRow("challenge") << QByteArray(R"({"error":"challenge"})")
                                   << u"This account asks for a one-time code at every connection, so it cannot be "
                                      u"used for round-the-clock monitoring."_s;
        QTest::newRow("an unknown kind is empty") << QByteArray(R"({"error":"weird"})") << QString();
    }
    void errorTexts()
    {
        QFETCH(QByteArray, data);
        const CompanyVpnStatus s = CompanyVpnStatus::fromJson(parse(data));
        QTEST(companyVpnErrorText(s, u"en"_s), "english");
    }

    void profileTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("english");
        QTest::newRow("too large") << u"too_large"_s << QString() << u"The file is too large to be a VPN profile."_s;
        QTest::newRow("binary") << u"binary"_s << QString() << u"This is not a text VPN profile (.ovpn)."_s;
        QTest::newRow("bad block") << u"bad_block"_s << u"key"_s
                                   << u"The “key” part of the file is damaged or incomplete."_s;
        QTest::newRow("unknown with detail") << u"new_thing"_s << u"x"_s << u"new_thing: x"_s;
    }
    void profileTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, detail);
        QTEST(vpnProfileErrorText(code, detail, u"en"_s), "english");
        // The Arabic texts keep ".ovpn" left to right.
        const QString arabic = vpnProfileErrorText(code, detail, u"ar"_s);
        if (arabic.contains(u".ovpn"_s))
            QVERIFY(arabic.contains(QString(QChar(0x200E)) + u".ovpn"_s));
    }

    void byteAndTimeTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic"); // empty: the same as the English
        QTest::newRow("1023 B") << u"bytes"_s << 1023LL << u"1023 B"_s << QString();
        QTest::newRow("1024 B") << u"bytes"_s << 1024LL << u"1.0 KB"_s << QString();
        QTest::newRow("10 KB") << u"bytes"_s << 10240LL << u"10 KB"_s << QString();
        QTest::newRow("1.5 MB") << u"bytes"_s << 1572864LL << u"1.5 MB"_s << QString();
        QTest::newRow("2048 TB stays TB") << u"bytes"_s << (2048LL << 40) << u"2048 TB"_s << QString();
        QTest::newRow("59 s") << u"duration"_s << 59LL << u"59s"_s << u"59 ث"_s;
        QTest::newRow("60 s") << u"duration"_s << 60LL << u"1m"_s << u"1 د"_s;
        QTest::newRow("3660 s") << u"duration"_s << 3660LL << u"1h 1m"_s << u"1 س 1 د"_s;
        QTest::newRow("90000 s") << u"duration"_s << 90000LL << u"1d 1h"_s << u"1 يوم 1 س"_s;
        QTest::newRow("ago 59 s") << u"ago"_s << 59LL << u"just now"_s << u"الآن"_s;
        QTest::newRow("ago 3600 s") << u"ago"_s << 3600LL << u"1h ago"_s << u"منذ 1 س"_s;
        QTest::newRow("ago 86400 s") << u"ago"_s << 86400LL << u"1d ago"_s << u"منذ 1 يوم"_s;
        QTest::newRow("login kinds") << u"login:cert_password"_s << 1LL
                                     << u"Certificate + username and password · key locked with a passphrase"_s
                                     << QString();
        QTest::newRow("anything else is no login") << u"login:otp"_s << 0LL << u"No login"_s << QString();
    }
    void byteAndTimeTexts()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, value);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        const auto text = [&](const QString& lang) {
            if (kind == u"bytes"_s)
                return formatVpnBytes(value);
            if (kind == u"duration"_s)
                return durationText(value, lang);
            if (kind == u"ago"_s)
                return vpnAgeText(value, lang);
            return loginKindText(kind.mid(6), value != 0, lang);
        };
        QCOMPARE(text(u"en"_s), english);
        if (!arabic.isEmpty())
            QCOMPARE(text(u"ar"_s), arabic);
    }

    void readsTheReport()
    {
        const VpnProfileReport r = VpnProfileReport::fromJson(parse(
            R"({"ok":true,"errors":[{"code":"x"},3],"warnings":[{"code":"proxy","detail":"p:8080"}],)"
            R"("needs":{"auth":true,"key_pass":1,"files":[{"name":"ca.crt","for":"ca"},"x"],"auth_user":"noc"},)"
            R"("server":"vpn.co","port":"443","proto":"tcp","servers":2,"login":"cert_password","key_locked":true,)"
            R"("routes":["10.0.0.0/8"]})"));
        QVERIFY(r.ok);
        QCOMPARE(r.errors.size(), 1);
        QCOMPARE(r.errors[0].code, u"x"_s);
        QCOMPARE(r.warnings[0].detail, u"p:8080"_s);
        QVERIFY(r.needsAuth);
        QVERIFY(!r.needsKeyPass);
        QCOMPARE(r.files.size(), 1);
        QCOMPARE(r.files[0].forWhat, u"ca"_s);
        QCOMPARE(r.authUser, u"noc"_s);
        QCOMPARE(r.port, 443);
        QCOMPARE(r.servers, 2);
        QVERIFY(r.keyLocked);
        const VpnProfileReport empty = VpnProfileReport::fromJson(parse(R"({"needs":"no"})"));
        QVERIFY(!empty.ok && !empty.needsAuth && empty.files.isEmpty());
    }

    // One read at a time; a failed read keeps the held status; the actions send JSON bodies with
    // every login field, and a refusal carries its reason code.
    void notifierReadsOnceAndSendsItsActions()
    {
        ScaledClock clock{100};
        FakeBackend backend;
        backend.enqueue(kPath,
            FakeReply::raw(
                200, statusBody(R"({"linked":true,"state":"connected","name":"a.ovpn"})"), "application/json")
                .after(std::chrono::milliseconds(2000)));
        backend.enqueue(kPath, FakeReply::raw(500, "{}", "application/json"));
        CompanyVpnNotifier notifier([client = clientOf(backend.baseUrl())] { return client; });
        auto first = notifier.refresh();
        auto second = notifier.refresh();
        QVERIFY(notifier.loading());
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(backend.requests().size(), 1);
        QCOMPARE(backend.requests().first().header("X-Orvex-System"), QByteArray("sas4"));
        QVERIFY(notifier.status() && notifier.status()->name == u"a.ovpn"_s);
        QCoro::waitFor(notifier.refresh());
        QCOMPARE(backend.requests().size(), 2);
        QVERIFY(notifier.status() && notifier.status()->connected());
        QVERIFY(!notifier.loading());

        JsonObject blocked;
        blocked["blocked"] = "auth";
        backend.enqueue(kPath, FakeReply::failure(u"Refused."_s, 422, JsonValue(blocked)));
        const auto refused = QCoro::waitFor(notifier.login(u"noc"_s, u" p w "_s, QString()));
        QCOMPARE(refused, std::optional<VpnActionFailure>(VpnActionFailure{u"Refused."_s, u"auth"_s}));
        const RecordedRequest login = backend.requests().last();
        QCOMPARE(login.method, QByteArray("POST"));
        QCOMPARE(login.jsonMember("action"), u"\"login\""_s);
        QCOMPARE(login.jsonMember("username"), u"\"noc\""_s);
        QCOMPARE(login.jsonMember("password"), u"\" p w \""_s);
        QCOMPARE(login.jsonMember("key_pass"), u"\"\""_s);
        QVERIFY(notifier.status()->connected());
        // A refusal that echoes the passphrase does not show it.
        backend.enqueue(kPath, FakeReply::failure(u"Key s3cret-pass rejected."_s, 422));
        const auto echoed = QCoro::waitFor(notifier.login(QString(), QString(), u"s3cret-pass"_s));
        QVERIFY(echoed && !echoed->message.contains(u"s3cret-pass"_s));

        backend.enqueue(kPath, FakeReply::success(parse(R"({"profile":"none"})")));
        const VpnInspection nothing
            = QCoro::waitFor(notifier.inspect(u"YQ=="_s, u"a.ovpn"_s, {{u"ca.crt"_s, u"Yg=="_s}}));
        QVERIFY(nothing.message.isEmpty() && !nothing.report);
        QCOMPARE(backend.requests().last().jsonMember("files"), uR"([{"name":"ca.crt","b64":"Yg=="}])"_s);
        backend.enqueue(kPath, FakeReply::failure(u"Too big."_s, 413));
        const VpnInspection failed = QCoro::waitFor(notifier.inspect(u"YQ=="_s, u"a.ovpn"_s, {}));
        QCOMPARE(failed.message, u"Too big."_s);
        QCOMPARE(backend.requests().last().jsonMember("files"), u"[]"_s);

        backend.enqueue(kPath, FakeReply::success(parse(R"({"linked":false,"state":"unlinked"})")));
        QCOMPARE(QCoro::waitFor(notifier.remove()), std::optional<VpnActionFailure>());
        QCOMPARE(backend.requests().last().body, QByteArray(R"({"action":"remove"})"));
        QVERIFY(notifier.status() && !notifier.status()->linked);
    }

    // Alive while watched: the last watcher's release disposes it, a read still running then
    // changes nothing, and the next watcher starts from an empty state.
    void hubDisposesWhenNobodyWatches()
    {
        ScaledClock clock{100};
        FakeBackend backend;
        backend.enqueue(kPath,
            FakeReply::raw(200, statusBody(R"({"linked":true,"state":"connected"})"), "application/json")
                .after(std::chrono::milliseconds(1000)));
        CompanyVpnHub hub([client = clientOf(backend.baseUrl())] { return client; });
        std::shared_ptr<CompanyVpnNotifier> button = hub.watch();
        std::shared_ptr<CompanyVpnNotifier> banner = hub.watch();
        QCOMPARE(button.get(), banner.get());
        QPointer<CompanyVpnNotifier> first(button.get());
        int changes = 0;
        connect(first, &CompanyVpnNotifier::changed, this, [&changes] { ++changes; });
        auto reading = first->refresh();
        button.reset();
        QVERIFY(hub.current());
        banner.reset();
        QVERIFY(!hub.current());
        QCoro::waitFor(std::move(reading));
        QCOMPARE(changes, 0);
        QTRY_VERIFY(!first);
        std::shared_ptr<CompanyVpnNotifier> again = hub.watch();
        QVERIFY(!again->status());
    }

    // The sample backend: the profile asks for its key file, then for the login; a wrong password
    // is refused after a few reads, the right one connects.
    void sampleBackendTakesAProfileAndConnects()
    {
        ScaledClock clock{20};
        sample::SampleBackend server{sample::SampleBackend::Options{}};
        QVERIFY(server.start() != 0);
        const QString token = server.world().userByUsername(u"manager"_s)->token;
        CompanyVpnNotifier notifier([client = clientOf(server.baseUrl(), token)] { return client; });
        QCoro::waitFor(notifier.refresh());
        QVERIFY(notifier.status() && !notifier.status()->linked);

        const QString profile = QString::fromLatin1(sampleProfile().toBase64());
        const VpnInspection asked = QCoro::waitFor(notifier.inspect(profile, u"office.ovpn"_s, {}));
        QVERIFY2(asked.report, qPrintable(asked.message));
        QVERIFY(asked.report->ok);
        QCOMPARE(asked.report->files.size(), 1);
        QCOMPARE(asked.report->files[0].name, u"client.key"_s);
        QCOMPARE(asked.report->servers, 2);
        QCOMPARE(asked.report->certName, u"noc-monitor"_s);
        const QList<VpnUploadFile> files{{u"client.key"_s, QString::fromLatin1(sampleKey().toBase64())}};
        const VpnInspection ready = QCoro::waitFor(notifier.inspect(profile, u"office.ovpn"_s, files));
        QVERIFY(ready.report && ready.report->files.isEmpty() && ready.report->needsAuth);
        QCOMPARE(ready.report->login, u"cert_password"_s);

        const auto missing = QCoro::waitFor(notifier.save(profile, u"office.ovpn"_s, files, u"  "_s, u"x"_s, {}));
        QVERIFY(missing && missing->code == u"missing_auth"_s);
        QCOMPARE(QCoro::waitFor(notifier.save(profile, u"office.ovpn"_s, files, u"noc"_s, u"wrong"_s, {})),
            std::optional<VpnActionFailure>());
        QVERIFY(notifier.status()->isSettling());
        for (int i = 0; i < 5 && notifier.status()->isSettling(); ++i)
            QCoro::waitFor(notifier.refresh());
        QVERIFY(notifier.status()->needsLogin());
        QCOMPARE(notifier.status()->error, u"auth"_s);
        QVERIFY(notifier.status()->retryIn > 0);

        QCOMPARE(QCoro::waitFor(notifier.login(u"noc"_s, u"vpn123"_s, {})), std::optional<VpnActionFailure>());
        for (int i = 0; i < 5 && !notifier.status()->connected(); ++i)
            QCoro::waitFor(notifier.refresh());
        const CompanyVpnStatus up = *notifier.status();
        QVERIFY(up.connected());
        QCOMPARE(up.loginUser, u"noc"_s);
        QCOMPARE(up.server, u"vpn.example-company.net"_s);
        QCOMPARE(up.routes, QStringList{u"10.20.0.0/16"_s});
        QVERIFY(!up.tunnelIp.isEmpty());
    }

    // The files run.sh writes for a walk of the sheet: the profile asks for its key beside it and
    // both secrets, refuses a wrong passphrase and connects with the printed ones.
    void theWrittenSampleFilesConnect()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(u"vpn"_s);
        const QStringList lines = sample::writeSas4SampleVpnFiles(folder);
        const QString profilePath = QDir(folder).filePath(u"sample-company.ovpn"_s);
        QVERIFY2(lines.join(u'\n').contains(profilePath), qPrintable(lines.join(u'\n')));
        QVERIFY(lines.join(u'\n').contains(u"vpn123"_s) && lines.join(u'\n').contains(u"key123"_s));
        const auto read = [&](const QString& name) {
            QFile f(QDir(folder).filePath(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };

        ScaledClock clock{20};
        sample::SampleBackend server{sample::SampleBackend::Options{}};
        QVERIFY(server.start() != 0);
        const QString token = server.world().userByUsername(u"manager"_s)->token;
        CompanyVpnNotifier notifier([client = clientOf(server.baseUrl(), token)] { return client; });
        const QString profile = QString::fromLatin1(read(u"sample-company.ovpn"_s).toBase64());
        QVERIFY(!profile.isEmpty());
        const VpnInspection asked = QCoro::waitFor(notifier.inspect(profile, u"sample-company.ovpn"_s, {}));
        QVERIFY2(asked.report && asked.report->ok, qPrintable(asked.message));
        QCOMPARE(asked.report->files.size(), 1);
        const QString keyName = asked.report->files[0].name;
        QVERIFY(QFile::exists(QDir(folder).filePath(keyName)));
        const QList<VpnUploadFile> files{{keyName, QString::fromLatin1(read(keyName).toBase64())}};
        const VpnInspection ready = QCoro::waitFor(notifier.inspect(profile, u"sample-company.ovpn"_s, files));
        QVERIFY(ready.report && ready.report->ok && ready.report->files.isEmpty());
        QVERIFY(ready.report->needsAuth && ready.report->needsKeyPass);

        const auto settleIt = [&] {
            for (int i = 0; i < 5 && notifier.status()->isSettling(); ++i)
                QCoro::waitFor(notifier.refresh());
        };
        QCOMPARE(
            QCoro::waitFor(notifier.save(profile, u"sample-company.ovpn"_s, files, u"noc"_s, u"vpn123"_s, u"wrong"_s)),
            std::optional<VpnActionFailure>());
        settleIt();
        QCOMPARE(notifier.status()->error, u"key_pass"_s);
        QCOMPARE(QCoro::waitFor(notifier.login(u"noc"_s, u"vpn123"_s, u"key123"_s)), std::optional<VpnActionFailure>());
        settleIt();
        QVERIFY(notifier.status()->connected());
    }
};

QTEST_MAIN(TestS4Vpn)
#include "tst_s4_vpn.moc"
