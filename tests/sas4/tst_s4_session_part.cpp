// The SAS4 session the area keeps for the Orvex session, against the sample backend and its sample
// panels on 127.0.0.1 (which read the encrypted bodies): a sign-in links the panel account to the
// Orvex user and is his alone, a panel account linked elsewhere is refused with nothing kept, the
// one-time code and the captcha, the directory naming the sample panels, the collector's proxy
// session on his manager's panel, and the unlink.

#include "app/base/deployment.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_directory.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/s4_texts.h"
#include "app/sas4/ui/sas4_sign_in_screen.h"
#include "app/session/session_api.h"
#include "sample_backend/sample_backend.h"
#include "sample_backend/sas4_panel.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

const QString kPass = u"sample-pass-81"_s;

Sas4Session::SignInOptions withOtp(const QString& code)
{
    Sas4Session::SignInOptions o;
    o.otp = code;
    return o;
}

struct Fixture
{
    ScaledClock clock{4};
    sample::SampleBackend sample{[] {
        sample::SampleBackend::Options o;
        o.sas4Passphrase = kPass;
        return o;
    }()};
    SessionContext context{std::make_shared<ClientContext>()};
    std::shared_ptr<MemoryElHost> host = std::make_shared<MemoryElHost>();
    std::unique_ptr<Sas4SessionPart> part;
    int linkChanges = 0;

    Fixture()
    {
        DeploymentSettings s;
        s.sas4PayloadPassphrase = kPass;
        overrideDeploymentSettingsForTests(s);
        setSas4Language(u"en"_s);
        s4pins::clearForTests();
        if (sample.start() == 0)
            qFatal("sample backend did not start");
        part = std::make_unique<Sas4SessionPart>(context, host);
        part->onLinkChanged = [this] { ++linkChanges; };
    }
    ~Fixture() { s4pins::setWriter({}); }
    void signInToOrvex(const QString& user, const QString& password)
    {
        context.set(signedInSession(sample.baseUrl(), user, password));
    }
    qint64 idOf(const QString& user) { return sample.world().userByUsername(user)->id; }
    QString panel(const char* path = "sas4") const { return sample.baseUrl() + QString::fromLatin1(path); }
    std::optional<QString> signIn(
        const QString& user, Sas4Session::SignInOptions options = {}, const char* path = "sas4")
    {
        return QCoro::waitFor(part->session().signIn(panel(path), user, u"s4pass"_s, std::move(options)));
    }
};

} // namespace

