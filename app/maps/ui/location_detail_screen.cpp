/*
 * Shows one subscriber's place on a map and runs the actions on it, most of them coroutines that
 * wait for the network, the position service or another page. Their results go into the optional
 * members for target, error, user position, road and position failure, and rebuild then derives
 * the pins, the line, the texts and the chips from those members afresh. Coroutines that touch the
 * page after a wait first check a QPointer, since the page may be gone by then. A busy flag
 * disables the chips during a save, a delete or a road request, and a changed flag decides the
 * answer the page closes with.
 */
#include "app/maps/ui/location_detail_screen.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/phone_links.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/flow_row.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_openers.h"
#include "app/kit/page_table.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/maps/locate.h"
#include "app/maps/located_subscribers.h"
#include "app/maps/locations_api.h"
#include "app/maps/ui/location_picker_screen.h"
#include "app/maps/ui/map_stage.h"
#include "app/maps/ui/tile_map_view.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/sharing.h"
#include "app/session/app_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The user's position is followed once he moved this far.
constexpr double kFollowMeters = 25;
const QColor kPinRed(0xE5, 0x39, 0x35);

// Isolated, so that the number stays before its unit in a right-to-left line.
QString distanceText(double meters)
{
    // Whole metres below 1000, one decimal below 10 km, whole kilometres from there on: 850 gives
    // 850 m, 2345 gives 2.3 km, 12600 gives 13 km.
    const QString text = meters < 1000 ? QString::number(meters, 'f', 0) + u" m"_s
                                       : QString::number(meters / 1000, 'f', meters < 10000 ? 1 : 0) + u" km"_s;
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so the two must stay paired.
    return u"\u2066"_s + text + u"\u2069"_s;
}

QString durationText(double seconds)
{
    // Rounded to whole minutes and held at one or more, so 20 seconds still reads as 1 min.
    const int minutes = std::max(1, int(std::round(seconds / 60)));
    if (minutes < 60)
        return QString::number(minutes) + pickByLanguage(u" د"_s, u" min"_s);
    // 5400 seconds are 90 minutes and read 1 h 30 min; a full hour keeps its zero, as 1 h 0 min.
    return QString::number(minutes / 60) + pickByLanguage(u" س "_s, u" h "_s) + QString::number(minutes % 60)
        + pickByLanguage(u" د"_s, u" min"_s);
}

} // namespace

