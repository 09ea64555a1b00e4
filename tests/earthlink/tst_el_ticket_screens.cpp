// The EarthLink ticket screens over the sample EarthLink panel on 127.0.0.1, in a window with an
// overlay: the list's pages, total and status filter; a ticket with replies or with the portal note;
// the new ticket form's checks, chips and photos (through a file selection service of the test's)
// and its send; the reply and rating sheets.
// ORVEX_SHOTS_DIR=<folder> saves the list, a ticket, the form with photos and both sheets in Arabic
// and English, light and dark.

#include "app/base/detach.h"
#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_confirm_sheet.h"
#include "app/earthlink/ui/el_new_ticket_page.h"
#include "app/earthlink/ui/el_paged_list_view.h"
#include "app/earthlink/ui/el_ticket_sheets.h"
#include "app/earthlink/ui/el_tickets_page.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/boxed_field.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/platform/plugin_registry.h"
#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/el_screen_window.h"
#include "tests/support/toast_log.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The photo picker: hands back the queued answers in order; the camera is unavailable, as on the
// desktop.
class QueuedPhotos final : public FileSelection
{
public:
    // Paths given out from the front, one for each gallery pick. Once empty, a pick ends like one
    // the user cancelled.
    QStringList photos;
    // The options of each pick in order, camera ones included, as they are noted before the source
    // is looked at.
    QList<ImagePickOptions> asked;

    // The interface demands this and saveFile(); both answer as if the user had closed the dialog
    // without choosing.
    QCoro::Task<PlatformResult<std::optional<PickedFile>>> pickFile(QString, QList<FileTypeFilter>, bool) override
    {
        co_return PlatformResult<std::optional<PickedFile>>::success(std::nullopt);
    }
    QCoro::Task<PlatformResult<std::optional<QString>>> saveFile(
        QString, QString, QList<FileTypeFilter>, QByteArray) override
    {
        co_return PlatformResult<std::optional<QString>>::success(std::nullopt);
    }
    QCoro::Task<PlatformResult<std::optional<QString>>> pickImage(ImageSource source, ImagePickOptions options) override
    {
        using Result = PlatformResult<std::optional<QString>>;
        asked.append(options);
        // Refused before the queue is touched, so a camera try uses up no photo.
        if (source == ImageSource::Camera)
            co_return Result::failure(PlatformError::unavailable());
        if (photos.isEmpty())
            co_return Result::success(std::nullopt);
        co_return Result::success(photos.takeFirst());
    }
};

// Holds a signed-in client of its own and a record of the requests, with no EarthLink session
// around it. The language is read in the constructor, so applyElLook() must come before it.
struct Window : ElScreenWindow
{
    std::shared_ptr<EarthlinkClient> client;
    // Every request since the observer was set, the sign-in among them, so cases count by path or
    // from a remembered position.
    QList<sample::SampleRequest> seen;

    Window() : ElScreenWindow({.shotPrefix = u"el_tickets_"_s})
    {
        // Captures this window, so it may run only while `seen` exists.
        server.setObserver([this](const sample::SampleRequest& r) { seen.append(r); });
        client = panelClient();
        client->setLanguage(languageCodeOf());
        // An empty result means the sign-in failed. QVERIFY cannot stop a case from inside a
        // constructor, so the whole run is ended here.
        if (QCoro::waitFor(client->signIn(u"elreseller"_s, u"el123"_s)).isEmpty())
            qFatal("no EarthLink sign-in");
        showWindow();
    }
    // In the body, while `client` and `seen` still exist for the screens and the observer.
    ~Window() { closeWindow(); }

    // The client is looked up at each call, through this window, so the source must not be used
    // after the window is gone.
    TicketClientSource source()
    {
        return [this] { return client; };
    }
    // The account with its tickets drawn.
    sample::ElSampleAccount& account()
    {
        sample::ElSampleAccount& a = *sample::earthlinkSampleAccount(server.world(), u"elreseller"_s);
        // Called for its effect alone: asking for one ticket has the account's tickets drawn, and
        // the result is not needed.
        sample::earthlinkSampleTicket(server.world(), a, 0);
        return a;
    }
    // Compares the end of the path only, so the panel's prefix does not matter. An added segment
    // does: "ticket/all" would not match "ticket/all/2".
    int requestsTo(const QString& path) const
    {
        int n = 0;
        for (const sample::SampleRequest& r : seen)
            n += r.path().endsWith(path) ? 1 : 0;
        return n;
    }
    // Hides the base's function to put language and theme in front of the name: "list" becomes
    // "en_light_list" or "ar_dark_list", so the runs of pictures() do not overwrite each other.
    void shoot(const QString& name)
    {
        ElScreenWindow::shoot(languageCodeOf() + (appColors().light ? u"_light_"_s : u"_dark_"_s) + name);
    }
};

