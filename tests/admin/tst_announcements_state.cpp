// The staff's announcement screens without their widgets: the card menu by status, the preview's
// cut, the tool row's wrapping, the picker's rows, the centre's filters and loads, and the
// editor's opening, checks and reach count, against a scripted server on 127.0.0.1.

#include "app/admin/announcements_state.h"
#include "app/base/texts.h"
#include "app/net/backend_client.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Tables of inputs exercise the plain functions, and the two state objects are driven against
// replies queued for this one path. init and cleanup give each test, and each row of a table, a
// new clock, server and client, so request counts start at zero. Queued replies are handed out in
// order, one to a request, and a default reply serves requests that find none queued. Delaying the
// first of two replies is how the tests make an older answer arrive after a newer one.
const QString kPath = u"orvex-api/admin/announcements.php"_s;

// Parses a fixture and ends the program if it is not a JSON object, since that is a mistake in the
// test's own text and not a result worth reporting.
JsonObject object(const QByteArray& text)
{
    std::optional<JsonValue> v = parseJson(std::string_view(text.constData(), size_t(text.size())));
    if (!v || !v->is_object())
        qFatal("bad fixture: %s", text.constData());
    return v->get_object();
}

// Takes the name before the username, while the struct is filled with the username first. Both are
// strings, so a swap would compile and show up only in the search and order checks.
AnnouncementTarget target(const char* id, const char* name, const char* username, QStringList systems)
{
    return {QString::fromLatin1(id), QString::fromLatin1(username), QString::fromUtf8(name), false, systems};
}

// Reduces rows to their ids, so a comparison covers both content and order.
QStringList idsOf(const QList<AnnouncementTarget>& rows)
{
    QStringList out;
    for (const AnnouncementTarget& t : rows)
        out.append(t.id);
    return out;
}

} // namespace

class TestAnnouncementsState : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScaledClock> m_clock;
    std::unique_ptr<FakeBackend> m_backend;
    std::shared_ptr<BackendClient> m_client;

    // Copies the client into the function, so a state object keeps using this client whatever
    // happens to the member later.
    std::function<std::shared_ptr<BackendClient>()> clients()
    {
        return [client = m_client] { return client; };
    }

