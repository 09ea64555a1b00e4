// The SAS4 session against scripted panels and backends on 127.0.0.1 with a scaled clock: the
// sign-in through the probe with its captcha, one-time code and link check, what is kept and for
// whom, the restore, the silent re-login, the refresh with its retry and generation, the proxy
// session, the link check at start, and the company directory with the remembered sign-in.

#include "app/base/clock.h"
#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/data/local_notifier.h"
#include "app/net/backend_client.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_classify.h"
#include "app/sas4/s4_directory.h"
#include "app/sas4/s4_gate.h"
#include "app/sas4/s4_session.h"
#include "app/sas4/s4_texts.h"
#include "app/session/local_store.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kApi = u"admin/api/index.php/api/"_s;

JsonValue json(const char* text)
{
    return parseJson(std::string_view(text)).value();
}

QString api(const QString& path)
{
    return kApi + path;
}

// A panel that answers everything the session asks: its login resources, the sign-in (token
// "T-1"), the account and one page of lists.
void answerPanel(FakeBackend& panel,
    const char* resources = R"({"status":200,"data":{"site":{"company_name":"Net Co"},"site_currency":"IQD"}})")
{
    panel.setDefault(api(u"resources/login"_s), FakeReply::json(json(resources)));
    panel.setDefault(api(u"login"_s), FakeReply::json(json(R"({"status":200,"token":"T-1"})")));
    panel.setDefault(api(u"auth"_s), FakeReply::json(json(R"({"client":{"id":4,"username":"ali","balance":"2500"}})")));
    panel.setDefault(api(u"index/user"_s),
        FakeReply::json(
            json(R"({"data":[{"id":1,"username":"u1","expiration":"2026-12-10 10:00:00"}],"last_page":1})")));
    panel.setDefault(api(u"index/online"_s), FakeReply::json(json(R"({"data":[{"username":"u1"}],"last_page":1})")));
    panel.setDefault(api(u"list/profile/0"_s), FakeReply::json(json(R"({"data":[{"id":3,"name":"Gold"}]})")));
    panel.setDefault(api(u"index/profile"_s), FakeReply::json(json(R"({"data":[],"last_page":1})")));
    panel.setDefault(api(u"resources/language/en"_s), FakeReply::json(json(R"({"words":{}})")));
}

struct Fixture
{
    ScaledClock clock{4};
    FakeBackend panel;
    std::shared_ptr<MemoryElHost> host = std::make_shared<MemoryElHost>();
    std::unique_ptr<Sas4Session> session;
    QString owner = u"7"_s;
    QList<std::tuple<QString, QString, QString, QString, QString>> links;
    std::optional<Sas4LinkResult> linkAnswer;

    Fixture()
    {
        DeploymentSettings s;
        s.sas4PayloadPassphrase = u"test-pass"_s;
        overrideDeploymentSettingsForTests(s);
        setSas4Language(u"en"_s);
        s4pins::clearForTests();
    }
    ~Fixture() { s4pins::setWriter({}); }

    Sas4Session& make(bool withLink = true)
    {
        session = std::make_unique<Sas4Session>(host);
        session->ownerIdOf = [this] { return owner; };
        if (withLink)
            session->linkHook = [this](QString key, QString panelUrl, QString user, QString token,
                                    QString site) -> QCoro::Task<Sas4LinkResult> {
                links.append({key, panelUrl, user, token, site});
                co_return linkAnswer.value_or(Sas4LinkResult{});
            };
        return *session;
    }
    QString base() const { return panel.baseUrl(); }
    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }
    void storeSession(const QString& storedOwner, const QString& token = u"T-0"_s)
    {
        host->keys.insert(s4keys::token, token);
        host->keys.insert(s4keys::username, u"ali"_s);
        host->keys.insert(s4keys::panel, base());
        host->keys.insert(s4keys::owner, storedOwner);
    }
    void remember(const QString& rememberedOwner, const QString& user = u"ali"_s)
    {
        host->keys.insert(s4keys::rememberUrl, base());
        host->keys.insert(s4keys::rememberUser, user);
        host->keys.insert(s4keys::rememberPass, u"pw"_s);
        host->keys.insert(s4keys::rememberOwner, rememberedOwner);
    }
};

} // namespace