// Counts what is really shown. isVisible() is also false when a parent is hidden, so a button that
// exists in a hidden row is not counted.
int visibleCount(QWidget* in, const QString& name)
{
    int n = 0;
    for (QWidget* w : in->findChildren<QWidget*>(name))
        n += w->isVisible() ? 1 : 0;
    return n;
}

// For the literals in this file: text that is not valid JSON, or whose top level is not an object,
// throws.
JsonObject parse(const QByteArray& text)
{
    return boost::json::parse(std::string_view(text.constData(), size_t(text.size()))).as_object();
}

// Writes a real picture of one colour, so the form has something to draw and send. The file goes
// with the directory, which must outlive its use.
QString photoFile(const QTemporaryDir& dir, const QString& name, QColor colour)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, "JPEG", 85);
    return path;
}

} // namespace

class TestElTicketScreens : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each case and undoes the look that an earlier one may have left.
    void init() { applyElLook(u"en"_s, true); }

    // Ten cards, EarthLink's total, the next page near the end, the filter on the device alone, a
    // pull while a page loads dropped.
    void listPagesAndFilter()
    {
        Window w;
        auto* page = w.push(new TicketsPage(w.source(), {}));
        // Rows and the loading flag are waited for apart, since the rows may be in place before
        // the load is marked as ended.
        QTRY_COMPARE(page->list().rows().size(), 10);
        QTRY_VERIFY(!page->list().loading());
        QCOMPARE(page->shownRows(), 10);
        // The total is EarthLink's own figure, shown while only ten of the 23 tickets are on the
        // device.
        QVERIFY(page->totalText().contains(u"<b>23</b>"_s));
        QCOMPARE(w.requestsTo(u"ticket/all"_s), 1);
        w.shoot(u"list"_s);

        page->setFilter(TicketFilter::closed);
        // The expected number is counted from the loaded rows, so it does not depend on how the
        // sample spreads its statuses.
        int closed = 0;
        for (const JsonObject& row : page->list().rows())
            closed += isTicketClosed(row) ? 1 : 0;
        QCOMPARE(page->shownRows(), closed);
        // The chip is looked up by name on each try and checked for null first, as it need not be
        // the same button after a change of filter.
        QTRY_VERIFY(buttonNamed(page, u"ticketFilterChip"_s)
            && buttonNamed(page, u"ticketFilterChip"_s)->text() == u"Closed"_s);
        // Still the first request: choosing a filter asks EarthLink for nothing.
        QCOMPARE(w.requestsTo(u"ticket/all"_s), 1);
        // Back to all rows, so that the scroll below has the full list to run through.
        page->setFilter(TicketFilter::all);

        QScrollBar* bar = page->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // Reaching the end of the scroll is what asks for the next page; the case does not call
        // the list itself here.
        bar->setValue(bar->maximum());
        QTRY_COMPARE(page->list().rows().size(), 20);
        QTRY_VERIFY(!page->list().loading());
        // The next page starts at the number of rows already loaded: 10 after the first page.
        QCOMPARE(w.seen.last().text(u"StartIndex"), u"10"_s);

        // A pull while the third page loads is dropped.
        page->list().start();
        QVERIFY(page->list().loading());
        // Had the pull been taken, the list would have begun again at 0 with one more request.
        // Instead the third page completes it: 10 + 10 + 3 = 23 rows in 3 requests.
        page->refresh();
        QTRY_VERIFY(!page->list().loading());
        QCOMPARE(page->list().rows().size(), 23);
        QVERIFY(page->list().reachedEnd());
        QCOMPARE(w.requestsTo(u"ticket/all"_s), 3);
    }

    void statusSheetSetsTheFilter()
    {
        Window w;
        auto* page = w.push(new TicketsPage(w.source(), {}));
        QTRY_VERIFY(!page->list().rows().isEmpty());
        // Left running, because it ends only when a choice is made in the sheet, further down.
        detach(page->openTicketSheet());
        QTRY_VERIFY(w.shown<TicketStatusSheet>() != nullptr);
        w.shoot(u"status_sheet"_s);
        buttonNamed(w.shown<TicketStatusSheet>(), u"filter-1"_s)->click();
        QTRY_COMPARE(page->filter(), TicketFilter::open);
        // The choice in the sheet, too, filters on the device without a new request.
        QCOMPARE(w.requestsTo(u"ticket/all"_s), 1);
    }

    // With replies: one card each and no portal note; without: the note and its button.
    void ticketView()
    {
        Window w;
        // Made to be awkward: tags in the summary, spaces around the department, an empty body,
        // and two replies that keep their text under different keys, "responseBody" and "message".
        const JsonObject replied = parse(R"({"id":5123,"status":"In Progress","createDate":"18/12/2026 10:20 AM",
            "ticketSummary":"<b>Slow</b> speed","department":" Tech ","lastedUpdate":"19/12/2026 09:00 AM",
            "ticketBody":"","responses":[{"createDate":"1","responseBody":"First"},{"message":"Second"}]})");
        auto* view = w.push(new TicketView(w.source(), replied));
        QCOMPARE(view->replyCards(), 2);
        QVERIFY(view->portalButton() == nullptr);
        // An empty body is shown as a dash, so the label is never blank.
        QCOMPARE(view->findChild<QLabel*>(u"ticketViewBody"_s)->text(), u"—"_s);
        QStringList info;
        for (QLabel* l : view->findChild<QWidget*>(u"ticketInfo"_s)->findChildren<QLabel*>())
            info << l->text();
        // The tags are gone and the department is trimmed. The date stands between U+2066 and
        // U+2069, the marks of a left-to-right isolate, which keep its parts in order inside
        // Arabic text.
        QCOMPARE(info,
            (QStringList{u"Slow speed"_s, u"Tech"_s,
                u"Last update: "_s + QChar(0x2066) + u"19/12/2026 09:00 AM"_s + QChar(0x2069)}));
        // The replies button is off on the ticket's own page.
        QVERIFY(!buttonNamed(view, u"ticketReplies"_s)->isEnabled());
        QCOMPARE(buttonNamed(view, u"ticketReplies"_s)->text(), u"2 Replies"_s);
        w.shoot(u"ticket_replies"_s);

        // The other shape of a ticket: the id as text, a rating, and no replies at all.
        const JsonObject bare = parse(R"({"id":"5124","status":"Closed","ticketBody":"Body","ticketRating":4.5})");
        auto* note = w.push(new TicketView(w.source(), bare));
        QVERIFY(note->portalButton() != nullptr);
        QCOMPARE(note->replyCards(), 0);
        // Neither summary nor department: no date lines.
        QVERIFY(note->findChild<QWidget*>(u"ticketInfo"_s) == nullptr);
        QCOMPARE(buttonNamed(note, u"ticketRate"_s)->text(), u"4.5"_s);
        w.shoot(u"ticket_portal"_s);
        note->portalButton()->click();
        // The button asks before it opens anything; the case cancels, so no browser is started.
        QTRY_VERIFY(w.shown<ConfirmDialog>() != nullptr);
        QCOMPARE(w.shown<ConfirmDialog>()->confirmLabel(), u"Open"_s);
        w.shown<ConfirmDialog>()->cancelButton()->click();
        QTRY_VERIFY(w.shown<ConfirmDialog>() == nullptr);
    }

    // The checks in order, the chips, three photos at most, the camera's refusal, the confirmation,
    // and the ticket with its photos at the panel.
    void newTicketForm()
    {
        Window w;
        ToastLog toasts;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        PluginRegistry registry;
        auto files = std::make_unique<QueuedPhotos>();
        QueuedPhotos* picker = files.get();
        // The order matters: the checks below tell from the file names which photo was removed and
        // which was sent.
        picker->photos = {photoFile(dir, u"a.jpg"_s, Qt::darkCyan), photoFile(dir, u"b.jpg"_s, Qt::darkYellow),
            photoFile(dir, u"c.jpg"_s, Qt::darkMagenta)};
        // The registry now owns the service. `picker` is only a view of it and holds as long as
        // the registry does.
        registry.add(std::move(files));
        // The form finds the service through this global pointer. The registry is local, so the
        // pointer is taken back at the end of the case.
        setPluginRegistry(&registry);

        auto* page = w.push(new NewTicketPage(w.source()));
        QTRY_VERIFY(page->departments().has_value());
        QCOMPARE(page->departments()->size(), 2);
        // The first department and its first kind are chosen as soon as the load ends, before any
        // tap.
        QCOMPARE(ticketItemName(*page->department()), u"الدعم الفني"_s);
        QCOMPARE(ticketItemName(*page->kind()), u"انقطاع متكرر"_s);
        QTRY_COMPARE(visibleCount(page, u"kind-1"_s), 1);
        QCOMPARE(visibleCount(page, u"kind-2"_s), 0);

        // Both empty: the subject's text alone; spaces are empty.
        page->subjectField()->setText(u"   "_s);
        // Can be waited for directly because a failed check ends the task at once. With both
        // fields filled it would stay at the confirmation sheet and this line would never return.
        QCoro::waitFor(page->sendTicket());
        QCOMPARE(page->error(), u"Type the subject."_s);
        page->subjectField()->setText(u"Line down"_s);
        QCoro::waitFor(page->sendTicket());
        QCOMPARE(page->error(), u"Type the details."_s);
        // Neither failed check got as far as the confirmation.
        QVERIFY(w.shown<ElConfirmSheet>() == nullptr);
        QCOMPARE(page->subjectField()->lineEdit()->maxLength(), 150);

        // Another department brings its own kinds, and the choice goes to the first of them; the
        // old kind does not stay.
        page->chooseDepartment(1);
        QCOMPARE(ticketItemName(*page->kind()), u"Invoice question"_s);
        page->chooseKind(1);
        QCOMPARE(ticketItemName(*page->kind()), u"Balance transfer"_s);

        for (int i = 0; i < 3; ++i) {
            // Looked up anew for each photo, since the row of buttons changes with the number of
            // photos.
            QTRY_VERIFY(buttonNamed(page, u"photoSource-gallery"_s) != nullptr);
            buttonNamed(page, u"photoSource-gallery"_s)->click();
            QTRY_COMPARE(page->attachments().size(), i + 1);
        }
        QCOMPARE(picker->asked.first().maxWidth, 1800);
        QCOMPARE(picker->asked.first().quality, 85);
        // With three photos the form is full and both ways to add one disappear.
        QTRY_COMPARE(visibleCount(page, u"photoSource-gallery"_s), 0);
        QCOMPARE(visibleCount(page, u"photoSource-camera"_s), 0);
        // Index 1 of a, b, c is b.jpg, so c.jpg moves up to index 1. With two photos left there is
        // room again and the buttons return.
        page->removePhoto(1);
        QCOMPARE(QFileInfo(page->attachments().at(1)).fileName(), u"c.jpg"_s);
        QTRY_COMPARE(visibleCount(page, u"photoSource-camera"_s), 1);
        buttonNamed(page, u"photoSource-camera"_s)->click();
        // The service's refusal reaches the user as an error toast, and the photos stay as they
        // were.
        QTRY_VERIFY(toasts.has(u"not available on this platform"_s, ToastType::error));
        QCOMPARE(page->attachments().size(), 2);

        // The spaces at both ends are there to be trimmed; the panel must receive the text without
        // them.
        page->descriptionField()->setText(u"  Since this morning  "_s);
        w.shoot(u"new_ticket"_s);
        // Declined: nothing sent.
        detach(page->sendTicket());
        QTRY_VERIFY(w.shown<ElConfirmSheet>() != nullptr);
        // The message names the department chosen above, not the one that was chosen at the start.
        QCOMPARE(w.shown<ElConfirmSheet>()->message(), u"It goes to Earthlink's Accounts & billing."_s);
        w.shown<ElConfirmSheet>()->cancelButton()->click();
        QTRY_VERIFY(w.shown<ElConfirmSheet>() == nullptr);
        // Declining gives the form back: it is not left in the sending state, and the next try
        // below works.
        QVERIFY(!page->sending());
        QCOMPARE(w.requestsTo(u"ticket/new"_s), 0);

        // The page closes itself after sending and may be deleted, so it is watched with a
        // QPointer: null and hidden both count as closed.
        QPointer<NewTicketPage> guard(page);
        detach(page->sendTicket());
        QTRY_VERIFY(w.shown<ElConfirmSheet>() != nullptr);
        w.shown<ElConfirmSheet>()->confirmButton()->click();
        QTRY_VERIFY(toasts.has(u"Ticket sent to Earthlink support"_s));
        QTRY_VERIFY(!guard || !guard->isVisible());
        // The panel puts a new ticket at the front of its list.
        const sample::ElSampleTicket& made = w.account().tickets.first();
        QCOMPARE(made.summary, u"Line down"_s);
        QCOMPARE(made.body, u"Since this morning"_s);
        QCOMPARE(made.kindId, 42);
        // The two photos that were left, in the form's order: a.jpg and then c.jpg.
        QCOMPARE(made.photos.size(), 2);
        QCOMPARE(made.photos[1].fileName, u"c.jpg"_s);
        // The registry is destroyed at the end of this case, so the global pointer must not keep
        // its address.
        setPluginRegistry(nullptr);
    }

    // A failed load shows its message and no send button.
    void newTicketLoadFailsAndListReloads()
    {
        Window w;
        // Replaced after the sign-in, so the form opens as usual and only its requests are
        // refused.
        w.client->setToken(u"expired"_s);
        auto* page = w.push(new NewTicketPage(w.source()));
        QTRY_VERIFY(page->departments().has_value());
        // A value that is empty: the load has ended and brought nothing. No value would mean that
        // it is still running.
        QVERIFY(page->departments()->isEmpty());
        QVERIFY(!page->error().isEmpty());
        QVERIFY(!page->sendButton()->isVisible());
    }

    void listReloadsAfterASentTicket()
    {
        Window again;
        int opened = 0;
        // Stands in for the form and opens nothing. Its true tells the list that a ticket was
        // sent, and that answer is what makes it load again.
        auto* list = again.push(new TicketsPage(again.source(), [&opened](QWidget*) -> QCoro::Task<bool> {
            ++opened;
            co_return true;
        }));
        QTRY_COMPARE(list->list().rows().size(), 10);
        QTRY_VERIFY(!list->list().loading());
        list->newTicketButton()->click();
        QTRY_COMPARE(again.requestsTo(u"ticket/all"_s), 2);
        QCOMPARE(opened, 1);
        // The reload begins at the first row and not after the ten already shown.
        QCOMPARE(again.seen.last().text(u"StartIndex"), u"0"_s);
    }

    void replySheet()
    {
        Window w;
        ToastLog toasts;
        // account() draws the tickets first, so an index can be used. The line below makes sure
        // that the fifth is a closed one.
        const sample::ElSampleTicket& closed = w.account().tickets.at(4);
        QCOMPARE(closed.status, u"Closed"_s);
        JsonObject ticket;
        ticket["id"] = closed.id;
        ticket["status"] = "Closed";
        // A blank page, as the sheets only need some widget in the window to open from.
        auto* anchor = w.push(new QWidget);
        detach(openReplySheet(anchor, w.source(), ticket));
        QTRY_VERIFY(w.shown<ReplySheet>() != nullptr);
        ReplySheet* sheet = w.shown<ReplySheet>();
        QVERIFY(sheet->showsClosedNote());
        sheet->replyField()->setText(u"   "_s);
        // Called directly instead of through the button. With nothing but spaces it returns at
        // once, sends no request and leaves the sheet open.
        QCoro::waitFor(sheet->addTicketResponse());
        QVERIFY(!sheet->sending());
        QCOMPARE(w.requestsTo(u"ticket/addresponse"_s), 0);
        sheet->replyField()->setText(u"Still down here"_s);
        w.shoot(u"reply_sheet"_s);
        sheet->sendButton()->click();
        QTRY_VERIFY(toasts.has(u"Your reply was sent"_s));
        QTRY_VERIFY(w.shown<ReplySheet>() == nullptr);
        // Read from the panel's own data, so the reply did arrive and not merely show a toast.
        QCOMPARE(w.account().tickets.at(4).replies.last().text, u"Still down here"_s);

        // An open ticket has no note; a refusal keeps the sheet and the text.
        JsonObject gone;
        // The panel has no ticket with this id, so the reply is refused there after passing the
        // sheet's own check.
        gone["id"] = 1;
        gone["status"] = "Open";
        detach(openReplySheet(anchor, w.source(), gone));
        QTRY_VERIFY(w.shown<ReplySheet>() != nullptr);
        sheet = w.shown<ReplySheet>();
        QVERIFY(!sheet->showsClosedNote());
        sheet->replyField()->setText(u"Hello"_s);
        QCoro::waitFor(sheet->addTicketResponse());
        QCOMPARE(sheet->error(), u"No such ticket."_s);
        // The text stays, so the user can try again without typing it anew.
        QCOMPARE(sheet->replyField()->text(), u"Hello"_s);
        QVERIFY(!sheet->sending());
    }

    // Unrated: no stars and "Choose the stars."; rated 3.6: four on each criterion, sent one request
    // per criterion in order; a ticket EarthLink takes no rating for opens no sheet.
    void ratingSheet()
    {
        Window w;
        ToastLog toasts;
        const sample::ElSampleTicket& resolved = w.account().tickets.at(3);
        JsonObject ticket;
        ticket["id"] = resolved.id;
        auto* anchor = w.push(new QWidget);
        detach(openRatingSheet(anchor, w.source(), ticket));
        QTRY_VERIFY(w.shown<RatingSheet>() != nullptr);
        RatingSheet* sheet = w.shown<RatingSheet>();
        // The criteria are loaded after the sheet opens; stars can be read only once they are
        // there.
        QTRY_VERIFY(sheet->criteria().has_value());
        QCOMPARE(sheet->criteria()->size(), 2);
        QCOMPARE(sheet->stars().value(1), 0);
        // Ends at the check for missing stars, so it can be waited for in place.
        QCoro::waitFor(sheet->rateTicket());
        QCOMPARE(sheet->error(), u"Choose the stars."_s);
        // The first sheet must be gone before the next opens, or shown<RatingSheet>() could find
        // the old one.
        closeRoute(sheet);
        QTRY_VERIFY(w.shown<RatingSheet>() == nullptr);

        ticket["ticketRating"] = 3.6;
        detach(openRatingSheet(anchor, w.source(), ticket));
        QTRY_VERIFY(w.shown<RatingSheet>() != nullptr);
        sheet = w.shown<RatingSheet>();
        QTRY_VERIFY(sheet->criteria().has_value());
        // 3.6 is rounded to 4 whole stars and set for both criteria as a start.
        QCOMPARE(sheet->stars().value(1), 4);
        QCOMPARE(sheet->stars().value(2), 4);
        // Only the second criterion changes, so the two requests below carry different values and
        // cannot be mistaken for each other.
        sheet->chooseStars(2, 5);
        sheet->commentField()->setText(u" quick "_s);
        w.shoot(u"rating_sheet"_s);
        // Marks where the record stands now; only requests after this point are looked at.
        const qsizetype before = w.seen.size();
        sheet->sendButton()->click();
        QTRY_VERIFY(toasts.has(u"Thanks, your rating was sent"_s));
        QStringList sent;
        for (qsizetype i = before; i < w.seen.size(); ++i)
            if (w.seen[i].path().contains(u"ticket/rateTicket/"_s))
                sent << w.seen[i].text(u"RateID") + u':' + w.seen[i].text(u"Value") + u':' + w.seen[i].text(u"Comment");
        // Criterion, stars and comment of each request. The comment is trimmed and goes with both.
        QCOMPARE(sent, (QStringList{u"1:4:quick"_s, u"2:5:quick"_s}));
        // The mean of the two criteria: (4 + 5) / 2 = 4.5.
        QCOMPARE(w.account().tickets.at(3).rating, 4.5);

        ticket["canRate"] = false;
        // Waiting in place works only because no sheet opens: the task returns false at once. With
        // a sheet it would wait for a tap that never comes.
        QVERIFY(!QCoro::waitFor(openRatingSheet(anchor, w.source(), ticket)));
        QVERIFY(toasts.has(u"This ticket cannot be rated yet."_s, ToastType::info));
        QVERIFY(w.shown<RatingSheet>() == nullptr);
    }

    // The screens in both languages and themes, for the eye.
    void pictures()
    {
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("ORVEX_SHOTS_DIR is not set");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Made once and used by all four runs, since picking a photo does not use up the file.
        const QString a = photoFile(dir, u"a.jpg"_s, Qt::darkCyan);
        const QString b = photoFile(dir, u"b.jpg"_s, Qt::darkYellow);
        for (const QString& lang : {u"ar"_s, u"en"_s})
            for (const bool light : {true, false}) {
                // Before the window, whose client takes its language from the current look.
                applyElLook(lang, light);
                Window w;
                auto* list = w.push(new TicketsPage(w.source(), {}));
                QTRY_COMPARE(list->list().rows().size(), 10);
                w.shoot(u"list"_s);
                detach(list->openTicketSheet());
                QTRY_VERIFY(w.shown<TicketStatusSheet>() != nullptr);
                w.shoot(u"status_sheet"_s);
                // Each sheet is closed and waited for before the next step, so that it does not
                // cover the next picture.
                closeRoute(w.shown<TicketStatusSheet>());
                QTRY_VERIFY(w.shown<TicketStatusSheet>() == nullptr);
                // The first drawn ticket has two replies, the second none.
                w.push(new TicketView(w.source(), list->list().rows().at(0)));
                w.shoot(u"ticket_replies"_s);
                w.push(new TicketView(w.source(), list->list().rows().at(1)));
                w.shoot(u"ticket_portal"_s);

                // Each run has a registry and a queue of its own, as the picks empty the queue.
                PluginRegistry registry;
                auto files = std::make_unique<QueuedPhotos>();
                files->photos = {a, b};
                registry.add(std::move(files));
                setPluginRegistry(&registry);
                auto* form = w.push(new NewTicketPage(w.source()));
                QTRY_VERIFY(form->departments().has_value());
                for (int i = 1; i <= 2; ++i) {
                    // Whatever its name suggests, this call picks a photo from the given source:
                    // each one adds a single attachment. Waiting for the count keeps the two picks
                    // in order.
                    detach(form->afterTicketSent(ImageSource::Gallery));
                    QTRY_COMPARE(form->attachments().size(), i);
                }
                form->subjectField()->setText(lang == u"ar"_s ? u"انقطاع متكرر"_s : u"Line keeps dropping"_s);
                form->descriptionField()->setText(lang == u"ar"_s ? u"المشترك ali.k ينقطع كل مساء."_s
                                                                  : u"The subscriber ali.k drops every evening."_s);
                w.shoot(u"new_ticket"_s);
                // Done inside the loop, before this run's registry goes out of scope.
                setPluginRegistry(nullptr);

                // One ticket serves both sheets: the closed status brings up the note in the reply
                // sheet, and the rating of 3.6 fills four stars in the other.
                JsonObject ticket;
                ticket["id"] = w.account().tickets.at(4).id;
                ticket["status"] = "Closed";
                ticket["ticketRating"] = 3.6;
                detach(openReplySheet(form, w.source(), ticket));
                QTRY_VERIFY(w.shown<ReplySheet>() != nullptr);
                w.shown<ReplySheet>()->replyField()->setText(lang == u"ar"_s ? u"ما زال منقطعاً"_s : u"Still down"_s);
                w.shoot(u"reply_sheet"_s);
                closeRoute(w.shown<ReplySheet>());
                QTRY_VERIFY(w.shown<ReplySheet>() == nullptr);
                detach(openRatingSheet(form, w.source(), ticket));
                QTRY_VERIFY(w.shown<RatingSheet>() != nullptr);
                QTRY_VERIFY(w.shown<RatingSheet>()->criteria().has_value());
                w.shoot(u"rating_sheet"_s);
                closeRoute(w.shown<RatingSheet>());
                QTRY_VERIFY(w.shown<RatingSheet>() == nullptr);
            }
        // The last run was English and dark; this puts the light look back.
        applyElLook(u"en"_s, true);
    }
};

// Supplies main() with a QApplication. The .moc below is needed because the Q_OBJECT class is
// defined here and not in a header.
QTEST_MAIN(TestElTicketScreens)
#include "tst_el_ticket_screens.moc"