class TestS4SessionPart : public QObject
{
    Q_OBJECT

private slots:
    void signInLinksForTheOrvexUser()
    {
        Fixture f;
        f.signInToOrvex(u"manager"_s, u"manager123"_s);
        const qint64 manager = f.idOf(u"manager"_s);
        QCOMPARE(f.signIn(u"s4manager"_s), std::nullopt);
        const sample::S4Link link = f.sample.world().sas4Panel.links.value(manager);
        QCOMPARE(link.account, u"s4manager@127.0.0.1"_s);
        QCOMPARE(link.panelUrl, f.panel() + u'/');
        QCOMPARE(f.linkChanges, 1);
        QCOMPARE(f.part->state().site, u"Sample Net (نت تجريبي)"_s);
        QVERIFY(QTest::qWaitFor([&] { return f.part->state().lastRefresh.has_value(); }, 10000));
        QCOMPARE(f.part->state().subscribers.size(), 150);
        QVERIFY(!f.part->state().online.isEmpty());
        QCOMPARE(f.part->state().plans.size(), 4);
        QCOMPARE(f.part->state().plans.first().userPrice, std::optional<double>(25000));
        QCOMPARE(f.part->state().account->username, u"s4manager"_s);
        QCOMPARE(f.host->keys.value(s4keys::owner), QString::number(manager));

        // Another Orvex user: the manager's session is wiped and his remembered sign-in is not offered.
        f.part->appUserChanged();
        QVERIFY(!f.part->state().signedIn());
        QVERIFY(!f.host->keys.contains(s4keys::token));
        f.signInToOrvex(u"staff"_s, u"staff123"_s);
        QCoro::waitFor(f.part->session().ready());
        QVERIFY(!f.part->state().signedIn());
        QCOMPARE(QCoro::waitFor(f.part->session().autoSignIn()), std::nullopt);
        QVERIFY(!f.part->state().signedIn());
        QVERIFY(!f.part->session().rememberedAddressFor(QString::number(f.idOf(u"staff"_s))));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("error");
        QTest::newRow("linked elsewhere") << u"s4bound"_s
                                          << u"This SAS4 account is linked to another Orvex PRO account. It can be "
                                             u"used here only after it is unlinked there, or by the administration."_s;
        QTest::newRow("wrong password") << u"nobody"_s << u"Wrong username or password."_s;
    }
    void refusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, error);
        Fixture f;
        f.signInToOrvex(u"manager"_s, u"manager123"_s);
        QCOMPARE(f.signIn(user).value_or(QString()), error);
        QVERIFY(!f.part->state().signedIn());
        QVERIFY(!f.host->keys.contains(s4keys::token));
        QVERIFY(!readRememberedSas4Login(*f.host));
        QVERIFY(f.sample.world().sas4Panel.links.isEmpty());
    }

    // A second Orvex account signing in to a panel account linked to the first is refused.
    void alreadyBound()
    {
        Fixture f;
        f.signInToOrvex(u"manager"_s, u"manager123"_s);
        QCOMPARE(f.signIn(u"s4manager"_s), std::nullopt);
        QCOMPARE(f.signIn(u"s4otp"_s, withOtp(u"123456"_s)).value_or(QString()),
            u"Your Orvex PRO account is linked to another SAS4 account. Unlink it first, then sign in."_s);
        QCOMPARE(f.part->state().boundAccount, u"s4manager@127.0.0.1"_s);
        // The unlink frees the account, signs out and forgets the remembered sign-in.
        QVERIFY(QCoro::waitFor(f.part->unlink()).isSuccess());
        QVERIFY(f.sample.world().sas4Panel.links.isEmpty());
        QVERIFY(!readRememberedSas4Login(*f.host));
        QVERIFY(f.part->state().notice.startsWith(u"The SAS4 account was unlinked"_s));
    }

    // The one-time code and the captcha, both through the panel's encrypted sign-in.
    void codeAndCaptcha()
    {
        Fixture f;
        f.signInToOrvex(u"manager"_s, u"manager123"_s);
        int asked = 0;
        Sas4Session::SignInOptions askingOtp;
        askingOtp.onOtpRequired = [&] { ++asked; };
        QCOMPARE(f.signIn(u"s4otp"_s, askingOtp).value_or(QString()), u"Enter the one-time code (OTP)."_s);
        QCOMPARE(asked, 1);
        QCOMPARE(f.signIn(u"s4otp"_s, withOtp(u"000000"_s)).value_or(QString()), u"The one-time code is wrong."_s);

        QString image;
        Sas4Session::SignInOptions options;
        options.onCaptcha = [&](QString i) { image = i; };
        QCOMPARE(f.signIn(u"s4manager"_s, options, "sas4-captcha").value_or(QString()),
            u"Type the code shown in the image."_s);
        const QImage picture = QImage::fromData(decodeCaptchaImage(image));
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() > 60);
        options.captcha = u"nope"_s;
        QCOMPARE(f.signIn(u"s4manager"_s, options, "sas4-captcha").value_or(QString()), u"The captcha is wrong."_s);
        // The code the panel drew for this sign-in session.
        options.captcha = f.sample.world().sas4Panel.captchas.value(f.part->session().client()->sessionId());
        QVERIFY(!options.captcha.isEmpty());
        QCOMPARE(f.signIn(u"s4manager"_s, options, "sas4-captcha"), std::nullopt);
    }

    // The backend's directory names the sample panels; the stored copy follows it.
    void directory()
    {
        Fixture f;
        f.signInToOrvex(u"manager"_s, u"manager123"_s);
        const auto list = QCoro::waitFor(fetchSas4Directory(f.context.client(), f.host));
        QVERIFY(list);
        QCOMPARE(list->size(), 2);
        QCOMPARE(list->first().url, f.panel());
        QCOMPARE(loadSas4Directory(*f.host), *list);
    }

    // A collector enters his manager's panel through the backend: no panel token of his own, no
    // link request, and the manager's lists.
    void collectorProxy()
    {
        Fixture f;
        f.signInToOrvex(u"manager"_s, u"manager123"_s);
        QCOMPARE(f.signIn(u"s4manager"_s), std::nullopt);
        const sample::S4Link link = f.sample.world().sas4Panel.links.value(f.idOf(u"manager"_s));
        auto anonymous = BackendClient::configure(f.sample.baseUrl(), [] { return QString(); });
        const QString token
            = QCoro::waitFor(SessionApi(anonymous).signIn(u"collector"_s, u"collector123"_s)).value().token;
        SessionContext collector{std::make_shared<ClientContext>()};
        collector.set(signedInSession(f.sample.baseUrl(), u"collector"_s, u"collector123"_s));
        Sas4SessionPart part(collector, std::make_shared<MemoryElHost>());
        QCoro::waitFor(part.session().startProxySession(
            link.account, link.panelUrl, Sas4ProxyConfig{f.sample.baseUrl(), [token] { return token; }}));
        QCOMPARE(part.state().token, u"proxy"_s);
        QCOMPARE(part.state().username, u"s4manager"_s);
        QVERIFY(QTest::qWaitFor([&] { return part.state().lastRefresh.has_value(); }, 10000));
        QCOMPARE(part.state().subscribers.size(), 150);
        QCoro::waitFor(part.session().verifyLink());
        QVERIFY(part.state().signedIn());
        // Once the manager unlinks, the backend answers "not bound".
        f.sample.world().sas4Panel.links.clear();
        QCoro::waitFor(part.session().refresh());
        QCOMPARE(part.state().error, u"No SAS4 account is linked."_s);
        QCOMPARE(part.state().subscribers.size(), 150);
    }

    void payloadReadBack()
    {
        // What the client encrypts, the sample panel reads; anything else it refuses.
        const std::optional<QByteArray> plain
            = sample::decryptSas4Body(QByteArray("U2FsdGVkX1+AAAAAAAAAAA=="), kPass.toUtf8());
        QVERIFY(!plain);
    }
};

QTEST_GUILESS_MAIN(TestS4SessionPart)
#include "tst_s4_session_part.moc"
