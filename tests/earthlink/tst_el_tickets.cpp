// EarthLink's support tickets: the readers as tables (status words and tones, replies' texts, the
// departments that may be used), the request bodies, and the six calls against the sample EarthLink
// API on 127.0.0.1 (pages of ten, a new ticket with photos, a reply, ratings).

#include "app/base/panel_json.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_tickets.h"
#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Malformed text, or JSON whose top level is not an object, throws here, so a typo in a test's
// input fails the test instead of reading as an empty ticket.
JsonObject parse(const QByteArray& text)
{
    return boost::json::parse(std::string_view(text.constData(), size_t(text.size()))).as_object();
}

// Boost.JSON writes the keys in the order they were inserted, so comparing this text checks the
// order of a body's keys as well as their values.
QByteArray written(const JsonObject& o)
{
    const std::string s = boost::json::serialize(o);
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The call's error message, or empty when it succeeded.
QCoro::Task<QString> failureOf(QCoro::Task<> task)
{
    // Only EarthlinkError becomes a message; any other exception passes on to the test. An error
    // without a text gives "(empty)", because an empty result means success to the callers.
    try {
        co_await task;
    } catch (const EarthlinkError& e) {
        co_return e.message.isEmpty() ? u"(empty)"_s : e.message;
    }
    co_return QString();
}

// The result is nullopt on an EarthlinkError, whose message goes to error. That pointer is written
// while the task runs, so it must outlive it; wait() keeps the string on its own stack until the
// task is done.
template <typename T> QCoro::Task<std::optional<T>> valueOf(QCoro::Task<T> task, QString* error)
{
    try {
        co_return co_await task;
    } catch (const EarthlinkError& e) {
        *error = e.message;
    }
    co_return std::nullopt;
}

// Runs the event loop until the call has finished, so a test can be written as plain steps. A
// failed call leaves its message in the test log and an empty optional, which each caller checks
// with QVERIFY before using the value.
template <typename T> std::optional<T> wait(QCoro::Task<T> task)
{
    QString error;
    std::optional<T> value = QCoro::waitFor(valueOf(std::move(task), &error));
    if (!value)
        qWarning() << "EarthLink call failed:" << error;
    return value;
}

// A sample backend with a client signed in to it. Each test that needs one makes its own, and
// start() must succeed before anything else is used. The observer set in start() keeps this
// object's address, so it must not be copied or moved afterwards.
struct SamplePanel
{
    ScaledClock clock{100};
    sample::SampleBackend backend{sample::SampleBackend::Options{}};
    std::shared_ptr<EarthlinkClient> client;
    QList<sample::SampleRequest> seen;

    bool start()
    {
        // A result of 0 counts as a failed start.
        if (backend.start() == 0)
            return false;
        // Set before signing in, so seen also holds the requests of the sign-in itself; tests pick
        // out their own with requestsTo().
        backend.setObserver([this](const sample::SampleRequest& r) { seen.append(r); });
        client = EarthlinkClient::create({}, {backend.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        client->setLanguage(u"en"_s);
        return QCoro::waitFor(client->signIn(u"elreseller"_s, u"el123"_s)).size() > 0;
    }
    sample::ElSampleAccount& account() { return *sample::earthlinkSampleAccount(backend.world(), u"elreseller"_s); }
    // Looks the ticket up anew on each call, so a test that asks after a request reads what that
    // request left behind.
    const sample::ElSampleTicket* ticket(int id)
    {
        return sample::earthlinkSampleTicket(backend.world(), account(), id);
    }
    // Matches on the end of the path, so callers leave out the common front part. The pointers
    // lead into seen, and the next request may make that list move its elements; use them before
    // making another call.
    QList<const sample::SampleRequest*> requestsTo(const QString& path) const
    {
        QList<const sample::SampleRequest*> out;
        for (const sample::SampleRequest& r : seen)
            if (r.path().endsWith(path))
                out.append(&r);
        return out;
    }
};

} // namespace

// Qt Test runs each private slot as a test, calling a slot ending in _data first to fill the table
// for the one it is named after. QCOMPARE and QVERIFY leave the function with a plain return when
// they fail, so they belong in these void slots and not in the coroutines above. The last three
// tests talk to a SamplePanel; the others call the readers and body builders directly.
class TestElTickets : public QObject
{
    Q_OBJECT

private slots:
    void statusWordsAndTones_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::addColumn<int>("tone");
        QTest::addColumn<bool>("closed");
        const int muted = int(TicketTone::muted);
        const int waiting = int(TicketTone::waiting);
        const int active = int(TicketTone::active);
        QTest::newRow("closed") << u"Closed"_s << u"Closed"_s << u"مغلقة"_s << muted << true;
        // The word shown differs from the input in its capitals, which proves that it comes from
        // the known words and is not just the input handed back.
        QTest::newRow("capitals and a space")
            << u"In Progress"_s << u"In progress"_s << u"قيد المعالجة"_s << waiting << false;
        QTest::newRow("open") << u"open"_s << u"Open"_s << u"مفتوحة"_s << active << false;
        QTest::newRow("new") << u"NEW"_s << u"New"_s << u"جديدة"_s << active << false;
        QTest::newRow("pending") << u"Pending"_s << u"Pending"_s << u"بانتظار الرد"_s << waiting << false;
        // Tone and closedness are separate answers: this one is muted like a closed ticket, yet
        // still passes the open filter.
        QTest::newRow("resolved is not closed") << u"Resolved"_s << u"Resolved"_s << u"محلولة"_s << muted << false;
        // A status outside the known words is shown as it came in both languages, but it still
        // gets a tone: waiting here, active for "Escalated" below.
        QTest::newRow("unknown, waiting")
            << u"Pending reply"_s << u"Pending reply"_s << u"Pending reply"_s << waiting << false;
        // This one is not a known word either, yet it counts as closed and so moves to the closed
        // filter.
        QTest::newRow("unknown, contains closed")
            << u"ClosedByCustomer"_s << u"ClosedByCustomer"_s << u"ClosedByCustomer"_s << muted << true;
        QTest::newRow("unknown, active") << u"Escalated"_s << u"Escalated"_s << u"Escalated"_s << active << false;
        // No status at all reads as an active, open ticket with no word to show.
        QTest::newRow("empty") << QString() << QString() << QString() << active << false;
    }
    void statusWordsAndTones()
    {
        QFETCH(QString, status);
        QTEST(ticketStatusWord(status, u"en"_s), "english");
        QTEST(ticketStatusWord(status, u"ar"_s), "arabic");
        QTEST(int(ticketStatusTone(status)), "tone");
        // For the empty status the key is left out altogether, so that row tests a ticket without
        // a status rather than one with an empty text.
        JsonObject row;
        if (!status.isEmpty())
            row["status"] = jsonString(status);
        QTEST(isTicketClosed(row), "closed");
        // The closed and open filters must be exact opposites, so that each ticket is in one of
        // them and never in both or neither.
        QCOMPARE(ticketPassesFilter(row, TicketFilter::closed), isTicketClosed(row));
        QCOMPARE(ticketPassesFilter(row, TicketFilter::open), !isTicketClosed(row));
        QVERIFY(ticketPassesFilter(row, TicketFilter::all));
    }

    void replyTexts_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        // A body of only spaces does not count as a text, so the reader goes on to the next key.
        QTest::newRow("blank body, then message")
            << QByteArray(R"({"body":" ","message":"Done","date":"1/2/2026"})") << u"Done"_s << u"1/2/2026"_s;
        // Tags are removed and entities decoded, so &amp; becomes a plain &. A reply without a
        // date gives an empty one.
        QTest::newRow("markup made plain")
            << QByteArray(R"({"responseBody":"<p>Fixed &amp; tested</p>"})") << u"Fixed & tested"_s << QString();
        QTest::newRow("misspelt key") << QByteArray(R"({"replay":"ok then","createdAt":"x"})") << u"ok then"_s
                                      << u"x"_s;
        // With none of the usual text keys, the strings found are joined by line breaks in their
        // order. "ab" is too short to be kept and the number 5 is not a string, which leaves two
        // lines.
        QTest::newRow("other keys, short ones left out")
            << QByteArray(R"({"who":"ab","note":"A longer sentence","n":5,"more":"Second line"})")
            << u"A longer sentence\nSecond line"_s << QString();
        QTest::newRow("nothing") << QByteArray(R"({"id":3})") << QString() << QString();
    }
    void replyTexts()
    {
        QFETCH(QByteArray, reply);
        QTEST(ticketReplyText(parse(reply)), "text");
        QTEST(ticketReplyDate(parse(reply)), "date");
    }

    void ticketReaders()
    {
        // The id and the rating come as strings here, and both must still be read. canRate is the
        // string "false", which is not the same as the JSON value false.
        const JsonObject t = parse(R"({"id":"77","ticketBody":"<b>Hi</b> there","ticketSummary":"plain",
            "responses":[{"body":"a reply"},"not a map",{"message":"two"}],"ticketRating":"4.5","canRate":"false"})");
        QCOMPARE(ticketNumberText(t), u"77"_s);
        QCOMPARE(ticketBodyText(t), u"Hi there"_s);
        QCOMPARE(ticketSummaryText(t), u"plain"_s);
        // Every entry counts; only maps are replies.
        QCOMPARE(ticketReplyCount(t), 3);
        QCOMPARE(ticketReplies(t).size(), 2);
        QCOMPARE(ticketRating(t), 4.5);
        // Only exactly false refuses a rating.
        QVERIFY(ticketCanRate(t));
        QVERIFY(!ticketCanRate(parse(R"({"canRate":false})")));
        // The texts the list stored win over the HTML.
        QCOMPARE(ticketBodyText(parse(R"({"_body":"kept","ticketBody":"<b>x</b>"})")), u"kept"_s);
        // "responses" that is not a list reads as none.
        QCOMPARE(ticketReplyCount(parse(R"({"responses":"3"})")), 0);

        // Zero gives the bare word without a number, and one has its own English form; the Arabic
        // label uses the same word for 1 and 4.
        for (const auto& [n, en, ar] : QList<std::tuple<int, QString, QString>>{
                 {0, u"Replies"_s, u"الردود"_s}, {1, u"1 Reply"_s, u"1 رد"_s}, {4, u"4 Replies"_s, u"4 رد"_s}}) {
            QCOMPARE(ticketRepliesLabel(n, u"en"_s), en);
            QCOMPARE(ticketRepliesLabel(n, u"ar"_s), ar);
        }
        // A whole rating is written without decimals, while a half keeps its one.
        QCOMPARE(ticketRatingText(4), u"4"_s);
        QCOMPARE(ticketRatingText(4.5), u"4.5"_s);
        // The stars are whole, so 3.6 gives 4, and an unrated ticket starts with none.
        QCOMPARE(initialStars(3.6), 4);
        QCOMPARE(initialStars(0), 0);
    }

    void openableDepartmentsAndKinds()
    {
        // Only the first department survives. The second has no kind left once its refused one is
        // gone, the third is refused itself although its kind 4 is not, and the fourth has no list
        // of kinds.
        const QList<JsonObject> departments = {
            parse(R"({"name":"Tech","departmentId":"3","subCategories":[{"id":1,"name":"a"},
                {"id":2,"name":"b","canOpenTicket":false},{"id":5,"name":"c","canOpenTicket":"false"}]})"),
            parse(R"({"name":"Only closed kind","subCategories":[{"id":3,"canOpenTicket":false}]})"),
            parse(R"({"name":"Closed","canOpenTicket":false,"subCategories":[{"id":4}]})"),
            parse(R"({"name":"Not a list","subCategories":{"id":6}})"),
        };
        const QList<JsonObject> offered = openableDepartments(departments);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(ticketItemName(offered[0]), u"Tech"_s);
        // Kind 2 is dropped for its real false; kind 5 stays because its "false" is a string. The
        // order is kept, so "c" comes second.
        const QList<JsonObject> kinds = openableTicketKinds(offered[0]);
        QCOMPARE(kinds.size(), 2);
        QCOMPARE(ticketItemName(kinds[1]), u"c"_s);
        // The kind's own department first, else the department's, else 0.
        QCOMPARE(ticketDepartmentIdFor(offered[0], parse(R"({"departmentId":9})")), 9);
        QCOMPARE(ticketDepartmentIdFor(offered[0], kinds[0]), 3);
        QCOMPARE(ticketDepartmentIdFor(parse("{}"), kinds[0]), 0);
    }

    void rateCriteria()
    {
        // The first entry mixes numbers and numeric strings, and its min of 0 must be kept rather
        // than replaced by the default. The second has an unreadable max and no min or id, so it
        // falls back to id 0 and the range 1 to 5.
        const QList<RateCriterion> read
            = rateCriteriaOf({parse(R"({"id":"7","min":0,"max":"3","name":" Speed "})"), parse(R"({"max":"x"})")});
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].id, 7);
        QCOMPARE(read[0].min, 0);
        QCOMPARE(read[0].max, 3);
        QCOMPARE(read[0].name, u"Speed"_s);
        QCOMPARE(read[1].id, 0);
        QCOMPARE(read[1].min, 1);
        QCOMPARE(read[1].max, 5);
        // None given: one unnamed criterion of id 0.
        const QList<RateCriterion> none = rateCriteriaOf({});
        QCOMPARE(none.size(), 1);
        QCOMPARE(none[0].id, 0);
        QCOMPARE(none[0].max, 5);
    }

    void requestBodies()
    {
        // The one text is repeated under four keys, and the order of the keys is part of the
        // check.
        QCOMPARE(written(ticketResponseBody(12, u"Thanks"_s)),
            QByteArray(
                R"({"TicketID":12,"ResponseBody":"Thanks","Response":"Thanks","Body":"Thanks","Comment":"Thanks"})"));
        // An empty comment leaves the Comment key out. The 4 stands under three keys and again
        // inside Rates, next to the criterion's id 3.
        QCOMPARE(written(ticketRatingBody(12, QString(), 3, 4)),
            QByteArray(
                R"({"TicketID":12,"RateID":3,"Rate":4,"Rating":4,"Value":4,"Rates":[{"RateID":3,"Id":3,"Value":4,"Rate":4}]})"));
        // A criterion id of 0 is still sent, and a given comment goes between Value and Rates.
        QCOMPARE(written(ticketRatingBody(12, u"ok"_s, 0, 5)),
            QByteArray(
                R"({"TicketID":12,"RateID":0,"Rate":5,"Rating":5,"Value":5,"Comment":"ok","Rates":[{"RateID":0,"Id":0,"Value":5,"Rate":5}]})"));

        // Both kinds of slash separate folders on every platform, and the last of either wins:
        // "mixed/dir\x.jpeg" gives "x.jpeg".
        for (const auto& [path, name] : QList<std::pair<QString, QString>>{{u"/tmp/a/b.jpg"_s, u"b.jpg"_s},
                 {u"C:\\Users\\me\\shot 1.jpg"_s, u"shot 1.jpg"_s}, {u"mixed/dir\\x.jpeg"_s, u"x.jpeg"_s},
                 {u"bare.jpg"_s, u"bare.jpg"_s}})
            QCOMPARE(ticketPhotoFileName(path), name);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString photo = dir.filePath(u"one.jpg"_s);
        QFile f(photo);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("jpeg") == 4);
        // Closing writes out the buffered four bytes before the form is built from the file.
        f.close();
        // The same photo is given twice on purpose: both must arrive as parts of their own, with
        // nothing merged.
        const MultipartForm form = ticketForm({u"Subj"_s, u"Desc"_s, 32, 3, {photo, photo}});
        QStringList names;
        // Files are noted with a colon and texts with an equals sign, so one comparison checks the
        // kind, name, content and order of all the parts.
        for (const MultipartForm::Part& p : form.parts)
            names << (p.isFile ? p.name + u':' + p.fileName : p.name + u'=' + p.text);
        QCOMPARE(names,
            (QStringList{u"TicketSummary=Subj"_s, u"Summary=Subj"_s, u"TicketBody=Desc"_s, u"Body=Desc"_s,
                u"CategoryID=32"_s, u"SubCategoryID=32"_s, u"TicketCategoryID=32"_s, u"DepartmentID=3"_s,
                u"Attachments:one.jpg"_s, u"Attachments:one.jpg"_s}));
        // No content type of its own.
        QVERIFY(form.parts.last().contentType.isEmpty());
        // A missing photo makes building the form throw, rather than being left out quietly.
        QVERIFY_THROWS_EXCEPTION(EarthlinkError, ticketForm({u"s"_s, u"d"_s, 1, 1, {dir.filePath(u"gone.jpg"_s)}}));
    }

    // 23 sample tickets in pages of ten: the fields as decimal text, the plain texts added, the total.
    void pagesOfTen()
    {
        SamplePanel panel;
        QVERIFY(panel.start());
        QList<JsonObject> rows;
        for (const qint64 start : {0, 10, 20}) {
            const std::optional<ElListPage> page = wait(fetchTickets(panel.client, start));
            QVERIFY(page);
            QCOMPARE(page->total, std::optional<qint64>(23));
            // rows does not hold this page yet, so its size is added here. After the first two
            // pages 10 and 20 of 23 rows are read and more must follow; the third brings 3,
            // reaches 23 and must be the end.
            QVERIFY(!elPageEnds(kTicketPageSize, page->rows.size(), rows.size() + page->rows.size(), page->total)
                == (start < 20));
            rows += page->rows;
            const sample::SampleRequest* sent = panel.requestsTo(u"ticket/all"_s).last();
            QCOMPARE(sent->text(u"StartIndex"), QString::number(start));
            QCOMPARE(sent->text(u"RowCount"), u"10"_s);
        }
        QCOMPARE(rows.size(), 23);
        // Each row carries its plain texts, HTML made plain once.
        const JsonObject& first = rows.first();
        QVERIFY(first.contains("_body") && first.contains("_summary"));
        QVERIFY(!ticketBodyText(first).contains(u'<'));
        QVERIFY(ticketBodyText(first).contains(u"drops every evening"_s));
    }

    // A new ticket with two photos is listed first and keeps its photos; a photo that is gone sends
    // nothing; a closed kind is refused by the panel with its message.
    void newTicketWithPhotos()
    {
        SamplePanel panel;
        QVERIFY(panel.start());
        const std::optional<QList<JsonObject>> departments = wait(fetchTicketCategories(panel.client));
        QVERIFY(departments);
        const QList<JsonObject> offered = openableDepartments(*departments);
        QCOMPARE(offered.size(), 2);
        const JsonObject kind = openableTicketKinds(offered[1]).first();

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList photos;
        // On Linux the second name is one file with a real backslash in it. The name sent is cut
        // at that backslash, so the panel receives "slash.jpg".
        for (const QString& name : {u"first.jpg"_s, u"back\\slash.jpg"_s}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // photos holds 0 and then 1 names here, so the files are 1000 and 1001 bytes long and
            // can be told apart. Each is closed, and so written out, when f ends with its round of
            // the loop.
            f.write(QByteArray(1000 + photos.size(), 'x'));
            photos << f.fileName();
        }
        NewTicket ticket{u"Line down"_s, u"Since this morning"_s, readJsonInt(kind, {"id"}).value_or(0),
            ticketDepartmentIdFor(offered[1], kind), photos};
        QCOMPARE(QCoro::waitFor(failureOf(createTicket(panel.client, ticket))), QString());
        // The panel puts the newest ticket first. This reference leads into its list, so it is
        // last used before the next createTicket, which could change that list.
        const sample::ElSampleTicket& made = panel.account().tickets.first();
        QCOMPARE(made.summary, u"Line down"_s);
        QCOMPARE(made.department, u"Accounts & billing"_s);
        QCOMPARE(made.photos.size(), 2);
        QCOMPARE(made.photos[0].fileName, u"first.jpg"_s);
        QCOMPARE(made.photos[0].size, 1000);
        QCOMPARE(made.photos[1].fileName, u"slash.jpg"_s);
        const std::optional<ElListPage> page = wait(fetchTickets(panel.client, 0));
        QVERIFY(page);
        QCOMPARE(ticketNumberText(page->rows.first()), QString::number(made.id));
        QVERIFY(!ticketCanRate(page->rows.first()));

        // The number of requests is taken before the failing call. If it is the same afterwards,
        // the missing photo stopped the call before anything reached the panel.
        const qsizetype sent = panel.requestsTo(u"ticket/new"_s).size();
        ticket.photos << dir.filePath(u"gone.jpg"_s);
        QVERIFY(!QCoro::waitFor(failureOf(createTicket(panel.client, ticket))).isEmpty());
        QCOMPARE(panel.requestsTo(u"ticket/new"_s).size(), sent);

        // The missing photo has to go first, or the call would fail on it again and never get as
        // far as the panel's refusal.
        ticket.photos.clear();
        ticket.kindId = 33;
        ticket.departmentId = 3;
        QCOMPARE(
            QCoro::waitFor(failureOf(createTicket(panel.client, ticket))), u"This kind of ticket cannot be opened."_s);
    }

    void replyAndRatings()
    {
        SamplePanel panel;
        QVERIFY(panel.start());
        const std::optional<ElListPage> page = wait(fetchTickets(panel.client, 0));
        QVERIFY(page);
        // Gives the id of the first ticket with this status on the first page only, or 0 when
        // there is none, which the check below turns into a failure.
        auto find = [&](const QString& status) -> qint64 {
            for (const JsonObject& row : page->rows)
                if (readJsonString(row, {"status"}) == status)
                    return readJsonInt(row, {"id"}).value_or(0);
            return 0;
        };
        const qint64 closed = find(u"Closed"_s);
        const qint64 fresh = find(u"New"_s);
        QVERIFY(closed > 0 && fresh > 0);

        QCOMPARE(QCoro::waitFor(failureOf(postTicketResponse(panel.client, closed, u"Still down"_s))), QString());
        const sample::ElSampleTicket* t = panel.ticket(int(closed));
        QCOMPARE(t->replies.last().text, u"Still down"_s);
        // A reply reopens it.
        QCOMPARE(t->status, u"Open"_s);

        // Two criteria are rated 5 and 3, and the ticket's rating becomes their mean, (5 + 3) / 2
        // = 4. The reply above has already set the ticket to Open, yet it can still be rated,
        // while the New one is refused.
        QCOMPARE(QCoro::waitFor(failureOf(postTicketRating(panel.client, closed, u"quick"_s, 1, 5))), QString());
        QCOMPARE(QCoro::waitFor(failureOf(postTicketRating(panel.client, closed, u"quick"_s, 2, 3))), QString());
        QCOMPARE(panel.ticket(int(closed))->rating, 4.0);
        QCOMPARE(panel.ticket(int(closed))->ratingComment, u"quick"_s);
        QCOMPARE(QCoro::waitFor(failureOf(postTicketRating(panel.client, fresh, QString(), 1, 5))),
            u"This ticket can be rated once it is resolved."_s);

        const std::optional<QList<JsonObject>> rates = wait(fetchTicketRates(panel.client));
        QVERIFY(rates);
        // The sample panel has two criteria; the second, with id 2, is the one that was rated 3
        // above.
        const QList<RateCriterion> criteria = rateCriteriaOf(*rates);
        QCOMPARE(criteria.size(), 2);
        QCOMPARE(criteria[1].id, 2);
        QCOMPARE(criteria[1].max, 5);
    }
};

// Runs the tests under a QCoreApplication, which gives the event loop the calls need without a
// display. The moc file is included below because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestElTickets)
#include "tst_el_tickets.moc"
