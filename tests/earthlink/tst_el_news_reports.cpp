// EarthLink's news, reports and chat as tables: the announcements' reading and order, the seen mark
// and the menu's unseen count, the report counts across the year's turn, the chat address's
// encoding; and the news, report and chat token calls against the sample EarthLink API on 127.0.0.1.

#include "app/base/panel_json.h"
#include "app/earthlink/el_affiliates.h"
#include "app/earthlink/el_chat.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_loaders.h"
#include "app/earthlink/el_news.h"
#include "app/earthlink/el_reports.h"
#include "app/earthlink/el_texts.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The view covers the bytes of text by length, and the object is returned by value, so nothing
// refers to the buffer afterwards. Malformed text, or JSON that is not an object, throws.
JsonObject parse(const QByteArray& text)
{
    return boost::json::parse(std::string_view(text.constData(), size_t(text.size()))).as_object();
}

// Turns an EarthlinkError into nullopt plus its message. The task is taken by value so the
// coroutine frame owns it across the await; error is a plain pointer and must outlive the
// coroutine. Any other exception type passes through to the caller.
template <typename T> QCoro::Task<std::optional<T>> orNone(QCoro::Task<T> task, QString* error)
{
    try {
        co_return co_await task;
    } catch (const EarthlinkError& e) {
        *error = e.message;
    }
    co_return std::nullopt;
}

// Blocks the test on an event loop until orNone ends. The local string stands in when the caller
// wants no message, and stays valid because waitFor returns only after the coroutine has finished
// with it.
template <typename T> std::optional<T> wait(QCoro::Task<T> task, QString* error = nullptr)
{
    QString ignored;
    return QCoro::waitFor(orNone(std::move(task), error ? error : &ignored));
}

// Sets the status, plan and last refill and leaves the other fields at their defaults; nullopt
// stands for a subscriber never refilled.
ElSubscriber row(const QString& status, const QString& plan, std::optional<QDateTime> refill)
{
    ElSubscriber s;
    s.accountStatus = status;
    s.accountName = plan;
    s.lastRefill = std::move(refill);
    return s;
}

struct MemoryMark
{
    // Empty until something is marked, which is different from a stored "0".
    std::optional<QString> value;
    // Both functions capture this, so the mark must outlive the store and stay at the same
    // address. A test may also write value directly to set up a state that the store's callers
    // would not produce.
    ElNewsMarkStore store()
    {
        return {[this] { return value; }, [this](const QString& v) { value = v; }};
    }
};

} // namespace

class TestElNewsReports : public QObject
{
    Q_OBJECT

private slots:
    void readsAnnouncements_data()
    {
        // The column names have to match the names in QFETCH and QTEST below, since Qt Test looks
        // them up as text at run time.
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("misspelt key first")
            << QByteArray(R"({"announcementId":7,"announcementTtitle":"A","announcementTitle":"B"})") << 7LL << u"A"_s
            << false;
        QTest::newRow("Pascal case, text id")
            << QByteArray(R"({"AnnouncementId":"12","AnnouncementTitle":"C","AnnouncementPinnedFlag":"true"})") << 12LL
            << u"C"_s << true;
        // This row and the next hold the same entity. Without a tag the title is taken as plain
        // text and "&amp;" stays as it is; with a <b> in it the title is read as markup, so the
        // tag goes and the entity becomes "&".
        QTest::newRow("no markup keeps entities")
            << QByteArray(R"({"id":3,"title":"Fish &amp; chips"})") << 3LL << u"Fish &amp; chips"_s << false;
        QTest::newRow("markup is made plain")
            << QByteArray(R"({"id":4,"title":"<b>Fish</b> &amp; chips"})") << 4LL << u"Fish & chips"_s << false;
        // An object with no known key still gives an announcement: id 0, empty title, not pinned.
        QTest::newRow("nothing") << QByteArray("{}") << 0LL << QString() << false;
    }
    void readsAnnouncements()
    {
        QFETCH(QByteArray, row);
        const ElAnnouncement a = readElAnnouncement(parse(row));
        QTEST(a.id, "id");
        QTEST(a.title, "title");
        QTEST(a.pinned, "pinned");
    }

