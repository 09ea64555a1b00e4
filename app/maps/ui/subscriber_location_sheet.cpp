/*
 * Shows a subscriber's place in a bottom sheet and carries out what the user chose there. The
 * sheet's body only loads, displays and closes its route with a word, "page" or "pick"; the
 * coroutine that opened it reads the word and then opens the location page or the picker. So the
 * follow-up runs after the sheet has closed, and the place the sheet had loaded is handed on in
 * request.known. The picker branch also saves the result here.
 */
#include "app/maps/ui/subscriber_location_sheet.h"

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/direction.h"
#include "app/kit/formatting.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_openers.h"
#include "app/kit/sheet_handle.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/maps/location_request.h"
#include "app/maps/locations_api.h"
#include "app/maps/ui/location_detail_screen.h"
#include "app/maps/ui/location_picker_screen.h"
#include "app/maps/ui/map_stage.h"
#include "app/maps/ui/tile_map_view.h"
#include "app/session/app_controller.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QColor kSheetPinRed(0xE5, 0x39, 0x35);

// The sheet's body: loads the place, shows it and closes with what the user chose ("page",
// "pick"); navigating opens the map site and leaves the sheet up.
class LocationSheetBody final : public QWidget
{
public:
    // Builds the fixed title and subtitle, then the changing part. m_body must exist before
    // rebuild(), which draws the spinner because m_loading starts as true; load() replaces it when
    // the answer comes.
    LocationSheetBody(AppController& controller, SubscriberLocationRequest request)
        : m_controller(controller), m_request(std::move(request))
    {
        setObjectName(u"subscriberLocationSheet"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(style::kPagePadding, 0, style::kPagePadding, style::kPagePadding);
        column->setSpacing(10);
        const AppColors& c = appColors();
        column->addWidget(new SheetHandle(18, 7));
        QLabel* title = alignToLanguageStart(plainTextLabel(isolatedName(m_request.title), 17, 900, c.text));
        title->setObjectName(u"sheetTitle"_s);
        column->addWidget(title);
        QString sub = translate("loc_of_subscriber");
        // The debt is added only when it is above zero; with none given, zero or a negative amount
        // the subtitle stays plain.
        if (m_request.debt && *m_request.debt > 0)
            sub += u"  ·  "_s + formatThousands(*m_request.debt) + u' ' + translate("currency_symbol");
        QLabel* subtitle = alignToLanguageStart(plainTextLabel(sub, 12.5, 600, c.secondaryText));
        subtitle->setObjectName(u"sheetSubtitle"_s);
        column->addWidget(subtitle);
        // A layout of its own, so that rebuild() can clear it without touching the handle, the
        // title and the subtitle above.
        m_body = new QVBoxLayout;
        m_body->setSpacing(10);
        column->addLayout(m_body);
        rebuild();
        detach(load());
    }
    // Empty while loading, after a failed load and when no place is saved. The caller reads it
    // once the sheet is closed.
    const std::optional<SubscriberLocation>& location() const { return m_location; }

private:
    // Runs once, from the constructor. The user can close the sheet while the request is under
    // way, hence the QPointer test before the members are written.
    QCoro::Task<> load()
    {
        QPointer<LocationSheetBody> self(this);
        LocationsApi api(m_controller.client());
        auto loading = api.getLocation(m_request.routerId, m_request.username);
        const auto result = co_await loading;
        if (!self)
            co_return;
        m_loading = false;
        // A failure is kept as the text of the prompt. The sheet has no retry, but the chip to set
        // a place is offered in that case too.
        if (result.isFailure())
            m_error = result.error().message;
        else
            m_location = result.value();
        rebuild();
    }
    // Called with the spinner state first and again after the load, when it draws either the
    // prompt or the place.
    void rebuild()
    {
        const AppColors& c = appColors();
        discardLayoutItems(m_body);
        if (m_loading) {
            auto* spinner = new CircularSpinner(24);
            spinner->setObjectName(u"sheetLoading"_s);
            m_body->addWidget(spinner, 0, Qt::AlignHCenter);
            return;
        }
        // Created without a parent and only after the spinner's return. Both ways below add the
        // row to m_body, which hands it to the sheet; a new early return in between would leak it.
        auto* actions = new MapChipRow;
        if (!m_location) {
            QLabel* prompt = alignToLanguageStart(plainTextLabel(
                m_error ? *m_error : translate("loc_missing_prompt"), 13, 600, m_error ? c.error : c.secondaryText));
            prompt->setObjectName(u"sheetPrompt"_s);
            prompt->setWordWrap(true);
            m_body->addWidget(prompt);
            // Closing with "pick" from here starts the picker without a place, since location() is
            // empty in this branch.
            actions->add(Icon::editLocation, translate("loc_set"), c.accent, u"sheetSet"_s, true,
                [this] { closeRoute(this, u"pick"_s); });
            m_body->addWidget(actions);
            return;
        }
        auto* preview = new TileMapView;
        preview->setObjectName(u"sheetPreview"_s);
        preview->setFixedHeight(150);
        preview->setTileSource(streetTileSource());
        preview->setCamera(m_location->point(), 16);
        preview->setPins({MapPin{m_location->point(), kSheetPinRed, m_request.username, true}});
        // A tap on the pin gives the same answer as the "open" chip below.
        QObject::connect(preview, &TileMapView::pinTapped, this, [this] { closeRoute(this, u"page"_s); });
        m_body->addWidget(preview);
        QLabel* landmark = alignToLanguageStart(plainTextLabel(
            m_location->landmark.isEmpty() ? translate("loc_no_landmark") : m_location->landmark, 13.5, 700, c.text));
        landmark->setObjectName(u"sheetLandmark"_s);
        landmark->setWordWrap(true);
        m_body->addWidget(landmark);
        QLabel* coordinates = plainTextLabel(
            QString::number(m_location->latitude, 'f', 6) + u", "_s + QString::number(m_location->longitude, 'f', 6),
            11.5, 500, c.secondaryText);
        coordinates->setObjectName(u"sheetCoordinates"_s);
        readLeftToRight(coordinates, textDirectionOf());
        m_body->addWidget(coordinates);
        actions->add(Icon::map, translate("loc_subscriber_option"), c.accent, u"sheetOpen"_s, true,
            [this] { closeRoute(this, u"page"_s); });
        actions->add(Icon::navigation, translate("loc_navigate"), c.accent, u"sheetNavigate"_s, true,
            [this] { detach(openExternalPage(this, mapSiteLink(m_location->point()).toString())); });
        // The same word as for setting a place. The caller tells a move from a first setting by
        // whether location() held a place, which then becomes the picker's start.
        actions->add(Icon::editLocation, translate("loc_move"), c.accent, u"sheetMove"_s, true,
            [this] { closeRoute(this, u"pick"_s); });
        m_body->addWidget(actions);
    }

    AppController& m_controller;
    SubscriberLocationRequest m_request;
    std::optional<SubscriberLocation> m_location;
    std::optional<QString> m_error;
    bool m_loading = true;
    QVBoxLayout* m_body;
};

} // namespace

