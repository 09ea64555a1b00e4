// The paged-list controller against a scripted EarthLink on 127.0.0.1: where a list ends, the next
// page's start, the near-end trigger, a failed page kept as the footer until a retry or a refresh,
// and a refresh that supersedes a load still running.

#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_paged_list.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QUrlQuery>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The client's base path joined with the call's own path, as the fake backend records it. It must
// follow any change to the path in fetchPage, or starts() finds no requests.
const QString kPath = u"api/reseller/prepaycard/all"_s;

// The client is taken by value, so the coroutine frame keeps it alive until the answer comes, even
// when the list that asked is gone.
QCoro::Task<ElListPage> fetchPage(std::shared_ptr<EarthlinkClient> client, qint64 start, int rowCount)
{
    auto task = client->postForm(u"prepaycard/all"_s, JsonObject{{"StartIndex", start}, {"RowCount", rowCount}});
    const JsonValue answer = co_await task;
    co_return elListPageOf(answer);
}

// A panel of `size` cards; "totalCount" only when `withTotal`; failures and delays by start index.
struct Panel
{
    // Members are destroyed in reverse order: the client goes before the backend it talks to, and
    // the clock goes last.
    ScaledClock clock{100};
    FakeBackend el;
    std::shared_ptr<EarthlinkClient> client;
    // The responder reads the fields from here on at each request, so a test can change them
    // between two loads.
    int size = 120;
    bool withTotal = true;
    // Keyed by start index and used up by the first request that matches, so asking for the same
    // page again succeeds.
    QSet<qint64> failOnce;
    QHash<qint64, std::chrono::milliseconds> delayOnce;
    // A tag in every row, to tell the answers of two loads apart.
    QString tag = u"a"_s;

    // The responder captures this, so a Panel must stay where it was built and not be copied or
    // moved.
    Panel()
    {
        client = EarthlinkClient::create(u"el-token"_s, {el.baseUrl() + u"api/reseller/"_s, nullptr});
        client->setLanguage(u"en"_s);
        el.setResponder([this](const RecordedRequest& r) -> std::optional<FakeReply> {
            const QUrlQuery form(QString::fromUtf8(r.body));
            const qint64 start = form.queryItemValue(u"StartIndex"_s).toLongLong();
            const int count = form.queryItemValue(u"RowCount"_s).toInt();
            // remove returns true only when the start was in the set, which tests and clears it in
            // one step. The refusal returns before the delay is looked up, so a delay for the same
            // start is kept for the next request.
            if (failOnce.remove(start)) {
                return FakeReply::json(
                    parseJson(std::string_view(R"({"isSuccessful":false,"responseMessage":"Page refused"})")).value());
            }
            JsonArray items;
            // Stops at the panel's size: start 100 with 50 rows of 120 gives 100 to 119, and a
            // start at or past the size gives an empty page.
            for (qint64 i = start; i < std::min<qint64>(size, start + count); ++i)
                items.push_back(JsonObject{{"serialNumber", QString(tag + QString::number(i)).toStdString()}});
            JsonObject value{{"itemsList", items}};
            if (withTotal)
                value["totalCount"] = size;
            FakeReply reply = FakeReply::json(JsonObject{{"isSuccessful", true}, {"value", value}});
            // The rows are built before the delay is applied, so a late reply carries the tag that
            // was set when it was made. The entry is erased after its value has been used.
            if (const auto d = delayOnce.find(start); d != delayOnce.end()) {
                reply = reply.after(*d);
                delayOnce.erase(d);
            }
            return reply;
        });
    }

    ElPageLoader loader(int rowCount = 50)
    {
        // The lambda is not a coroutine itself; it hands copies to fetchPage, so a running load
        // does not depend on the lambda's captures.
        return [client = client, rowCount](qint64 start) { return fetchPage(client, start, rowCount); };
    }

    // Lists the start indexes in the order the requests came in, refused ones included, which is
    // how the tests show what was asked and what was not.
    QList<qint64> starts() const
    {
        QList<qint64> out;
        for (const RecordedRequest& r : el.requestsTo(kPath))
            out.append(QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(u"StartIndex"_s).toLongLong());
        return out;
    }
};

// On a timeout the macro records the failure and returns from this helper alone; the calling test
// goes on to its next check.
void settle(ElPagedList& list)
{
    QTRY_VERIFY_WITH_TIMEOUT(!list.loading(), 5000);
}

// Gives an empty string when the key is missing or not text; i must be a valid row index.
QString serialAt(const ElPagedList& list, int i)
{
    const JsonValue* v = member(list.rows().at(i), "serialNumber");
    return v && v->is_string() ? QString::fromStdString(std::string(v->get_string())) : QString();
}

} // namespace

