// The staff's announcements over the sample backend: the centre with its filters, empty and in
// error, the cards in their four states, the editor (new, an edit with the repush switch, picked
// managers), the recipients picker and the emoji sheet.

#include "app/admin/admin_api.h"
#include "app/admin/announcements_state.h"
#include "app/admin/ui/announcement_editor.h"
#include "app/admin/ui/announcements_screen.h"
#include "app/kit/app_theme.h"
#include "app/kit/overlay_host.h"
#include "app/kit/popup_menu.h"
#include "app/net/backend_client.h"
#include "app/session/session_api.h"
#include "sample_backend/sample_backend.h"
#include "tests/gallery/gallery.h"

#include "app/kit/text_area.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace orvex::gallery {

namespace {

// Feeds the announcement screens from one sample backend, started and signed in to on first use
// and then shared by the pages through this client. The builders return a screen, or a root with
// an overlay host where a sheet will open over it. A page that has to load is registered with a
// predicate that tells when its state is ready, and whenSettled pairs a follow-up action, such as
// setting filters or opening a picker, with a condition of the same kind.
std::shared_ptr<BackendClient> announcementStaff()
{
    // The lambda runs once, on the first call, and later calls return the same client. If the
    // start or the sign-in fails, the address or the token stays empty and a client is still
    // configured with it.
    static std::shared_ptr<BackendClient> client = [] {
        // The application owns the server, so it stays up after the page that first asked for it
        // is gone.
        auto* sample = new sample::SampleBackend({}, QCoreApplication::instance());
        const QString base = sample->start() ? sample->baseUrl() : QString();
        auto signIn
            = SessionApi(BackendClient::configure(base, [] { return QString(); })).signIn(u"staff"_s, u"staff123"_s);
        // waitFor runs a local event loop until the answer is in, so the server in this same
        // process can reply while the caller waits.
        const auto result = QCoro::waitFor(std::move(signIn));
        const QString token = result.isSuccess() ? result.value().token : QString();
        return BackendClient::configure(base, [token] { return token; });
    }();
    return client;
}

// A client of a closed port: every load fails.
std::shared_ptr<BackendClient> closedPort()
{
    return BackendClient::configure(u"http://127.0.0.1:9/"_s, [] { return u"t"_s; });
}

// With this wrapper the gallery holds the root and not the screen, which is why the predicates
// below also search the children.
QWidget* underOverlay(QWidget* screen)
{
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    OverlayHost::install(root);
    return root;
}

// Takes a function and not a client, so that the error page can pass closedPort through the same
// path.
AnnouncementsScreen* centre(std::function<std::shared_ptr<BackendClient>()> clients = announcementStaff)
{
    return new AnnouncementsScreen(new AnnouncementsCentreState(std::move(clients)), nullptr);
}

// Accepts the screen itself or a widget that contains it, and is false when neither is found. The
// error page uses it too: it asks whether loading has ended, not whether it succeeded.
bool centreLoaded(QWidget* w)
{
    auto* screen = qobject_cast<AnnouncementsScreen*>(w);
    if (!screen)
        screen = w->findChild<AnnouncementsScreen*>();
    return screen && !screen->state().loading();
}

// Blocks while the announcements are fetched, and fetches them again on each call. A failed load
// and an unknown id both give nullopt, which editor() takes as a new announcement, so an edit page
// whose id is missing from the sample data would show the empty form.
std::optional<AdminAnnouncementItem> itemOf(qint64 id)
{
    auto loading = AdminApi(announcementStaff()).adminAnnouncements();
    const ApiResult<AdminAnnouncementsPage> page = QCoro::waitFor(std::move(loading));
    if (page.isSuccess()) {
        for (const AdminAnnouncementItem& item : page.value().items)
            if (item.id == id)
                return item;
    }
    return std::nullopt;
}

AnnouncementEditor* editor(std::optional<AdminAnnouncementItem> item)
{
    return new AnnouncementEditor(new AnnouncementEditorState(announcementStaff, std::move(item)));
}

// Tests that the reach is known, not that it is above zero, so an announcement reaching nobody
// still counts as ready.
bool reached(QWidget* w)
{
    auto* page = qobject_cast<AnnouncementEditor*>(w);
    if (!page)
        page = w->findChild<AnnouncementEditor*>();
    return page && page->state().reach().has_value();
}

// The registrars below copy these sizes while they are constructed, and statics in a file are
// initialised from top to bottom, so the constants must stay above them.
const QSize kWindow{420, 900};
const QSize kTall{420, 1700};

GalleryRegistrar centrePage{{u"announcements_centre"_s, [] { return centre(); }, kTall, centreLoaded}};
// The filters are set through the state after the first load, so the page shows a loaded list
// being narrowed by status and system together.
GalleryRegistrar filtered{{u"announcements_centre_paused_sas4"_s,
    [] {
        auto* screen = centre();
        whenSettled(
            screen,
            [screen] {
                screen->state().setStatusFilter(u"paused"_s);
                screen->state().setSystemFilter(u"sas4"_s);
            },
            [screen] { return centreLoaded(screen); });
        return screen;
    },
    kWindow, centreLoaded}};
GalleryRegistrar failed{{u"announcements_centre_error"_s, [] { return centre(closedPort); }, kWindow, centreLoaded}};
GalleryRegistrar newPage{{u"announcement_editor_new"_s,
    [] {
        auto* page = editor(std::nullopt);
        page->titleField()->setText(u"Maintenance"_s);
        // The text holds bold, italic and a bare link, so that the editor has markup to deal with.
        page->messageField()->setPlainText(u"The **backend** restarts at _02:00_. See https://example.com/notes"_s);
        return page;
    },
    kTall, reached}};
GalleryRegistrar editPage{{u"announcement_editor_edit_repush"_s, [] { return editor(itemOf(6)); }, kTall, reached}};
GalleryRegistrar pickedPage{{u"announcement_editor_picked"_s, [] { return editor(itemOf(4)); }, kTall, reached}};
// The predicate looks at the editor's reach and knows nothing of the picker that is opened over
// it.
GalleryRegistrar picker{{u"announcement_recipients_picker"_s,
    [] {
        auto* page = editor(itemOf(4));
        whenSettled(
            page, [page] { (void)page->pickRecipients(); }, [page] { return reached(page); });
        return underOverlay(page);
    },
    kWindow, reached}};
// The menu of a live card as it pops up, drawn in place.
class MenuPicture final : public QWidget
{
public:
    // Order matters here: the entries, the direction and the style all affect sizeHint, so the
    // resize comes last. The menu is never popped up, so it has to be polished by hand. If item 7
    // is not found, the menu stays empty.
    MenuPicture()
    {
        if (const std::optional<AdminAnnouncementItem> item = itemOf(7)) {
            AnnouncementListItem card(*item, {}, {});
            card.fillMenu(m_menu);
        }
        m_menu.setLayoutDirection(QApplication::layoutDirection());
        m_menu.ensurePolished();
        m_menu.resize(m_menu.sizeHint());
    }

protected:
    // Grabs the menu as a picture and places it 16 pixels from the leading edge. visualRect
    // mirrors that place: in a widget 300 wide, a menu 200 wide starts at x 16 from left to right,
    // and at 300 - 16 - 200 = 84 from right to left.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), appColors().pageBackground);
        const QPixmap menu = m_menu.grab();
        p.drawPixmap(QStyle::visualRect(layoutDirection(), rect(), QRect(QPoint(16, 16), menu.size())), menu);
    }

private:
    AppMenu m_menu;
};

GalleryRegistrar cardMenu{{u"announcement_card_menu"_s, [] { return new MenuPicture; }, QSize(300, 280)}};
GalleryRegistrar emoji{{u"announcement_emoji_sheet"_s,
    [] {
        auto* page = editor(std::nullopt);
        whenSettled(
            page, [page] { (void)page->insertEmoji(); }, [page] { return reached(page); });
        return underOverlay(page);
    },
    kWindow, reached}};

} // namespace

} // namespace orvex::gallery