// A place the caller already knows is shown without a request; otherwise the loading flag keeps
// its initial true and loadTarget fetches the place. The title is read from the request before the
// request is moved into m_request, because the base class is initialised first. m_target copies
// from m_request, so m_request has to stay declared before it.
LocationDetailScreen::LocationDetailScreen(
    AppController& controller, SubscriberLocationRequest request, QWidget* parent)
    : PageFrame(request.title.trimmed().isEmpty() ? translate("loc_of_subscriber") : request.title.trimmed(), parent),
      m_controller(controller),
      m_request(std::move(request)),
      m_target(m_request.known),
      m_stage(new MapStage(&controller.store())),
      m_panel(new QWidget)
{
    setObjectName(u"locationDetail"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_stage->setMinimumHeight(240);
    column->addWidget(m_stage, 1);
    auto* mine = new MapRoundButton(Icon::myLocation, translate("loc_my_location"));
    mine->setObjectName(u"detailMyLocation"_s);
    // A tap passes true, so that a failure is also reported to the user; the quiet locates pass
    // false and only change the panel.
    connect(mine, &QAbstractButton::clicked, this, [this] { detach(focusLocation(true)); });
    m_stage->addFloating(mine, MapStage::Corner::bottomEnd);
    auto* all = new MapRoundButton(Icon::map, translate("loc_show_all"));
    all->setObjectName(u"detailShowAll"_s);
    connect(all, &QAbstractButton::clicked, this, &LocationDetailScreen::fitCamera);
    m_stage->addFloating(all, MapStage::Corner::bottomEnd);
    m_panel->setObjectName(u"detailPanel"_s);
    // Installs itself as the panel's layout. rebuild casts that layout back to a QVBoxLayout and
    // refills it, so the type must stay the same.
    new QVBoxLayout(m_panel);
    column->addWidget(m_panel);
    setBody(body);

    // Leaving after a change tells the opener so.
    AppNavigator::setPopGuard(this, [this] {
        // With nothing changed the pop goes ahead, and the opener reads the missing answer as
        // false.
        if (!m_changed)
            return true;
        // leave removes this very guard, so it runs from the event loop after the guard has
        // returned, and closes the page with true.
        QTimer::singleShot(0, this, [this] { leave(); });
        return false;
    });
    connect(m_stage->map(), &TileMapView::pinTapped, this, [this] { fitCamera(); });
    if (m_target) {
        m_loading = false;
        m_stage->map()->setCamera(m_target->point(), 16);
    }
    // Comes after the members are set: with a place it draws the pin and the chips, without one
    // the spinner.
    rebuild();
    if (!m_target)
        detach(loadTarget());
}

LocationDetailScreen::~LocationDetailScreen()
{
    // The subscription goes before the map it feeds.
    m_updates.reset();
}

TileMapView* LocationDetailScreen::map() const
{
    return m_stage->map();
}

void LocationDetailScreen::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    // The quiet locate waits for the first frame, so that the page shows at once.
    if (!m_firstShown) {
        // A page can be shown more than once, but the quiet locate belongs to the first time only.
        m_firstShown = true;
        QTimer::singleShot(0, this, [this] {
            // While the place is still loading there is nothing to compare a position with;
            // loadTarget then starts the locate itself once it has a place.
            if (m_target)
                detach(focusLocation(false));
        });
    }
}

void LocationDetailScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through leave so that the answer carries m_changed.
        leave();
        return;
    }
    PageFrame::keyPressEvent(event);
}

void LocationDetailScreen::leave()
{
    // The guard goes first, since after a change it turns pops down and would only schedule leave
    // again.
    AppNavigator::setPopGuard(this, {});
    closeRoute(this, QVariant(m_changed));
}

QCoro::Task<> LocationDetailScreen::loadTarget()
{
    QPointer<LocationDetailScreen> self(this);
    m_loading = true;
    m_error.reset();
    // With m_loading set and the old error cleared, a retry shows the spinner in place of the
    // message and its chip.
    rebuild();
    LocationsApi api(m_controller.client());
    auto loading = api.getLocation(m_request.routerId, m_request.username);
    const auto result = co_await loading;
    if (!self)
        co_return;
    m_loading = false;
    if (result.isFailure()) {
        m_error = result.error().message;
        rebuild();
        co_return;
    }
    // A successful reply may hold no place. The panel then offers to set one, and no position is
    // asked for.
    m_target = result.value();
    rebuild();
    if (m_target) {
        m_stage->map()->setCamera(m_target->point(), 16);
        detach(focusLocation(false));
    }
}

QCoro::Task<> LocationDetailScreen::focusLocation(bool userAsked)
{
    // One locate at a time: a second call during the wait returns at once, even if the user asked
    // for it.
    if (m_locating)
        co_return;
    QPointer<LocationDetailScreen> self(this);
    m_locating = true;
    auto locating = locateOnce(userAsked);
    const PositionFix fix = co_await locating;
    if (!self)
        co_return;
    m_locating = false;
    m_positionFailure.reset();
    if (!fix.position) {
        // No position and no error either is treated as the service being off.
        const PositionErrorKind kind = fix.error ? fix.error->kind : PositionErrorKind::ServiceOff;
        m_positionFailure = kind;
        if (userAsked)
            reportPositionFailure(kind);
        rebuild();
        co_return;
    }
    // Stores the position and drops an outdated road before fitCamera collects its points.
    onPositionUpdate({fix.position->latitude, fix.position->longitude});
    fitCamera();
    // The subscription is made once, after the first fix, and later locates keep it. Its updates
    // move the user's mark and the line but leave the camera alone, so the map does not jump while
    // he looks at it.
    if (!m_updates) {
        if (Geolocation* geo = pluginRegistry().find<Geolocation>()) {
            // The callback lives on after this coroutine has ended, so it carries a weak pointer
            // of its own.
            QPointer<LocationDetailScreen> guard(this);
            m_updates = geo->positionUpdates(
                kFollowMeters,
                [guard](const Position& p) {
                    if (guard)
                        guard->onPositionUpdate({p.latitude, p.longitude});
                },
                [](const PositionError&) {});
        }
    }
}

