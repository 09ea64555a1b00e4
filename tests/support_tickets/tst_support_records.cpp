// The support records as the backend's odd shapes give them, the time text, and the chat's rules:
// when a poll changed the chat and when a reply reads as seen.

#include "app/base/json.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/support/support_records.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Reads `text` with a record's reader.
template <typename Read> auto readText(std::string_view text, Read read)
{
    // The text must be valid JSON with an object at the top, since the parse result is used
    // unchecked. The parsed value stays alive while the reader works, and the result is returned
    // by value, so it does not refer back to it.
    const JsonValue value = *parseJson(text);
    return read(value.get_object());
}

// Fills only the id and the time, the two fields that the chat's rules below look at; the rest
// keeps its defaults.
SupportReply reply(const QString& id, const QString& at = {})
{
    SupportReply r;
    r.id = id;
    r.createdAt = at;
    return r;
}

} // namespace

// Plain functions on given text, with no server, clock or session, so a failure here points at a
// reader or a rule and not at the transport.
class TestSupportRecords : public QObject
{
    Q_OBJECT

private slots:
    void readersTakeWhatTheBackendSends_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("unread");
        // A number as id becomes text, and a ticket without a status counts as open.
        QTest::newRow("number id, no status")
            << QByteArray(R"({"id":17,"unread_count":3})") << u"17"_s << u"open"_s << qint64(3);
        // A count sent as a real number is taken as a whole one: 2.0 gives 2.
        QTest::newRow("real count") << QByteArray(R"({"id":"a","status":"closed","unread_count":2.0})") << u"a"_s
                                    << u"closed"_s << qint64(2);
        // A null status is treated like a missing one. A count sent as text is not converted, even
        // when it holds digits: "3" gives 0.
        QTest::newRow("text count") << QByteArray(R"({"id":"5","status":null,"unread_count":"3"})") << u"5"_s
                                    << u"open"_s << qint64(0);
        QTest::newRow("word count") << QByteArray(R"({"unread_count":"x"})") << QString() << u"open"_s << qint64(0);
    }
    void readersTakeWhatTheBackendSends()
    {
        QFETCH(QByteArray, json);
        // The temporary string lives until the end of this statement, which covers the whole read.
        const SupportTicket t = readText(json.toStdString(), &SupportTicket::fromJson);
        QTEST(t.id, "id");
        QTEST(t.status, "status");
        QTEST(t.unreadCount, "unread");
    }

    void listsThreadsAndPolls()
    {
        const SupportTicketList list = readText(
            R"({"tickets":[{"id":1,"subject":"A"},7,{"id":2}],"open_count":"5"})", &SupportTicketList::fromJson);
        QCOMPARE(list.tickets.size(), 2); // an element that is no object is skipped
        // The count came as the text "5" and falls back to 0 without spoiling the list.
        QCOMPARE(list.openCount, 0);
        QVERIFY(readText(R"({"tickets":null})", &SupportTicketList::fromJson).tickets.isEmpty());
        // Null means no tickets, but a value of another type is a format error and throws. The
        // same holds for a ticket that is an array, while a missing ticket is allowed.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, readText(R"({"tickets":"none"})", &SupportTicketList::fromJson));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, readText(R"({"ticket":[]})", &SupportTicketThread::fromJson));

        // A detail without its ticket: a ticket of defaults.
        const SupportTicketThread bare = readText(R"({"replies":[{"id":4}]})", &SupportTicketThread::fromJson);
        QCOMPARE(bare.ticket.subject, QString());
        QCOMPARE(bare.ticket.status, u"open"_s);
        QCOMPARE(bare.replies.size(), 1);
        QCOMPARE(bare.replies[0].id, u"4"_s);

        // Only a JSON true counts as typing; the number 1, the text "1" and null all read as
        // false.
        for (const auto& [typing, expected] :
            {std::pair{"true", true}, std::pair{"1", false}, std::pair{R"("1")", false}, std::pair{"null", false}}) {
            // The value is pasted in as raw JSON, so the quotes of the text "1" must be part of
            // it.
            const std::string text = std::string(R"({"other_typing":)") + typing + "}";
            QCOMPARE(readText(text, &SupportPollResult::fromJson).otherTyping, expected);
        }
        const SupportPollResult poll = readText(R"({"replies":[]})", &SupportPollResult::fromJson);
        QCOMPARE(poll.status, u"open"_s);
        QCOMPARE(poll.otherSeenAt, QString());

        // A reply that is no object is left out instead of throwing, and the status beside it is
        // still read.
        const SupportReplyOutcome noReply
            = readText(R"({"reply":"x","status":"resolved"})", &SupportReplyOutcome::fromJson);
        QVERIFY(!noReply.reply);
        QCOMPARE(noReply.status, std::optional<QString>(u"resolved"_s));
        const SupportReplyOutcome stored
            = readText(R"({"reply":{"id":9,"author_role":"super_admin","body":"Hi","ticket_id":1,"author_id":3}})",
                &SupportReplyOutcome::fromJson);
        QVERIFY(stored.reply && stored.reply->isFromStaff());
        // Without a status the outcome stays unset, unlike a ticket or a poll, which fall back to
        // open. A caller can thus tell "not mentioned" from a real state.
        QVERIFY(!stored.status);
    }

    void categoriesAndStates()
    {
        QCOMPARE(supportCategoryTextKey(u"server_issue"_s), u"support_cat_server_issue"_s);
        // A category without a text of its own is shown as a general inquiry.
        QCOMPARE(supportCategoryTextKey(u"billing"_s), u"support_cat_general_inquiry"_s);
        QCOMPARE(supportStatusTextKey(u"in_progress"_s), u"support_status_in_progress"_s);
        QCOMPARE(supportStatusTextKey(u"closed"_s), u"support_status_resolved"_s);
        QCOMPARE(shownSupportStatus(QString()), u"resolved"_s);
    }

    // The hour is shown on twelve hours with two digits: 14:05 becomes 02:05 PM, 00:30 becomes
    // 12:30 AM and 12:00 stays 12:00 PM.
    void supportTime_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("afternoon") << u"en"_s << u"2025-03-07 14:05:00"_s << u"2025-03-07 02:05 PM"_s;
        QTest::newRow("slashes after midnight") << u"en"_s << u"2025/03/07 00:30:00"_s << u"2025-03-07 12:30 AM"_s;
        QTest::newRow("noon") << u"en"_s << u"2025-03-07T12:00:00"_s << u"2025-03-07 12:00 PM"_s;
        // Without a time the day starts at midnight, which reads as 12:00 AM.
        QTest::newRow("a date alone") << u"en"_s << u"2025-11-02"_s << u"2025-11-02 12:00 AM"_s;
        QTest::newRow("an offset is not applied")
            << u"en"_s << u"2025-03-07T23:15:00+03:00"_s << u"2025-03-07 11:15 PM"_s;
        QTest::newRow("UTC as written") << u"en"_s << u"2025-03-07T09:01:00Z"_s << u"2025-03-07 09:01 AM"_s;
        QTest::newRow("Arabic day half") << u"ar"_s << u"2025-03-07 14:05:00"_s << u"2025-03-07 02:05 م"_s;
        // Text that cannot be read as a date is shown unchanged, so the user still sees what the
        // backend sent.
        QTest::newRow("no date") << u"en"_s << u"yesterday"_s << u"yesterday"_s;
        QTest::newRow("empty") << u"en"_s << QString() << QString();
    }
    void supportTime()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QTEST(formatSupportTime(language, text), "shown");
    }

    void chatChangesAndSeenTicks()
    {
        const QList<SupportReply> held{reply(u"1"_s), reply(u"2"_s)};
        QVERIFY(!supportChatChanged({}, {}));
        QVERIFY(!supportChatChanged(held, {reply(u"1"_s), reply(u"2"_s)}));
        // An edit of an old reply keeps the count and the last id: no change.
        SupportReply edited = reply(u"1"_s);
        edited.body = u"edited"_s;
        QVERIFY(!supportChatChanged(held, {edited, reply(u"2"_s)}));
        // The count is still 2, but the last id went from 2 to 3, and that alone is a change.
        QVERIFY(supportChatChanged(held, {reply(u"1"_s), reply(u"3"_s)}));
        // A shorter list is a change too, so a removed reply leaves the screen.
        QVERIFY(supportChatChanged(held, {reply(u"1"_s)}));
        QVERIFY(supportChatChanged({}, {reply(u"1"_s)}));

        // A reply is seen when the other side's stamp is not earlier than the reply's time:
        // 09:59:59 is one second short, 10:00:00 itself is enough, and without a stamp nothing is
        // seen.
        const SupportReply at10 = reply(u"5"_s, u"2026-12-01 10:00:00"_s);
        QVERIFY(!supportReplySeen(at10, QString()));
        QVERIFY(!supportReplySeen(at10, u"2026-12-01 09:59:59"_s));
        QVERIFY(supportReplySeen(at10, u"2026-12-01 10:00:00"_s));
        QVERIFY(supportReplySeen(at10, u"2026-12-02 08:00:00"_s));
    }
};

// The records need no widgets, so the test runs on a core application.
QTEST_GUILESS_MAIN(TestSupportRecords)
#include "tst_support_records.moc"
