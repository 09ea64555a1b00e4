// The EarthLink ledgers' logic against panels on 127.0.0.1: the statement's signs and fields, its
// query in order with the deposit password kept out of every log line, a password refusal that
// brings the gate back, the pages of 50; the prepaid cards needed, their rows, labels and lines; the
// activity log's kinds, day keys, labels and icons as tables; the records pages' requests, search
// and name fill.

#include "app/earthlink/el_activity.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_prepaid_needed.h"
#include "app/earthlink/el_record_pages.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_statement.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_prepaid_needed_page.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QTest>
#include <QUrlQuery>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// For literals written in this file: the parse result is used unchecked, and text that isn't a
// JSON object throws.
JsonObject parsed(const char* text)
{
    return parseJson(std::string_view(text))->as_object();
}

// The envelope of a successful answer; the code under test reads what is in "value".
FakeReply elValue(const JsonValue& value)
{
    return FakeReply::json(JsonObject{{"isSuccessful", true}, {"value", value}});
}

// The envelope of a refusal. The message is what the states later give back from error().
FakeReply elRefusal(const QString& message, int status = 400)
{
    return FakeReply::json(
        JsonObject{{"isSuccessful", false}, {"error", jsonString(message)}, {"value", nullptr}}, status);
}

const QString kStatementPath = u"api/reseller/affiliate/deposit/accountStatement"_s;

// Members are built in this order because each needs the one before it: the client takes the
// server's address and the session takes the client. The client's base ends in api/reseller/, so
// the paths checked below start with it.
struct Panel
{
    ScaledClock clock{10};
    FakeBackend server;
    std::shared_ptr<EarthlinkClient> client
        = EarthlinkClient::create(u"el-token"_s, {server.baseUrl() + u"api/reseller/"_s, nullptr});
    EarthlinkSession session{std::make_shared<MemoryElHost>(), client};
};

// totalCount stays 500 however many rows are sent, so the end of the list can only show through a
// page shorter than 50.
FakeReply statementPage(int rows)
{
    JsonArray items;
    for (int i = 0; i < rows; ++i)
        items.push_back(JsonObject{{"date", "2026-11-30T10:00:00"}, {"operation", "Refill"}, {"withdrawal", 35000}});
    return elValue(JsonObject{{"itemsList", items}, {"totalCount", 500}});
}

// Takes the loader, the results and the flag by reference, so the caller's locals must live until
// done is true. An EarthlinkError becomes text in error; done is set either way, so the caller's
// wait ends on a refusal too.
QCoro::Task<> readRecords(const ElRecordLoader& loader, std::shared_ptr<EarthlinkClient> client, int start,
    QString password, QList<JsonObject>& rows, QString& error, bool& done)
{
    try {
        auto reading = loader(std::move(client), start, std::move(password));
        rows = co_await reading;
    } catch (const EarthlinkError& e) {
        error = e.message;
    }
    done = true;
}

// Turns the end of a task into a flag that qWaitFor can watch. QCoro tasks start running when
// called, so done may already be true when this returns.
QCoro::Task<> await(QCoro::Task<> task, bool& done)
{
    co_await task;
    done = true;
}

// Catches nothing: if the read fails for good, done stays false and the caller's wait runs out.
QCoro::Task<> readStatement(
    std::shared_ptr<EarthlinkClient> client, QString password, int start, QList<ElStatementEntry>& rows, bool& done)
{
    auto reading = fetchAccountStatement(std::move(client), std::move(password), start);
    rows = co_await reading;
    done = true;
}

// Every message logged while it lives.
class LogCapture
{
public:
    // Old lines are cleared before the handler goes in, so lines() holds only messages logged from
    // here on. The list is static and shared, so only one capture may live at a time.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // Returns a copy made under the lock, so the caller can go through it while logging continues.
    static QStringList lines()
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Qt's message handler is a plain function without a context pointer, which is why the lines
    // are static. It can be called from several threads, hence the lock, and it passes nothing on
    // to the previous handler.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append(message);
    }
    QtMessageHandler m_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

} // namespace

