/*
 * Shows the located people of one router as coloured pins on a map, with a searchable, sortable
 * list beneath. Two inputs meet here: places fetched per router by `reload`, and people taken from
 * `LocatedPeople`, either its debtors or the full list that `loadAll` fetches. `refreshView` joins
 * them through `debtorsMapView` into `m_view`, from which the pins, the counts line and the rows
 * are drawn. Changes of place, person, mode or search go through `refreshView`, while a change of
 * order only rebuilds the rows. The coroutines hold a `QPointer` to the page and test it after
 * each wait, since the page may be gone by then.
 */
#include "app/maps/ui/locations_map_screen.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/formatting.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/maps/locate.h"
#include "app/maps/locations_api.h"
#include "app/maps/ui/location_detail_screen.h"
#include "app/maps/ui/map_stage.h"
#include "app/maps/ui/tile_map_view.h"
#include "app/session/app_controller.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Rows under the map; the search narrows a longer list.
constexpr int kListRows = 60;

// A fixed 12 px dot, used both in the legend and in front of each row, so the two share the
// colours of `levelColor`.
class LevelDot final : public QWidget
{
public:
    explicit LevelDot(const QColor& colour, QWidget* parent = nullptr) : QWidget(parent), m_colour(colour)
    {
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(m_colour);
        // The inset of 1 leaves a 10 px circle. Half of the 1.5 px pen, 0.75 px, falls outside it
        // and still fits within the 12 px widget.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QColor m_colour;
};

// The amount passes through a double, which holds whole numbers exactly up to 2^53.
QString moneyText(qint64 amount)
{
    return formatThousands(double(amount)) + pickByLanguage(u" د.ع"_s, u" IQD"_s);
}

// Fills a translated text by replacing its `%a` and `%b` marks: "%a of %b" with 12 and 40 gives
// "12 of 40". A text without `%b` can leave out the last argument, as the count of all subscribers
// does.
QString withCounts(QString text, qint64 a, qint64 b = 0)
{
    return text.replace(u"%a"_s, QString::number(a)).replace(u"%b"_s, QString::number(b));
}

// One half of the mode switch. The button only knows how to look checked; that just one of the two
// is checked comes from the button group in the constructor. `setMode` finds the button again by
// `name`.
QPushButton* segment(const QString& text, const QString& name)
{
    const AppColors& c = appColors();
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(34);
    b->setFont(appFont(12.5, 700));
    b->setStyleSheet(u"QPushButton{background:transparent;color:%1;border:none;border-radius:10px;padding:0 14px;}"
                     u"QPushButton:checked{background:%2;color:%3;}"_s.arg(
                         c.secondaryText.name(), c.accent.name(), c.onAccent.name()));
    return b;
}

} // namespace

// The pins, the legend and the rows all take their colour from here. High and clear follow the
// theme, while medium and low are fixed colours.
QColor LocationsMapScreen::levelColor(DebtLevel level)
{
    const AppColors& c = appColors();
    // Red, orange, yellow and green read as "how much" in both themes.
    switch (level) {
    case DebtLevel::high:
        return c.error;
    case DebtLevel::medium:
        return QColor(0xFB, 0x8C, 0x00);
    case DebtLevel::low:
        return QColor(0xFD, 0xD8, 0x35);
    case DebtLevel::clear:
        return c.success;
    }
    // Reached only by a value outside the four enumerators, as each of those returns inside the
    // switch.
    return c.success;
}