private slots:
    // Qt Test calls this before each test function and each data row. The clock is made first so
    // that the server and the client start under it.
    void init()
    {
        m_clock = std::make_unique<ScaledClock>(100.0);
        m_backend = std::make_unique<FakeBackend>();
        m_client = BackendClient::configure(m_backend->baseUrl(), [] { return u"t"_s; });
    }
    // Undoes init in reverse: the client is let go before the server it talks to, and the clock
    // last.
    void cleanup()
    {
        m_client.reset();
        m_backend.reset();
        m_clock.reset();
    }

    // The lists are compared in order, so a row fixes the position of an entry as well as its
    // presence. "push" is offered for a live announcement alone, and "resume" takes the place of
    // "pause" and "end" once it is paused or ended.
    void menuByStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("live") << u"live"_s
                              << QStringList{u"edit"_s, u"pause"_s, u"end"_s, u"push"_s, u"duplicate"_s, u"delete"_s};
        QTest::newRow("scheduled") << u"scheduled"_s
                                   << QStringList{u"edit"_s, u"pause"_s, u"end"_s, u"duplicate"_s, u"delete"_s};
        QTest::newRow("paused") << u"paused"_s << QStringList{u"edit"_s, u"resume"_s, u"duplicate"_s, u"delete"_s};
        QTest::newRow("ended") << u"ended"_s << QStringList{u"edit"_s, u"resume"_s, u"duplicate"_s, u"delete"_s};
        // A status the app does not know keeps the entries that do not depend on it, and gets
        // neither "pause" nor "resume".
        QTest::newRow("unknown") << u"archived"_s << QStringList{u"edit"_s, u"duplicate"_s, u"delete"_s};
    }
    void menuByStatus()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, actions);
        QCOMPARE(announcementMenuActions(status), actions);
    }

    void previewCut_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("shown");
        const QString ten = u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10"_s;
        // The mark follows the last kept line directly, with no line break before it.
        QTest::newRow("ten lines to four") << ten << 4 << u"1\n2\n3\n4…"_s;
        // 25 + 25 + 22 + 25 letters and three line breaks make 100 units in exactly four lines.
        // Neither limit is passed, so the text comes back without a mark.
        const QString four
            = QString(25, u'a') + u'\n' + QString(25, u'b') + u'\n' + QString(22, u'c') + u'\n' + QString(25, u'd');
        QTest::newRow("four lines of 100 stay") << four << 4 << four;
        // The text has 219 + 2 + 4 = 225 units. Cutting at 220 leaves the 219 letters and one
        // blank; the blank is trimmed and the mark added.
        QTest::newRow("long line cut at 220, blanks trimmed")
            << QString(219, u'x') + u"  tail"_s << 4 << QString(219, u'x') + u"…"_s;
        // Keeping one line leaves "one" and two blanks, which must go so that the mark touches the
        // word.
        QTest::newRow("trailing blanks before the mark") << u"one  \ntwo"_s << 1 << u"one…"_s;
        QTest::newRow("no maximum") << ten << -1 << ten;
    }
    void previewCut()
    {
        QFETCH(QString, message);
        QFETCH(int, maxLines);
        QFETCH(QString, shown);
        // A test column holds a plain int, so -1 in the table stands for no maximum and becomes an
        // empty optional here.
        QCOMPARE(announcementPreviewMessage(message, maxLines < 0 ? std::nullopt : std::optional(maxLines)), shown);
    }

    void wrapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("selected");
        // "Hi " is 3 units long, so 3 to 3 is a cursor at its end. The placeholder is put between
        // the marks and left selected, at 5 to 9, so that typing replaces it.
        QTest::newRow("bold at the end") << u"Hi "_s << 3 << 3 << u"**"_s << u"**"_s << u"bold"_s << u"Hi **bold**"_s
                                         << u"bold"_s;
        QTest::newRow("no selection goes to the end")
            << u"Hi"_s << -1 << -1 << u"_"_s << u"_"_s << u"italic"_s << u"Hi_italic_"_s << u"italic"_s;
        // Units 4 to 9 are "today". With something selected the placeholder is not used, and the
        // selection moves by the prefix to 5 to 10.
        QTest::newRow("italic around a word") << u"pay today please"_s << 4 << 9 << u"_"_s << u"_"_s << u"italic"_s
                                              << u"pay _today_ please"_s << u"today"_s;
        QTest::newRow("link at the cursor") << u"See "_s << 4 << 4 << u"["_s << u"](https://x.iq)"_s << u"click here"_s
                                            << u"See [click here](https://x.iq)"_s << u"click here"_s;
        // This emoji takes two UTF-16 units, so "news" moves from 4 to 8 on to 6 to 10. Counting
        // it as one character would select the wrong letters.
        QTest::newRow("emoji before the selection")
            << u"big news"_s << 4 << 8 << u"🎉"_s << QString() << QString() << u"big 🎉news"_s << u"news"_s;
        QTest::newRow("emoji at the cursor, nothing selected after")
            << u"ok"_s << 2 << 2 << u"⚠\uFE0F"_s << QString() << QString() << u"ok⚠\uFE0F"_s << QString();
    }
    void wrapping()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QString, placeholder);
        QFETCH(QString, result);
        QFETCH(QString, selected);
        const WrappedText wrapped = wrapSelection(text, start, end, prefix, suffix, placeholder);
        QCOMPARE(wrapped.text, result);
        // Comparing the selected text rather than two positions still catches a selection that was
        // not moved past the prefix.
        QCOMPARE(wrapped.text.mid(wrapped.selectionStart, wrapped.selectionEnd - wrapped.selectionStart), selected);
        // An emoji with its variation selector counts two units.
        if (prefix == u"⚠\uFE0F")
            QCOMPARE(wrapped.text.size(), text.size() + 2);
    }

    void pickerRowsRankAndSearch()
    {
        const QList<AnnouncementTarget> managers{
            target("1", "Ali Net", "ali.net", {u"orvex"_s}),
            target("2", "Basra Fiber", "basra", {}),
            target("3", "Kut Fast", "kut.fast", {u"sas4"_s}),
            target("4", "Duhok Air", "duhok", {u"earthlink"_s}),
        };
        // With 2 and 4 picked, 4 comes first because it uses a chosen system and 2 uses none. Of
        // the others, 1 uses a chosen system and 3 uses only one that is not chosen, which gives
        // 4, 2, 1, 3.
        const QStringList systems{u"orvex"_s, u"earthlink"_s};
        // Picked before opening first, then those using a chosen system; received order within.
        QCOMPARE(idsOf(pickerRows(managers, {u"2"_s, u"4"_s}, systems, QString())),
            (QStringList{u"4"_s, u"2"_s, u"1"_s, u"3"_s}));
        // The search is trimmed and ignores case. The dot occurs only in the username, so this
        // also shows that usernames are searched.
        QCOMPARE(idsOf(pickerRows(managers, {}, systems, u"  KUT.f "_s)), QStringList{u"3"_s});
        // "name username": a search may run across the blank.
        QCOMPARE(idsOf(pickerRows(managers, {}, systems, u"net ali"_s)), QStringList{u"1"_s});
        // Without systems every manager is faded.
        for (const AnnouncementTarget& m : managers)
            QVERIFY(!usesChosenSystem(m, {}));
    }

    void centreFiltersCountsAndTheNewestLoad()
    {
        // This reply, held back for longest, is meant for the older load; its three items would be
        // easy to spot if they got through.
        m_backend->enqueue(kPath,
            FakeReply::success(object(R"({"counts":{"live":2,"paused":5},"items":[
                {"id":1,"status":"live","systems":["orvex"]},
                {"id":2,"status":"live","systems":[]},
                {"id":3,"status":"archived","systems":"sas4"}]})"))
                .after(std::chrono::milliseconds(3000)));
        m_backend->enqueue(kPath,
            FakeReply::success(
                object(R"({"counts":{"live":1},"items":[{"id":9,"status":"live","systems":["earthlink"]}]})")));
        AnnouncementsCentreState centre(clients());
        // True before load() has been called, so a screen can show that it is waiting from its
        // first moment.
        QVERIFY(centre.loading());
        auto older = centre.load();
        // The older request must have reached the server before the newer is sent, or the newer
        // one could take the delayed reply.
        QVERIFY(m_backend->waitForRequests(1));
        auto newer = centre.load();
        QCoro::waitFor(newer);
        // value(0) gives a default item for an empty list, so a missing item fails the comparison
        // instead of stopping the program.
        QCOMPARE(centre.page()->items.value(0).id, 9);
        // The older load's answer comes last and is dropped.
        QCoro::waitFor(older);
        // Had the older answer been applied, the list would now hold three items.
        QCOMPARE(centre.page()->items.size(), 1);
        QCOMPARE(centre.page()->items.value(0).id, 9);

        m_backend->enqueue(kPath, FakeReply::success(object(R"({"counts":{"live":2,"paused":5},"items":[
                {"id":1,"status":"live","systems":["orvex"]},
                {"id":2,"status":"live","systems":[]},
                {"id":3,"status":"archived","systems":"sas4"}]})")));
        QCoro::waitFor(centre.load());
        // "All" counts the items received, a status its count from the reply, 0 when absent.
        QCOMPARE(centre.chipCount(u"all"_s), 3);
        // None of the three items is paused, so the 5 can only come from the reply's counts.
        QCOMPARE(centre.chipCount(u"paused"_s), 5);
        QCOMPARE(centre.chipCount(u"ended"_s), 0);
        const auto ids = [&] {
            QList<qint64> out;
            for (const AdminAnnouncementItem& a : centre.visibleItems())
                out.append(a.id);
            return out;
        };
        centre.setStatusFilter(u"live"_s);
        QCOMPARE(ids(), (QList<qint64>{1, 2}));
        // Both filters apply together. Item 2 names no system, so it drops out although its status
        // still fits.
        centre.setSystemFilter(u"orvex"_s);
        QCOMPARE(ids(), QList<qint64>{1});
        // Item 3 has a status without a filter used here, and returns once both filters are back
        // at "all".
        centre.setStatusFilter(u"all"_s);
        centre.setSystemFilter(u"all"_s);
        QCOMPARE(ids(), (QList<qint64>{1, 2, 3}));

        // A failed refresh keeps the list; its message stays in the state only.
        m_backend->enqueue(kPath, FakeReply::failure(u"Down"_s, 500));
        QCoro::waitFor(centre.load());
        QCOMPARE(centre.page()->items.size(), 3);
        QCOMPARE(centre.error(), u"Down"_s);
        // Loading has to end after a failure too, or the screen would go on waiting.
        QVERIFY(!centre.loading());
    }

    void editorOpensFromAnItem_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hasStart");
        QTest::addColumn<int>("endPreset");
        // A live announcement has already begun, so its old start is dropped. Its end is kept as a
        // fixed time, for which the preset is -1.
        QTest::newRow("live: start now, fixed end")
            << QByteArray(R"({"id":4,"status":"live","starts_at":"2026-01-01 08:00:00","ends_at":"2026-02-01 08:00"})")
            << false << -1;
        // An empty end means no end, which is preset 0. The start is kept because it has not come
        // yet.
        QTest::newRow("scheduled keeps its start")
            << QByteArray(R"({"id":4,"status":"scheduled","starts_at":"2027-01-01 08:00:00","ends_at":""})") << true
            << 0;
        // An end that cannot be read is treated like an absent one instead of failing the opening.
        QTest::newRow("unparsable end") << QByteArray(R"({"id":4,"status":"paused","ends_at":"soon"})") << false << 0;
    }
    void editorOpensFromAnItem()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, hasStart);
        QFETCH(int, endPreset);
        AnnouncementEditorState editor(clients(), AdminAnnouncementItem::fromJson(object(json)));
        QVERIFY(editor.editing());
        QCOMPARE(editor.start.has_value(), hasStart);
        QCOMPARE(editor.endPreset, endPreset);
        // The request must agree with the editor: a start dropped on opening must not come back
        // when saving.
        QCOMPARE(editor.saveRequest(false).start.has_value(), hasStart);
    }

    void editorTypeSystemsAndChecks()
    {
        AnnouncementEditorState fresh(clients(), std::nullopt);
        // A new announcement begins with each known system chosen.
        QCOMPARE(fresh.systems, announcementSystemKeys());
        QVERIFY(fresh.allSystemsChosen());
        // Choosing "urgent" pins a new announcement, but further down leaves the pin of an
        // existing one as it was stored.
        fresh.setType(u"urgent"_s);
        QVERIFY(fresh.pinned);
        AnnouncementEditorState edit(clients(), AdminAnnouncementItem::fromJson(object(R"({"id":3})")));
        edit.setType(u"urgent"_s);
        QVERIFY(!edit.pinned);
        QVERIFY(!edit.offersRepush());
        // The stamp here is no date; having some text in it is enough for the push to be offered
        // again.
        QVERIFY(AnnouncementEditorState(
            clients(), AdminAnnouncementItem::fromJson(object(R"({"id":3,"push_sent_at":"x"})")))
                    .offersRepush());

        // The last failing check speaks.
        QCOMPARE(fresh.saveProblem(u"en"_s), u"Write the text."_s);
        // From a full choice the toggle clears the list. The text is still empty as well, so the
        // next check shows the system message winning over the text message.
        fresh.toggleAllSystems();
        QVERIFY(fresh.systems.isEmpty());
        QCOMPARE(fresh.saveProblem(u"en"_s), u"Pick a system."_s);
        fresh.message = u"Body"_s;
        fresh.toggleSystem(u"sas4"_s);
        fresh.setAudience(u"selected"_s);
        // The Arabic text answers for a language code that is not English.
        QCOMPARE(fresh.saveProblem(u"tr"_s), u"اختر وكيلاً واحداً على الأقل."_s);
        fresh.setPicked({u"7"_s});
        // Preset -1 asks for a fixed end time, and none has been set. A preset such as 24 needs no
        // date, so the same announcement then passes.
        fresh.endPreset = -1;
        QCOMPARE(fresh.saveProblem(u"en"_s), u"Pick the end time."_s);
        fresh.endPreset = 24;
        QVERIFY(fresh.saveProblem(u"en"_s).isEmpty());
    }

    void reachIsDebouncedAndTheNewestTargetingWins()
    {
        m_backend->setDefault(kPath, FakeReply::success(object(R"({"targets":4})")));
        AnnouncementEditorState editor(clients(), std::nullopt);
        // Counts the finished updates, including those that needed no request.
        QSignalSpy reached(&editor, &AnnouncementEditorState::reachChanged);
        // Three changes within the wait send one request, for the last targeting.
        editor.scheduleReach();
        // Toggling removes the system from the full starting choice, which is why the request
        // carries the other two.
        editor.toggleSystem(u"earthlink"_s);
        editor.setAudience(u"support"_s);
        QTRY_COMPARE(reached.size(), 1);
        QCOMPARE(m_backend->count(kPath), 1);
        QCOMPARE(m_backend->last().queryValue(u"systems"_s), u"orvex,sas4"_s);
        QCOMPARE(m_backend->last().queryValue(u"audience"_s), u"support"_s);
        QCOMPARE(editor.reach(), 4);

        // No system, or "selected" with nobody: 0 without asking.
        editor.setAudience(u"selected"_s);
        // The second signal arrives while the request count stays at 1, so the zero was worked out
        // locally.
        QTRY_COMPARE(reached.size(), 2);
        QCOMPARE(editor.reach(), 0);
        QCOMPARE(m_backend->count(kPath), 1);

        // An older targeting's count arriving last stays off the screen.
        // Set by hand so that no wait runs meanwhile.
        editor.pickedIds = {u"5"_s};
        m_backend->enqueue(
            kPath, FakeReply::success(object(R"({"targets":40})")).after(std::chrono::milliseconds(3000)));
        m_backend->enqueue(kPath, FakeReply::success(object(R"({"targets":1})")));
        auto older = editor.updateReach();
        // The count runs from the start of the test: one request from the debounced change and one
        // from the older update. Only then is the newer one sent, so the 40 goes to the older.
        QVERIFY(m_backend->waitForRequests(2));
        QCoro::waitFor(editor.updateReach());
        QCOMPARE(editor.reach(), 1);
        // Lets the late 40 arrive; the number must still be the 1 of the newer update.
        QCoro::waitFor(older);
        QCOMPARE(editor.reach(), 1);

        // A failed count keeps the last number.
        m_backend->enqueue(kPath, FakeReply::failure(u"Down"_s));
        QCoro::waitFor(editor.updateReach());
        QCOMPARE(editor.reach(), 1);
    }

    void managersLoadUntilOneSucceeds()
    {
        m_backend->enqueue(kPath, FakeReply::failure(u"Down"_s));
        m_backend->enqueue(kPath, FakeReply::success(object(R"({"admins":[{"id":1,"name":"Ali"}]})")));
        AnnouncementEditorState editor(clients(), std::nullopt);
        QCoro::waitFor(editor.loadManagers());
        // A failure leaves the list unset rather than empty, and that is what lets the next call
        // ask again.
        QVERIFY(!editor.managers());
        QCoro::waitFor(editor.loadManagers());
        QCOMPARE(editor.managers()->size(), 1);
        // The list is held by now, so this call sends nothing and the count stays at two.
        QCoro::waitFor(editor.loadManagers());
        QCOMPARE(m_backend->count(kPath), 2);
    }
};

QTEST_GUILESS_MAIN(TestAnnouncementsState)
#include "tst_announcements_state.moc"