class TestElLedgers : public QObject
{
    Q_OBJECT

private slots:
    // Set once for the whole class; the tests that check Arabic pass the language to the function
    // instead.
    void initTestCase() { setEarthlinkUiLanguage(u"en"_s); }

    // The amount is the deposit minus the withdrawal, and the sign of the result picks the title
    // when the row names no operation.
    void statementSigns_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("title");
        QTest::newRow("deposit") << uR"({"Deposit": 25000})"_s << qint64(25000) << u"+25,000 د.ع"_s << u"Deposit"_s;
        // The number arrives as text with a comma and must still be read. The minus shown is
        // U+2212, not a hyphen.
        QTest::newRow("withdrawal") << uR"({"withdrawal": "5,000"})"_s << qint64(-5000) << u"\u22125,000 د.ع"_s
                                    << u"Withdrawal"_s;
        // Zero counts as the positive side: it gets a plus sign and the deposit title.
        QTest::newRow("neither") << u"{}"_s << qint64(0) << u"+0 د.ع"_s << u"Deposit"_s;
        // 1000 − 4000 gives −3000. The row's own operation is used as the title instead of the one
        // from the sign.
        QTest::newRow("both, net out") << uR"({"deposit": 1000, "Withdrawal": 4000, "Operation": "Transfer"})"_s
                                       << qint64(-3000) << u"\u22123,000 د.ع"_s << u"Transfer"_s;
        // 5,000,000,000 doesn't fit in 32 bits, so the amount must stay a qint64 from parsing to
        // display.
        QTest::newRow("beyond 32 bits") << uR"({"deposit": 5000000000})"_s << qint64(5'000'000'000)
                                        << u"+5,000,000,000 د.ع"_s << u"Deposit"_s;
    }
    void statementSigns()
    {
        QFETCH(QString, row);
        QFETCH(qint64, amount);
        QFETCH(QString, shown);
        QFETCH(QString, title);
        const ElStatementEntry e = ElStatementEntry::fromJson(parseJson(row.toStdString())->as_object());
        QCOMPARE(e.amount, amount);
        QCOMPARE(statementAmountText(e.amount), shown);
        QCOMPARE(statementTitle(u"en"_s, e), title);
    }

    void readsAMovement()
    {
        const ElStatementEntry e = ElStatementEntry::fromJson(
            parsed(R"({"Date": "2026-11-30T22:10:00", "UserId": "ali.k", "Balance": "1,250,000", "Note": " cash "})"));
        // The time is 22:10, so a shift of two hours or more on reading would move the movement to
        // 1 December.
        QCOMPARE(e.date->date(), QDate(2026, 11, 30));
        QCOMPARE(e.user, u"ali.k"_s);
        QCOMPARE(e.balance, std::optional<qint64>(1'250'000));
        QCOMPARE(e.note, u"cash"_s);
        QCOMPARE(statementTitle(u"ar"_s, ElStatementEntry::fromJson(parsed(R"({"withdrawal": 1})"))), u"سحب"_s);
        // A missing balance is unset, not zero, so the two can be told apart.
        QVERIFY(!ElStatementEntry::fromJson(parsed("{}")).balance);
    }