// Builds the page from top to bottom, then subscribes to changes of the people and starts the
// first load. `people` may be null, in which case there is nothing to watch and `reload` works
// with an empty router id.
LocationsMapScreen::LocationsMapScreen(AppController& controller, LocatedPeople* people, QWidget* parent)
    : PageFrame(translate("loc_debtors_map"), parent),
      m_controller(controller),
      m_people(people),
      m_stage(new MapStage(&controller.store())),
      m_search(new DecoratedTextField(fieldDecoration(translate("loc_search_hint"), Icon::search))),
      m_modeRow(new QWidget),
      m_legend(new QWidget),
      m_counts(new QLabel),
      m_orderChip(nullptr),
      m_list(new QVBoxLayout)
{
    setObjectName(u"locationsMap"_s);
    const AppColors& c = appColors();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(style::kPagePadding, 4, style::kPagePadding, 8);
    topLayout->setSpacing(8);
    auto* modes = new QHBoxLayout(m_modeRow);
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSpacing(4);
    // A `QButtonGroup` is exclusive by default, so checking one button unchecks the other.
    // `setMode` relies on this and only checks the new one.
    auto* group = new QButtonGroup(m_modeRow);
    auto* debtors = segment(translate("loc_mode_debtors"), u"mapModeDebtors"_s);
    auto* all = segment(translate("loc_mode_all"), u"mapModeAll"_s);
    debtors->setChecked(true);
    group->addButton(debtors);
    group->addButton(all);
    // Connected to `clicked`, which `setChecked` does not emit, so the check made inside `setMode`
    // does not call it again.
    connect(debtors, &QPushButton::clicked, this, [this] { setMode(Mode::debtors); });
    connect(all, &QPushButton::clicked, this, [this] { setMode(Mode::all); });
    modes->addWidget(debtors);
    modes->addWidget(all);
    modes->addStretch(1);
    topLayout->addWidget(m_modeRow);
    m_search->setObjectName(u"mapSearch"_s);
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { setQuery(t); });
    topLayout->addWidget(m_search);
    column->addWidget(top);

    m_stage->setMinimumHeight(300);
    auto* mine = new MapRoundButton(Icon::myLocation, translate("loc_my_location"));
    mine->setObjectName(u"mapMyLocation"_s);
    // With a known position the map centres on it at zoom 15 or closer: from 12 it goes to 15,
    // from 17 it stays at 17. Without one, a position is requested instead.
    connect(mine, &QAbstractButton::clicked, this, [this] {
        if (m_user)
            m_stage->map()->setCamera(*m_user, std::max(15.0, m_stage->map()->zoom()));
        else
            detach(locateQuietly());
    });
    m_stage->addFloating(mine, MapStage::Corner::bottomEnd);
    auto* fit = new MapRoundButton(Icon::map, translate("loc_show_all"));
    fit->setObjectName(u"mapShowAll"_s);
    connect(fit, &QAbstractButton::clicked, this, [this] { refreshView(true); });
    m_stage->addFloating(fit, MapStage::Corner::bottomEnd);
    // The id of a pin is the username that `refreshView` gave it, which is what `openEntry` looks
    // up.
    connect(m_stage->map(), &TileMapView::pinTapped, this, [this](const QString& id) { detach(openEntry(id)); });
    column->addWidget(m_stage, 3);

    auto* legend = new QHBoxLayout(m_legend);
    legend->setContentsMargins(style::kPagePadding, 8, style::kPagePadding, 0);
    legend->setSpacing(6);
    for (const auto& [level, key] :
        {std::pair{DebtLevel::high, "loc_legend_high"}, {DebtLevel::medium, "loc_legend_mid"},
            {DebtLevel::low, "loc_legend_low"}, {DebtLevel::clear, "loc_legend_clear"}}) {
        legend->addWidget(new LevelDot(levelColor(level)));
        legend->addWidget(plainTextLabel(translate(key), 11, 600, c.secondaryText));
        legend->addSpacing(6);
    }
    legend->addStretch(1);
    column->addWidget(m_legend);

    auto* countsRow = new QHBoxLayout;
    countsRow->setContentsMargins(style::kPagePadding, 6, style::kPagePadding, 4);
    m_counts->setObjectName(u"mapCounts"_s);
    m_counts->setTextFormat(Qt::PlainText);
    m_counts->setWordWrap(true);
    m_counts->setFont(appFont(12, 700));
    countsRow->addWidget(m_counts, 1);
    m_orderChip = mapActionChip(Icon::sort, translate("loc_highest_first"), c.accent);
    m_orderChip->setObjectName(u"mapOrder"_s);
    connect(m_orderChip, &QPushButton::clicked, this,
        [this] { setOrder(m_order == MapOrder::highest ? MapOrder::nearest : MapOrder::highest); });
    countsRow->addWidget(m_orderChip);
    column->addLayout(countsRow);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* listHost = new QWidget;
    listHost->setObjectName(u"mapList"_s);
    m_list->setParent(nullptr);
    listHost->setLayout(m_list);
    m_list->setContentsMargins(style::kPagePadding, 0, style::kPagePadding, style::kPagePadding);
    m_list->setSpacing(2);
    scroll->setWidget(listHost);
    scroll->viewport()->setAutoFillBackground(false);
    listHost->setAutoFillBackground(false);
    column->addWidget(scroll, 2);
    setBody(body);

    if (m_people) {
        QPointer<LocationsMapScreen> self(this);
        // A change of the people redraws without fitting, so the user's view of the map is kept.
        // It is also a moment at which `refreshView` can notice that the router has changed.
        m_people->watch(this, [self] {
            if (self)
                self->refreshView(false);
        });
    }
    // Must stay last: a QCoro task runs at once up to its first wait, and `reload` calls
    // `refreshView` before that, which uses the counts label, the order chip and the list.
    detach(reload());
}

