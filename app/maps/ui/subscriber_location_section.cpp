/*
 * A card that shows a subscriber's saved place and runs the operations on it as coroutines. The
 * body is drawn by rebuild() from m_location, m_error, m_busy and m_loaded; the operations change
 * these and then call setBusy(), which redraws. State must therefore be written before
 * setBusy(false), or the body would show the old place. After a co_await the card may be gone, so
 * a QPointer is tested before its members are touched again.
 */
#include "app/maps/ui/subscriber_location_section.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/direction.h"
#include "app/kit/flow_row.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/page_openers.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/maps/located_subscribers.h"
#include "app/maps/locations_api.h"
#include "app/maps/ui/location_detail_screen.h"
#include "app/maps/ui/location_picker_screen.h"
#include "app/maps/ui/map_stage.h"
#include "app/maps/ui/tile_map_view.h"
#include "app/session/app_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QColor kSectionRed(0xE5, 0x39, 0x35);

// The header's tile: the location icon on its red at 16 %.
class LocationTile final : public QWidget
{
public:
    LocationTile() { setFixedSize(30, 30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(kSectionRed, 0.16));
        p.drawRoundedRect(QRectF(rect()), 9, 9);
        paintIcon(p, QRectF(rect()), Icon::locationOn, kSectionRed, 16);
    }
};

// A strip one pixel high with a 0.6 wide line through its middle, at y = 0.5. The colour is read
// on each paint, so a repaint after a theme change is enough to update it.
class SectionDivider final : public QWidget
{
public:
    SectionDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const AppColors& c = appColors();
        p.setPen(QPen(c.light ? QColor(0xE2, 0xE4, 0xEA) : QColor(255, 255, 255, 31), 0.6));
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }
};

} // namespace

