// EarthLink's support tickets over the sample EarthLink API: the list with its status sheet, a
// ticket with replies and one with the portal note, the new ticket form with two photos, and the
// reply and rating sheets.

#include "app/base/detach.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/ui/el_new_ticket_page.h"
#include "app/earthlink/ui/el_ticket_sheets.h"
#include "app/earthlink/ui/el_tickets_page.h"
#include "app/kit/boxed_field.h"
#include "app/kit/overlay_host.h"
#include "app/platform/plugin_registry.h"
#include "sample_backend/sample_backend.h"
#include "tests/gallery/gallery.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace orvex::gallery {

namespace {

// One sample API for every ticket page, signed in once.
std::shared_ptr<EarthlinkClient> ticketsClient()
{
    // Started and signed in on the first call only. If the server does not start, the null is kept
    // and every later call returns it.
    static const std::shared_ptr<EarthlinkClient> client = []() -> std::shared_ptr<EarthlinkClient> {
        auto* sample = new sample::SampleBackend({}, QCoreApplication::instance());
        if (sample->start() == 0)
            return nullptr;
        auto made = EarthlinkClient::create({}, {sample->baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        QCoro::waitFor(made->signIn(u"elreseller"_s, u"el123"_s));
        return made;
    }();
    // Set on every call and not inside the static block, because the gallery switches between
    // Arabic and English while this one client lives on.
    if (client)
        client->setLanguage(tr2("ar", "en"));
    return client;
}

TicketClientSource ticketsSource()
{
    // Asks ticketsClient() anew each time, so the language is brought up to date whenever a page
    // fetches its client. It captures nothing and can outlive the page that made it.
    return [] { return ticketsClient(); };
}

QWidget* ticketsHosted(QWidget* page)
{
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    // Installed on root and not on the page, so that overlays belong to the widget the gallery
    // grabs.
    OverlayHost::install(root);
    return root;
}

// The first page of the list, read once: its first ticket has replies, its second none.
JsonObject sampleTicket(int index)
{
    // Waits for the reply on the first call and keeps the rows, so later variants make no further
    // request for them.
    static const QList<JsonObject> rows = [] {
        auto reading = fetchTickets(ticketsClient(), 0);
        return QCoro::waitFor(std::move(reading)).rows;
    }();
    // value() gives an empty object for an index past the end, where at() would not allow it.
    return rows.value(index);
}

// The photo picker of the page: two coloured squares, one after the other.
class GalleryPhotos final : public FileSelection
{
public:
    QCoro::Task<PlatformResult<std::optional<PickedFile>>> pickFile(QString, QList<FileTypeFilter>, bool) override
    {
        // Success with no value: no file was chosen and no error is reported. No dialog opens,
        // which would stall a run that nobody watches.
        co_return PlatformResult<std::optional<PickedFile>>::success(std::nullopt);
    }
    QCoro::Task<PlatformResult<std::optional<QString>>> saveFile(
        QString, QString, QList<FileTypeFilter>, QByteArray) override
    {
        co_return PlatformResult<std::optional<QString>>::success(std::nullopt);
    }
    QCoro::Task<PlatformResult<std::optional<QString>>> pickImage(ImageSource, ImagePickOptions) override
    {
        // A real file is written, since the caller gets only a path. The number in the name keeps
        // the two photos from overwriting each other.
        const QString path = QDir::temp().filePath(u"orvex_gallery_photo_%1.jpg"_s.arg(m_next));
        QImage image(320, 240, QImage::Format_RGB32);
        // The counter goes up here, after the path was built with the old value: the first call
        // writes orvex_gallery_photo_0.jpg in the first colour, the second
        // orvex_gallery_photo_1.jpg in the other.
        image.fill(m_next++ % 2 == 0 ? QColor(0x0E7490) : QColor(0xB45309));
        image.save(path, "JPEG", 85);
        co_return PlatformResult<std::optional<QString>>::success(path);
    }

private:
    // Lives as long as the static registry in newTicket, so it counts on from one variant to the
    // next.
    int m_next = 0;
};

QWidget* ticketsList()
{
    return ticketsHosted(new TicketsPage(ticketsSource(), {}));
}

QWidget* statusSheet()
{
    auto* page = new TicketsPage(ticketsSource(), {});
    QPointer<TicketsPage> guard(page);
    whenSettled(page, [guard] {
        if (guard)
            detach(guard->openTicketSheet());
    });
    return ticketsHosted(page);
}

QWidget* newTicket()
{
    // Static because setPluginRegistry gets its bare address, which queued steps still rely on
    // after this function has returned. The check below adds the picker on the first variant only.
    static PluginRegistry registry;
    if (!registry.find<FileSelection>())
        registry.add(std::make_unique<GalleryPhotos>());
    setPluginRegistry(&registry);
    auto* page = new NewTicketPage(ticketsSource());
    page->subjectField()->setText(tr2("انقطاع متكرر عند مشترك", "A subscriber keeps dropping"));
    page->descriptionField()->setText(
        tr2("المشترك ali.k ينقطع كل مساء منذ يومين.", "The subscriber ali.k has dropped every evening for two days."));
    QPointer<NewTicketPage> guard(page);
    // Two separate steps, one photo each. The gallery waits for the page to be quiet again after a
    // step, so the second request does not start on top of the first. Neither runs before the
    // departments have loaded.
    for (int i = 1; i <= 2; ++i)
        whenSettled(
            page,
            [guard] {
                if (guard)
                    detach(guard->afterTicketSent(ImageSource::Gallery));
            },
            [guard] { return guard && guard->departments().has_value(); });
    // Steps run in the order they were queued, so the picker is taken away only after both photo
    // steps have started.
    whenSettled(page, [] { setPluginRegistry(nullptr); });
    return ticketsHosted(page);
}

QWidget* sheetOver(bool rating)
{
    QWidget* root = makeScreenRoot(tr2("التذاكر", "Tickets"));
    JsonObject ticket = sampleTicket(4);
    // Must come before the lambda below, which captures the ticket by value: a later change would
    // not reach the sheet.
    ticket["ticketRating"] = 3.6;
    QPointer<QWidget> guard(root);
    // Captures by value only, as the step runs after this function has returned and its locals are
    // gone.
    whenSettled(root, [guard, rating, ticket] {
        if (!guard)
            return;
        if (rating)
            detach(openRatingSheet(guard, ticketsSource(), ticket));
        else
            detach(openReplySheet(guard, ticketsSource(), ticket));
    });
    return root;
}

GalleryRegistrar list{{u"earthlink-tickets"_s, ticketsList, {420, 860}}};
GalleryRegistrar status{{u"earthlink-tickets-status-sheet"_s, statusSheet, {420, 860}}};
// The lambda puts off sampleTicket until the page is built. Called right here, it would wait for
// the network during static initialisation, before main has made the application.
GalleryRegistrar replied{{u"earthlink-ticket-replies"_s,
    [] { return ticketsHosted(new TicketView(ticketsSource(), sampleTicket(0))); }, {420, 760}}};
GalleryRegistrar portal{{u"earthlink-ticket-portal-note"_s,
    [] { return ticketsHosted(new TicketView(ticketsSource(), sampleTicket(1))); }, {420, 700}}};
// The photo tasks are detached, so a quiet page alone does not prove that both are in. The gallery
// keeps settling until this holds, and counts the page as unsettled if its time runs out first.
GalleryRegistrar form{{u"earthlink-new-ticket"_s, newTicket, {420, 900}, [](QWidget* root) {
                           auto* page = root->findChild<NewTicketPage*>();
                           return page && page->attachments().size() == 2;
                       }}};
GalleryRegistrar reply{{u"earthlink-ticket-reply-sheet"_s, [] { return sheetOver(false); }, {420, 760}}};
GalleryRegistrar rating{{u"earthlink-ticket-rating-sheet"_s, [] { return sheetOver(true); }, {420, 760}}};

} // namespace

} // namespace orvex::gallery