    void ordersPinnedThenNewest()
    {
        // The input mixes pinned and unpinned ids out of order. Pinned come first, newest id first
        // (9, 5), then the others by the same rule (12, 3), so the pinned 5 stands before the
        // newer 12.
        QList<ElAnnouncement> list;
        for (const auto& [id, pinned] : QList<std::pair<qint64, bool>>{{5, true}, {12, false}, {9, true}, {3, false}}) {
            ElAnnouncement a;
            a.id = id;
            a.pinned = pinned;
            list.append(a);
        }
        std::stable_sort(list.begin(), list.end(), &compareAnnouncements);
        QList<qint64> ids;
        for (const ElAnnouncement& a : list)
            ids.append(a.id);
        QCOMPARE(ids, (QList<qint64>{9, 5, 12, 3}));
        // Read in a worker from four rows on: the same result.
        QList<JsonObject> rows;
        for (int i = 1; i <= 5; ++i)
            rows.append(parse(QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"title":"t"})"));
        // Three rows stay under the worker's threshold and five go over it. Reading must keep the
        // incoming order on both paths: index 2 holds id 3 in each, while a newest-first sort
        // inside the reading would give 1 and 3.
        const QList<ElAnnouncement> three = QCoro::waitFor(parseAnnouncements(rows.mid(0, 3)));
        const QList<ElAnnouncement> five = QCoro::waitFor(parseAnnouncements(rows));
        QCOMPARE(three.size(), 3);
        QCOMPARE(five.size(), 5);
        QCOMPARE(five[2].id, three[2].id);
    }

    void seenMarkNeverGoesDown()
    {
        MemoryMark mark;
        // With nothing stored the mark reads as 0.
        QCOMPARE(readNewsSeenCount(mark.store()), 0);
        markNewsSeen(mark.store(), 110);
        QCOMPARE(readNewsSeenCount(mark.store()), 110);
        // A lower count than the stored one is ignored, so 110 stays.
        markNewsSeen(mark.store(), 90);
        QCOMPARE(readNewsSeenCount(mark.store()), 110);
        // Written past the store's own writer, since markNewsSeen takes a number. Text that does
        // not parse counts as no mark.
        mark.value = u"not a number"_s;
        QCOMPARE(readNewsSeenCount(mark.store()), 0);
    }

