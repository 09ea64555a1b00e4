// The help centre against HTTP servers on 127.0.0.1: the paths and queries by language, the lists'
// failures and odd shapes as a table, and the pages over the sample help centre (the featured
// category first, a blank search, results, an article's plain text and its link).
// ORVEX_SHOTS_DIR=<folder> saves the pages in Arabic and English, light and dark.

#include "app/base/deployment.h"
#include "app/base/texts.h"
#include "app/earthlink/el_help_centre.h"
#include "app/earthlink/ui/el_help_centre_page.h"
#include "app/earthlink/ui/el_support_pieces.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/overlay_host.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/el_screen_window.h"
#include "tests/support/fake_backend.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Changes one field of a copy and installs the whole copy as the override, so the other settings
// stay as they were. The override outlasts the test, so a test that fetches has to set its own
// address first.
void pointHelpCentreAt(const QString& address)
{
    DeploymentSettings settings = deploymentSettings();
    settings.helpCentreUrl = address;
    overrideDeploymentSettingsForTests(settings);
}

// Writes through a pointer, so the target must outlive the coroutine; wait() ensures that by
// blocking while its local is being filled. Only HelpCenterUnreachable is turned into an unset
// result, and other exceptions pass through to the caller.
QCoro::Task<> catching(QCoro::Task<QList<JsonObject>> task, std::optional<QList<JsonObject>>* out)
{
    try {
        *out = co_await task;
    } catch (const HelpCenterUnreachable&) {
        out->reset();
    }
}

// None when the help centre could not be reached.
std::optional<QList<JsonObject>> wait(QCoro::Task<QList<JsonObject>> task)
{
    std::optional<QList<JsonObject>> out;
    // waitFor runs an event loop until the task ends, which lets the network replies arrive while
    // this function blocks.
    QCoro::waitFor(catching(std::move(task), &out));
    return out;
}

QStringList namesOf(const QList<JsonObject>& items, std::string_view key = "name")
{
    QStringList out;
    for (const JsonObject& item : items)
        out.append(helpItemText(item, key));
    return out;
}

// Reads the titles from the rows' accessible names, so a row that loses its accessible name fails
// these tests even if it looks right.
QStringList rowTitles(HelpPageBase* page)
{
    QStringList out;
    for (QWidget* row : page->list()->rows())
        out.append(row->accessibleName());
    return out;
}

// Points the help centre at the sample server before showing the window, so a page opened later
// reads from there. A test that wants another address must set it after building the window and
// before open().
struct Window : ElScreenWindow
{
    Window() : ElScreenWindow({.shotPrefix = u"el_help_"_s})
    {
        pointHelpCentreAt(server.baseUrl() + u"earthlink/help"_s);
        showWindow();
    }

    // Waits until a page of the given type is current and the slide has ended, because a click or
    // a picture during the slide would meet a moving page. Gives nullptr on timeout or for another
    // page type, so callers verify the result before using it.
    template <typename Page> Page* top() const
    {
        if (!QTest::qWaitFor([&] { return qobject_cast<Page*>(navigator->currentPage()) && !navigator->isSliding(); }))
            return nullptr;
        return qobject_cast<Page*>(navigator->currentPage());
    }
    HelpCenterPage* open()
    {
        [[maybe_unused]] auto pushed = navigator->push(new HelpCenterPage);
        return top<HelpCenterPage>();
    }
};

// True once the list has left its waiting state, whether it now shows items, emptiness or a
// failure; callers check which one they expect.
bool settled(HelpPageBase* page)
{
    return QTest::qWaitFor([page] { return page->list()->shown() != HelpCenterList::Shown::waiting; });
}

} // namespace