    void statementQueryInOrderAndOutOfTheLog()
    {
        Panel panel;
        // A broken answer first: the read is tried again and its failure is logged.
        panel.server.enqueue(kStatementPath, FakeReply::truncate());
        panel.server.setDefault(kStatementPath, statementPage(3));
        // Capturing starts before the read, so the failure of the first try is among the lines.
        LogCapture log;
        bool done = false;
        QList<ElStatementEntry> rows;
        auto reading = readStatement(panel.client, u"s3cr3t-pw"_s, 50, rows, done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
        QCOMPARE(rows.size(), 3);
        // The cut reply and the retry make at least two requests.
        QVERIFY(panel.server.count(kStatementPath) >= 2);
        const RecordedRequest sent = panel.server.last();
        QCOMPARE(sent.method, QByteArray("GET"));
        // The field order is part of the check, and filters without a value are still sent, as
        // empty fields.
        QCOMPARE(sent.query.toString(QUrl::FullyDecoded),
            u"DepositPassword=s3cr3t-pw&StartIndex=50&RowCount=50&Query=&OperationType=&fromDate=&toDate="_s);
        // The failure was logged, but neither the password nor the path went into a log line.
        QVERIFY(!log.lines().isEmpty());
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(u"s3cr3t-pw"_s), qPrintable(line));
            QVERIFY2(!line.contains(u"accountStatement"_s), qPrintable(line));
        }
    }

    // Follows one state from the first gate through two pages, a password refusal and a second
    // entry to another kind of refusal. Each part starts from the rows and password the part
    // before left behind.
    void aPasswordRefusalBringsTheGateBack()
    {
        Panel panel;
        panel.server.setDefault(kStatementPath, statementPage(50));
        // The state asks a function for the client, and it shares the session that keeps the
        // deposit password.
        ElStatementState state([&] { return panel.client; }, &panel.session);
        QVERIFY(state.gateShown());
        bool done = false;
        auto empty = await(state.answerGate(QString()), done);
        // An empty answer ends without suspending, so done is true with no waiting, and nothing is
        // sent.
        QVERIFY(done);
        QCOMPARE(panel.server.count(kStatementPath), 0);

        done = false;
        auto answered = await(state.answerGate(u"4321"_s), done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        // The password is kept in the session, so load() needs no password of its own for the next
        // page.
        QCOMPARE(panel.session.keptDepositPassword(), u"4321"_s);
        QCOMPARE(state.rows().size(), 50);
        // A full page of 50 says nothing about the end, so more rows may follow.
        QVERIFY(!state.reachedEnd());

        // The next page starts at the rows held; a short page is the end.
        panel.server.setDefault(kStatementPath, statementPage(49));
        done = false;
        auto next = await(state.load(), done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        // StartIndex is the number of rows held, 50. The 49 that come back make 99, and because 49
        // is less than a page the end is reached.
        QCOMPARE(panel.server.last().queryValue(u"StartIndex"_s), u"50"_s);
        QCOMPARE(state.rows().size(), 99);
        QVERIFY(state.reachedEnd());

        panel.server.setDefault(kStatementPath, elRefusal(u"The deposit Password is incorrect."_s));
        done = false;
        // load(true) still sends a request although the end was reached; the refusal that comes
        // back shows it.
        auto refused = await(state.load(true), done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        QVERIFY(state.gateShown());
        // The refused password is forgotten, or the next load would send it again. The message
        // stays in error() while the rows are cleared.
        QCOMPARE(panel.session.keptDepositPassword(), QString());
        QCOMPARE(state.error(), u"The deposit Password is incorrect."_s);
        QVERIFY(state.rows().isEmpty());

        // Any other refusal keeps the rows and the password.
        panel.server.setDefault(kStatementPath, statementPage(50));
        done = false;
        // The refusal closed the gate, so the password has to be given again before there are rows
        // to keep.
        auto again = await(state.answerGate(u"4321"_s), done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        panel.server.setDefault(kStatementPath, elRefusal(u"Try later"_s));
        done = false;
        auto failing = await(state.load(), done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        QVERIFY(!state.gateShown());
        QCOMPARE(state.rows().size(), 50);
        QCOMPARE(state.error(), u"Try later"_s);
    }

    void prepaidRowsFromEachShape_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rows");
        // itemsList wins over items, and members that aren't objects are skipped, so two of the
        // three count.
        QTest::newRow("itemsList") << uR"({"itemsList": [{"a": 1}, 2, {"b": 2}], "items": [{}]})"_s << 2;
        // A null itemsList counts as absent, and the reader moves on to items.
        QTest::newRow("items when itemsList is null") << uR"({"itemsList": null, "items": [{"a": 1}]})"_s << 1;
        // With neither known key the first member that holds a list is used, whatever its name;
        // the number before it is passed over.
        QTest::newRow("the first list member") << uR"({"count": 3, "plans": [{"a": 1}, {"b": 1}, {"c": 1}]})"_s << 3;
        QTest::newRow("no list") << uR"({"count": 3})"_s << 0;
        QTest::newRow("a bare list") << uR"([{"a": 1}, "x"])"_s << 1;
        QTest::newRow("a text") << uR"("nothing")"_s << 0;
    }
    void prepaidRowsFromEachShape()
    {
        QFETCH(QString, answer);
        QFETCH(int, rows);
        // Parsing gives a whole value rather than an object here, because an answer may also be a
        // bare list or a text.
        QCOMPARE(prepaidNeededRows(*parseJson(answer.toStdString())).size(), rows);
    }

    void prepaidLabelsAndLines()
    {
        // Known field names are matched in any case: "Needed" here and "needed" in the row below
        // get the same label.
        QCOMPARE(prepaidFieldLabel(u"en"_s, u"Needed"_s), u"Cards needed"_s);
        QCOMPARE(prepaidFieldLabel(u"ar"_s, u"accountCost"_s), u"سعر البطاقة"_s);
        // An unknown name is split where a capital follows a small letter and isn't translated.
        // "ABCValue" below has no such place and stays whole.
        QCOMPARE(prepaidFieldLabel(u"ar"_s, u"lastOrderDate"_s), u"last Order Date"_s);
        QCOMPARE(prepaidFieldLabel(u"en"_s, u"ABCValue"_s), u"ABCValue"_s);

        // The row mixes shown and hidden fields: names, index, id, "paid", nested values and null
        // must not become lines. The remaining five keep their order in the row.
        const JsonObject row = parsed(R"({"accountName": "  ", "Name": " Fiber 35 ", "accountIndex": 3,
            "accountId": 9, "paid": 1, "count": 7, "needed": 3, "accountCost": "5,000", "cost": 5000,
            "extra": {"a": 1}, "list": [1], "none": null, "active": true})");
        // accountName is only blanks, so the title falls through to Name, with its blanks trimmed.
        QCOMPARE(prepaidNeededTitle(row), u"Fiber 35"_s);
        QCOMPARE(prepaidNeededTitle(parsed(R"({"name": "  "})")), u"—"_s);
        const QList<PrepaidLine> lines = prepaidNeededLines(u"en"_s, row);
        QStringList shown;
        for (const PrepaidLine& l : lines)
            shown << l.label + u'=' + l.value;
        // The text "5,000" is shown as it came, while the number 5000 gets separators and the
        // currency. The last line is worked out from the row: 3 cards needed × 5,000 = 15,000.
        QCOMPARE(shown,
            (QStringList{u"Expiring, need renewal=7"_s, u"Cards needed=3"_s, u"Card price=5,000"_s, u"cost=5,000 IQD"_s,
                u"active=true"_s, u"Cost of needed=15,000 IQD"_s}));
        // The flag sets the computed total apart from the lines that come straight from the row.
        QVERIFY(lines.last().cost);
        // Without a card price there is no cost line.
        QCOMPARE(prepaidNeededLines(u"ar"_s, parsed(R"({"needed": 3})")).size(), 1);
    }

    void prepaidFailureReplacesTheRows()
    {
        Panel panel;
        const QString path = u"api/reseller/home/PrepaidNeeded"_s;
        panel.server.setDefault(path, elValue(JsonObject{{"items", JsonArray{JsonObject{{"accountName", "A"}}}}}));
        ElPrepaidNeededState state([&] { return panel.client; });
        // Before the first load rows() is unset, which differs from a loaded but empty list.
        QVERIFY(!state.rows());
        bool done = false;
        auto first = await(state.load(), done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        QCOMPARE(state.rows()->size(), 1);
        panel.server.setDefault(path, elRefusal(u"Not now"_s));
        done = false;
        auto second = await(state.load(), done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        QCOMPARE(state.error(), u"Not now"_s);
    }

    // Maps a category word to the filter it belongs to. Case doesn't matter, but the whole word
    // must match, so "deposits" has no kind and falls under all.
    void activityKindsAndDays_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("kind");
        // Enum values travel through the table as int, so they need no meta-type declaration.
        QTest::newRow("admin") << u"Admin"_s << int(ActivityLogFilter::login);
        QTest::newRow("user") << u"USER"_s << int(ActivityLogFilter::users);
        QTest::newRow("deposit") << u"deposit"_s << int(ActivityLogFilter::money);
        QTest::newRow("card") << u"PrepayCard"_s << int(ActivityLogFilter::cards);
        QTest::newRow("affiliate") << u"affiliate"_s << int(ActivityLogFilter::cards);
        QTest::newRow("plural is no kind") << u"deposits"_s << int(ActivityLogFilter::all);
    }
    void activityKindsAndDays()
    {
        QFETCH(QString, category);
        QFETCH(int, kind);
        QCOMPARE(int(activityCategoryKind(category)), kind);
        // The filter reads the category trimmed, so a trailing space still counts.
        ElAuditRow row;
        row.category = category + u"  "_s;
        // Every category must be visible under its own kind; the one without a kind is checked
        // under all, where it has to show too.
        QCOMPARE(activityShownUnder(ActivityLogFilter(kind), row), true);
        // Under money only a money row may show, which proves that the filter also leaves rows
        // out.
        QCOMPARE(activityShownUnder(ActivityLogFilter::money, row), kind == int(ActivityLogFilter::money));
    }

    void activityDayKeysAndTimes()
    {
        QCOMPARE(activityDayKey(u"2024-05-01T10:23:45"_s), u"2024/05/01"_s);
        // Both the T and the blank between date and time are accepted. Text that isn't a full
        // date, like "01/05", comes back as it is.
        QCOMPARE(activityDayKey(u"2024-05-01 09:00"_s), u"2024/05/01"_s);
        QCOMPARE(activityDayKey(u"01/05"_s), u"01/05"_s);
        QCOMPARE(activityTimeOf(u"2024-05-01T10:23:45"_s), u"10:23"_s);
        // A stamp without a time part is returned whole instead of as an empty text.
        QCOMPARE(activityTimeOf(u"2024-05-01"_s), u"2024-05-01"_s);
        // "refrenceRecord" is the key the reader looks for; spelling it another way here would
        // leave the reference unread.
        const ElAuditRow r = ElAuditRow::fromJson(parsed(R"({"eventCategory": " Deposit ", "userId": "u1",
            "refrenceRecord": "R-9", "eventDate": "2024-05-01T10:23:45"})"));
        QCOMPARE(r.category, u"Deposit"_s);
        QCOMPARE(r.user, u"u1"_s);
        QCOMPARE(r.reference, u"R-9"_s);
    }

    // The label depends on the sub-category alone, while the icon takes both: the sub-category
    // decides where it is known, and otherwise the category does.
    void activityLabelsAndIcons_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<int>("tone");
        QTest::newRow("failed before login")
            << u"Admin"_s << u"admin_failedlogin"_s << u"Failed sign-in"_s << u"محاولة دخول فاشلة"_s
            << int(ActivityGlyph::failed) << int(ActivityTone::error);
        QTest::newRow("sign-in") << u"Admin"_s << u"admin_login"_s << u"Signed in"_s << u"تسجيل دخول"_s
                                 << int(ActivityGlyph::login) << int(ActivityTone::accent);
        // The sub-category comes in capitals and must still find its label and icon.
        QTest::newRow("refill, any case")
            << u"User"_s << u"USER_REFILL_PREPAY"_s << u"Refill with a card"_s << u"تجديد بكارت"_s
            << int(ActivityGlyph::refill) << int(ActivityTone::success);
        QTest::newRow("extend") << u"User"_s << u"user_extended"_s << u"Extended 24 h"_s << u"تمديد 24 ساعة"_s
                                << int(ActivityGlyph::extend) << int(ActivityTone::warning);
        QTest::newRow("create") << u"User"_s << u"user_create_test"_s << u"Test user"_s << u"مستخدم تجربة"_s
                                << int(ActivityGlyph::create) << int(ActivityTone::success);
        QTest::newRow("plan") << u"User"_s << u"user_changeaccounttype"_s << u"Plan changed"_s << u"تغيير الباقة"_s
                              << int(ActivityGlyph::plan) << int(ActivityTone::accent);
        // This event has a label but no icon of its own, so the glyph and tone come from the User
        // category.
        QTest::newRow("edit by its category")
            << u"User"_s << u"USER_EDIT"_s << u"Subscriber edited"_s << u"تعديل مشترك"_s << int(ActivityGlyph::users)
            << int(ActivityTone::accent);
        QTest::newRow("transfer") << u"Deposit"_s << u"deposit_transfer"_s << u"Balance transfer"_s << u"تحويل رصيد"_s
                                  << int(ActivityGlyph::money) << int(ActivityTone::warning);
        QTest::newRow("cards") << u"PrepayCard"_s << u"prepaycard_changeaffiliate"_s << u"Cards moved to an affiliate"_s
                               << u"نقل كارتات إلى وكيل"_s << int(ActivityGlyph::cards) << int(ActivityTone::accent);
        // An unknown event shows its own words in both languages, with the underscores turned into
        // blanks, and gets the grey look.
        QTest::newRow("unknown keeps its words")
            << u"System"_s << u"user_unlock_device"_s << u"user unlock device"_s << u"user unlock device"_s
            << int(ActivityGlyph::other) << int(ActivityTone::grey);
    }
    void activityLabelsAndIcons()
    {
        QFETCH(QString, category);
        QFETCH(QString, sub);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        QFETCH(int, glyph);
        QFETCH(int, tone);
        QCOMPARE(activityEventLabel(u"en"_s, sub), english);
        QCOMPARE(activityEventLabel(u"ar"_s, sub), arabic);
        const ActivityLook look = activityEventIcon(category, sub);
        QCOMPARE(int(look.glyph), glyph);
        QCOMPARE(int(look.tone), tone);
    }

    // What each records page asks EarthLink for: the method, path and fields in order; the start
    // index only where the list has pages, the deposit password only where it needs one.
    void recordsRequests_data()
    {
        // The page number is an index into the configs array in recordsRequests(), so the rows
        // here and the order there have to change together.
        QTest::addColumn<int>("page");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fields");
        QTest::newRow("errors") << 0 << QByteArray("POST") << u"api/reseller/userlog/all"_s
                                << u"StartIndex=50&RowCount=50"_s;
        QTest::newRow("phones") << 1 << QByteArray("GET") << u"api/reseller/support/phones"_s << QString();
        // The password holds an "&" and a blank, so a loader that didn't encode it would send a
        // broken field.
        QTest::newRow("orders") << 2 << QByteArray("GET") << u"api/reseller/prepaycard/order/list"_s
                                << u"DepositPassword=p&ss 1"_s;
        QTest::newRow("card prices") << 3 << QByteArray("GET") << u"api/reseller/prepaycard/prices/forreseller"_s
                                     << QString();
    }
    void recordsRequests()
    {
        QFETCH(int, page);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, fields);
        const ElRecordsConfig configs[]
            = {errorsRecordsPage(), phonesRecordsPage(), ordersRecordsPage(), cardPricesRecordsPage()};
        const ElRecordsConfig& config = configs[page];
        Panel panel;
        // Only the expected path gets this answer, so a loader that asks elsewhere won't come back
        // with the one row.
        panel.server.setDefault(path, elValue(JsonObject{{"itemsList", JsonArray{JsonObject{{"name", "a"}}}}}));
        QList<JsonObject> rows;
        QString error;
        bool done = false;
        // Each loader is given the start index and the password; those that have no use for them
        // must leave them out of the request.
        auto reading = readRecords(config.loader, panel.client, 50, u"p&ss 1"_s, rows, error, done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
        QCOMPARE(error, QString());
        QCOMPARE(rows.size(), 1);
        const RecordedRequest sent = panel.server.last();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.path, path);
        // A GET carries its fields in the address and a POST in a form body, so the source depends
        // on the method.
        const QUrlQuery sentFields = method == "GET" ? sent.query : QUrlQuery(QString::fromUtf8(sent.body));
        QStringList pairs;
        // The values are compared decoded, so the password's own "&" shows up as typed in the
        // joined text.
        for (const auto& [key, value] : sentFields.queryItems(QUrl::FullyDecoded))
            pairs << key + u'=' + value;
        QCOMPARE(pairs.join(u'&'), fields);
    }

    // A query matches if it is found inside a top-level text, number or truth value, in any case
    // and without its outer blanks. For example "12" matches because count is 120.
    void recordsSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        // A query of only blanks filters nothing out.
        QTest::newRow("empty") << u"  "_s << true;
        QTest::newRow("a number as text") << u"12"_s << true;
        QTest::newRow("case and blanks") << u"  KARRADA "_s << true;
        QTest::newRow("a truth value") << u"true"_s << true;
        // Lists and objects inside the row aren't searched, so words that occur only there don't
        // match.
        QTest::newRow("inside a list") << u"hidden"_s << false;
        QTest::newRow("inside an object") << u"deep"_s << false;
        // A null isn't treated as the word "null", so searching for that word doesn't bring up
        // rows with empty fields.
        QTest::newRow("a null") << u"null"_s << false;
        QTest::newRow("nowhere") << u"zayouna"_s << false;
    }
    void recordsSearch()
    {
        QFETCH(QString, query);
        QFETCH(bool, matches);
        const JsonObject row = parsed(R"({"name": "Karrada Net", "count": 120, "paid": true, "note": null,
            "items": ["hidden"], "owner": {"name": "deep"}})");
        QCOMPARE(recordMatchesQuery(row, query), matches);
    }

    // The errors' rows get the subscriber's name by their user name in any case; a row that has a
    // name of its own keeps it, and a subscriber without a name gives none.
    void recordsNameFill_data()
    {
        QTest::addColumn<QString>("row");
        // An empty expected name means that the row must end up without a usable displayName.
        QTest::addColumn<QString>("name");
        QTest::newRow("by user name, any case") << uR"({"userName": "EL1002"})"_s << u"Ali Hasan"_s;
        QTest::newRow("a null name is none") << uR"({"userName": "el1002", "displayName": null})"_s << u"Ali Hasan"_s;
        QTest::newRow("its own name stays") << uR"({"userName": "el1002", "displayName": "Ali"})"_s << u"Ali"_s;
        QTest::newRow("a nameless subscriber") << uR"({"userName": "el1003"})"_s << QString();
        // The row's user name is the number 1004 and the subscriber's id the text "1004"; they are
        // compared as text.
        QTest::newRow("a number user name") << uR"({"userName": 1004})"_s << u"Numbered"_s;
        QTest::newRow("no user name") << uR"({"errorCode": "691"})"_s << QString();
    }
    void recordsNameFill()
    {
        QFETCH(QString, row);
        QFETCH(QString, name);
        // The second subscriber gets an id but no name, for the row that checks that a match alone
        // fills nothing in.
        QList<ElSubscriber> subscribers(3);
        subscribers[0].userId = u"el1002"_s;
        subscribers[0].displayName = u"Ali Hasan"_s;
        subscribers[1].userId = u"el1003"_s;
        subscribers[2].userId = u"1004"_s;
        subscribers[2].displayName = u"Numbered"_s;
        // The key for the user name comes from the errors page's own configuration, so this test
        // follows that page if its key changes.
        const QList<JsonObject> filled = fillDisplayNames(
            {parseJson(row.toUtf8())->as_object()}, errorsRecordsPage().userNameKey.value(), subscribers);
        const JsonValue* shown = filled.first().if_contains("displayName");
        // A displayName that is missing, null or not a text reads as empty here, so the three
        // cases count the same.
        QCOMPARE(shown && shown->is_string() ? toQString(shown->get_string()) : QString(), name);
    }
};

// Runs without a GUI application, so tests added here must not create widgets, even though a page
// header is included above.
QTEST_GUILESS_MAIN(TestElLedgers)
#include "tst_el_ledgers.moc"