// A road survives until the user is more than 100 m (4 times 25) from its first point; then it is
// dropped and rebuild falls back to the straight line. A stored road must hold at least one point,
// as the first one is read here.
void LocationDetailScreen::onPositionUpdate(const GeoPoint& point)
{
    m_user = point;
    m_stage->map()->setUserPosition(point);
    // A road found for an earlier position no longer starts where the user is.
    if (m_road && distanceMeters(m_road->points.first(), point) > kFollowMeters * 4)
        m_road.reset();
    rebuild();
}

void LocationDetailScreen::fitCamera()
{
    // The road's own points count as well as its two ends, so that a detour running outside the
    // box between them still fits the view.
    QList<GeoPoint> points;
    if (m_target)
        points.append(m_target->point());
    if (m_user)
        points.append(*m_user);
    if (m_road)
        points.append(m_road->points);
    m_stage->map()->fitPoints(points, 56, 17);
}

QCoro::Task<> LocationDetailScreen::showRoad()
{
    if (!m_target)
        co_return;
    // A road needs a start. The tap begins a locate instead, and the user asks for the road again
    // once his position is known.
    if (!m_user) {
        showToast(translate("loc_route_need_gps"), ToastType::warning);
        detach(focusLocation(true));
        co_return;
    }
    QPointer<LocationDetailScreen> self(this);
    // Both ends are copied, because a position update may replace m_user during the wait; the copy
    // of the target also serves to check the reply below.
    const GeoPoint from = *m_user;
    const GeoPoint to = m_target->point();
    // Set before the wait: a position update in the meantime calls rebuild, which makes new chips
    // and takes their enabled state from this flag.
    m_busy = true;
    // The chips wait for the way as they wait for a save.
    for (QPushButton* chip : m_panel->findChildren<QPushButton*>())
        chip->setEnabled(false);
    if (m_way)
        m_way->setText(translate("loc_route_loading"));
    LocationsApi api(m_controller.client());
    auto asking = api.route(from, to);
    const auto result = co_await asking;
    if (!self)
        co_return;
    // Cleared before the rebuilds below, which would otherwise make the chips disabled again.
    m_busy = false;
    // A reply for a place that moved meanwhile is not this one's way.
    if (!m_target || !(m_target->point() == to)) {
        rebuild();
        co_return;
    }
    // A request that went through but found no road is told like a failed one. m_road is not
    // touched, so an earlier road stays on the map.
    if (result.isFailure() || !result.value()) {
        showToast(translate("loc_route_failed"), ToastType::error);
        rebuild();
        co_return;
    }
    m_road = result.value();
    rebuild();
    fitCamera();
}

