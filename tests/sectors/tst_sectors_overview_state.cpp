// The overview of all sectors without widgets: its schedule of list and read requests on a clock the
// test moves (against a scripted server on 127.0.0.1), how a page is applied or held back, the card
// texts, and the brand, filters, towers, search and counts derived from the rows.

#include "app/base/app_foreground.h"
#include "app/base/interaction_debouncer.h"
#include "app/net/backend_client.h"
#include "app/sectors/sectors_overview_state.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/stepped_clock.h"

#include <QTest>

#include <deque>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

QString actionOf(const RecordedRequest& r)
{
    const QString field = r.field(u"action"_s);
    return field.isNull() ? r.queryValue(u"action"_s) : field;
}

// The defaults describe an online sector with 3 clients and health 90. extra is written last, so
// its values replace them, and nullptr gives a JSON null instead of removing the field.
JsonObject sector(const char* id, const char* brand, const char* towerId, const char* tower, JsonObject extra = {})
{
    JsonObject o{{"id", id}, {"brand", brand}, {"name", std::string("S") + id}, {"ip", "10.0.0.1"},
        {"tower_id", towerId}, {"tower", tower}, {"status", "online"}, {"clients", 3}, {"health", 90},
        {"checked_at", 1000}, {"frequency", 5180}};
    for (const auto& [k, v] : extra)
        o[k] = v;
    return o;
}

// The read starts at 900, before the default checked_at of 1000, so a default sector has already
// had its turn in it. now = 0 stands for a reply without a server time.
JsonObject page(JsonArray sectors, bool running = false, qint64 now = 0)
{
    return JsonObject{{"sectors", std::move(sectors)},
        {"overview", JsonObject{{"running", running}, {"done", 1}, {"total", 4}, {"started_at", 900}}}, {"now", now}};
}

// The lambdas read client and language at each call, so a test can change language between two
// pages. state is declared last and so destroyed first, while what they read still exists.
struct Fixture
{
    explicit Fixture(bool collector = false)
    {
        // Replies queued for an action go out first, one for each request; then the default takes
        // over. listPage is read when the request comes, so a change affects the next list call.
        backend.setResponder([this](const RecordedRequest& r) -> std::optional<FakeReply> {
            auto& queue = replies[actionOf(r)];
            if (!queue.empty()) {
                FakeReply reply = queue.front();
                queue.pop_front();
                return reply;
            }
            return actionOf(r) == u"overview" ? FakeReply::success(JsonObject{{"job_id", "o"}})
                                              : FakeReply::success(listPage);
        });
        client = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        state = std::make_unique<SectorsOverviewState>(
            [this] { return client; }, [this] { return language; }, collector, clock);
    }
    int count(const QString& action) const
    {
        int n = 0;
        for (const RecordedRequest& r : backend.requests())
            n += actionOf(r) == action ? 1 : 0;
        return n;
    }
    // True at once when nothing is loading, so it shows the end of a request, not that one was
    // sent; count() is for that.
    bool idle()
    {
        return QTest::qWaitFor([this] { return !state->isLoading(); }, 5000);
    }
    // The clock moves first and the state then gets one tick here, however long the step: a long
    // step is one late tick, not many.
    void tickAfter(qint64 ms)
    {
        clock.advance(std::chrono::milliseconds(ms));
        state->tick();
    }
    void apply(const JsonObject& json) { state->applyPage(SectorsPage::fromJson(json)); }

    ScaledClock appTime{100};
    SteppedClock clock{false, QDateTime(QDate(2026, 12, 1), QTime(14, 5, 37))};
    FakeBackend backend;
    QHash<QString, std::deque<FakeReply>> replies;
    JsonObject listPage = page(JsonArray{sector("1", "mikrotik", "1", "A")});
    QString language = u"en"_s;
    std::shared_ptr<BackendClient> client;
    std::unique_ptr<SectorsOverviewState> state;
};

