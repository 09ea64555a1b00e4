// Panel addresses and certificate trust: the typed forms and their base address, the choice
// between the probed forms, and live probes against TLS panels on 127.0.0.1 with self-signed
// certificates made in the test: a first pin only after the user said yes, a changed certificate
// refused and asked about naming both, the probe's accept-any connections never reused.

#include "app/base/deployment.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_client.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_probe.h"
#include "app/sas4/s4_texts.h"
#include "tests/sas4/tls_panel.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QTest>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

// Lets the test tables keep this enum in a QVariant, which addColumn and QFETCH rely on. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(orvex::S4PanelChoice)

namespace {

// The client shows the same text for an unknown certificate and for a changed one, so both tests
// compare with this.
const QString kCertText
    = u"The panel's certificate is not valid or has changed. Sign in again so the app finds the right address."_s;

struct Probed
{
    QString base;
    std::optional<Sas4Error> error;
};

// Turns a thrown Sas4Error into a value that a test can compare. The parameters are taken by value
// because a coroutine may go on after the caller's temporaries are gone. When there is an error,
// `base` stays empty.
QCoro::Task<Probed> probing(QString typed, S4TrustAsker ask)
{
    Probed out;
    try {
        out.base = co_await probePanelAddress(typed, std::move(ask));
    } catch (const Sas4Error& e) {
        out.error = e;
    }
    co_return out;
}

// An empty result means that the read succeeded; what the panel sent is not looked at.
QCoro::Task<std::optional<Sas4Error>> readResources(std::shared_ptr<Sas4Client> client)
{
    try {
        co_await client->fetchLoginResources();
    } catch (const Sas4Error& e) {
        co_return e;
    }
    co_return std::nullopt;
}

// Records the questions and answers them as told.
struct Asker
{
    QList<S4TrustQuestion> asked;
    bool answer = true;
    // The returned function keeps a pointer to this object, so the Asker has to live until the
    // probe has finished.
    S4TrustAsker fn()
    {
        return [this](S4TrustQuestion q) -> QCoro::Task<bool> {
            asked.append(q);
            co_return answer;
        };
    }
};

// Sets the settings, language and pins that are global to the process, so a test does not depend
// on the one before it. A test that touches pins should create this first.
struct Fixture
{
    // Nothing here waits for a time-out: a gentle scale keeps a loaded machine from running into one.
    ScaledClock clock{4};
    // Keeps each JSON text that the pin store asks to have saved, oldest first.
    QStringList written;
    Fixture()
    {
        DeploymentSettings s;
        s.sas4PayloadPassphrase = u"p"_s;
        overrideDeploymentSettingsForTests(s);
        setSas4Language(u"en"_s);
        // The pins are cleared before the writer is set, so `written` starts empty.
        s4pins::clearForTests();
        s4pins::setWriter([this](const QString& json) { written << json; });
    }
    // The writer refers to this object and must not stay behind when it is gone.
    ~Fixture() { s4pins::setWriter({}); }
};

} // namespace