// Serves both to set a first place and to move an existing one; an existing place becomes the
// picker's starting point.
QCoro::Task<> LocationDetailScreen::moveLocation()
{
    if (m_busy)
        co_return;
    QPointer<LocationDetailScreen> self(this);
    std::optional<LocationDraft> initial;
    if (m_target)
        initial = m_target->draft();
    auto picking = openLocationPicker(this, translate("loc_title_pick"), initial);
    const std::optional<LocationDraft> picked = co_await picking;
    // Leaving the picker without a choice changes nothing.
    if (!self || !picked)
        co_return;
    // The busy flag is taken only now, so it covers the save and not the time spent in the picker.
    m_busy = true;
    rebuild();
    LocationsApi api(m_controller.client());
    auto saving = api.saveLocation(m_request.routerId, m_request.username, *picked);
    const auto result = co_await saving;
    if (!self)
        co_return;
    m_busy = false;
    if (result.isFailure()) {
        showToast(translate("loc_save_failed") + u": "_s + result.error().message, ToastType::error);
        rebuild();
        co_return;
    }
    // The server's record wins when the reply has one; otherwise the record is put together from
    // the picked draft.
    SubscriberLocation saved = result.value().value_or(SubscriberLocation{m_request.username, picked->latitude,
        picked->longitude, picked->accuracy, picked->landmark, picked->source, {}});
    m_target = saved;
    // The old road led to the former place.
    m_road.reset();
    showToast(translate("loc_saved"));
    afterChange(true);
    rebuild();
    fitCamera();
}

QCoro::Task<> LocationDetailScreen::deleteLocation()
{
    if (m_busy || !m_target)
        co_return;
    QPointer<LocationDetailScreen> self(this);
    auto asking = showConfirmDialog(
        this, appColors().error, Icon::trash, translate("loc_delete_confirm"), translate("loc_delete"));
    const bool sure = co_await asking;
    // The page may have closed while the question was open, so self is checked before the answer
    // is acted on.
    if (!self || !sure)
        co_return;
    m_busy = true;
    rebuild();
    LocationsApi api(m_controller.client());
    auto deleting = api.deleteLocation(m_request.routerId, m_request.username);
    const auto result = co_await deleting;
    if (!self)
        co_return;
    m_busy = false;
    if (result.isFailure()) {
        showToast(result.error().message, ToastType::error);
        rebuild();
        co_return;
    }
    m_target.reset();
    m_road.reset();
    showToast(translate("loc_deleted"));
    // Has to come before leave, which answers with m_changed. No rebuild is needed, as the page
    // closes.
    afterChange(false);
    leave();
}

// The flag says whether the subscriber has a place now: true after a save, false after a delete.
// Once m_changed is set it stays set, and the pop guard sends each later pop through leave.
void LocationDetailScreen::afterChange(bool located)
{
    m_changed = true;
    noteLocatedChanged(m_controller, m_request.routerId, m_request.username, located);
}

void LocationDetailScreen::copyCoordinates()
{
    if (!m_target)
        return;
    // Latitude first, six decimals, so 33.3152 is copied as 33.315200. QString::number ignores the
    // locale and keeps the point as separator. The isolate marks of the panel's text are left out,
    // so that the numbers paste cleanly elsewhere.
    QGuiApplication::clipboard()->setText(
        QString::number(m_target->latitude, 'f', 6) + u", "_s + QString::number(m_target->longitude, 'f', 6));
    showToast(translate("loc_copied"));
}

QCoro::Task<> LocationDetailScreen::share()
{
    if (!m_target)
        co_return;
    Sharing* sharing = pluginRegistry().find<Sharing>();
    if (!sharing) {
        // Nothing to share with: the text goes to the clipboard instead.
        QGuiApplication::clipboard()->setText(locationShareText(m_request.title, *m_target));
        showToast(translate("loc_copied"));
        co_return;
    }
    QPointer<LocationDetailScreen> self(this);
    SharedFile file{locationShareText(m_request.title, *m_target).toUtf8(), u"location.txt"_s, u"text/plain"_s};
    auto sharingTask = sharing->shareFile(std::move(file), translate("loc_of_subscriber"));
    const auto result = co_await sharingTask;
    // The kSavedNotOpened code is passed over in silence; other errors are shown if the page still
    // exists.
    if (self && !result.ok() && result.error().code != Sharing::kSavedNotOpened)
        showToast(result.error().message, ToastType::error);
}

QCoro::Task<> LocationDetailScreen::openInMapSite()
{
    if (!m_target)
        co_return;
    auto opening = openExternalPage(this, mapSiteLink(m_target->point()).toString(QUrl::FullyEncoded));
    co_await opening;
}