// m_location is copied from m_request.known, not from the parameter, which has been moved from by
// then. This relies on m_request being declared before m_location, as m_body must be before
// m_bodyLayout.
SubscriberLocationSection::SubscriberLocationSection(
    AppController& controller, SubscriberLocationRequest request, QWidget* parent)
    : AppCard(nullptr, parent),
      m_controller(controller),
      m_request(std::move(request)),
      m_location(m_request.known),
      m_header(new QWidget),
      m_title(new QLabel),
      m_ring(new CircularSpinner(16, 2)),
      m_body(new QWidget),
      m_bodyLayout(new QVBoxLayout(m_body))
{
    setObjectName(u"subscriberLocationSection"_s);
    setRadius(18);
    setGlow(6);
    setPadding(0);
    const AppColors& c = appColors();
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(14, 12, 14, 10);
    header->setSpacing(0);
    header->addWidget(new LocationTile);
    header->addSpacing(10);
    m_title->setText(translate("loc_section"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(appFont(13.5, 800));
    m_title->setStyleSheet(u"color:%1;"_s.arg((c.light ? QColor(0x18, 0x18, 0x1B) : QColor(0xEE, 0xF0, 0xF4)).name()));
    header->addWidget(m_title);
    header->addStretch(1);
    m_ring->setObjectName(u"sectionBusy"_s);
    // The ring keeps its room while hidden, so that the header keeps its height.
    QSizePolicy keep = m_ring->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_ring->setSizePolicy(keep);
    m_ring->setVisible(false);
    header->addWidget(m_ring);
    m_header->setMinimumHeight(52);
    contentLayout()->setSpacing(0);
    contentLayout()->addWidget(m_header);
    contentLayout()->addWidget(new SectionDivider);
    m_bodyLayout->setContentsMargins(14, 12, 14, 14);
    m_bodyLayout->setSpacing(10);
    contentLayout()->addWidget(m_body);
    rebuild();
    // A place handed in by the caller is shown without asking the server. Otherwise load() runs at
    // once up to its first wait, so the prompt just built is replaced by the "…" line before the
    // constructor returns; the busyChanged(true) of that call comes too early for a listener to
    // hear.
    if (!m_location)
        detach(load());
}

// Switches the ring and redraws the body, since the chips take their enabled state from m_busy
// when they are built. A call with the value already held does nothing. The signal goes last, so
// listeners find the new body in place.
void SubscriberLocationSection::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    m_ring->setVisible(busy);
    rebuild();
    emit busyChanged(busy);
}

// Fetches the place. A call while another operation holds the busy state returns without a
// request.
QCoro::Task<> SubscriberLocationSection::load()
{
    if (m_busy)
        co_return;
    QPointer<SubscriberLocationSection> self(this);
    setBusy(true);
    LocationsApi api(m_controller.client());
    auto loading = api.getLocation(m_request.routerId, m_request.username);
    const auto result = co_await loading;
    if (!self)
        co_return;
    // Set after a failure as well: from now on an empty place shows a prompt, and the "…" line is
    // kept for the first load.
    m_loaded = true;
    if (result.isFailure())
        m_error = result.error().message;
    else {
        // Clearing the error matters after a retry: an answer without a place must lead to the
        // "set" prompt, not to the old error with its retry chip.
        m_error.reset();
        m_location = result.value();
    }
    setBusy(false);
}

// Sets a first place or moves the present one. The picker starts from the present place if there
// is one, and a picker closed without a choice changes nothing.
QCoro::Task<> SubscriberLocationSection::setOrMove()
{
    if (m_busy)
        co_return;
    QPointer<SubscriberLocationSection> self(this);
    std::optional<LocationDraft> initial;
    if (m_location)
        initial = m_location->draft();
    const QString title = translate("loc_set_for").replace(u"%s"_s, m_request.title);
    auto picking = openLocationPicker(this, title, initial);
    const std::optional<LocationDraft> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // The busy state covers the saving only; while the picker is open the ring stays hidden.
    setBusy(true);
    LocationsApi api(m_controller.client());
    auto saving = api.saveLocation(m_request.routerId, m_request.username, *picked);
    const auto result = co_await saving;
    if (!self)
        co_return;
    // On failure m_location is left alone, so the redraw brings back the place that was there
    // before, with its chips enabled again.
    if (result.isFailure()) {
        setBusy(false);
        showToast(translate("loc_save_failed") + u": "_s + result.error().message, ToastType::error);
        co_return;
    }
    // A save may succeed without returning the place. One is then put together from the picked
    // draft, so that the card can show it without another request; its last field stays empty.
    m_location = result.value().value_or(SubscriberLocation{m_request.username, picked->latitude, picked->longitude,
        picked->accuracy, picked->landmark, picked->source, {}});
    noteLocatedChanged(m_controller, m_request.routerId, m_request.username, true);
    setBusy(false);
    showToast(translate("loc_saved"));
    // Sent last, because nothing touches the card after it: a listener may react by closing the
    // form.
    emit locatedChanged(true);
}

// Deletes the place after a confirmation. Without a place, or while busy, there is nothing to ask
// and the call returns.
QCoro::Task<> SubscriberLocationSection::remove()
{
    if (m_busy || !m_location)
        co_return;
    QPointer<SubscriberLocationSection> self(this);
    auto asking = showConfirmDialog(
        this, appColors().error, Icon::trash, translate("loc_delete_confirm"), translate("loc_delete"));
    const bool sure = co_await asking;
    if (!self || !sure)
        co_return;
    setBusy(true);
    LocationsApi api(m_controller.client());
    auto deleting = api.deleteLocation(m_request.routerId, m_request.username);
    const auto result = co_await deleting;
    if (!self)
        co_return;
    if (result.isFailure()) {
        setBusy(false);
        showToast(result.error().message, ToastType::error);
        co_return;
    }
    // Emptied before setBusy(false), so that the redraw shows the prompt to set a place instead of
    // the deleted one.
    m_location.reset();
    noteLocatedChanged(m_controller, m_request.routerId, m_request.username, false);
    setBusy(false);
    showToast(translate("loc_deleted"));
    emit locatedChanged(false);
}

// Opens the full page for the place. The request goes out with the place held now, since the one
// in m_request dates from the construction of the card and may have been moved since.
QCoro::Task<> SubscriberLocationSection::openPage()
{
    if (!m_location)
        co_return;
    QPointer<SubscriberLocationSection> self(this);
    SubscriberLocationRequest request = m_request;
    request.known = m_location;
    auto opening = openLocationPage(request);
    const bool changed = co_await opening;
    // The page tells only whether something changed, not what. The old place is dropped and
    // fetched anew, which covers a move and a deletion alike.
    if (self && changed) {
        m_location.reset();
        detach(load());
    }
}

// Opens directions to the place in the browser. No QPointer is needed, as nothing of the card is
// used after the wait.
QCoro::Task<> SubscriberLocationSection::navigate()
{
    if (!m_location)
        co_return;
    QUrl url(u"https://www.google.com/maps/dir/"_s);
    QUrlQuery q;
    q.addQueryItem(u"api"_s, u"1"_s);
    // The 'f' format with seven decimals keeps small values out of exponent form (0.00001 gives
    // 0.0000100, not 1e-05), and QString::number writes a point as decimal sign in any language.
    q.addQueryItem(u"destination"_s,
        QString::number(m_location->latitude, 'f', 7) + u',' + QString::number(m_location->longitude, 'f', 7));
    url.setQuery(q);
    auto opening = openExternalPage(this, url.toString(QUrl::FullyEncoded));
    co_await opening;
}

// Empties the body and builds one of three: the "…" line of the first load, a prompt with one
// chip, or the place with its map and actions.
void SubscriberLocationSection::rebuild()
{
    const AppColors& c = appColors();
    // This can run inside the click of a chip being discarded: a click on retry calls load(),
    // which calls setBusy() and comes here before the signal has returned. The discarded chip must
    // outlive that signal.
    discardLayoutItems(m_bodyLayout);
    if (!m_location) {
        if (!m_loaded && m_busy) {
            m_bodyLayout->addWidget(plainTextLabel(u"…"_s, 13, 600, c.secondaryText));
            return;
        }
        auto* prompt = plainTextLabel(
            m_error ? *m_error : translate("loc_missing"), 12.5, 600, m_error ? c.error : c.secondaryText);
        prompt->setObjectName(u"sectionPrompt"_s);
        prompt->setWordWrap(true);
        m_bodyLayout->addWidget(prompt);
        // One chip serves two cases. After a failed load it is "retry" and loads again; when no
        // place is saved it is "set" and opens the picker.
        auto* set = mapActionChip(m_error ? Icon::refresh : Icon::editLocation,
            m_error ? translate("retry") : translate("loc_set"), c.accent);
        set->setObjectName(m_error ? u"sectionRetry"_s : u"sectionSet"_s);
        set->setEnabled(!m_busy);
        connect(set, &QPushButton::clicked, this, [this] { m_error ? detach(load()) : detach(setOrMove()); });
        m_bodyLayout->addWidget(set, 0, Qt::AlignLeading);
        return;
    }
    auto* preview = new TileMapView;
    preview->setObjectName(u"sectionPreview"_s);
    preview->setFixedHeight(140);
    // The source may be null when the deployment has no street tiles; the map then draws a plain
    // grid and the pin still shows.
    preview->setTileSource(streetTileSource());
    preview->setCamera(m_location->point(), 16);
    preview->setPins({MapPin{m_location->point(), kSectionRed, m_request.username, true}});
    connect(preview, &TileMapView::pinTapped, this, [this] { detach(openPage()); });
    m_bodyLayout->addWidget(preview);
    auto* landmark = plainTextLabel(
        m_location->landmark.isEmpty() ? translate("loc_no_landmark") : m_location->landmark, 13, 700, c.text);
    landmark->setObjectName(u"sectionLandmark"_s);
    landmark->setWordWrap(true);
    m_bodyLayout->addWidget(landmark);
    QLabel* coordinates = plainTextLabel(
        QString::number(m_location->latitude, 'f', 6) + u", "_s + QString::number(m_location->longitude, 'f', 6), 11.5,
        500, c.secondaryText);
    coordinates->setObjectName(u"sectionCoordinates"_s);
    readLeftToRight(coordinates, textDirectionOf());
    m_bodyLayout->addWidget(coordinates);
    auto* actions = new MapChipRow;
    // The chips keep this value for their lifetime. They are not switched later but built again,
    // because setBusy() redraws the body.
    const bool free = !m_busy;
    actions->add(Icon::map, translate("loc_subscriber_option"), c.accent, u"sectionOpen"_s, free,
        [this] { detach(openPage()); });
    actions->add(Icon::navigation, translate("loc_navigate"), c.accent, u"sectionNavigate"_s, free,
        [this] { detach(navigate()); });
    actions->add(
        Icon::editLocation, translate("loc_move"), c.accent, u"sectionMove"_s, free, [this] { detach(setOrMove()); });
    actions->add(
        Icon::trash, translate("loc_delete_short"), c.error, u"sectionDelete"_s, free, [this] { detach(remove()); });
    m_bodyLayout->addWidget(actions);
}

} // namespace orvex