class TestElHelpCentre : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and puts back the Arabic light look, since the tests below
    // switch language and theme for the whole process.
    void cleanup() { applyScreenLook(u"ar"_s, true); }

    // Only Arabic has a locale of its own here; English and a language such as Turkish both map to
    // en-us.
    void requestsByLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::newRow("Arabic") << u"ar"_s << u"ar"_s;
        QTest::newRow("English") << u"en"_s << u"en-us"_s;
        QTest::newRow("another language reads English") << u"tr"_s << u"en-us"_s;
    }
    void requestsByLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        FakeBackend help;
        // An empty object answers whatever path is asked and reads as an empty list, so the four
        // fetches succeed and the test can look at the requests alone.
        help.setFallback(FakeReply::json(JsonObject{}));
        // This address has no trailing slash, yet the expected paths start with "hc/api", so the
        // join has to add one.
        pointHelpCentreAt(help.baseUrl() + u"hc"_s);
        // Verifies only that the help centre counted as reached; the list inside is empty.
        QVERIFY(wait(fetchHelpCategories(language)));
        QVERIFY(wait(fetchHelpSections(language, 42)));
        QVERIFY(wait(fetchHelpArticles(language, 7)));
        // The blanks around the words must be gone from the query that is sent.
        QVERIFY(wait(searchHelpArticles(language, u"  balance  "_s)));
        const QList<RecordedRequest> sent = help.requests();
        QCOMPARE(sent.size(), 4);
        const QString base = u"hc/api/v2/help_center/"_s;
        QCOMPARE(sent[0].path, base + locale + u"/categories.json"_s);
        QCOMPARE(sent[1].path, base + locale + u"/categories/42/sections.json"_s);
        QCOMPARE(sent[2].path, base + locale + u"/sections/7/articles.json"_s);
        // The search path carries no locale; the language travels in the locale query field
        // instead.
        QCOMPARE(sent[3].path, base + u"articles/search.json"_s);
        QCOMPARE(sent[3].queryValue(u"query"_s), u"balance"_s);
        QCOMPARE(sent[3].queryValue(u"locale"_s), locale);
        for (const RecordedRequest& r : sent) {
            QCOMPARE(r.method, QByteArray("GET"));
            QCOMPARE(r.queryValue(u"per_page"_s), u"100"_s);
            // Public: no EarthLink or backend credentials, no system header.
            QVERIFY(!r.hasHeader("Authorization"));
            QVERIFY(!r.hasHeader("X-Orvex-System"));
        }
    }

    // The kind column picks how the server behaves: "respond" sends the body with the status,
    // "truncate" cuts the reply, and "closed" and "unset" aim the address elsewhere. Body and
    // status mean nothing for the last three.
    void answersAndFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("names"); // {"!"}: unreachable
        const QStringList unreachable{u"!"_s};
        // The reply's order is A, F, B, and F comes out first while A and B keep their order. The
        // 7 and the null are dropped without failing the whole list.
        QTest::newRow("featured moved first, non-objects skipped")
            << u"respond"_s
            << QByteArray(
                   R"({"categories":[{"id":1,"name":"A"},7,{"id":360002237219,"name":"F"},null,{"id":2,"name":"B"}]})")
            << 200 << QStringList{u"F"_s, u"A"_s, u"B"_s};
        // The ids come as 3 and then 1 and stay that way, so the list isn't sorted by id or name.
        QTest::newRow("no featured keeps the order")
            << u"respond"_s << QByteArray(R"({"categories":[{"id":3,"name":"C"},{"id":1,"name":"A"}]})") << 200
            << QStringList{u"C"_s, u"A"_s};
        QTest::newRow("null and number names read as text")
            << u"respond"_s << QByteArray(R"({"categories":[{"id":1,"name":null},{"id":2,"name":12}]})") << 200
            << QStringList{QString(), u"12"_s};
        QTest::newRow("no list key is empty") << u"respond"_s << QByteArray(R"({"count":0})") << 200 << QStringList{};
        QTest::newRow("a list answer is empty") << u"respond"_s << QByteArray("[1,2]") << 200 << QStringList{};
        // A missing list key reads as an empty list, but a key that holds an object counts as a
        // failure.
        QTest::newRow("list key of another shape")
            << u"respond"_s << QByteArray(R"({"categories":{"a":1}})") << 200 << unreachable;
        // The body alone would be a valid empty list, so it is the status that makes this
        // unreachable.
        QTest::newRow("server error") << u"respond"_s << QByteArray(R"({"categories":[]})") << 500 << unreachable;
        QTest::newRow("not found") << u"respond"_s << QByteArray("{}") << 404 << unreachable;
        QTest::newRow("cut reply") << u"truncate"_s << QByteArray() << 0 << unreachable;
        QTest::newRow("closed port") << u"closed"_s << QByteArray() << 0 << unreachable;
        QTest::newRow("no address set") << u"unset"_s << QByteArray() << 0 << unreachable;
    }
    void answersAndFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, names);
        ScaledClock clock{100};
        FakeBackend help;
        // The closed and unset rows take the else branch as well, but the address chosen next
        // leads away from this server, so its reply isn't used.
        if (kind == u"respond"_s)
            help.setFallback(FakeReply::raw(status, body, "application/json"));
        else
            help.setFallback(FakeReply::truncate());
        // The closed row relies on nothing listening on port 9 of this machine.
        pointHelpCentreAt(kind == u"closed"_s ? u"http://127.0.0.1:9/"_s
                : kind == u"unset"_s          ? QString()
                                              : help.baseUrl());
        const std::optional<QList<JsonObject>> got = wait(fetchHelpCategories(u"en"_s));
        // The "!" marker is needed because an empty names list is itself a valid expectation: a
        // reachable help centre with nothing in it.
        if (names == QStringList{u"!"_s}) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        QCOMPARE(namesOf(*got), names);
    }

    // Walks one window through the search and then down from categories to an article and back.
    // Each step works on the page the step before left open, so the order matters.
    void browsesTheSampleHelpCentre()
    {
        // The look is set before the window exists, so the pages are built with English texts from
        // the start.
        applyScreenLook(u"en"_s, true);
        Window w;
        HelpCenterPage* page = w.open();
        QVERIFY(page);
        QVERIFY(settled(page));
        QCOMPARE(page->list()->shown(), HelpCenterList::Shown::items);
        QCOMPARE(
            rowTitles(page), (QStringList{u"Most asked questions"_s, u"Account and balance"_s, u"Subscriptions"_s}));
        // The description's markup is shown as text.
        auto* second = qobject_cast<ElCardRow*>(page->list()->rows().at(1));
        QCOMPARE(second->subtitle(), u"Deposits, transfers and invoices"_s);
        w.shoot(u"categories_en_light"_s);

        // Blanks drop the search instead of searching.
        QLineEdit* search = page->searchField()->lineEdit();
        // Setting the text from code doesn't emit textEdited, so the test submits the search
        // itself.
        search->setText(u"   "_s);
        page->submitSearch();
        QVERIFY(!page->searching());
        search->setText(u"balance"_s);
        page->submitSearch();
        // searching() has to turn true on submission, before any answer arrives; the results are
        // only read after the list has settled.
        QVERIFY(page->searching());
        QVERIFY(settled(page));
        QCOMPARE(rowTitles(page), QStringList{u"How do I top up my balance?"_s});
        w.shoot(u"search_en_light"_s);
        search->setText(u"nothing like it"_s);
        page->submitSearch();
        QVERIFY(settled(page));
        // A search that finds nothing is its own state, separate from a failure to reach the help
        // centre.
        QCOMPARE(page->list()->shown(), HelpCenterList::Shown::empty);
        QVERIFY(page->list()->findChild<ElEmptyState*>()->text() == u"No results."_s);
        // Emptying the field brings the categories back.
        search->clear();
        // clear() doesn't emit textEdited either, so the signal is emitted by hand as a user's
        // edit would do it.
        emit search->textEdited(search->text());
        QVERIFY(!page->searching());
        // Read without waiting for the list to settle, so the categories must be back at once.
        QCOMPARE(rowTitles(page).size(), 3);

        // Category, section, article.
        click(page->list()->rows().at(1));
        auto* sections = w.top<HelpSectionsPage>();
        QVERIFY(sections);
        QCOMPARE(sections->appBar()->title(), u"Account and balance"_s);
        QVERIFY(settled(sections));
        QCOMPARE(rowTitles(sections), (QStringList{u"Deposits"_s, u"Invoices"_s}));
        click(sections->list()->rows().at(0));
        auto* articles = w.top<HelpSectionArticlesPage>();
        QVERIFY(articles);
        QCOMPARE(articles->appBar()->title(), u"Deposits"_s);
        QVERIFY(settled(articles));
        click(articles->list()->rows().at(0));
        auto* article = w.top<HelpArticlePage>();
        QVERIFY(article);
        const QString body = article->findChild<QLabel*>(u"articleBody"_s)->text();
        // The entity must be decoded to a plain "&" and no tag may be left.
        QVERIFY2(body.contains(u"Affiliates & balance"_s) && !body.contains(u'<'), qPrintable(body));
        // With the plain text format the label shows any markup-like characters as they are
        // instead of rendering them.
        QCOMPARE(article->findChild<QLabel*>(u"articleBody"_s)->textFormat(), Qt::PlainText);
        QVERIFY(article->openButton());
        w.shoot(u"article_en_light"_s);
        w.navigator->pop();
        QVERIFY(w.top<HelpSectionArticlesPage>());
        w.navigator->pop();
        // The sections page stayed on the navigator's stack under the other two, which is why the
        // earlier pointer is used again below.
        QVERIFY(w.top<HelpSectionsPage>());
        // An article without an address has no button.
        click(sections->list()->rows().at(1));
        articles = w.top<HelpSectionArticlesPage>();
        // The null check comes first because settled() uses the page it is given.
        QVERIFY(articles && settled(articles));
        click(articles->list()->rows().at(0));
        article = w.top<HelpArticlePage>();
        QVERIFY(article);
        QVERIFY(!article->openButton());
    }

    void unreachableShowsTheFailure()
    {
        applyScreenLook(u"ar"_s, false);
        Window w;
        // Replaces the address the window's constructor has just set. Done before the window it
        // would be overwritten, and the page would load the sample categories.
        pointHelpCentreAt(u"http://127.0.0.1:9/"_s);
        HelpCenterPage* page = w.open();
        QVERIFY(page && settled(page));
        QCOMPARE(page->list()->shown(), HelpCenterList::Shown::failure);
        QCOMPARE(page->list()->findChild<ElEmptyState*>()->text(), u"تعذّر الوصول إلى مركز مساعدة إيرثلنك."_s);
        w.shoot(u"failure_ar_dark"_s);
    }

    // Builds a new window for each of the four looks, after the look is applied, so the pages are
    // made in that language and theme.
    void pictures()
    {
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("pictures only for review (ORVEX_SHOTS_DIR)");
        for (const QString& language : {u"ar"_s, u"en"_s}) {
            for (const bool light : {true, false}) {
                applyScreenLook(language, light);
                Window w;
                const QString look = language + (light ? u"_light"_s : u"_dark"_s);
                HelpCenterPage* page = w.open();
                QVERIFY(page && settled(page));
                w.shoot(u"categories_"_s + look);
                click(page->list()->rows().at(1));
                auto* sections = w.top<HelpSectionsPage>();
                QVERIFY(sections && settled(sections));
                w.shoot(u"sections_"_s + look);
                click(sections->list()->rows().at(0));
                auto* articles = w.top<HelpSectionArticlesPage>();
                QVERIFY(articles && settled(articles));
                click(articles->list()->rows().at(0));
                // The result isn't kept, but the call also waits for the slide to end before the
                // picture is taken.
                QVERIFY(w.top<HelpArticlePage>());
                w.shoot(u"article_"_s + look);
            }
        }
    }
};

// The tests show real widgets, so a full QApplication is needed.
QTEST_MAIN(TestElHelpCentre)
#include "tst_el_help_centre.moc"