TileMapView* LocationsMapScreen::map() const
{
    return m_stage->map();
}

// Asks for the position once, at the first show. The flag is set before the request and records
// the attempt, not its success, so showing the page again does not repeat it. The zero timer lets
// the current event finish first, and is dropped if the page is destroyed.
void LocationsMapScreen::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (!m_located) {
        m_located = true;
        QTimer::singleShot(0, this, [this] { detach(locateQuietly()); });
    }
}

void LocationsMapScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closeRoute(this);
        return;
    }
    PageFrame::keyPressEvent(event);
}

// Records the device's position and redraws, which gives the rows their distances. A failed fix
// ends here without a message and leaves the earlier `m_user` in place.
QCoro::Task<> LocationsMapScreen::locateQuietly()
{
    QPointer<LocationsMapScreen> self(this);
    auto locating = locateOnce(false);
    const PositionFix fix = co_await locating;
    if (!self || !fix.position)
        co_return;
    m_user = GeoPoint{fix.position->latitude, fix.position->longitude};
    m_stage->map()->setUserPosition(m_user);
    refreshView(false);
}

// Fetches the places of the current router and redraws with them. Each call takes a new number
// from `m_generation`: if a second load takes 2 while the first, numbered 1, is waiting, the first
// reply finds 1 != 2 and is ignored.
QCoro::Task<> LocationsMapScreen::reload()
{
    QPointer<LocationsMapScreen> self(this);
    const QString routerId = m_people ? m_people->routerId() : QString();
    const int generation = ++m_generation;
    // Stored before any call to `refreshView`, which compares it with the current router and would
    // otherwise start another load.
    m_routerId = routerId;
    if (routerId.isEmpty()) {
        m_error = translate("loc_no_debtors_located");
        refreshView(true);
        co_return;
    }
    m_loading = true;
    m_error.reset();
    refreshView(false);
    LocationsApi api(m_controller.client());
    auto loading = api.listPlaces(routerId);
    const auto result = co_await loading;
    // A reply for a router no longer shown, or overtaken by a later load, is dropped.
    if (!self || generation != m_generation || (m_people && m_people->routerId() != routerId))
        co_return;
    m_loading = false;
    if (result.isFailure()) {
        // `m_places` is left as it was, so places loaded earlier stay on the map while the message
        // takes over the counts line.
        m_error = result.error().message;
        refreshView(true);
        co_return;
    }
    m_places = result.value();
    refreshView(true);
}

// Switches between debtors and all subscribers, whether asked by a click or by code. Choosing the
// current mode again does nothing.
void LocationsMapScreen::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    setTitle(translate(mode == Mode::debtors ? "loc_debtors_map" : "loc_all_map"));
    if (auto* b = m_modeRow->findChild<QPushButton*>(mode == Mode::debtors ? u"mapModeDebtors"_s : u"mapModeAll"_s))
        b->setChecked(true);
    // The full list is fetched only when it is first needed. `loadAll` redraws by itself, hence
    // the return. The flag is set only on success, so after a failure the next switch to this mode
    // tries again.
    if (mode == Mode::all && !m_allLoaded && m_people) {
        detach(loadAll());
        return;
    }
    // Fits the map again, because the other mode shows a different set of people.
    refreshView(true);
}