// The texts are taken by value because the coroutine goes on after its caller's expression has
// ended; a reference to a temporary would dangle after the first wait. The widget and the
// controller cannot be copied and are watched by QPointers instead.
QCoro::Task<bool> showSubscriberLocationSheet(QWidget* context, AppController& controller, QString displayName,
    QString phone, QString routerId, QString locationUsername, std::optional<qint64> debt)
{
    // Without a router or with a blank username no place can be named, so no sheet is shown and
    // nothing counts as changed.
    if (routerId.isEmpty() || locationUsername.trimmed().isEmpty())
        co_return false;
    QPointer<QWidget> guard(context);
    QPointer<AppController> owner(&controller);
    // The username is trimmed once here, and the load, the page and the save all use this form: "
    // ali " is asked for and saved as "ali".
    SubscriberLocationRequest request{routerId, locationUsername.trimmed(), displayName, phone, debt, std::nullopt};
    auto* body = new LocationSheetBody(controller, request);
    auto* frame = new BottomSheetFrame(QColor(), 22);
    frame->setContent(body);
    // The body can be destroyed along with the sheet, so it is reached through a QPointer; if it
    // is already gone, request.known stays empty.
    QPointer<LocationSheetBody> shown(body);
    auto showing = showModalBottomSheet(context, frame);
    const std::optional<QVariant> answer = co_await showing;
    // What the sheet knew of his place when it closed (it goes with the sheet).
    request.known = shown ? shown->location() : std::nullopt;
    // A sheet dismissed without a choice gives no answer. That becomes an empty string, matches
    // neither word and ends in false.
    const QString choice = answer ? answer->toString() : QString();
    // Both are needed from here on: the widget as the parent of the picker, the controller for the
    // request.
    if (!guard || !owner)
        co_return false;
    // The page does its own work on the place; its answer whether something changed is passed on
    // as it is.
    if (choice == u"page") {
        auto opening = openLocationPage(request);
        co_return co_await opening;
    }
    if (choice != u"pick")
        co_return false;
    // Stays empty if the sheet was closed before its load ended or no place was found.
    std::optional<LocationDraft> initial;
    if (request.known)
        initial = request.known->draft();
    auto picking = openLocationPicker(guard, translate("loc_set_for").replace(u"%s"_s, displayName), initial);
    const std::optional<LocationDraft> picked = co_await picking;
    // Only the controller is tested now. The save needs no widget, so a picked place is still
    // saved when the page that opened the sheet has gone meanwhile.
    if (!picked || !owner)
        co_return false;
    LocationsApi api(owner->client());
    auto saving = api.saveLocation(request.routerId, request.username, *picked);
    const auto saved = co_await saving;
    if (!owner)
        co_return false;
    // The server kept nothing new, so the located set is not told and the caller gets false.
    if (saved.isFailure()) {
        showToast(translate("loc_save_failed") + u": "_s + saved.error().message, ToastType::error);
        co_return false;
    }
    // Told before the coroutine completes, so a caller that refreshes on true finds the located
    // set already informed.
    noteLocatedChanged(*owner, request.routerId, request.username, true);
    showToast(translate("loc_saved"));
    co_return true;
}

} // namespace orvex