class TestElPagedList : public QObject
{
    Q_OBJECT

private slots:
    void ends_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("pageRows");
        QTest::addColumn<int>("held");
        QTest::addColumn<qint64>("total"); // -1: none
        QTest::addColumn<bool>("ends");
        QTest::newRow("full page short of the total") << 50 << 50 << 50 << qint64(120) << false;
        // A page shorter than asked ends the list even though 120 held is far from the stated
        // total of 500.
        QTest::newRow("short page") << 50 << 20 << 120 << qint64(500) << true;
        QTest::newRow("empty page") << 50 << 0 << 100 << qint64(-1) << true;
        // The total ends the list here, which saves a further request that would come back empty.
        QTest::newRow("total reached by a full page") << 50 << 50 << 100 << qint64(100) << true;
        // Without a total a full page proves nothing, so the list stays open.
        QTest::newRow("full page, no total") << 50 << 50 << 100 << qint64(-1) << false;
        // Page size 0 means the whole list comes in one call, so any answer is the last.
        QTest::newRow("one call") << 0 << 300 << 300 << qint64(-1) << true;
    }

    void ends()
    {
        QFETCH(int, pageSize);
        QFETCH(int, pageRows);
        QFETCH(int, held);
        QFETCH(qint64, total);
        QFETCH(bool, ends);
        QCOMPARE(elPageEnds(pageSize, pageRows, held, total < 0 ? std::nullopt : std::optional<qint64>(total)), ends);
    }

    // The first answer alone: its rows, its total (the rows' number without one) and the end.
    void firstPage_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("withTotal");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("reachedEnd");
        QTest::newRow("120 with a total") << 120 << true << 50 << qint64(120) << false;
        // The missing total is taken from the rows, so 50 held of 50 counts as the end, although
        // the panel has 120 and elPageEnds alone would leave a full page without a total open.
        QTest::newRow("full page without a total takes its rows") << 120 << false << 50 << qint64(50) << true;
        QTest::newRow("short first page") << 20 << true << 50 << qint64(20) << true;
        QTest::newRow("nothing") << 0 << true << 50 << qint64(0) << true;
        QTest::newRow("one call") << 120 << true << 0 << qint64(120) << true;
    }

    void firstPage()
    {
        QFETCH(int, size);
        QFETCH(bool, withTotal);
        QFETCH(int, pageSize);
        QFETCH(qint64, total);
        QFETCH(bool, reachedEnd);
        Panel panel;
        panel.size = size;
        panel.withTotal = withTotal;
        // For page size 0 the loader asks for 1000 rows, more than the panel has. The 300 is the
        // distance from the end, in pixels, within which scrolling loads the next page.
        ElPagedList list(panel.loader(pageSize > 0 ? pageSize : 1000), {pageSize, 300});
        list.start();
        // start marks the list as loading before it returns, so the footer can show it without a
        // turn of the event loop.
        QVERIFY(list.loading());
        QCOMPARE(list.footer(0), ElListFooter::loading);
        settle(list);
        QCOMPARE(list.rows().size(), std::min(size, pageSize > 0 ? pageSize : 1000));
        QCOMPARE(list.total(), std::optional<qint64>(total));
        QCOMPARE(list.reachedEnd(), reachedEnd);
        // The footer's index is the one just after the last row held.
        QCOMPARE(list.footer(list.rows().size()), size == 0 ? ElListFooter::empty : ElListFooter::gap);
    }

    // 50 + 50 + 20 of 120: each page starts at the rows held, only near the end, one at a time.
    void pagesToTheEnd()
    {
        Panel panel;
        ElPagedList list(panel.loader(), {50, 300});
        int changes = 0;
        connect(&list, &ElPagedList::changed, &list, [&changes] { ++changes; });
        list.start();
        settle(list);
        QVERIFY(changes >= 2);

        list.onScrolled(100, 1000); // 900 px from the end
        QCOMPARE(panel.starts(), (QList<qint64>{0}));
        // 1000 - 701 leaves 299 px, just inside the 300, so the next page is asked for.
        list.onScrolled(701, 1000);
        QVERIFY(list.loading());
        list.onScrolled(1000, 1000); // dropped: a page is on its way
        // A plain start while a page is loading asks for nothing either; the list of starts at the
        // end would show a second 50.
        list.start();
        settle(list);
        QCOMPARE(list.rows().size(), 100);
        QVERIFY(!list.reachedEnd());

        list.onScrolled(2000, 2000);
        settle(list);
        QCOMPARE(list.rows().size(), 120);
        QCOMPARE(serialAt(list, 119), u"a119"_s);
        QVERIFY(list.reachedEnd());
        list.onScrolled(2400, 2400);
        // Without true, start leaves a list that already has its rows alone, and scrolling past
        // the end adds no request.
        list.start();
        QVERIFY(!list.loading());
        QCOMPARE(panel.starts(), (QList<qint64>{0, 50, 100}));
    }

    // A refused page stays as the footer with the rows before it; scrolling asks nothing until a
    // retry (the failed page again) or a refresh (from the start).
    void failedPage()
    {
        Panel panel;
        ElPagedList list(panel.loader(), {50, 300});
        list.start();
        settle(list);
        panel.failOnce = {50};
        list.onScrolled(1000, 1000);
        settle(list);
        QCOMPARE(list.error(), u"Page refused"_s);
        QCOMPARE(list.rows().size(), 50);
        QCOMPARE(list.footer(50), ElListFooter::error);
        // The error itself blocks further loading, so scrolling cannot repeat a refused request
        // over and over.
        QVERIFY(!list.canLoadMore());
        list.onScrolled(1000, 1000);
        QCOMPARE(panel.starts(), (QList<qint64>{0, 50}));

        // The error is cleared at once, before the reply, and the same start is asked again: 50
        // rows are held, so 50 appears twice in the starts.
        list.retry();
        QVERIFY(list.error().isEmpty());
        settle(list);
        QCOMPARE(list.rows().size(), 100);
        QCOMPARE(panel.starts(), (QList<qint64>{0, 50, 50}));

        panel.failOnce = {0};
        // Makes starts() count from this point on.
        panel.el.clearRequests();
        // The forced start drops the held rows right away, so the refusal leaves an empty list
        // with the error at index 0.
        list.start(true);
        QVERIFY(list.rows().isEmpty());
        settle(list);
        QCOMPARE(list.footer(0), ElListFooter::error);
        list.retry(); // nothing held: from the start
        settle(list);
        QCOMPARE(panel.starts(), (QList<qint64>{0, 0}));
        QCOMPARE(list.rows().size(), 50);
        QVERIFY(list.error().isEmpty());
    }

    // A refresh while a page is on its way starts again at once; the older reply, when it comes,
    // changes nothing.
    void refreshSupersedes()
    {
        Panel panel;
        ElPagedList list(panel.loader(), {50, 300});
        list.start();
        settle(list);
        // Holds back only the second page, so it is still on its way when the refresh asks for the
        // first.
        panel.delayOnce.insert(50, 3000ms);
        panel.tag = u"late"_s;
        bool lateDone = false;
        // Captures by reference, so the lambda and the locals must outlive the coroutine; the wait
        // for lateDone below sees to that before the test returns.
        auto late = [&]() -> QCoro::Task<void> {
            co_await list.load();
            lateDone = true;
        };
        detach(late());
        // Waits until the backend has the second request, so the refresh overtakes a load that is
        // really running.
        QVERIFY(panel.el.waitForRequests(2));

        panel.tag = u"fresh"_s;
        int resets = 0;
        connect(&list, &ElPagedList::rowsReset, &list, [&resets] { ++resets; });
        QCoro::waitFor(list.refresh());
        QCOMPARE(resets, 1);
        QCOMPARE(list.rows().size(), 50);
        QCOMPARE(serialAt(list, 0), u"fresh0"_s);
        // The checks after this mean something only once the old load has ended. Had its rows been
        // added, the list would hold 100.
        QTRY_VERIFY_WITH_TIMEOUT(lateDone, 5000);
        QCOMPARE(list.rows().size(), 50);
        QCOMPARE(serialAt(list, 49), u"fresh49"_s);
        QVERIFY(!list.loading());
        QCOMPARE(panel.starts(), (QList<qint64>{0, 50, 0}));
    }

    // The page closes while its request runs: the reply finds nothing to change.
    void pageClosedMidLoad()
    {
        Panel panel;
        panel.delayOnce.insert(0, 500ms);
        // Allocated by hand so that it can be deleted while its load is still waiting.
        auto* list = new ElPagedList(panel.loader(), {50, 300});
        auto task = list->load();
        QVERIFY(panel.el.waitForRequests(1));
        delete list;
        // The task is held outside the list and must still run to its end, without touching the
        // deleted object.
        QCoro::waitFor(task);
        QCOMPARE(panel.starts(), (QList<qint64>{0}));
    }
};

// A core application is enough here: the list needs an event loop but no GUI.
QTEST_GUILESS_MAIN(TestElPagedList)
#include "tst_el_paged_list.moc"
