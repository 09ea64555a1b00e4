// The support endpoints over real HTTP on 127.0.0.1: what each request carries (a scripted server),
// and the centre's and chat's state against the sample backend: the list with its filter and its
// stale answers dropped, the staff's failures as error toasts, the chat's poll (one at a time, no
// redraw when nothing changed, the typing flag), the send and the close.

#include "app/base/texts.h"
#include "app/session/session_api.h"
#include "app/support/support_api.h"
#include "app/support/support_models.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/stepped_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Takes the task over and runs an event loop until it has finished, so a test reads like plain
// blocking code. A failed request comes back as a failed ApiResult for the test to look at.
template <typename T> ApiResult<T> wait(QCoro::Task<ApiResult<T>>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// The overload for the models' operations, which return nothing: their outcome is read from the
// model's state or its signals afterwards.
void wait(QCoro::Task<>&& task)
{
    QCoro::waitFor(std::move(task));
}

// Signs in through a client that has no token yet, then builds a second client whose token source
// returns the one received. A refused sign-in does not stop here: the token stays empty, and the
// test fails later at its own checks.
std::shared_ptr<BackendClient> signedInClient(const QString& baseUrl, const QString& user, const QString& password)
{
    auto signIn = SessionApi(BackendClient::configure(baseUrl, [] { return QString(); })).signIn(user, password);
    const auto result = QCoro::waitFor(std::move(signIn));
    const QString token = result.isSuccess() ? result.value().token : QString();
    return BackendClient::configure(baseUrl, [token] { return token; });
}

// The sample backend with its clock and the program's on one stepped time.
struct SupportWorld
{
    // Declared first so that it is destroyed last: the server's clock function reads it on each
    // call and the program's clock points to it.
    SteppedClock clock;
    std::unique_ptr<sample::SampleBackend> server;
    QList<sample::SampleRequest> polls;
    std::shared_ptr<BackendClient> manager;
    std::shared_ptr<BackendClient> staff;

    SupportWorld()
    {
        // Set before the server is built, so that the backend's stamps and the program's time
        // rules count from the same moment. Time then moves only when a test advances the clock.
        setAppClock(&clock);
        sample::SampleBackend::Options options;
        options.today = clock.now().date();
        options.clock = [this] { return clock.now(); };
        server = std::make_unique<sample::SampleBackend>(options);
        // A QVERIFY here would only return from the constructor and let the test go on with a
        // half-built world, so a failed start ends the run instead.
        if (server->start() == 0)
            qFatal("sample backend did not start");
        // Keeps the chat's polls and lets other requests pass unrecorded, so the two sign-ins
        // below and the loads do not disturb the counts.
        server->setObserver([this](const sample::SampleRequest& r) {
            if (r.path().endsWith(u"support/poll.php"))
                polls.append(r);
        });
        manager = signedInClient(server->baseUrl(), u"manager"_s, u"manager123"_s);
        staff = signedInClient(server->baseUrl(), u"staff"_s, u"staff123"_s);
    }
    // The body runs before the members are destroyed, so the program lets go of the clock while it
    // still exists.
    ~SupportWorld() { setAppClock(nullptr); }
    // The returned function holds its own copy of the pointer, so the client lives at least as
    // long as the model that uses it.
    SupportClient as(const std::shared_ptr<BackendClient>& client) const
    {
        return [client] { return client; };
    }
};

} // namespace

// Two kinds of server serve two kinds of question: the scripted one shows the exact request and
// gives answers on demand, the sample one keeps real tickets that two signed-in sides can change.
// Each test builds its own, so the order of the tests does not matter.
class TestSupportApi : public QObject
{
    Q_OBJECT

private slots:
    void requestsCarryTheirFields()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const SupportApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        // Requests with no queued answer get this empty success, so the cases below judge only
        // what was sent.
        backend.setFallback(FakeReply::success(JsonObject{}));