QStringList namesOf(const SectorsOverviewState& s)
{
    QStringList out;
    for (const SectorListItem& item : s.items())
        out.append(std::holds_alternative<TowerHeading>(item) ? u"#"_s + std::get<TowerHeading>(item).towerName
                                                              : std::get<SectorRow>(item).entry.id);
    return out;
}

} // namespace

class TestSectorsOverviewState : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test, even a failed one. The foreground flag outlives the fixture, and left
    // at false it would silence the next test's schedule.
    void cleanup() { AppForeground::instance().setValue(true); }

    void scheduleOfListsAndReads()
    {
        Fixture f;
        f.state->start();
        // The read's start asks for the list again, at once or at the next tick.
        QVERIFY(QTest::qWaitFor(
            [&] {
                f.state->tick();
                return f.count(u"sectors"_s) == 2 && f.count(u"overview"_s) == 1 && !f.state->isLoading();
            },
            5000));
        QVERIFY(f.state->loaded());
        // No read running: nothing for 10 s, then the list.
        f.tickAfter(9900);
        // 9.9 s are not enough; the next 100 ms reach exactly 10 s and bring the list, so the
        // limit itself counts as due.
        QCOMPARE(f.count(u"sectors"_s), 2);
        f.tickAfter(100);
        QVERIFY(f.idle());
        QCOMPARE(f.count(u"sectors"_s), 3);
        // A read runs: the list every 1.5 s, and no new read while it runs.
        f.listPage = page(JsonArray{sector("1", "mikrotik", "1", "A")}, true);
        f.tickAfter(10000);
        QVERIFY(f.idle());
        QVERIFY(f.state->reading());
        const int lists = f.count(u"sectors"_s);
        f.tickAfter(1400);
        QCOMPARE(f.count(u"sectors"_s), lists);
        f.tickAfter(100);
        QVERIFY(f.idle());
        QCOMPARE(f.count(u"sectors"_s), lists + 1);
        // The clock has now moved 10 + 10 + 1.5 + 60 = 81.5 s since the only read request, so it
        // is the running read alone that holds back a new one.
        f.tickAfter(60000);
        QVERIFY(f.idle());
        QCOMPARE(f.count(u"overview"_s), 1);
        // The read ends: a new one 60 s after the last request, not earlier.
        f.listPage = page(JsonArray{sector("1", "mikrotik", "1", "A")}, false);
        f.tickAfter(1500);
        QVERIFY(f.idle());
        QVERIFY(!f.state->reading());
        // The 60 s are long over, so the first tick after the read is known to have ended is
        // enough, even with 1 ms.
        f.tickAfter(1);
        QVERIFY(QTest::qWaitFor([&] { return f.count(u"overview"_s) == 2; }, 5000));
        QVERIFY(f.idle());

        // Covered or in the background: nothing at all.
        const int before = int(f.backend.requests().size());
        // The two conditions are tried one at a time: covered but in the foreground, then shown
        // but in the background. 120 s is past both the 10 s and the 60 s limit.
        f.state->setShown(false);
        f.tickAfter(120000);
        AppForeground::instance().setValue(false);
        f.state->setShown(true);
        f.tickAfter(120000);
        QCOMPARE(int(f.backend.requests().size()), before);
        AppForeground::instance().setValue(true);
        f.tickAfter(0);
        QVERIFY(QTest::qWaitFor([&] { return f.count(u"overview"_s) == 3; }, 5000));
    }

    void failuresAndHeldPages()
    {
        Fixture f;
        f.replies[u"sectors"_s].push_back(FakeReply::failure(u"Server down"_s, 422));
        QCoro::waitFor(f.state->loadSectors());
        QVERIFY(!f.state->loaded());
        QCOMPARE(f.state->error(), u"Server down"_s);
        f.state->retryFirstLoad();
        QVERIFY(f.state->error().isEmpty());
        QVERIFY(f.idle());
        QVERIFY(f.state->loaded());
        // The clock stands at 14:05:37 and the seconds are cut, not rounded. The two invisible
        // characters isolate the time so that it keeps its order in right-to-left text.
        QCOMPARE(f.state->lastUpdate(), u"\u206614:05\u2069"_s);
        f.replies[u"sectors"_s].push_back(FakeReply::failure(u"Server down"_s, 422));
        QCoro::waitFor(f.state->loadSectors());
        QVERIFY(f.state->refreshFailed());
        QCOMPARE(f.state->rows().size(), 1); // the rows stay
        QCoro::waitFor(f.state->loadSectors());
        QVERIFY(!f.state->refreshFailed());

        // Two pages while scrolling: only the second, once the scrolling ends.
        f.state->debouncer().onScroll(InteractionDebouncer::Scroll::start);
        f.replies[u"sectors"_s].push_back(FakeReply::success(page(JsonArray{sector("2", "mikrotik", "1", "A")})));
        f.replies[u"sectors"_s].push_back(FakeReply::success(page(JsonArray{sector("3", "mikrotik", "1", "A")})));
        QCoro::waitFor(f.state->loadSectors());
        QCoro::waitFor(f.state->loadSectors());
        QCOMPARE(f.state->rows().first().entry.id, u"1"_s);
        // The end of the scroll applies the held page at once, with no event loop before the next
        // line. Page 3 had replaced page 2 while both were held back.
        f.state->debouncer().onScroll(InteractionDebouncer::Scroll::end);
        QCOMPARE(f.state->rows().first().entry.id, u"3"_s);
        QVERIFY(!f.state->hasHeldPage());

        // A collector who got here is refused and nothing is asked.
        Fixture c(true);
        c.state->start();
        QTest::qWait(20);
        QVERIFY(c.backend.requests().isEmpty());
        QVERIFY(c.state->refused());
        QVERIFY(!c.state->error().isEmpty());
    }

    void appliedPagesAndTheLiveLine()
    {
        Fixture f;
        // The server clock below is local + 3600, which gives the offset. The sector was read at
        // local + 3300, in the future by local time; only with the offset does it become 300 s, or
        // 5 min, ago.
        const qint64 local = f.clock.now().toSecsSinceEpoch();
        // Only UBNT: the brand switches by itself, once.
        f.apply(
            page(JsonArray{sector("1", "ubnt", "1", "A", {{"checked_at", local + 3600 - 300}})}, false, local + 3600));
        QCOMPARE(f.state->brand(), SectorBrand::ubnt);
        QCOMPARE(f.state->clockOffset(), 3600);
        QCOMPARE(f.state->liveLine(), u"Live · last read 5 min ago"_s);
        QCOMPARE(f.state->ubntCount(), 1);
        QCOMPARE(f.state->mikrotikCount(), 0);
        // A choice made by hand stands: a second page with only UBNT sectors leaves the brand on
        // MikroTik with no rows to show.
        f.state->selectBrand(SectorBrand::mikrotik);
        f.apply(page(JsonArray{sector("1", "ubnt", "1", "A")}));
        QCOMPARE(f.state->brand(), SectorBrand::mikrotik);
        QVERIFY(f.state->brandRows().isEmpty());
        QCOMPARE(f.state->clockOffset(), 0); // a page without "now"

        JsonObject reading = page(JsonArray{sector("1", "UBNT", "1", "A")}, true);
        f.apply(reading);
        QCOMPARE(f.state->liveLine(), u"Reading the sectors · 1 of 4"_s);
        QCOMPARE(f.state->mikrotikCount(), 1); // capitals count as MikroTik
        reading["overview"].as_object()["total"] = 0;
        f.language = u"ar"_s;
        f.apply(reading);
        QCOMPARE(f.state->liveLine(), u"يقرأ السكاتر…"_s);
        f.apply(page(JsonArray{sector("1", "mikrotik", "1", "A", {{"checked_at", 0}})}));
        QCOMPARE(f.state->liveLine(), u"مباشر"_s);
    }

    void sectorCards_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tone");
        // The rows also show which fact wins: busy goes before offline, and a read error goes
        // before online. busy comes as the string "1" here.
        QTest::newRow("busy") << QByteArray(R"({"busy":"1","status":"offline"})") << u"en"_s << u"Working on it now…"_s
                              << u"busy"_s;
        QTest::newRow("offline with age") << QByteArray(R"({"status":"offline","checked_at":%NOW-120})") << u"en"_s
                                          << u"Offline · last read 2 min ago"_s << u"down"_s;
        QTest::newRow("read error") << QByteArray(R"({"status":"online","read_error":"Login refused"})") << u"en"_s
                                    << u"Login refused"_s << u"down"_s;
        QTest::newRow("top with two more") << QByteArray(R"({"status":"online","checked_at":5,"top":"Noise","more":2})")
                                           << u"en"_s << u"Noise · 2 more"_s << u"warning"_s;
        // top_sev sets the tone; the row above has none and gets a warning. Arabic has a dual for
        // two, and eleven in the next row takes a singular noun.
        QTest::newRow("top with two more, Arabic")
            << QByteArray(R"({"status":"online","checked_at":5,"top":"Noise","top_sev":"critical","more":2})")
            << u"ar"_s << u"Noise · ومشكلتان أخريان"_s << u"critical"_s;
        QTest::newRow("eleven more, Arabic") << QByteArray(R"({"status":"online","checked_at":5,"top":"N","more":11})")
                                             << u"ar"_s << u"N · و11 مشكلة أخرى"_s << u"warning"_s;
        // A missing health is not treated as 0: this sector is healthy, while 64 in the next row
        // is low and critical.
        QTest::newRow("healthy without health")
            << QByteArray(R"({"status":"online","checked_at":5})") << u"en"_s << u"Healthy"_s << u"ok"_s;
        QTest::newRow("low health") << QByteArray(R"({"status":"online","checked_at":5,"health":64})") << u"en"_s
                                    << u"Low health"_s << u"critical"_s;
        QTest::newRow("one issue") << QByteArray(R"({"status":"online","checked_at":5,"issues":1})") << u"ar"_s
                                   << u"مشكلة واحدة"_s << u"warning"_s;
        QTest::newRow("one issue, English") << QByteArray(R"({"status":"online","checked_at":5,"issues":1})") << u"en"_s
                                            << u"1 issues"_s << u"warning"_s;
        QTest::newRow("read in progress")
            << QByteArray(R"({"status":"online"})") << u"en"_s << u"Reading now…"_s << u"none"_s;
        QTest::newRow("never read, Arabic")
            << QByteArray(R"({"status":"online","checked_at":0})") << u"ar"_s << u"يُقرأ الآن…"_s << u"none"_s;
    }
    void sectorCards()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, language);
        const qint64 now = 1'764'590'400;
        // Done before parsing, since the placeholder is not valid JSON. A check 120 s before now
        // gives the "2 min ago" of its row.
        entry.replace("%NOW-120", QByteArray::number(now - 120));
        const SectorFixEntry e = SectorFixEntry::fromJson(parseJson(entry)->as_object());
        const SectorRow row = buildSectorRow(e, 100, now, 0, language, now);
        QTEST(row.statusLabel, "label");
        QTEST(row.tone, "tone");
    }

    void readAgeFrequencyAndSearchKey()
    {
        const qint64 now = 1'764'590'400;
        SectorFixEntry e = SectorFixEntry::fromJson(parseJson(
            std::string_view(
                R"({"status":"online","name":"North","ip":"10.0.0.9","tower":"Hill","frequency":5180,"width":"20/40mhz-XC"})"))
                                                        ->as_object());
        // 100 s are too short for an age to be shown; the 121 s below give 121 / 60 = 2 whole
        // minutes.
        e.checkedAt = now - 100;
        QVERIFY(buildSectorRow(e, 0, now, 0, u"en"_s, now).readAge.isEmpty());
        e.checkedAt = now - 121;
        const SectorRow row = buildSectorRow(e, 0, now, 0, u"en"_s, now);
        QCOMPARE(row.readAge, u"read 2 min ago"_s);
        // The 40 comes from "20/40mhz-XC". No-break spaces keep the line in one piece, and the
        // isolates keep its order in Arabic text.
        QCOMPARE(row.frequencyLine, u"\u20665180\u00a0·\u00a040\u00a0MHz\u2069"_s);
        // Name, address, tower and frequency in lower case, joined with spaces. The search in the
        // last test finds sectors by "5180" because the frequency is part of it.
        QCOMPARE(row.searchKey, u"north 10.0.0.9 hill 5180"_s);
        // A read that started after this sector's last one: still its label, but pending.
        e.checkedAt = now - 500;
        // The sector was read 500 s ago and the read began 200 s ago, so its turn is still to
        // come. The old label stays until then.
        const SectorRow pending = buildSectorRow(e, now - 200, now, 0, u"en"_s, now);
        QVERIFY(pending.pendingInRead);
        QCOMPARE(pending.statusLabel, u"Healthy"_s);
        e.frequency = 0;
        QVERIFY(buildSectorRow(e, 0, now, 0, u"en"_s, now).frequencyLine.isEmpty());
    }

    void channelWidths_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("label");
        // With a suffix such as XC or Ceee the result is the widest number of the list, 40 or 80,
        // not the first.
        QTest::newRow("XC") << u"20/40mhz-XC"_s << u"40 MHz"_s;
        QTest::newRow("Ceee") << u"20/40/80mhz-Ceee"_s << u"80 MHz"_s;
        QTest::newRow("digits") << u"20mhz"_s << u"20 MHz"_s;
        // Here xc is not taken for such a suffix, so the first number, 20, is used. The text must
        // therefore not be lower-cased before the call.
        QTest::newRow("lower-case letters are digits") << u"20/40mhz-xc"_s << u"20 MHz"_s;
        QTest::newRow("words") << u"auto"_s << u"auto"_s;
        QTest::newRow("empty") << QString() << u"—"_s;
    }
    void channelWidths()
    {
        QFETCH(QString, width);
        QTEST(channelWidthLabel(width), "label");
    }

    void towersFiltersAndCounts()
    {
        Fixture f;
        f.apply(page(JsonArray{
            sector("1", "mikrotik", "9", "Hill", {{"health", 60}}), // needs fixing
            sector("2", "mikrotik", "", ""), // no tower
            sector("3", "mikrotik", "3", "hill", {{"health", 95}, {"issues", 1}}), // equal name, other id
            sector("4", "mikrotik", "5", "Alpha", {{"status", "offline"}, {"clients", 7}}),
            sector("5", "mikrotik", "9", "Hill", {{"read_error", "No login"}, {"health", 80}}),
            sector("6", "mikrotik", "9", "Hill", {{"health", nullptr}}),
            sector("7", "ubnt", "5", "Alpha"),
        }));
        // Alpha, then the two Hills by id, the sectors without a tower last.
        QCOMPARE(namesOf(*f.state),
            (QStringList{
                u"#Alpha"_s, u"4"_s, u"#hill"_s, u"3"_s, u"#Hill"_s, u"1"_s, u"5"_s, u"6"_s, u"#No tower"_s, u"2"_s}));
        // Three towers and the group without one. "hill" and "Hill" sort as equal names but stay
        // apart by id, 3 before 9.
        QCOMPARE(f.state->towerTallies().size(), 4);
        QCOMPARE(f.state->towerTallies()[2].needsFixing, 1);
        QCOMPARE(f.state->filterCount(SectorFilter::all), 6);
        // Sectors 1 and 3 need fixing, 4 and 5 are down, and 2 is good. Sector 6 has no health and
        // is in none of these, so the three counts add up to 5 of the 6.
        QCOMPARE(f.state->filterCount(SectorFilter::needs), 2);
        QCOMPARE(f.state->filterCount(SectorFilter::down), 2);
        QCOMPARE(f.state->filterCount(SectorFilter::good), 1);
        // The buckets add up to 6, so the sector with a null health has a place in them too.
        QCOMPARE(f.state->healthBuckets(), (std::array<int, 4>{2, 0, 1, 3}));
        QCOMPARE(f.state->onlineCount(), 5);
        // Five online sectors with 3 clients each; the 7 of the offline sector are left out.
        QCOMPARE(f.state->totalClients(), 15);
        const TowerHeading& hill = std::get<TowerHeading>(f.state->items()[4]);
        QCOMPARE(hill.countLine, u"3 sectors · 9 clients"_s);
        // The null health of sector 6 is left out of the average: 140 / 2 = 70, not 140 / 3.
        QCOMPARE(*hill.averageHealth, 70); // 60 and 80 (the read error still counts)

        // One tower selected: the counts cover it alone; the search leaves the chips' counts.
        f.state->toggleTower(u"9"_s);
        QCOMPARE(f.state->filterCount(SectorFilter::all), 3);
        QCOMPARE(f.state->visibleCount(), 3);
        // Spaces at the ends and capitals do not matter: the query finds the name S5, and the
        // heading stays above its only match.
        f.state->setQuery(u"  S5 "_s);
        QCOMPARE(namesOf(*f.state), (QStringList{u"#Hill"_s, u"5"_s}));
        QCOMPARE(f.state->filterCount(SectorFilter::all), 3);
        f.state->setQuery(u"5180"_s);
        QCOMPARE(f.state->visibleCount(), 3);
        f.state->selectFilter(SectorFilter::good);
        // Tower 9 holds 1 (needs fixing), 5 (down) and 6 (no health), so nothing is good, and the
        // heading goes with the rows.
        QVERIFY(f.state->items().isEmpty());
        f.state->selectFilter(SectorFilter::good); // again: back to all
        QCOMPARE(f.state->filter(), SectorFilter::all);
        // A selected tower that leaves the reply leaves the selection.
        f.apply(page(JsonArray{sector("2", "mikrotik", "", "")}));
        QVERIFY(f.state->selectedTowers().isEmpty());
        QVERIFY(!f.state->showsTowersBar()); // only sectors without a tower
        f.state->toggleTower(u"x"_s);
        f.state->showAllSectors();
        QVERIFY(f.state->selectedTowers().isEmpty());

        // The brand switch clears towers and filter but keeps the search.
        f.apply(page(JsonArray{sector("7", "ubnt", "5", "Alpha"), sector("1", "mikrotik", "9", "Hill")}));
        f.state->toggleTower(u"9"_s);
        f.state->selectFilter(SectorFilter::down);
        // The brand is MikroTik already, so choosing it again clears as well; no real change of
        // brand is needed.
        f.state->selectBrand(SectorBrand::mikrotik);
        QVERIFY(f.state->selectedTowers().isEmpty());
        QCOMPARE(f.state->filter(), SectorFilter::all);
        QCOMPARE(f.state->query(), u"5180"_s);
        QVERIFY(f.state->showsTowersBar()); // one real tower

        f.language = u"ar"_s;
        // Setting the query derives the items again, which brings the new language into headings
        // that were built in English.
        f.state->setQuery(QString());
        QCOMPARE(std::get<TowerHeading>(f.state->items().first()).countLine, u"سكتر واحد · 3 مشتركين"_s);
    }
};

// Nothing here draws, so an application without a GUI is enough to run the event loop.
QTEST_GUILESS_MAIN(TestSectorsOverviewState)
#include "tst_sectors_overview_state.moc"
