// The real program against the sample backend on 127.0.0.1, driven through the test hook: the
// sample manager signs in to EarthLink with his reseller account, opens a support ticket with a
// photo picked in the desktop's file dialog, finds it first in the tickets list, replies to it,
// and rates a closed ticket; the sample panel keeps the ticket with its photo, the reply and the
// stars.

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "tests/e2e/earthlink_run.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex::test;
using namespace Qt::StringLiterals;

class TestEarthlinkTicketsApp : public QObject
{
    Q_OBJECT

private slots:
    void openReplyAndRate()
    {
        orvex::sample::SampleBackend backend(orvex::sample::SampleBackend::Options{});
        QVERIFY(startEarthlinkBackend(backend));
        QStringList ratings;
        backend.setObserver([&](const orvex::sample::SampleRequest& r) {
            if (r.path().startsWith(u"earthlink/api/reseller/ticket/rateTicket/"_s))
                ratings << r.text(u"RateID") + u':' + r.text(u"Value");
        });
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // A photo larger than the pick's bounds: the program sends a scaled JPEG copy.
        const QString photo = home.filePath(u"router.png"_s);
        QImage big(2400, 1200, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        QVERIFY(big.save(photo));

        const QString hookName = e2eHookName(u"eltickets"_s);
        Hook hook(hookName);
        QProcess app;
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
        signInToEarthlink(hook);

        QCOMPARE(hook.ask(u"route /earthlink/tickets"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find ticketCard"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"earthlink-tickets"_s);

        // The form: the first department and kind are chosen; a photo from the file dialog.
        QCOMPARE(hook.ask(u"click newTicketButton"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find ticketSubject"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(hook.ask(u"set ticketSubject انقطاع عند مشترك"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"set ticketDescription المشترك ali.k ينقطع كل مساء"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"click photoSource-gallery"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find fileNameEdit"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(hook.ask(u"set fileNameEdit "_s + photo), u"ok"_s);
        QCOMPARE(hook.ask(u"accept QFileDialog"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find photo-0"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"earthlink-new-ticket"_s);
        QCOMPARE(hook.ask(u"click sendTicket"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find elConfirmSheet"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(hook.ask(u"click confirm"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"toast"_s), u"أُرسلت التذكرة إلى دعم إيرثلنك"_s, 20000);

        orvex::sample::ElSampleAccount* account
            = orvex::sample::earthlinkSampleAccount(backend.world(), u"elreseller"_s);
        QVERIFY(account && !account->tickets.isEmpty());
        const orvex::sample::ElSampleTicket made = account->tickets.first();
        QCOMPARE(made.summary, u"انقطاع عند مشترك"_s);
        QCOMPARE(made.department, u"الدعم الفني"_s);
        QCOMPARE(made.photos.size(), 1);
        QVERIFY(made.photos.first().fileName.endsWith(u".jpg"_s));
        QVERIFY(made.photos.first().size > 0);

        // Back on the list, read again from the start: the new ticket comes first.
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"text ticketNumber"_s), QString::number(made.id), 20000);
        QCOMPARE(hook.ask(u"click ticketComment"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find replyField"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(hook.ask(u"set replyField شكراً، بانتظار الحل"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"click sendReply"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"toast"_s), u"أُرسل ردّك على التذكرة"_s, 20000);
        QCOMPARE(account->tickets.first().replies.last().text, u"شكراً، بانتظار الحل"_s);

        // The closed tickets alone; the first of them is rated with a star less on the second row.
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find replyField"_s) != u"visible"_s, 20000);
        QCOMPARE(hook.ask(u"click ticketFilterChip"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find filter-2"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(hook.ask(u"click filter-2"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"text ticketFilterChip"_s), u"المغلقة"_s, 20000);
        QCOMPARE(hook.ask(u"click ticketRate"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find star-2-4"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(hook.ask(u"click star-1-5"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"click star-2-4"_s), u"ok"_s);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"earthlink-ticket-rating"_s);
        QCOMPARE(hook.ask(u"click sendRating"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"toast"_s), u"شكراً، أُرسل تقييمك"_s, 20000);
        QCOMPARE(ratings, (QStringList{u"1:5"_s, u"2:4"_s}));
        stopProgram(app, hook);
    }
};

QTEST_GUILESS_MAIN(TestEarthlinkTicketsApp)
#include "tst_earthlink_tickets_app.moc"