class TestS4Address : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("base"); // empty: throws `error`
        QTest::addColumn<QString>("error");
        // Shows several steps at once: the spaces and the fragment go, the host becomes lower
        // case, the trailing admin and API path is cut, and https is added because the host is
        // public and no scheme was typed.
        QTest::newRow("api path, case, fragment, spaces")
            << u"  Panel.Example.IQ/admin/api/index.php/api/#top "_s << u"https://panel.example.iq/"_s << QString();
        // A private address typed without a scheme starts as http, with its port kept.
        QTest::newRow("private address with a port")
            << u"192.168.1.5:8080"_s << u"http://192.168.1.5:8080/"_s << QString();
        QTest::newRow("bare 10.x") << u"10.1.2.3"_s << u"http://10.1.2.3/"_s << QString();
        // The private block ends at 172.31, so 172.32 is treated as public and gets https.
        QTest::newRow("172.32 is not private") << u"172.32.0.1"_s << u"https://172.32.0.1/"_s << QString();
        QTest::newRow("default port dropped") << u"HTTPS://host.iq:443"_s << u"https://host.iq/"_s << QString();
        QTest::newRow("other port kept, folder kept")
            << u"https://host.iq:8443/sas"_s << u"https://host.iq:8443/sas/"_s << QString();
        // A typed http stays http even for a public host. The name and password before the @ do
        // not reach the base address.
        QTest::newRow("user information and a trailing admin")
            << u"http://user:pw@Host.com/sas/admin"_s << u"http://host.com/sas/"_s << QString();
        QTest::newRow("only whole segments are cut")
            << u"https://h.com/sasadmin/"_s << u"https://h.com/sasadmin/"_s << QString();
        QTest::newRow("api in capitals") << u"https://h.com/panel/ADMIN/Api"_s << u"https://h.com/panel/"_s
                                         << QString();
        // The space inside is removed rather than refused, the query after ? is dropped, and a
        // closing slash is added.
        QTest::newRow("spaces inside, query dropped") << u"h .com/ x?y=1"_s << u"https://h.com/x/"_s << QString();
        QTest::newRow("blank") << u"   "_s << QString() << u"empty"_s;
        QTest::newRow("no host") << u"https:///x"_s << QString() << u"bad url"_s;
    }

    void normalize()
    {
        QFETCH(QString, typed);
        QFETCH(QString, base);
        QFETCH(QString, error);
        // Both outcomes are checked whichever way the call ends. A row that expects an error but
        // returns an address fails on `base`, and a row that expects an address but throws fails
        // because its `error` is empty.
        try {
            QCOMPARE(normalizePanelUrl(typed), base);
            QVERIFY(error.isEmpty());
        } catch (const PanelAddressError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void hosts()
    {
        // The 172 entries are the lowest and highest parts of the private block; 172.32 in the
        // next list lies just outside it.
        for (const char* h : {"localhost", "Box.local", "127.0.0.1", "169.254.1.1", "172.16.0.1", "172.31.9.9"})
            QVERIFY2(isLocalHost(QString::fromLatin1(h)), h);
        for (const char* h : {"172.32.0.1", "11.0.0.1", "panel.example.iq"})
            QVERIFY2(!isLocalHost(QString::fromLatin1(h)), h);
        QVERIFY(isIpLiteral(u"10.0.0.1"_s) && isIpLiteral(u"fe80::1"_s) && !isIpLiteral(u"a.b.c.d"_s));
        // For a private host the http form comes first, and both forms keep the typed port and
        // folder.
        QCOMPARE(panelUrlCandidates(u"10.0.0.1:8443/sas"_s),
            std::make_pair(u"http://10.0.0.1:8443/sas/"_s, u"https://10.0.0.1:8443/sas/"_s));
        // Port 0 stands for the https default in the key, and the host is put in lower case, so
        // different spellings share one pin.
        QCOMPARE(s4pins::keyFor(u"Panel.IQ"_s, 0), u"panel.iq:443"_s);
    }

    void decide_data()
    {
        QTest::addColumn<bool>("httpsOk");
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<bool>("httpOk");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<S4PanelChoice>("choice");
        QTest::addColumn<int>("question"); // -1: none, else the kind
        using C = S4PanelChoice;
        // The kinds are kept as numbers so that one int column can also hold -1 for no question.
        const int first = int(S4TrustQuestion::Kind::firstPin);
        const int changed = int(S4TrustQuestion::Kind::changedPin);
        const int plain = int(S4TrustQuestion::Kind::unencrypted);
        // No fingerprint means that the system trusts the certificate by itself. A fingerprint
        // next to a working https marks one that needs the user's word or a pin.
        QTest::newRow("trusted https") << true << QString() << true << u"p.iq"_s << QString() << C::https << -1;
        // A named host with a self-signed certificate stays on https even when http answers.
        QTest::newRow("self-signed, http answers too")
            << true << u"aa"_s << true << u"p.iq"_s << QString() << C::httpsPinned << first;
        // The presented fingerprint equals the pin, so the user is not asked again. In the next
        // row "bb" meets the pin "aa", and the question comes back as a changed certificate.
        QTest::newRow("self-signed, pinned already")
            << true << u"aa"_s << false << u"1.2.3.4"_s << u"aa"_s << C::httpsPinned << -1;
        QTest::newRow("certificate changed")
            << true << u"bb"_s << true << u"1.2.3.4"_s << u"aa"_s << C::httpsPinned << changed;
        // Plain http to a public host needs consent; the private host in the row after this one
        // does not.
        QTest::newRow("http only, public host")
            << false << QString() << true << u"p.iq"_s << QString() << C::http << plain;
        QTest::newRow("http only, private host")
            << false << QString() << true << u"192.168.1.2"_s << QString() << C::http << -1;
        QTest::newRow("nothing answers") << false << QString() << false << u"p.iq"_s << QString() << C::none << -1;
    }

    void decide()
    {
        QFETCH(bool, httpsOk);
        QFETCH(QString, fingerprint);
        QFETCH(bool, httpOk);
        QFETCH(QString, host);
        QFETCH(QString, pinned);
        QFETCH(S4PanelChoice, choice);
        QFETCH(int, question);
        S4ProbeResult https;
        https.ok = httpsOk;
        // Set only when the row has one, because an empty text inside the optional would still
        // count as a fingerprint.
        if (!fingerprint.isEmpty())
            https.fingerprint = fingerprint;
        S4ProbeResult http;
        http.ok = httpOk;
        const S4ProbeDecision d = decideProbe(https, http, host, 443, 80, pinned);
        QCOMPARE(d.choice, choice);
        QCOMPARE(d.question ? int(d.question->kind) : -1, question);
        // A question about a changed certificate has to carry both fingerprints, or the user could
        // not compare them.
        if (d.question && d.question->kind == S4TrustQuestion::Kind::changedPin) {
            QCOMPARE(d.question->previous, pinned);
            QCOMPARE(d.question->fingerprint, fingerprint);
        }
    }

    void probeErrors()
    {
        // Set here because this test has no Fixture and compares an English message below.
        setSas4Language(u"en"_s);
        const Sas4Error cf(u"cf"_s, 403, u"cloudflare"_s);
        const Sas4Error notSas(u"ns"_s, 404, u"not_sas"_s);
        const Sas4Error net(u"net"_s, 0, {}, true);
        // The more telling error wins whatever its position: Cloudflare as the second argument
        // beats "not SAS", and that in turn beats a network failure.
        QCOMPARE(pickProbeError(notSas, cf).kind, u"cloudflare"_s);
        QCOMPARE(pickProbeError(net, notSas).kind, u"not_sas"_s);
        QCOMPARE(pickProbeError(net, Sas4Error(u"other"_s)).message, u"net"_s);
        // With no error from either form, the result is still a network error with a text for the
        // user.
        const Sas4Error none = pickProbeError(std::nullopt, std::nullopt);
        QVERIFY(none.network);
        QCOMPARE(none.message, u"Cannot reach the SAS panel. Check the address and the internet."_s);
    }

    // Over plain http: a redirect is not followed, a "data" that is no object is no panel.
    void probeAnswers()
    {
        Fixture f;
        FakeBackend panel;
        const QString path = u"admin/api/index.php/api/resources/login"_s;
        // The three replies are used up in this order, one for each probe below. The third has its
        // status as text and must still count as a panel.
        panel.enqueue(path, FakeReply::redirect(301, "https://127.0.0.1/"));
        panel.enqueue(path, FakeReply::json(parseJson(std::string_view(R"({"status":200,"data":[]})")).value()));
        panel.enqueue(path, FakeReply::json(parseJson(std::string_view(R"({"status":"200","data":{}})")).value()));
        const S4ProbeResult redirected = QCoro::waitFor(probePanelOnce(panel.baseUrl()));
        QVERIFY(!redirected.ok);
        QCOMPARE(redirected.error->kind, u"redirect"_s);
        QCOMPARE(redirected.error->code, 301);
        const S4ProbeResult list = QCoro::waitFor(probePanelOnce(panel.baseUrl()));
        QCOMPARE(list.error->kind, u"not_sas"_s);
        QCOMPARE(list.error->message, u"This address is not a SAS4 panel."_s);
        QVERIFY(QCoro::waitFor(probePanelOnce(panel.baseUrl())).ok);
        // Three probes made three requests, so none of them tried again after a bad answer.
        QCOMPARE(panel.count(path), 3);
        // A private host that answers over http only: no question.
        Asker asker;
        // The queue is empty by now; a default reply serves however many requests the full probe
        // makes. It also leaves out "status", so the "data" object is enough.
        panel.setDefault(path, FakeReply::json(parseJson(std::string_view(R"({"data":{}})")).value()));
        const Probed probed = QCoro::waitFor(probing(panel.baseUrl(), asker.fn()));
        QCOMPARE(probed.base, panel.baseUrl());
        QVERIFY(asker.asked.isEmpty());
    }

    // A self-signed certificate is pinned only after the user said yes; then the client's own
    // connections accept it, and nothing else.
    void firstPin()
    {
        Fixture f;
        const SelfSigned identity = makeSelfSigned("127.0.0.1");
        TlsPanel tls(identity);
        // Typed without a scheme, so both forms are tried. The server speaks TLS alone, which
        // leaves https as the working form although a local host starts as http.
        const QString typed = u"127.0.0.1:"_s + QString::number(tls.port());
        const QString https = u"https://"_s + typed + u'/';

        Asker no;
        no.answer = false;
        const Probed declined = QCoro::waitFor(probing(typed, no.fn()));
        QVERIFY(declined.error);
        QCOMPARE(declined.error->kind, u"untrusted"_s);
        QCOMPARE(no.asked.size(), 1);
        QCOMPARE(int(no.asked[0].kind), int(S4TrustQuestion::Kind::firstPin));
        QCOMPARE(no.asked[0].host, u"127.0.0.1"_s);
        QCOMPARE(no.asked[0].fingerprint, certificateFingerprint(identity.certificate));
        // A refusal must leave no trace: no pin in memory and nothing handed to the writer.
        QVERIFY(s4pins::pinOf(u"127.0.0.1"_s, tls.port()).isEmpty());
        QVERIFY(f.written.isEmpty());
        QCOMPARE(tls.requests(), 1); // the probe alone reached the panel

        // The probe's accept-any connection is not reused by a client.
        auto client = Sas4Client::create({https, {}, 0});
        const auto refused = QCoro::waitFor(readResources(client));
        // Having probed the panel does not help a client: without a pin it rejects the same
        // certificate.
        QVERIFY(refused);
        QCOMPARE(refused->message, kCertText);
        QVERIFY(refused->network);

        Asker yes;
        const Probed accepted = QCoro::waitFor(probing(typed, yes.fn()));
        QCOMPARE(accepted.base, https);
        // The pin is in place when the probe returns, and it was handed to the writer once, so it
        // would outlast a restart if the writer stores it.
        QCOMPARE(s4pins::pinOf(u"127.0.0.1"_s, tls.port()), certificateFingerprint(identity.certificate));
        QCOMPARE(f.written.size(), 1);
        QVERIFY(f.written[0].contains(s4pins::keyFor(u"127.0.0.1"_s, tls.port())));
        // The empty result means success, and the count rises by one, so the client really reached
        // the panel and did so with a single request.
        const int before = tls.requests();
        QVERIFY(!QCoro::waitFor(readResources(Sas4Client::create({https, {}, 0}))));
        QCOMPARE(tls.requests(), before + 1);

        // Asked again with the pin in place: no question.
        Asker again;
        QCOMPARE(QCoro::waitFor(probing(typed, again.fn())).base, https);
        QVERIFY(again.asked.isEmpty());
    }

    // Another certificate on a pinned host and port is refused, and the probe names both; it
    // replaces the pin only when the user confirms.
    void changedCertificate()
    {
        Fixture f;
        // This certificate is never served. Its fingerprint is pinned to play the one seen
        // earlier, while the server shows another certificate with the same name.
        const SelfSigned old = makeSelfSigned("127.0.0.1");
        const SelfSigned presented = makeSelfSigned("127.0.0.1");
        TlsPanel tls(presented);
        const QString typed = u"https://127.0.0.1:"_s + QString::number(tls.port());
        s4pins::pin(u"127.0.0.1"_s, tls.port(), certificateFingerprint(old.certificate));
        // The client takes a finished base address, hence the added slash; the probe below works
        // that out from the typed form.
        const auto refused = QCoro::waitFor(readResources(Sas4Client::create({typed + u'/', {}, 0})));
        QVERIFY(refused);
        QCOMPARE(refused->message, kCertText);

        Asker no;
        no.answer = false;
        QVERIFY(QCoro::waitFor(probing(typed, no.fn())).error);
        QCOMPARE(no.asked.size(), 1);
        QCOMPARE(int(no.asked[0].kind), int(S4TrustQuestion::Kind::changedPin));
        QCOMPARE(no.asked[0].previous, certificateFingerprint(old.certificate));
        QCOMPARE(no.asked[0].fingerprint, certificateFingerprint(presented.certificate));
        // After a no, the old pin still stands, so the changed certificate goes on being refused.
        QCOMPARE(s4pins::pinOf(u"127.0.0.1"_s, tls.port()), certificateFingerprint(old.certificate));

        Asker yes;
        QCOMPARE(QCoro::waitFor(probing(typed, yes.fn())).base, typed + u'/');
        // After a yes, the new fingerprint takes the old one's place.
        QCOMPARE(s4pins::pinOf(u"127.0.0.1"_s, tls.port()), certificateFingerprint(presented.certificate));
    }

    void pinStore()
    {
        Fixture f;
        s4pins::load(u"{\"Host.IQ:8443\":\"ab\"}"_s);
        // Text that cannot be read as JSON leaves the pins loaded before it alone, as the next
        // line shows.
        s4pins::load(u"not json"_s);
        QCOMPARE(s4pins::pinOf(u"host.iq"_s, 8443), u"ab"_s);
        // Host and fingerprint are both put in lower case: this call replaces the entry loaded as
        // "Host.IQ" instead of adding a second one, and "CD" is stored as "cd". The text written
        // last therefore holds a single entry.
        s4pins::pin(u"HOST.iq"_s, 8443, u"CD"_s);
        QCOMPARE(s4pins::pinOf(u"host.iq"_s, 8443), u"cd"_s);
        QCOMPARE(f.written.last(), u"{\"host.iq:8443\":\"cd\"}"_s);
    }
};

// No widgets or images are used here, so a core application with its event loop is enough and no
// display is needed.
QTEST_GUILESS_MAIN(TestS4Address)
#include "tst_s4_address.moc"
