// The message markup of an announcement: which runs turn bold, italic or into links, the address a
// link opens (a web address without its scheme opens as https; nothing else opens), and a tap on a
// card's link reaching the URL launcher.

#include "app/admin/announcement_text.h"
#include "app/admin/ui/announcement_strip.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/url_launcher.h"

#include <QLabel>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Begins with a blank because it follows the closing quote of href directly. The colour must be
// the one markup() passes to announcementHtml.
const QString kLink = u" style=\"color:#123456; font-weight:700; text-decoration:underline;\""_s;

// The three values are filled in by one arg call, so a percent sign inside an address is not
// mistaken for a placeholder. Nothing is escaped here; callers pass the text as it should appear
// in the HTML.
QString link(const QString& address, const QString& label)
{
    return u"<a href=\"%1\"%2>%3</a>"_s.arg(address, kLink, label);
}

// Notes what it was asked to open and in which mode, and opens nothing. The two lists grow
// together, so equal positions belong to the same call.
class RecordingLauncher final : public UrlLauncher
{
public:
    QList<QUrl> asked;
    QList<LaunchMode> modes;
    bool canOpen(const QUrl&) const override { return true; }
    QCoro::Task<bool> open(QUrl url, LaunchMode mode) override
    {
        asked.append(url);
        modes.append(mode);
        co_return true;
    }
};

} // namespace