// Fetches all subscribers into `m_all`. The caller must have checked `m_people`, which is used
// here directly. A reply without a list leaves `m_all` and `m_allLoaded` untouched.
QCoro::Task<> LocationsMapScreen::loadAll()
{
    QPointer<LocationsMapScreen> self(this);
    m_loading = true;
    refreshView(false);
    auto loading = m_people->loadSubscribers();
    const std::optional<QList<MapPerson>> all = co_await loading;
    if (!self)
        co_return;
    m_loading = false;
    if (all) {
        m_all = *all;
        m_allLoaded = true;
    }
    refreshView(true);
}

// Runs on every edit of the search field, so it does not fit the map, which would otherwise jump
// while the user types.
void LocationsMapScreen::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    refreshView(false);
}

void LocationsMapScreen::setOrder(MapOrder order)
{
    m_order = order;
    // The label is found by the name that `MapActionChip` gives it. The chip's width was fixed for
    // its first text, so it has to be measured again for the new one.
    if (auto* text = m_orderChip->findChild<QLabel*>(u"chipText"_s)) {
        text->setText(translate(order == MapOrder::highest ? "loc_highest_first" : "loc_nearest_first"));
        m_orderChip->setFixedWidth(m_orderChip->layout()->sizeHint().width());
    }
    // Sorting by distance needs a position. The rows are rebuilt at once with what is known, and
    // again through `refreshView` when the fix arrives.
    if (order == MapOrder::nearest && !m_user)
        detach(locateQuietly());
    rebuildList();
}

// Recomputes `m_view` from the current people, places, search, order and position, then redraws
// everything that depends on it. `fit` also moves the camera to show all pins; callers pass false
// where the user's view should stay.
void LocationsMapScreen::refreshView(bool fit)
{
    // `reload` stores the new id before it calls back here, so the nested call finds equal ids and
    // goes on to draw instead of looping.
    if (m_people && m_people->routerId() != m_routerId && !m_routerId.isEmpty()) {
        // The router changed under the page: its places are another router's.
        m_places.clear();
        m_all.clear();
        m_allLoaded = false;
        detach(reload());
        return;
    }
    const QList<MapPerson> people
        = m_mode == Mode::debtors ? (m_people ? m_people->debtors() : QList<MapPerson>{}) : m_all;
    m_view = debtorsMapView(people, m_places, m_query, m_order, m_user);
    QList<MapPin> pins;
    pins.reserve(m_view.located.size());
    QList<GeoPoint> points;
    for (const MapEntry& e : std::as_const(m_view.located)) {
        pins.append(MapPin{e.place.point(), levelColor(debtLevelOf(e.person.debt)), e.person.username});
        points.append(e.place.point());
    }
    m_stage->map()->setPins(std::move(pins));
    // With no located person there is nothing to frame, and the camera stays where it is.
    if (fit && !points.isEmpty())
        m_stage->map()->fitPoints(points, 40, 16);

    const AppColors& c = appColors();
    QString counts;
    // One line serves three purposes, in this order: loading hides an error, and an error hides
    // the counts.
    if (m_loading) {
        counts = u"…"_s;
    } else if (m_error) {
        counts = *m_error;
    } else if (m_mode == Mode::debtors) {
        counts = m_view.located.isEmpty()
            ? translate("loc_no_debtors_located")
            : withCounts(translate("loc_debtors_count"), m_view.located.size(), m_view.matching) + u"  ·  "_s
                + translate("loc_stat_debt_on_map") + u": "_s + moneyText(m_view.debtOnMap);
    } else {
        counts = m_view.located.isEmpty() ? translate("loc_none_located")
                                          : withCounts(translate("loc_all_count"), m_view.located.size());
    }
    if (!m_loading && !m_error && m_view.withoutPlace > 0)
        counts += u"  ·  "_s + translate("loc_without") + u": "_s + QString::number(m_view.withoutPlace);
    m_counts->setText(counts);
    m_counts->setStyleSheet(u"color:%1;"_s.arg((m_error ? c.error : c.text).name()));
    rebuildList();
}