        // An empty object is a good answer here: a list without its "tickets" key reads as no
        // tickets, not as a failure.
        QVERIFY(wait(api.tickets()).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("GET"));
        QCOMPARE(backend.last().path, u"orvex-api/support/list.php"_s);
        QVERIFY(wait(api.ticketDetails(u"17"_s)).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"ticket_id=17"_s);

        const struct
        {
            const char* name;
            // A function and not a task, because a QCoro task starts as soon as it is made: tasks
            // stored here would send their requests together, before the loop could look at each
            // one. The lambda must also outlive its coroutine, which reads the captures through
            // it; the array keeps it alive until the wait is over.
            std::function<QCoro::Task<bool>()> send;
            QString path;
            // Compared as a whole list, so order counts and an extra field fails the case. A poll
            // without typing carries no "typing" field at all, and a close without a reply carries
            // no "body".
            QStringList fields;
        } cases[] = {
            {"poll without typing",
                [&]() -> QCoro::Task<bool> { co_return (co_await api.poll(u"17"_s, false)).isSuccess(); },
                u"orvex-api/support/poll.php"_s, {u"ticket_id=17"_s}},
            {"poll while typing",
                [&]() -> QCoro::Task<bool> { co_return (co_await api.poll(u"17"_s, true)).isSuccess(); },
                u"orvex-api/support/poll.php"_s, {u"ticket_id=17"_s, u"typing=1"_s}},
            {"reply",
                [&]() -> QCoro::Task<bool> { co_return (co_await api.reply(u"17"_s, u"Hi"_s, false)).isSuccess(); },
                u"orvex-api/support/reply.php"_s, {u"ticket_id=17"_s, u"body=Hi"_s}},
            {"close without a reply",
                [&]() -> QCoro::Task<bool> { co_return (co_await api.reply(u"17"_s, QString(), true)).isSuccess(); },
                u"orvex-api/support/reply.php"_s, {u"ticket_id=17"_s, u"close=1"_s}},
            {"reply and close",
                [&]() -> QCoro::Task<bool> { co_return (co_await api.reply(u"17"_s, u"Done"_s, true)).isSuccess(); },
                u"orvex-api/support/reply.php"_s, {u"ticket_id=17"_s, u"body=Done"_s, u"close=1"_s}},
            {"create",
                [&]() -> QCoro::Task<bool> {
                    co_return (co_await api.createTicket(u"server_issue"_s, u"Down"_s, u"Since 2 AM"_s)).isSuccess();
                },
                u"orvex-api/support/create.php"_s,
                {u"category=server_issue"_s, u"subject=Down"_s, u"body=Since 2 AM"_s}},
            {"set a state",
                [&]() -> QCoro::Task<bool> {
                    co_return (co_await api.setTicketStatus(u"17"_s, u"in_progress"_s)).isSuccess();
                },
                u"orvex-api/support/manage.php"_s,
                {u"ticket_id=17"_s, u"action=set_status"_s, u"status=in_progress"_s}},
            {"delete", [&]() -> QCoro::Task<bool> { co_return (co_await api.deleteTicket(u"17"_s)).isSuccess(); },
                u"orvex-api/support/manage.php"_s, {u"ticket_id=17"_s, u"action=delete"_s}},
        };
        for (const auto& c : cases) {
            // The case's name is printed only by this check; the comparisons after it show the
            // values alone.
            QVERIFY2(QCoro::waitFor(c.send()), c.name);
            QCOMPARE(backend.last().method, QByteArray("POST"));
            QCOMPARE(backend.last().path, c.path);
            QCOMPARE(backend.last().fields(), c.fields);
        }