    // The sample API's 25 announcements (ids 101 to 125): the first run counts none and marks the
    // newest of the first page; after the mark is set back by two, two are new.
    void unseenCountOnTheSamplePanel()
    {
        // Declared before the sample backend, so it is destroyed after it.
        ScaledClock clock{100};
        sample::SampleBackend sample{sample::SampleBackend::Options{}};
        // The base address is read only after start has succeeded, when the backend is listening.
        QVERIFY(sample.start() != 0);
        // Created without a token; signIn below has to come before the fetches.
        auto client = EarthlinkClient::create({}, {sample.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        client->setLanguage(u"en"_s);
        // Checks that the call ended without an EarthlinkError. It tests whether the optional
        // holds a value, not what that value is.
        QVERIFY(wait(client->signIn(u"elreseller"_s, u"el123"_s)));

        const std::optional<ElAnnouncementsPage> first = wait(fetchAnnouncements(client, 0));
        QVERIFY(first);
        QCOMPARE(first->rows.size(), 20);
        QCOMPARE(first->total, 25);
        const QList<ElAnnouncement> items = QCoro::waitFor(parseAnnouncements(first->rows));
        QCOMPARE(items.first().id, 125);
        QCOMPARE(items.first().title, u"New plans & prices"_s);
        // The second argument is the start index, not a page number: 20 skips the first page's
        // rows and leaves the last 5 of 25.
        const std::optional<ElAnnouncementsPage> second = wait(fetchAnnouncements(client, 20));
        QVERIFY(second && second->rows.size() == 5);

        // Must be declared before unseen, whose store points into it.
        MemoryMark mark;
        ElNewsUnseen unseen([client] { return client; }, mark.store());
        // The counter has to be told of the token before the first recount; with an empty one it
        // counts nothing, as the last step shows.
        unseen.tokenChanged(client->token());
        QCoro::waitFor(unseen.recount());
        QCOMPARE(unseen.count(), 0);
        QCOMPARE(mark.value, std::optional<QString>(u"125"_s));
        // Moves the mark back behind the counter's back. Ids 124 and 125 are then above 123, which
        // gives 2.
        mark.value = u"123"_s;
        QCoro::waitFor(unseen.recount());
        QCOMPARE(unseen.count(), 2);
        // Signed out of EarthLink: nothing to count.
        unseen.tokenChanged(QString());
        // The count falls from 2 to 0 although the mark still stands at 123.
        QCoro::waitFor(unseen.recount());
        QCOMPARE(unseen.count(), 0);
    }

    void reportCounts_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("thisMonth");
        QTest::addColumn<qint64>("lastMonth");
        QTest::addColumn<QStringList>("renewalNames");
        // Refills on 2027-01-10 (Plus), 2026-12-20 (Turbo, Plus), 2026-01-15 (Plus), none (Economy), and
        // one without a plan on 2027-01-02.
        QTest::newRow("January counts December of the year before")
            << QDateTime(QDate(2027, 1, 20), QTime(10, 0)) << 2LL << 2LL << QStringList{u"Plus"_s, u"Turbo"_s};
        // The month before is November, which has no refills, hence 0. The refills of January 2027
        // lie after this date and the one of January 2026 is in neither month, so 2 counts only
        // the two of December.
        QTest::newRow("December") << QDateTime(QDate(2026, 12, 28), QTime(10, 0)) << 2LL << 0LL
                                  << QStringList{u"Turbo"_s, u"Plus"_s};
        // January 2027 is now last month, with the Plus refill and the one without a plan: 2
        // renewals but one name, since a row without a plan adds to the total and not to the
        // names. January 2026 must not be added to it.
        QTest::newRow("February a year on")
            << QDateTime(QDate(2027, 2, 3), QTime(10, 0)) << 0LL << 2LL << QStringList{u"Plus"_s};
    }
    void reportCounts()
    {
        QFETCH(QDateTime, now);
        // Expired rows are here on purpose: a renewal is counted by its refill date whatever the
        // status, so December's 2 includes the expired Plus row.
        const QList<ElSubscriber> rows = {
            row(u"Active"_s, u"Plus"_s, QDateTime(QDate(2027, 1, 10), QTime(9, 0))),
            row(u"Active"_s, u"Turbo"_s, QDateTime(QDate(2026, 12, 20), QTime(9, 0))),
            row(u"Expired"_s, u"Plus"_s, QDateTime(QDate(2026, 12, 21), QTime(9, 0))),
            row(u"Expired"_s, u"Plus"_s, QDateTime(QDate(2026, 1, 15), QTime(9, 0))),
            row(QString(), u"Economy"_s, std::nullopt),
            row(u"Active"_s, QString(), QDateTime(QDate(2027, 1, 2), QTime(9, 0))),
        };
        const ElReportCounts counts = countElReports(rows, now, u"en"_s);
        QTEST(counts.renewedThisMonth, "thisMonth");
        QTEST(counts.renewedLastMonth, "lastMonth");
        QTEST(countsCardNames(counts.renewalsThisMonth, counts.renewalsLastMonth), "renewalNames");
        // Plans: the rows without one are left out; statuses: an empty one counts under "—".
        QCOMPARE(counts.byPlan.first(), (ElCount{u"Plus"_s, 3}));
        // A subscriber never refilled still counts under its plan.
        QCOMPARE(countOf(counts.byPlan, u"Economy"_s), 1);
        QCOMPARE(countOf(counts.byStatus, u"—"_s), 1);
        // Every row must land in exactly one status: Active 3, Expired 2 and "—" 1 make the 6
        // rows. The plans would add up to 5, as one row has none.
        qint64 statuses = 0;
        for (const ElCount& c : counts.byStatus)
            statuses += c.count;
        QCOMPARE(statuses, rows.size());
    }

    void hierarchyText_data()
    {
        QTest::addColumn<QString>("hierarchy");
        QTest::addColumn<QString>("shown");
        // Both kinds of slash split the text, and the spaces around a part are trimmed before the
        // parts are joined with "›".
        QTest::newRow("slashes both ways") << u"Earthlink / Baghdad \\ Al-Noor"_s << u"Earthlink › Baghdad › Al-Noor"_s;
        // The leading, doubled and trailing slashes leave empty parts, and the last part is a lone
        // space that is empty once trimmed.
        QTest::newRow("empty parts dropped") << u"/A//B/ "_s << u"A › B"_s;
        QTest::newRow("none") << QString() << QString();
    }
    void hierarchyText()
    {
        QFETCH(QString, hierarchy);
        QTEST(elHierarchyText(hierarchy), "shown");
    }

    void reportsOnTheSamplePanel()
    {
        ScaledClock clock{100};
        sample::SampleBackend sample{sample::SampleBackend::Options{}};
        QVERIFY(sample.start() != 0);
        auto client = EarthlinkClient::create({}, {sample.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        QVERIFY(wait(client->signIn(u"elreseller"_s, u"el123"_s)));
        const std::optional<JsonObject> report = wait(fetchSubscriptionReport(client));
        QVERIFY(report);
        QCOMPARE(readJsonInt(*report, {"allUsers"}), std::optional<qint64>(620));
        // A numeric text is read as its number.
        QVERIFY(readJsonInt(*report, {"activeUsers"}).value_or(0) > 0);
        // The rows carry their last refill: the months' renewals the page counts agree with the
        // panel's own "renewed" figure.
        const std::optional<QList<ElSubscriber>> rows = wait(fetchAllSubscribers(client));
        QVERIFY(rows && rows->size() == 620);
        // Uses the sample world's own time, so that the page's months begin and end where the
        // panel's do.
        const ElReportCounts counts = countElReports(*rows, sample.world().now(), u"en"_s);
        // Keeps the comparison below from resting on data without renewals. Either month may
        // supply them, since early in a month the current one can still be at zero.
        QVERIFY(counts.renewedThisMonth + counts.renewedLastMonth > 0);
        QCOMPARE(readJsonInt(*report, {"renewedUsers"}), std::optional<qint64>(counts.renewedThisMonth));
        const std::optional<QList<JsonObject>> group = wait(fetchAffiliateGroup(client));
        // The account's own row first, then its group's sub-affiliates.
        QVERIFY(group && group->size() == 4);
        QCOMPARE(readJsonInt(group->at(1), {"online"}), std::optional<qint64>(21));
    }

    void chatAddress_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("address");
        // A bare host gets the https scheme and the /chat/ path. The plus must become %2B, because
        // a bare plus in this encoding means a space.
        QTest::newRow("plus and slash encoded")
            << u"chat.example.invalid"_s << u"a+b/c="_s << u"https://chat.example.invalid/chat/?token=a%2Bb%2Fc%3D"_s;
        // A host that already has a scheme and a trailing slash gives neither a second scheme nor
        // a double slash.
        QTest::newRow("space as plus") << u"https://chat.example.invalid/"_s << u"a b"_s
                                       << u"https://chat.example.invalid/chat/?token=a+b"_s;
        // The token is encoded byte by byte from UTF-8, so the one letter gives two escapes.
        QTest::newRow("UTF-8") << u"chat.example.invalid"_s << u"é"_s
                               << u"https://chat.example.invalid/chat/?token=%C3%A9"_s;
        // An empty token drops the whole query, not just its value.
        QTest::newRow("no token") << u"chat.example.invalid"_s << QString() << u"https://chat.example.invalid/chat/"_s;
    }
    void chatAddress()
    {
        QFETCH(QString, host);
        QFETCH(QString, token);
        QTEST(earthlinkChatAddress(host, token), "address");
    }

    void chatTokenOnTheSamplePanel()
    {
        ScaledClock clock{100};
        sample::SampleBackend sample{sample::SampleBackend::Options{}};
        QVERIFY(sample.start() != 0);
        auto client = EarthlinkClient::create({}, {sample.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        client->setLanguage(u"en"_s);
        QVERIFY(wait(client->signIn(u"elreseller"_s, u"el123"_s)));
        // This token holds a plus, a slash and an equals sign, the characters that the address
        // encoding above has to escape.
        QCOMPARE(wait(fetchChatToken(client)), std::optional<QString>(u"chat+elreseller/t0k="_s));
        // The handler is set after the successful call, so the count covers just the call with the
        // stale token.
        int ended = 0;
        client->onSessionEnded = [&ended] { ++ended; };
        client->setToken(u"stale"_s);
        QString error;
        // The refused call must fail with an EarthlinkError, which wait turns into nullopt and the
        // message.
        QVERIFY(!wait(fetchChatToken(client), &error));
        // In the EarthLink texts' language.
        QCOMPARE(error, arOrEn(u"تعذّر فتح المحادثة."_s, u"Could not open the chat."_s));
        // One refused call ends the session once, not again for a repeated attempt.
        QCOMPARE(ended, 1);
    }
};

// Creates the application object that waitFor's event loop needs. The moc include follows because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestElNewsReports)
#include "tst_el_news_reports.moc"