class TestS4Session : public QObject
{
    Q_OBJECT

private slots:
    // A plain sign-in: the probe finds the http panel, the account is linked before anything is
    // kept, then the token among the secrets, the sign-in remembered for its owner, and the lists.
    void signInKeepsForItsOwner()
    {
        Fixture f;
        answerPanel(f.panel);
        Sas4Session& s = f.make();
        QCOMPARE(QCoro::waitFor(s.signIn(u"  127.0.0.1:"_s + QString::number(f.panel.port()), u" Ali "_s, u" pw "_s)),
            std::nullopt);
        QCOMPARE(f.links.size(), 1);
        const auto [key, panelUrl, user, token, site] = f.links.first();
        QCOMPARE(key, u"ali@127.0.0.1"_s);
        QCOMPARE(panelUrl, f.base());
        QCOMPARE(user, u"Ali"_s);
        QCOMPARE(token, u"T-1"_s);
        QCOMPARE(site, u"Net Co"_s);
        QVERIFY(s.state().signedIn());
        QCOMPARE(s.state().currency, u"IQD"_s);
        QCOMPARE(f.host->keys.value(s4keys::token), u"T-1"_s);
        QCOMPARE(f.host->keys.value(s4keys::owner), f.owner);
        QCOMPARE(f.host->keys.value(s4keys::panel), f.base());
        const auto remembered = readRememberedSas4Login(*f.host);
        QVERIFY(remembered);
        QCOMPARE(remembered->password, u" pw "_s);
        QCOMPARE(remembered->username, u"Ali"_s);
        QCOMPARE(remembered->owner, f.owner);
        QVERIFY(f.waitFor([&] { return s.state().lastRefresh.has_value(); }));
        QCOMPARE(s.state().subscribers.size(), 1);
        QCOMPARE(s.state().online.size(), 1);
        QCOMPARE(s.state().plans.size(), 1);
        QVERIFY(!s.state().busy);
        // The token and the remembered sign-in are the store's secrets, never its preferences.
        for (const QString& k :
            {s4keys::token, s4keys::rememberUrl, s4keys::rememberUser, s4keys::rememberPass, s4keys::rememberOwner})
            QVERIFY2(isSecretKey(k), qPrintable(k));
        QVERIFY(!isSecretKey(s4keys::owner));
    }