// The first two tests compare plain function results. The last one follows a link from a card's
// label to the registered launcher and so needs a widget.
class TestAnnouncementText : public QObject
{
    Q_OBJECT

private slots:
    void markup_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("html");
        const QString bold = u"<span style=\"font-weight:800;\">%1</span>"_s;
        QTest::newRow("bold word then plain words") << u"**Big** sale today"_s << bold.arg(u"Big"_s) + u" sale today"_s;
        QTest::newRow("italic") << u"a _soft_ word"_s << u"a <i>soft</i> word"_s;
        QTest::newRow("single asterisks stay") << u"*one*"_s << u"*one*"_s;
        QTest::newRow("empty underscores stay") << u"a __ b"_s << u"a __ b"_s;
        QTest::newRow("empty bold stays") << u"****"_s << u"****"_s;
        QTest::newRow("bold holds no asterisk") << u"**a*b**"_s << u"**a*b**"_s;
        // Bold starts at the first character and the address only later, so bold takes the whole
        // stretch and its content is not searched for links.
        QTest::newRow("the leftmost mark wins: bold keeps an address as text")
            << u"**see https://a.example**"_s << bold.arg(u"see https://a.example"_s);
        // The address starts before the first underscore, so _y_ inside it does not turn italic.
        QTest::newRow("an address holds its underscores")
            << u"https://a.example/x_y_z"_s << link(u"https://a.example/x_y_z"_s, u"https://a.example/x_y_z"_s);
        QTest::newRow("a bare address runs to the white space, comma included")
            << u"go https://a.example/p, now"_s
            << u"go "_s + link(u"https://a.example/p,"_s, u"https://a.example/p,"_s) + u" now"_s;
        // Bare addresses are matched in small letters only, unlike the address of a label link
        // further down.
        QTest::newRow("a bare address in capitals is text") << u"HTTPS://A.EXAMPLE"_s << u"HTTPS://A.EXAMPLE"_s;
        QTest::newRow("label link") << u"[Prices](https://a.example/p)"_s
                                    << link(u"https://a.example/p"_s, u"Prices"_s);
        QTest::newRow("label link without a scheme opens as https")
            << u"[see](example.com/x)"_s << link(u"https://example.com/x"_s, u"see"_s);
        // The part before the colon could pass for a scheme in URL syntax. It has to be read as a
        // host with a port, or this link would be refused.
        QTest::newRow("label link with a port and no scheme")
            << u"[see](example.com:8080/x)"_s << link(u"https://example.com:8080/x"_s, u"see"_s);
        QTest::newRow("label link in capitals keeps its scheme")
            << u"[see](HTTP://a.example)"_s << link(u"http://a.example"_s, u"see"_s);
        QTest::newRow("label link of another scheme is its label") << u"[mail](mailto:a@b.example)"_s << u"mail"_s;
        // The address ends at the first closing bracket, so it is "javascript:alert(1" and is
        // refused. The second bracket is left over as text after the label, giving "x)".
        QTest::newRow("label link of a script is its label") << u"[x](javascript:alert(1))"_s << u"x)"_s;
        QTest::newRow("label bold inside stays literal")
            << u"[**b**](a.example)"_s << link(u"https://a.example"_s, u"**b**"_s);
        QTest::newRow("lines") << u"one\n\n**two**"_s << u"one<br><br>"_s + bold.arg(u"two"_s);
        // Angle brackets and ampersands are escaped both outside and inside a bold run, so the
        // only tags in the result are those the markup produced.
        QTest::newRow("markup of the backend is text")
            << u"<img src=x onerror=1> & **<b>**"_s
            << u"&lt;img src=x onerror=1&gt; &amp; "_s + bold.arg(u"&lt;b&gt;"_s);
    }
    void markup()
    {
        QFETCH(QString, message);
        QFETCH(QString, html);
        QCOMPARE(announcementHtml(message, u"#123456"_s), html);
    }

    void linkAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opens"); // empty: opens nothing
        QTest::newRow("https") << u"https://example.com/a?b=1"_s << u"https://example.com/a?b=1"_s;
        QTest::newRow("http") << u"http://example.com"_s << u"http://example.com"_s;
        QTest::newRow("trimmed, no scheme") << u"  example.com/a "_s << u"https://example.com/a"_s;
        QTest::newRow("a host and port, no scheme") << u"localhost:8080/x"_s << u"https://localhost:8080/x"_s;
        // A web scheme alone is not enough: with three slashes the host is empty and nothing
        // opens.
        QTest::newRow("no host") << u"https:///path"_s << QString();
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << QString();
        QTest::newRow("file") << u"file:///etc/passwd"_s << QString();
        QTest::newRow("mail") << u"mailto:a@b.example"_s << QString();
        QTest::newRow("ftp") << u"ftp://example.com/f"_s << QString();
        // Unlike example.com/a, this one does not get https put in front of it.
        QTest::newRow("starts with http but is none") << u"httpexample.com"_s << QString();
        QTest::newRow("relative") << u"/path"_s << QString();
        QTest::newRow("blank") << u"  "_s << QString();
    }
    void linkAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, opens);
        const std::optional<QUrl> url = announcementLinkUrl(address);
        // No URL is mapped to an empty text, which is what the rows that open nothing expect.
        QCOMPARE(url ? url->toString() : QString(), opens);
    }

    void aCardsLinkOpensOutsideTheProgram()
    {
        PluginRegistry registry;
        auto launcher = std::make_unique<RecordingLauncher>();
        // The registry takes ownership in the next step, so the plain pointer is taken before the
        // move and is valid only while the registry holds the launcher.
        RecordingLauncher* seen = launcher.get();
        registry.add(std::move(launcher));
        setPluginRegistry(&registry);
        Announcement a;
        a.message = u"Read [the notes](example.com/notes) today"_s;
        AnnouncementCard card(a, {});
        // The signal is emitted directly, which tests the card's connection without needing a
        // shown window or the position of the link.
        emit card.messageLabel()->linkActivated(u"https://example.com/notes"_s);
        // The launcher's open is a coroutine started from a signal, so the test keeps polling
        // instead of expecting the call to have happened already.
        QTRY_COMPARE(seen->asked, QList<QUrl>{QUrl(u"https://example.com/notes"_s)});
        QCOMPARE(seen->modes, QList<LaunchMode>{LaunchMode::ExternalApplication});
        // Goes past the label to the card's own check: the file address is refused, and the count
        // below shows that the launcher was not asked.
        QVERIFY(!AnnouncementCard::openLink(u"file:///etc/passwd"_s));
        QCOMPARE(seen->asked.size(), 1);
        // The registry is a local object, so the global pointer to it is cleared before it goes
        // out of scope.
        setPluginRegistry(nullptr);
    }
};

QTEST_MAIN(TestAnnouncementText)
#include "tst_announcement_text.moc"