// Replaces all rows with the people of `m_view`, in the current order. It leaves the pins alone,
// as their order does not matter.
void LocationsMapScreen::rebuildList()
{
    const AppColors& c = appColors();
    discardLayoutItems(m_list);
    // The order asked, kept by the view; re-sorted here when only the order changed.
    DebtorsMapView ordered = m_view;
    if (!ordered.located.isEmpty()) {
        QList<MapPerson> people;
        QHash<QString, SubscriberLocation> places;
        for (const MapEntry& e : std::as_const(m_view.located)) {
            people.append(e.person);
            // Keyed by `locationKey`, or by the trimmed username when that is empty, so that the
            // call below can match each person with their place again.
            places.insert(e.person.locationKey.isEmpty() ? e.person.username.trimmed() : e.person.locationKey, e.place);
        }
        // The query is empty because `m_view` has already been filtered by it.
        ordered = debtorsMapView(people, places, {}, m_order, m_user);
    }
    int shown = 0;
    for (const MapEntry& e : std::as_const(ordered.located)) {
        // Stops at the 61st entry, after 60 rows. The pins have no such limit.
        if (++shown > kListRows)
            break;
        auto* row = new QPushButton;
        row->setObjectName(u"mapRow"_s);
        row->setProperty("username", e.person.username);
        row->setCursor(Qt::PointingHandCursor);
        row->setFixedHeight(48);
        row->setStyleSheet(u"QPushButton{background:%1;border:none;border-radius:12px;}"_s.arg(c.card.name()));
        auto* inside = new QHBoxLayout(row);
        inside->setContentsMargins(12, 4, 12, 4);
        inside->setSpacing(10);
        inside->addWidget(new LevelDot(levelColor(debtLevelOf(e.person.debt))));
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(plainTextLabel(e.person.name.isEmpty() ? e.person.username : e.person.name, 13, 700, c.text));
        QString second = e.person.username;
        // Below 1000 the distance is in whole metres, above in kilometres with one decimal: 850
        // gives "850 m", 1234 gives "1.2 km". The U+2066 and U+2069 marks isolate it as
        // left-to-right, so number and unit keep their order inside right-to-left text.
        if (e.distanceMeters)
            second += u"  ·  \u2066"_s
                + (*e.distanceMeters < 1000 ? QString::number(*e.distanceMeters, 'f', 0) + u" m"_s
                                            : QString::number(*e.distanceMeters / 1000, 'f', 1) + u" km"_s)
                + u"\u2069"_s;
        names->addWidget(plainTextLabel(second, 11, 500, c.secondaryText));
        inside->addLayout(names, 1);
        // A missing, zero or negative debt reads as no debt. The optional is dereferenced only
        // once its value is known to be above zero.
        inside->addWidget(
            plainTextLabel(e.person.debt.value_or(0) > 0 ? moneyText(*e.person.debt) : translate("loc_no_debt"), 12.5,
                800, e.person.debt.value_or(0) > 0 ? c.error : c.success));
        // Lets clicks on the dot and labels reach the button beneath. It must follow the layout
        // calls above, which make these widgets children of the row.
        for (QWidget* w : row->findChildren<QWidget*>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Username and point are captured by value, since `e` belongs to a local list that is gone
        // when the click comes.
        connect(row, &QPushButton::clicked, this, [this, username = e.person.username, point = e.place.point()] {
            m_stage->map()->setCamera(point, std::max(16.0, m_stage->map()->zoom()));
            detach(openEntry(username));
        });
        m_list->addWidget(row);
    }
    // Takes the spare height, so a short list stays at the top.
    m_list->addStretch(1);
}

// Opens the location page of one person and reloads the places if something changed there. A
// username that is not among the located entries, for example one the search has filtered out,
// does nothing.
QCoro::Task<> LocationsMapScreen::openEntry(QString username)
{
    QPointer<LocationsMapScreen> self(this);
    // The iterator points into `m_view`, which a refresh may replace while the other page is open,
    // so it is read only before the wait.
    const auto it = std::find_if(m_view.located.cbegin(), m_view.located.cend(),
        [&](const MapEntry& e) { return e.person.username == username; });
    if (it == m_view.located.cend())
        co_return;
    SubscriberLocationRequest request{m_routerId,
        it->place.username.isEmpty() ? it->person.username : it->place.username,
        it->person.name.isEmpty() ? it->person.username : it->person.name, it->person.phone, it->person.debt,
        it->place};
    auto opening = openLocationPage(request);
    const bool changed = co_await opening;
    if (self && changed)
        detach(reload());
}

} // namespace orvex