    // Whatever refuses the sign-in, nothing is kept and the client holds no token.
    void refusedSignIns_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("linkRefuses");
        QTest::addColumn<bool>("ownerKnown");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("bound");
        QTest::newRow("link refused") << QString() << true << true
                                      << u"Your Orvex PRO account is linked to another SAS4 account."_s
                                      << u"old@panel.example"_s;
        QTest::newRow("no address") << u"   "_s << false << true << u"Enter the SAS panel address."_s << QString();
        // Without a known owner the sign-in works for this run and is kept for nobody.
        QTest::newRow("owner unknown") << QString() << false << false << QString() << QString();
    }
    void refusedSignIns()
    {
        QFETCH(QString, typed);
        QFETCH(bool, linkRefuses);
        QFETCH(bool, ownerKnown);
        QFETCH(QString, error);
        QFETCH(QString, bound);
        Fixture f;
        answerPanel(f.panel);
        if (linkRefuses)
            f.linkAnswer = Sas4LinkResult{bound, true, error, false};
        if (!ownerKnown)
            f.owner.clear();
        Sas4Session& s = f.make();
        const auto answer = QCoro::waitFor(s.signIn(typed.isNull() ? f.base() : typed, u"ali"_s, u"pw"_s));
        QCOMPARE(answer.value_or(QString()), error);
        QCOMPARE(s.state().error, error);
        QCOMPARE(s.state().boundAccount, bound);
        QVERIFY(f.waitFor([&] { return !s.state().busy; }));
        QCOMPARE(s.state().signedIn(), error.isEmpty());
        if (!error.isEmpty())
            QVERIFY(s.client()->token().isEmpty());
        QVERIFY(!f.host->keys.contains(s4keys::token));
        QVERIFY(!f.host->keys.contains(s4keys::owner));
        QVERIFY(!readRememberedSas4Login(*f.host));
    }

    // A panel that wants a captcha: the first attempt brings the image; a wrong code brings a
    // fresh one with the panel's refusal; the right one signs in with the code sent.
    void captcha()
    {
        Fixture f;
        answerPanel(f.panel, R"({"status":200,"data":{"requires_captcha":"1"}})");
        Sas4Session& s = f.make();
        const QString captchaPath = api(u"login/captcha/"_s + s.client()->sessionId());
        f.panel.enqueue(captchaPath, FakeReply::json(json(R"({"data":"IMG-1"})")));
        f.panel.enqueue(captchaPath, FakeReply::json(json(R"({"data":"IMG-2"})")));
        QStringList images;
        Sas4Session::SignInOptions options;
        options.onCaptcha = [&](QString image) { images << image; };
        QCOMPARE(QCoro::waitFor(s.signIn(f.base(), u"ali"_s, u"pw"_s, options)).value_or(QString()),
            u"Type the code shown in the image."_s);
        QCOMPARE(images, QStringList{u"IMG-1"_s});
        QVERIFY(s.state().error.isEmpty());
        QCOMPARE(f.panel.count(api(u"login"_s)), 0);

        f.panel.enqueue(api(u"login"_s), FakeReply::json(json(R"({"status":-1,"message":"rsp_invalid_captcha"})")));
        options.captcha = u"wrong"_s;
        QCOMPARE(QCoro::waitFor(s.signIn(f.base(), u"ali"_s, u"pw"_s, options)).value_or(QString()),
            u"The captcha is wrong."_s);
        QCOMPARE(images, (QStringList{u"IMG-1"_s, u"IMG-2"_s}));
        QCOMPARE(s.state().error, u"The captcha is wrong."_s);

        options.captcha = u"right"_s;
        QCOMPARE(QCoro::waitFor(s.signIn(f.base(), u"ali"_s, u"pw"_s, options)), std::nullopt);
        QVERIFY(s.state().signedIn());
        QCOMPARE(images.size(), 2);
    }

    // Status -10 asks for the one-time code without showing an error.
    void oneTimeCode()
    {
        Fixture f;
        answerPanel(f.panel);
        f.panel.enqueue(api(u"login"_s), FakeReply::json(json(R"({"status":-10})")));
        Sas4Session& s = f.make();
        int asked = 0;
        Sas4Session::SignInOptions options;
        options.onOtpRequired = [&] { ++asked; };
        QCOMPARE(QCoro::waitFor(s.signIn(f.base(), u"ali"_s, u"pw"_s, options)).value_or(QString()),
            u"Enter the one-time code (OTP)."_s);
        QCOMPARE(asked, 1);
        QVERIFY(s.state().error.isEmpty());
        QVERIFY(!s.state().busy);
        options.otp = u"123456"_s;
        QCOMPARE(QCoro::waitFor(s.signIn(f.base(), u"ali"_s, u"pw"_s, options)), std::nullopt);
        QCOMPARE(asked, 1);
    }

    // A failure that is no panel refusal still ends the busy state, with a text to show.
    void unexpectedFailureEndsBusy()
    {
        Fixture f;
        answerPanel(f.panel);
        Sas4Session& s = f.make();
        s.ownerIdOf = []() -> QString { throw std::runtime_error("store gone"); };
        const auto answer = QCoro::waitFor(s.signIn(f.base(), u"ali"_s, u"pw"_s));
        QVERIFY(answer && answer->contains(u"store gone"_s));
        QVERIFY(!s.state().busy);
        QCOMPARE(s.state().error, *answer);
        QVERIFY(!f.host->keys.contains(s4keys::token));
    }

    // A stored session is restored for its owner only; one with an empty owner serves nobody.
    void restore_data()
    {
        QTest::addColumn<QString>("storedOwner");
        QTest::addColumn<bool>("restored");
        QTest::newRow("owner") << u"7"_s << true;
        QTest::newRow("another user") << u"8"_s << false;
        QTest::newRow("empty owner") << QString() << false;
    }
    void restore()
    {
        QFETCH(QString, storedOwner);
        QFETCH(bool, restored);
        Fixture f;
        answerPanel(f.panel);
        f.storeSession(storedOwner);
        f.remember(storedOwner);
        f.host->keys.insert(s4keys::clockOffsetPrefix + u"Ali@127.0.0.1"_s, u"180"_s);
        f.host->keys[s4keys::username] = u"Ali"_s;
        Sas4Session& s = f.make();
        QCoro::waitFor(s.ready());
        QCOMPARE(s.state().signedIn(), restored);
        if (!restored) {
            QCOMPARE(s.state().username, QString());
            QCOMPARE(f.panel.count(api(u"login"_s)), 0);
            return;
        }
        QCOMPARE(s.state().token, u"T-0"_s);
        // The offset stored under the username's own case is still found.
        QCOMPARE(s.clockOffsetMinutes(), 180);
        QCOMPARE(s.client()->clockOffsetMinutes(), 180);
        QVERIFY(f.waitFor([&] { return s.state().lastRefresh.has_value(); }));
    }

    // Without a token the remembered sign-in of this user signs in silently at start.
    void restoreSignsInWithRemembered()
    {
        Fixture f;
        answerPanel(f.panel);
        f.storeSession(f.owner, QString());
        f.host->keys.remove(s4keys::token);
        f.remember(f.owner);
        Sas4Session& s = f.make();
        QCoro::waitFor(s.ready());
        QCOMPARE(s.state().token, u"T-1"_s);
        QCOMPARE(f.host->keys.value(s4keys::token), u"T-1"_s);
        QCOMPARE(f.panel.count(api(u"login"_s)), 1);
    }

    // Two requests answered 401 at once share one re-login and are repeated with the new token; a
    // refused re-login signs out with the notice and keeps panel and username.
    void reloginOn401()
    {
        Fixture f;
        answerPanel(f.panel);
        f.storeSession(f.owner);
        f.remember(f.owner);
        Sas4Session& s = f.make();
        QCoro::waitFor(s.ready());
        QVERIFY(f.waitFor([&] { return s.state().lastRefresh.has_value(); }));
        f.panel.clearRequests();
        f.panel.enqueue(api(u"auth"_s), FakeReply::raw(401, "{}", "application/json"));
        f.panel.enqueue(api(u"auth"_s), FakeReply::raw(401, "{}", "application/json"));
        f.panel.setDefault(api(u"login"_s), FakeReply::json(json(R"({"status":200,"token":"T-2"})")));
        int done = 0;
        const auto read = [&]() -> QCoro::Task<> {
            co_await fetchSas4Account(s.client());
            ++done;
        };
        detach(read());
        detach(read());
        QVERIFY(f.waitFor([&] { return done == 2; }));
        QCOMPARE(f.panel.count(api(u"login"_s)), 1);
        QCOMPARE(f.panel.requestsTo(api(u"auth"_s)).last().header("Authorization"), QByteArray("Bearer T-2"));
        QCOMPARE(f.host->keys.value(s4keys::token), u"T-2"_s);

        f.panel.setDefault(
            api(u"login"_s), FakeReply::json(json(R"({"status":-1,"message":"rsp_invalid_username_or_password"})")));
        f.panel.enqueue(api(u"index/user"_s), FakeReply::raw(401, "{}", "application/json"));
        QCoro::waitFor(s.refresh());
        QVERIFY(!s.state().signedIn());
        QCOMPARE(s.state().notice, Sas4Session::sessionEndedText());
        QCOMPARE(s.state().username, u"ali"_s);
        QCOMPARE(s.state().panel, f.base());
        QVERIFY(!f.host->keys.contains(s4keys::token));
        QVERIFY(readRememberedSas4Login(*f.host));
    }

    // A network failure on the first refresh shows that the panel is being reached and tries again
    // after 20 s; a refresh that was running at a sign-out changes nothing.
    void refreshRetryAndGeneration()
    {
        Fixture f;
        answerPanel(f.panel);
        f.storeSession(f.owner);
        // The read is repeated once inside the request; both attempts fail.
        f.panel.enqueue(api(u"index/user"_s), FakeReply::truncate());
        f.panel.enqueue(api(u"index/user"_s), FakeReply::truncate());
        Sas4Session& s = f.make();
        QCoro::waitFor(s.ready());
        QVERIFY(f.waitFor([&] { return s.retryDelay().has_value(); }));
        QCOMPARE(*s.retryDelay(), 20000ms);
        QCOMPARE(s.state().error, u"Connecting to the SAS panel…"_s);
        QVERIFY(!s.state().busy);
        QVERIFY(f.waitFor([&] { return s.state().lastRefresh.has_value(); }));
        QVERIFY(s.state().error.isEmpty());
        // The screens' views come with the lists.
        QVERIFY(s.state().views && s.state().views->madeOf(s.state().subscribers, s.state().online));

        f.panel.setDefault(api(u"index/user"_s),
            FakeReply::json(json(R"({"data":[{"id":1,"username":"u1"},{"id":2,"username":"u2"}],"last_page":1})"))
                .after(2000ms));
        detach(s.refresh());
        QVERIFY(s.state().busy);
        s.signOut();
        QVERIFY(f.waitFor([&] { return f.panel.count(api(u"index/user"_s)) >= 1 && !s.state().busy; }));
        QTest::qWait(100);
        QVERIFY(!s.state().lastRefresh);
        QVERIFY(s.state().subscribers.isEmpty());
    }

    // Signing out withdraws the SAS4 block of reminders and leaves the other systems' alone.
    void signOutWithdrawsTheReminders()
    {
        Fixture f;
        answerPanel(f.panel);
        f.storeSession(f.owner);
        Sas4Session& s = f.make();
        LocalNotifier notifier(nullptr);
        s.setRemindersIn(&notifier);
        QCoro::waitFor(s.ready());
        const QDateTime soon = appClock().now().addDays(2);
        QVERIFY(notifier.scheduleAt(notifyblocks::sas4Expiry, u"u1"_s, u"t"_s, u"b"_s, soon, u"s4_expiry:u1"_s));
        QVERIFY(notifier.scheduleAt(notifyblocks::earthlinkExpiry, u"e1"_s, u"t"_s, u"b"_s, soon, u"el"_s));
        s.signOut();
        QVERIFY(notifier.pendingKeys(notifyblocks::sas4Expiry).isEmpty());
        QCOMPARE(notifier.pendingKeys(notifyblocks::earthlinkExpiry), QSet<QString>{u"e1"_s});
    }

    // A collector's proxy session: the manager's account as the username, every call through the
    // backend, no re-login of its own; the link check never runs there.
    void proxySession()
    {
        Fixture f;
        FakeBackend backend;
        backend.setDefault(
            u"orvex-api/sas4/proxy.php"_s, FakeReply::json(json(R"({"status":200,"data":[],"client":{}})")));
        Sas4Session& s = f.make();
        QCoro::waitFor(s.startProxySession(u"boss@panel.example"_s, u"PANEL.example/sas"_s,
            Sas4ProxyConfig{backend.baseUrl(), [] { return u"backend-tok"_s; }}));
        QCOMPARE(s.state().token, u"proxy"_s);
        QCOMPARE(s.state().username, u"boss"_s);
        QCOMPARE(s.state().panel, u"https://panel.example/sas/"_s);
        QVERIFY(s.proxyMode());
        QVERIFY(f.waitFor([&] { return s.state().lastRefresh.has_value(); }));
        QVERIFY(backend.count(u"orvex-api/sas4/proxy.php"_s) >= 4);
        QCOMPARE(QCoro::waitFor(s.relogin()), std::optional<bool>(false));
        QCoro::waitFor(s.verifyLink());
        QVERIFY(f.links.isEmpty());
        // A bad address leaves the session as it is.
        const quint64 generation = s.generation();
        QCoro::waitFor(s.startProxySession(u"x"_s, u"   "_s, Sas4ProxyConfig{backend.baseUrl(), {}}));
        QCOMPARE(s.generation(), generation);
        // Leaving the session leaves proxy mode too.
        s.signOut(true);
        QVERIFY(!s.proxyMode());
    }

    // The link check at start signs out on a refusal, keeps the session on a plain failure, and
    // drops a refusal that arrives after another sign-in.
    void verifyLink_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("signInMeanwhile");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("refused") << true << false << true;
        QTest::newRow("not refused") << false << false << false;
        QTest::newRow("after another sign-in") << true << true << false;
    }
    void verifyLink()
    {
        QFETCH(bool, refused);
        QFETCH(bool, signInMeanwhile);
        QFETCH(bool, signedOut);
        Fixture f;
        answerPanel(f.panel);
        f.storeSession(f.owner);
        Sas4Session& s = f.make(false);
        int calls = 0;
        s.linkHook = [&](QString, QString, QString, QString, QString) -> QCoro::Task<Sas4LinkResult> {
            const int mine = calls++;
            if (mine > 0)
                co_return Sas4LinkResult{};
            if (signInMeanwhile) {
                auto signingIn = s.signIn(f.base(), u"ali"_s, u"pw"_s);
                co_await signingIn;
            }
            co_return Sas4LinkResult{{}, refused, u"This SAS4 account is linked elsewhere."_s, false};
        };
        QCoro::waitFor(s.verifyLink());
        QCOMPARE(!s.state().signedIn(), signedOut);
        QCOMPARE(s.state().notice, signedOut ? u"This SAS4 account is linked elsewhere."_s : QString());
    }

    // The directory: the backend's list replaces the stored one only when it has usable entries.
    void directory_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("object") << QByteArray(
            "{\"companies\":[{\"code\":7,\"name\":\"Net · "
            "نت\",\"url\":\"https://net.example\"},{\"code\":\"x\",\"name\":\"No url\"},5]}")
                                << QStringList{u"Net · نت"_s};
        QTest::newRow("bare list") << QByteArray("[{\"code\":\"a\",\"name\":\"A\",\"url\":\"http://10.0.0.1\"}]")
                                   << QStringList{u"A"_s};
        QTest::newRow("no url anywhere") << QByteArray(R"({"companies":[{"name":"B"}]})") << QStringList{};
        QTest::newRow("not json") << QByteArray("<html>") << QStringList{};
        QTest::newRow("a number") << QByteArray("5") << QStringList{};
    }
    void directory()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, names);
        Fixture f;
        FakeBackend backend;
        backend.setDefault(u"sas4_directory.json"_s, FakeReply::raw(200, body, "application/json"));
        f.host->keys.insert(s4keys::directory,
            QString::fromUtf8("{\"companies\":[{\"code\":\"old\",\"name\":\"Old\",\"url\":\"https://old.example\"}]}"));
        auto client = BackendClient::configure(backend.baseUrl(), [] { return QString(); });
        const auto fetched = QCoro::waitFor(fetchSas4Directory(client, f.host));
        const QList<Sas4Company> shown = loadSas4Directory(*f.host);
        if (names.isEmpty()) {
            QVERIFY(!fetched);
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].code, u"old"_s);
            return;
        }
        QVERIFY(fetched);
        QStringList got;
        for (const Sas4Company& c : *fetched)
            got << c.name;
        QCOMPARE(got, names);
        QCOMPARE(shown, *fetched);
        if (QTest::currentDataTag() == QByteArray("object"))
            QCOMPARE(shown[0].code, u"7"_s);
        // A stored copy that no longer decodes gives the built-in list.
        f.host->keys.insert(s4keys::directory, u"{broken"_s);
        QCOMPARE(loadSas4Directory(*f.host), builtInSas4Companies());
    }

    void companies()
    {
        const QList<Sas4Company> list{{u"net"_s, u"Net Co"_s, u"https://panel.net.example"_s},
            {u"fib"_s, u"Fiber (فايبر)"_s, u"http://10.1.2.3:8080"_s}};
        QCOMPARE(companyForTypedAddress(list, u"panel.NET.example:444/x"_s)->code, u"net"_s);
        QCOMPARE(companyForTypedAddress(list, u"http://10.1.2.3/"_s)->code, u"fib"_s);
        QVERIFY(!companyForTypedAddress(list, u"other.example"_s));
        QVERIFY(!companyForTypedAddress(list, u"  "_s));
        QCOMPARE(companyHostLabel(list[1]), u"10.1.2.3"_s);
        QCOMPARE(filterSas4Companies(list, u" NET "_s).size(), 1);
        QCOMPARE(filterSas4Companies(list, u"FIB"_s).first().code, u"fib"_s);
        QCOMPARE(filterSas4Companies(list, u"فايبر"_s).size(), 1);
        QCOMPARE(filterSas4Companies(list, u"zzz"_s).size(), 0);
        QCOMPARE(filterSas4Companies(list, QString()).size(), 2);
    }

    // A manager signs in himself; a collector enters his manager's panel only when the record opens
    // it (access, account and panel), once per pair.
    void gate()
    {
        SystemMembership open;
        open.collectorAccess = true;
        open.account = u"boss@panel.example"_s;
        open.panelUrl = u"https://panel.example/"_s;
        QCOMPARE(int(decideSas4Gate(false, std::nullopt, false, {}).face), int(ElGateFace::signIn));
        QCOMPARE(int(decideSas4Gate(false, open, true, {}).face), int(ElGateFace::shell));
        QVERIFY(!decideSas4Gate(false, open, true, {}).enterProxyWith);
        for (const auto& closed : {[&] {
                                       SystemMembership m = open;
                                       m.collectorAccess = false;
                                       return m;
                                   }(),
                 [&] {
                     SystemMembership m = open;
                     m.panelUrl = u"  "_s;
                     return m;
                 }(),
                 [&] {
                     SystemMembership m = open;
                     m.account.clear();
                     return m;
                 }()})
            QCOMPARE(int(decideSas4Gate(true, closed, false, {}).face), int(ElGateFace::collectorGate));
        QCOMPARE(int(decideSas4Gate(true, std::nullopt, false, {}).face), int(ElGateFace::collectorGate));
        const Sas4GateDecision first = decideSas4Gate(true, open, false, {});
        QCOMPARE(int(first.face), int(ElGateFace::waiting));
        QCOMPARE(first.enterProxyWith->account, open.account);
        QVERIFY(!decideSas4Gate(true, open, true, first.enterProxyWith).enterProxyWith);
        SystemMembership moved = open;
        moved.panelUrl = u"https://new.example/"_s;
        QCOMPARE(decideSas4Gate(true, moved, true, first.enterProxyWith).enterProxyWith->panelUrl, moved.panelUrl);
    }

    // The remembered sign-in is offered only to its owner and kept only with one.
    void remembered()
    {
        MemoryElHost host;
        rememberSas4Login(host, u" https://p.example/ "_s, u" ali "_s, u" pw "_s, QString());
        QVERIFY(host.keys.isEmpty());
        rememberSas4Login(host, u" https://p.example/ "_s, u" ali "_s, u" pw "_s, u"7"_s);
        QCOMPARE(readRememberedSas4Address(host, u"7"_s),
            (std::optional<std::pair<QString, QString>>({u"https://p.example/"_s, u"ali"_s})));
        QVERIFY(!readRememberedSas4Address(host, u"8"_s));
        QCOMPARE(readRememberedSas4Login(host)->password, u" pw "_s);
        host.keys.insert(s4keys::rememberPass, QString());
        QVERIFY(!readRememberedSas4Login(host));
        forgetRememberedSas4Login(host);
        QVERIFY(host.keys.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestS4Session)
#include "tst_s4_session.moc"