QCoro::Task<> LocationDetailScreen::sendOnWhatsApp()
{
    if (!m_target)
        co_return;
    QUrl link = whatsAppChatLink(m_request.phone);
    // rebuild makes the chip only when the same test passes, so this covers direct calls of this
    // public method.
    if (!link.isValid()) {
        showToast(translate("loc_whatsapp"), ToastType::error);
        co_return;
    }
    QUrlQuery q;
    q.addQueryItem(u"text"_s, locationShareText(m_request.title, *m_target));
    // Replaces the link's whole query, so the text is its only item afterwards.
    link.setQuery(q);
    auto opening = openExternalPage(this, link.toString(QUrl::FullyEncoded));
    co_await opening;
}

// Nothing watches the members, so whoever changes the target, the user position, the road, the
// error or one of the flags shown here has to call this afterwards.
void LocationDetailScreen::rebuild()
{
    const AppColors& c = appColors();
    auto* layout = static_cast<QVBoxLayout*>(m_panel->layout());
    discardLayoutItems(layout);
    // The labels were just discarded. Both pointers are cleared here because the branches without
    // a place return early, and showRoad tests m_way before using it.
    m_facts = nullptr;
    m_way = nullptr;
    layout->setContentsMargins(style::kPagePadding, 12, style::kPagePadding, style::kPagePadding);
    layout->setSpacing(10);

    QList<MapPin> pins;
    if (m_target)
        pins.append(MapPin{m_target->point(), kPinRed, m_request.username, true});
    m_stage->map()->setPins(pins);
    QList<GeoPoint> line;
    QColor lineColor = c.accent;
    // A road is drawn in the full accent colour, the straight line from user to place in a fainter
    // one. In the remaining cases the empty list is passed on, so no earlier line is kept.
    if (m_target && m_road) {
        line = m_road->points;
    } else if (m_target && m_user) {
        line = {*m_user, m_target->point()};
        lineColor = style::withAlpha(c.accent, 0.55);
    }
    m_stage->map()->setRoute(line, lineColor);

    // Without a place there are three states: loading shows the spinner, an error its message with
    // a retry chip, and a missing place a prompt with a chip to set one.
    if (!m_target) {
        if (m_loading) {
            auto* row = new QHBoxLayout;
            row->addStretch(1);
            row->addWidget(new CircularSpinner(26));
            row->addStretch(1);
            auto* box = new QWidget;
            box->setLayout(row);
            layout->addWidget(box);
            return;
        }
        auto* message = plainTextLabel(
            m_error ? *m_error : translate("loc_missing_prompt"), 13, 600, m_error ? c.error : c.secondaryText);
        message->setObjectName(u"detailMessage"_s);
        message->setWordWrap(true);
        layout->addWidget(message);
        // This chip ignores the busy flag; during a save, moveLocation's own check turns a second
        // tap away.
        auto* action = mapActionChip(m_error ? Icon::refresh : Icon::editLocation,
            m_error ? translate("retry") : translate("loc_set"), c.accent);
        action->setObjectName(m_error ? u"detailRetry"_s : u"detailSet"_s);
        // m_error is read at the click, not when the chip is made. The two agree, because
        // loadTarget rebuilds the panel whenever it changes the error.
        connect(
            action, &QPushButton::clicked, this, [this] { m_error ? detach(loadTarget()) : detach(moveLocation()); });
        layout->addWidget(action, 0, Qt::AlignLeading);
        return;
    }

    const SubscriberLocation& t = *m_target;
    auto* landmark = plainTextLabel(t.landmark.isEmpty() ? translate("loc_no_landmark") : t.landmark, 14, 800, c.text);
    landmark->setObjectName(u"detailLandmark"_s);
    landmark->setWordWrap(true);
    layout->addWidget(landmark);
    QString facts = u"\u2066"_s + QString::number(t.latitude, 'f', 6) + u", "_s + QString::number(t.longitude, 'f', 6)
        + u"\u2069"_s;
    // Accuracy is optional and shown in whole metres: 12.4 reads as ±12 m.
    if (t.accuracy)
        facts += u"  ·  "_s + translate("loc_accuracy") + u" \u2066±"_s + QString::number(*t.accuracy, 'f', 0)
            + u" m\u2069"_s;
    // The text key is built from the source, so only the four values listed here reach translate;
    // others add nothing.
    if (t.source == u"gps" || t.source == u"map" || t.source == u"link" || t.source == u"coords")
        facts += u"  ·  "_s + translate(u"loc_src_"_s + t.source);
    m_facts = alignToLanguageStart(plainTextLabel(facts, 12, 500, c.secondaryText));
    m_facts->setObjectName(u"detailFacts"_s);
    m_facts->setWordWrap(true);
    layout->addWidget(m_facts);

    // The most exact statement wins: the road's length and time, else the straight distance, else
    // the hint that a position is needed. Before the first locate has finished there is none, and
    // the text stays empty.
    QString way;
    if (m_road) {
        way = translate("loc_route_distance") + u": "_s + distanceText(m_road->distanceMeters) + u"  ·  "_s
            + translate("loc_route_time") + u": "_s + durationText(m_road->durationSeconds);
    } else if (m_user) {
        way = translate("loc_straight") + u": "_s + distanceText(distanceMeters(*m_user, t.point()));
    } else if (m_positionFailure) {
        way = translate("loc_route_need_gps");
    }
    m_way = plainTextLabel(way, 12.5, 700, c.accent);
    m_way->setObjectName(u"detailWay"_s);
    // The label is made even without text; hidden, it takes no room in the layout.
    m_way->setVisible(!way.isEmpty());
    layout->addWidget(m_way);

    auto* actions = new MapChipRow;
    const bool free = !m_busy;
    actions->add(Icon::directions, translate("loc_show_route"), c.accent, u"detailRoute"_s, free,
        [this] { detach(showRoad()); });
    actions->add(Icon::openInNew, translate("loc_open_map"), c.accent, u"detailOpenMap"_s, free,
        [this] { detach(openInMapSite()); });
    actions->add(
        Icon::contentCopy, translate("loc_copy"), c.accent, u"detailCopy"_s, free, [this] { copyCoordinates(); });
    actions->add(Icon::share, translate("loc_share"), c.accent, u"detailShare"_s, free, [this] { detach(share()); });
    // Without a usable phone number the chip is left out instead of being shown disabled.
    if (whatsAppChatLink(m_request.phone).isValid())
        actions->add(Icon::chat, translate("loc_whatsapp"), c.success, u"detailWhatsApp"_s, free,
            [this] { detach(sendOnWhatsApp()); });
    actions->add(
        Icon::editLocation, translate("loc_move"), c.accent, u"detailMove"_s, free, [this] { detach(moveLocation()); });
    actions->add(Icon::trash, translate("loc_delete_short"), c.error, u"detailDelete"_s, free,
        [this] { detach(deleteLocation()); });
    layout->addWidget(actions);
}

// Resolves to false without opening anything when the navigator, the provider scope or the page is
// not there.
QCoro::Task<bool> openLocationPage(SubscriberLocationRequest request)
{
    AppNavigator* navigator = rootNavigator();
    if (!navigator || !ProviderScope::hasCurrent())
        co_return false;
    ProviderScope& scope = ProviderScope::current();
    QWidget* page = scope.read(pageTableProvider).build(QString(routes::subscriberLocation), scope, request);
    if (!page)
        co_return false;
    auto pushing = navigator->push(page, QString(routes::subscriberLocation));
    const std::optional<QVariant> answer = co_await pushing;
    // A page popped without an answer counts as unchanged. This holds because the page's guard
    // sends pops after a change through leave.
    co_return answer && answer->toBool();
}

} // namespace orvex