        // A success without data, or a list of the wrong shape, is a failure with its reason.
        backend.enqueue(u"orvex-api/support/list.php"_s, FakeReply::envelope(u"success"_s, QString()));
        QVERIFY(wait(api.tickets()).isFailure());
        backend.enqueue(u"orvex-api/support/list.php"_s, FakeReply::success(JsonObject{{"tickets", "none"}}));
        const ApiResult<SupportTicketList> wrong = wait(api.tickets());
        // The reader throws on a list of the wrong shape. The call must turn that into a failed
        // result with a message, and not let the exception out of the task.
        QVERIFY(wrong.isFailure());
        QVERIFY(!wrong.error().message.isEmpty());
    }

    void centreListsFiltersAndDropsOlderAnswers()
    {
        SupportWorld w;
        SupportCenterModel mine(w.as(w.manager), false);
        // Loading is the state from construction on, before load() is called, so a new screen does
        // not pass for an empty list.
        QVERIFY(mine.isLoading());
        wait(mine.load());
        QVERIFY(!mine.isLoading());
        QCOMPARE(mine.tickets()->tickets.size(), 3);
        const SupportTicket& first = mine.tickets()->tickets.first(); // newest first
        QCOMPARE(first.status, u"open"_s);
        QCOMPARE(first.unreadCount, 2);
        QCOMPARE(mine.tickets()->openCount, 1);
        // A manager's list is never filtered.
        mine.setFilter(u"resolved"_s);
        // The setting is accepted but has no effect on this side. On the staff's side below the
        // same filter leaves 1 of the 3.
        QCOMPARE(mine.visibleTickets().size(), 3);

        SupportCenterModel all(w.as(w.staff), true);
        wait(all.load());
        // The expected name is taken from the backend's own records, so a change of the seeded
        // name does not break the check.
        QCOMPARE(all.tickets()->tickets.first().adminName, w.server->world().userByUsername(u"manager"_s)->displayName);
        for (const auto& [filter, count] : {std::pair{u"all"_s, 3}, std::pair{u"open"_s, 1},
                 std::pair{u"in_progress"_s, 1}, std::pair{u"resolved"_s, 1}}) {
            all.setFilter(filter);
            QCOMPARE(all.visibleTickets().size(), count);
        }
        // "closed" reads as resolved but only "all" lists it.
        sample::SupportTicketRecord& seeded = w.server->world().supportDesk.tickets.first();
        // This changes the backend's record behind the model's back; the model sees it only after
        // the next load.
        seeded.status = u"closed"_s;
        wait(all.load());
        all.setFilter(u"resolved"_s);
        // Still 1 and not 2: the filter compares the status as sent, so the closed ticket does not
        // join the resolved one.
        QCOMPARE(all.visibleTickets().size(), 1);
        all.setFilter(u"all"_s);
        QCOMPARE(all.visibleTickets().size(), 3);
    }

    void centreDropsAnOlderAnswer()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const auto client = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        SupportCenterModel model([client] { return client; }, false);
        const QString list = u"orvex-api/support/list.php"_s;
        // The older answer has two tickets and the newer one has a single ticket, so the size
        // alone tells which answer the model holds.
        FakeReply slow = FakeReply::success(*parseJson(std::string_view(R"({"tickets":[{"id":1},{"id":2}]})")));
        slow.delay = std::chrono::milliseconds(3000);
        backend.enqueue(list, slow);
        backend.enqueue(list, FakeReply::success(*parseJson(std::string_view(R"({"tickets":[{"id":3}]})"))));
        auto older = model.load();
        // The second load may start only when the first request has reached the server. Otherwise
        // the newer load could take the slow answer from the queue, and the test would check the
        // wrong order.
        QTRY_COMPARE(backend.count(list), 1);
        wait(model.load());
        QCOMPARE(model.tickets()->tickets.size(), 1);
        // Waits until the slow answer has come in as well; the checks after it would prove nothing
        // while that answer was still on its way.
        wait(std::move(older));
        QCOMPARE(model.tickets()->tickets.size(), 1);
        QCOMPARE(model.tickets()->tickets.first().id, u"3"_s);
        // A failed refresh keeps the list and shows nothing.
        backend.enqueue(list, FakeReply::failure(u"Server down"_s, 500));
        wait(model.load());
        QCOMPARE(model.tickets()->tickets.size(), 1);
        QCOMPARE(model.error(), QString());
    }

    void staffOperationsTellTheirOutcome()
    {
        SupportWorld w;
        SupportCenterModel all(w.as(w.staff), true);
        wait(all.load());
        // Attached after the first load, so it counts only what the operations say. Argument 0 is
        // the text, argument 1 is true for an error.
        QSignalSpy toasts(&all, &SupportCenterModel::toast);
        // A copy and not a reference, since the operations below read the list again and replace
        // its tickets.
        const QString id = all.tickets()->tickets.first().id; // the open one
        wait(all.setTicketStatus(id, u"resolved"_s));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][1].toBool(), false);
        QCOMPARE(all.tickets()->tickets.first().status, u"resolved"_s); // read again
        // A refusal is an error toast with the backend's reason, and the list is read again.
        wait(all.setTicketStatus(u"999"_s, u"open"_s));
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts[1][0].toString(), u"Ticket not found."_s);
        QCOMPARE(toasts[1][1].toBool(), true);
        // The model is told it is the staff's while its client is signed in as a manager, so the
        // refusal has to come from the backend.
        SupportCenterModel mine(w.as(w.manager), true); // a manager that reached the staff's view
        wait(mine.load());
        QSignalSpy refused(&mine, &SupportCenterModel::toast);
        wait(mine.deleteTicket(id));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused[0][1].toBool(), true);
        wait(all.deleteTicket(id));
        QCOMPARE(toasts.size(), 3);
        QCOMPARE(toasts[2][1].toBool(), false);
        // One deletion out of three: the manager's refused attempt on the same ticket left it
        // there for the staff to delete.
        QCOMPARE(all.tickets()->tickets.size(), 2);
    }

    void chatPollsOnceAndRedrawsOnlyOnChange()
    {
        SupportWorld w;
        SupportCenterModel mine(w.as(w.manager), false);
        wait(mine.load());
        const QString id = mine.tickets()->tickets.first().id; // the open one the staff answered
        SupportChatModel chat(w.as(w.manager), id, false);
        // Each emission makes the screen draw the thread again, so this count stands for redraws.
        QSignalSpy redraws(&chat, &SupportChatModel::changed);
        wait(chat.poll()); // nothing is held yet: no request
        QCOMPARE(w.polls.size(), 0);
        wait(chat.loadTicket());
        QCOMPARE(chat.replies().size(), 4);
        QCOMPARE(chat.status(), u"open"_s);
        // Seen from the manager's side, the first reply is the staff's and the second is his own.
        QVERIFY(!chat.isMine(chat.replies()[0]));
        QVERIFY(chat.isMine(chat.replies()[1]));

        // The first poll brings the staff's seen stamp and their typing.
        redraws.clear();
        wait(chat.poll());
        QCOMPARE(redraws.size(), 1);
        QVERIFY(chat.otherTyping());
        QVERIFY(supportReplySeen(chat.replies()[1], chat.otherSeenAt()));
        // Nothing new: no redraw.
        wait(chat.poll());
        QCOMPARE(redraws.size(), 1);
        // A second tick while one runs is skipped.
        auto running = chat.poll();
        // The poll has run up to its request and waits for the answer, so the flag is already set
        // without any wait here.
        QVERIFY(chat.pollInFlight());
        wait(chat.poll());
        wait(std::move(running));
        // The first poll, the one without news and the one left running make 3; a tick that was
        // not skipped would make 4.
        QCOMPARE(w.polls.size(), 3);

        // This side's typing travels with the polls of the next 4 s.
        chat.onReplyChanged(u"Thanks"_s);
        wait(chat.poll());
        QCOMPARE(w.polls.last().text(u"typing"), u"1"_s);
        // 4100 ms lies just past the 4 s limit, and on the stepped clock it costs no real time.
        w.clock.advance(std::chrono::milliseconds(4100));
        wait(chat.poll());
        QCOMPARE(w.polls.last().text(u"typing"), QString());

        // The staff answer: the next poll redraws with their reply.
        SupportChatModel desk(w.as(w.staff), id, true);
        // The other side of the same ticket, with its own session on the same server, so what it
        // sends reaches the chat only through a poll.
        wait(desk.loadTicket());
        desk.onReplyChanged(u"  It works again now.  "_s);
        wait(desk.send(false));
        // A send that succeeds empties the text, adds the reply to the thread held here (4 + 1 =
        // 5) and takes over the new status, with no poll in between.
        QCOMPARE(desk.replyText(), QString());
        QCOMPARE(desk.replies().size(), 5);
        QCOMPARE(desk.status(), u"in_progress"_s);
        redraws.clear();
        wait(chat.poll());
        // The new reply, the end of the typing and the new status arrive in one answer and cause
        // one redraw, not three.
        QCOMPARE(redraws.size(), 1);
        QCOMPARE(chat.replies().last().body, u"It works again now."_s);
        QVERIFY(!chat.otherTyping());
        QCOMPARE(chat.status(), u"in_progress"_s);
    }

    void sendAndClose()
    {
        SupportWorld w;
        SupportCenterModel mine(w.as(w.manager), false);
        wait(mine.load());
        const QString id = mine.tickets()->tickets[1].id; // in progress
        SupportChatModel chat(w.as(w.manager), id, false);
        wait(chat.loadTicket());
        QVERIFY(chat.showsComposer());
        QVERIFY(!chat.showsCloseButton());
        // Sending with no text is refused when the ticket is not being closed; the same empty text
        // is accepted further down with send(true).
        wait(chat.send(false));
        QCOMPARE(chat.sendError(), translate("support_reply_required"));
        chat.onReplyChanged(u"Still dropping"_s);
        // Attached after the text was set, so the one signal counted comes from the send.
        QSignalSpy cleared(&chat, &SupportChatModel::replyCleared);
        wait(chat.send(false));
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(chat.sendError(), QString());
        QCOMPARE(chat.replies().last().body, u"Still dropping"_s);
        // The clock has not moved since the text changed, so the 4 s are not over: it is the send
        // that ends the typing.
        QVERIFY(!chat.typingNow());

        // The staff close it without a word; the manager's composer goes with the next poll.
        SupportChatModel desk(w.as(w.staff), id, true);
        wait(desk.loadTicket());
        QVERIFY(desk.showsCloseButton());
        QSignalSpy toasts(&desk, &SupportChatModel::toast);
        wait(desk.send(true));
        QCOMPARE(desk.status(), u"resolved"_s);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), translate("support_closed_ok"));
        QVERIFY(!desk.showsCloseButton());
        QVERIFY(desk.showsComposer());
        // The manager's model learns of the close only here; until a poll it still holds the old
        // status and shows the composer.
        wait(chat.poll());
        QCOMPARE(chat.status(), u"resolved"_s);
        QVERIFY(!chat.showsComposer());
        // A send refused keeps the text and says why.
        chat.onReplyChanged(u"One more thing"_s);
        wait(chat.send(false));
        QCOMPARE(chat.replyText(), u"One more thing"_s);
        QCOMPARE(chat.sendError(), u"This ticket is resolved. Open a new ticket."_s);
        // Set back to open by the staff, the composer returns.
        SupportCenterModel all(w.as(w.staff), true);
        // The status is changed through the centre and not through the chat, so the chat must pick
        // it up from the poll's answer.
        wait(all.setTicketStatus(id, u"open"_s));
        wait(chat.poll());
        QVERIFY(chat.showsComposer());
    }
};

// No widgets are used, so a core application is enough and the test runs without a display. The
// moc file below is included because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestSupportApi)
#include "tst_support_api.moc"
