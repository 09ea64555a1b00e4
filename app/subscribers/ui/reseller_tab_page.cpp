/*
 * Shows a reseller's dashboard as a scrolling page: a hero area with an animated ring, six
 * counters and two lists of subscribers. Changes in the controller, the subscribers state and the
 * theme lead to follow(), which picks a mode, updates the ring in place and calls rebuild() only
 * when the mode, error, language, theme or dashboard differs from what is shown. rebuild()
 * replaces the whole body, but first lifts out the ring or the traffic widget holding it, so that
 * their animations survive. Colours are mostly fixed when a widget is made, which is why a theme
 * switch needs a rebuild. Once the page has been shown, rebuilding while it is hidden waits for
 * the next showEvent().
 */
#include "app/subscribers/ui/reseller_tab_page.h"

#include "app/base/detach.h"
#include "app/base/service_registry.h"
#include "app/base/texts.h"
#include "app/kit/announcement_strips.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/easing.h"
#include "app/kit/guide_tour.h"
#include "app/kit/page_table.h"
#include "app/kit/painters/styled_progress_ring.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"
#include "app/routers/ui/screen_tours.h"
#include "app/session/app_controller.h"
#include "app/subscribers/subscribers_notifier.h"
#include "app/subscribers/ui/dashboard_look_sheet.h"
#include "app/subscribers/ui/dashboard_pieces.h"
#include "app/subscribers/ui/dashboard_tour.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The pull-to-refresh mark over the top of the list: a spinner on a raised disc of the card's
// colour, so that it reads as floating over the first card rather than drawn into it.
class RefreshDisc final : public QWidget
{
public:
    explicit RefreshDisc(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(44, 44);
        // The disc floats over the list, so clicks and drags must reach the content beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* spinner = new CircularSpinner(22, 2.4, this);
        spinner->setGeometry(QRect(QPoint(11, 11), QSize(22, 22)));
        repaintOnThemeChange(this);
    }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 36 px disc in a 44 px widget leaves 4 px at the sides, 3 above and 5 below: room for
        // the shadow, which falls one pixel down.
        const QRectF disc(4, 3, 36, 36);
        paintBoxShadows(
            p, disc, 18, {BoxShadow{style::withAlpha(Qt::black, c.light ? 0.16 : 0.45), QPointF(0, 1), 4, 0}});
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.card);
        p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// Picked from the theme at the moment of the call, so a widget that stores the result needs a
// fresh call after a theme switch.
QColor onlineGreen()
{
    return appColors().light ? QColor(0x16, 0xA3, 0x4A) : QColor(0x34, 0xD3, 0x99);
}

// The colour is handed over once, at creation. Callers rely on being built again when the theme
// changes.
QLabel* centreLabel(const QString& text, qreal size, int weight, const QColor& color)
{
    QLabel* label = plainTextLabel(text, size, weight, color);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A thin line between the hero area and the counters.
class Hairline final : public QWidget
{
public:
    // The line runs through the middle of these 9 px, so the widget brings its own gap and the
    // card around it can keep a spacing of 0.
    Hairline() { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(appColors().border, 0.6));
        p.drawLine(QPointF(0, 4.5), QPointF(width(), 4.5));
    }
};

// What the hero area holds beside the ring until the live traffic chart stands there: the router
// as the dashboard names it, never figures the dashboard does not carry.
QWidget* routerSummary(const ResellerDashboard& d)
{
    const AppColors& c = appColors();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addStretch(1);
    auto* name = centreLabel(d.router.name.isEmpty() ? u"—"_s : d.router.name, 15, 800, c.text);
    // Replaces the centring from centreLabel(). AlignLeading follows the layout direction, which
    // buildContent() sets on this box to that of the page.
    name->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    name->setObjectName(u"heroRouterName"_s);
    column->addWidget(name);
    const auto line = [&](const QString& text) {
        auto* l = centreLabel(text, 11.5, 600, c.secondaryText);
        l->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        l->setWordWrap(true);
        column->addWidget(l);
    };
    // U+2066 and U+2069 isolate the text as left to right, so that an address or interface name
    // keeps its order inside a right-to-left page. Empty values add no line.
    if (!d.router.ipAddress.isEmpty())
        line(u"\u2066"_s + d.router.ipAddress + u"\u2069"_s);
    const QString main = dashboardMainInterface(d);
    if (!main.isEmpty())
        line(u"\u2066"_s + main + u"\u2069"_s);
    if (!d.system.version.isEmpty() || !d.system.boardName.isEmpty())
        line(u"\u2066"_s + QStringList{d.system.boardName, d.system.version}.join(u"  ·  "_s).trimmed() + u"\u2069"_s);
    column->addStretch(1);
    return box;
}

} // namespace

// The view is selected before the page is pushed, so the list can open on it. Without a notifier
// in the registry the page is still pushed, with no view selected here.
void openSubscribersView(AppController& controller, const QString& view)
{
    if (SubscribersNotifier* subscribers = controller.registry().part<SubscribersNotifier>())
        subscribers->selectSubscriberListView(view);
    pushPageOrPlaceholder(routes::subscribersList, u"قائمة المشتركين"_s, u"Subscribers list"_s);
}

// ---- ring count ------------------------------------------------------------------------------

RingCount::RingCount(QWidget* parent) : QWidget(parent), m_switch(new ValueAnimation(this, 1))
{
    setObjectName(u"ringOnlineCount"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_switch, &ValueAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

// The font decides the size hint, so the layout is told as well as the painter.
void RingCount::setLook(const QFont& font, const QColor& color)
{
    setFont(font);
    m_color = color;
    updateGeometry();
    update();
}

// The first count appears at once; a later, different one starts a switch from the old number. A
// change in the middle of a switch starts over: going 41, 42, 43 quickly, "42" becomes the
// outgoing text and "41" is dropped. An unchanged number returns early, so repeated state updates
// do not restart the motion.
void RingCount::setCount(qint64 count)
{
    const QString text = QString::number(count);
    if (m_hasCount && text == m_text)
        return;
    m_previous = m_hasCount ? m_text : QString();
    m_text = text;
    if (m_hasCount) {
        m_switch->setValue(0);
        m_switch->animateTo(1, kSwitch);
    } else {
        m_switch->setValue(1);
    }
    m_hasCount = true;
    updateGeometry();
    update();
}

bool RingCount::isSwitching() const
{
    return m_switch->isRunning();
}

QSize RingCount::sizeHint() const
{
    const QFontMetrics fm(font());
    // Wide enough for both numbers, so that going from 100 to 99 does not cut the outgoing one.
    // The old text is kept after the switch, and the width with it, until the next change.
    return {qMax(fm.horizontalAdvance(m_text), fm.horizontalAdvance(m_previous)) + 4, fm.height()};
}

void RingCount::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    const qreal t = m_switch->value();
    const qreal drop = 0.45 * height();
    // The incoming number eases out into place; the outgoing one eases in on its way down.
    const qreal in = easingCurve(Curve::easeOutCubic).valueForProgress(t);
    const qreal out = easingCurve(Curve::easeInCubic).valueForProgress(1 - t);
    // `shown` drives both opacity and position: at 0.5 in a widget 30 px high the drop is 13.5, so
    // the text is half transparent and stands 6.75 px low. At 1 it is opaque and in place.
    const auto draw = [&](const QString& text, qreal shown) {
        if (text.isEmpty() || shown <= 0)
            return;
        p.setOpacity(qBound<qreal>(0, shown, 1));
        p.setPen(m_color);
        p.drawText(QRectF(rect()).translated(0, (1 - shown) * drop), Qt::AlignCenter, text);
    };
    // Once the switch is over the old number is skipped, though m_previous still holds it.
    if (t < 1)
        draw(m_previous, out);
    draw(m_text, in);
}

// ---- hero ring -------------------------------------------------------------------------------

DashboardHeroRing::DashboardHeroRing(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      m_onTap(std::move(onTap)),
      m_ring(new StyledProgressRing(this)),
      m_progress(new ValueAnimation(this)),
      m_count(new RingCount(this))
{
    m_count->hide();
    setObjectName(u"dash.ring"_s);
    setCursor(Qt::PointingHandCursor);
    // The size is fixed, so the ring's geometry can be set once here with no resize handler.
    setFixedSize(sizeHint());
    m_ring->setGeometry(rect());
    // Lets the mouse through to this widget, whose mouseReleaseEvent() handles the tap.
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The animation only supplies progress from 0 to 1; m_motion turns it into the value the ring
    // shows.
    connect(m_progress, &ValueAnimation::valueChanged, this, [this](qreal t) {
        m_motion.advance(t);
        m_ring->setValue(m_motion.shown());
    });
}

bool DashboardHeroRing::isAnimating() const
{
    return m_progress->isRunning();
}

// Style and colour are applied on each call, while the value moves as m_motion decides. A step of
// `none` leaves a running animation alone, `jump` stops it and sets the value directly, and
// `animate` runs the progress from 0 again. The centre is refreshed last, whichever step was
// taken.
void DashboardHeroRing::setState(const SubscriberStats& stats, bool online, const QString& heroStyle)
{
    m_ring->setStyle(heroStyle);
    m_ring->setColor(online ? onlineGreen() : appColors().error);
    switch (m_motion.setTarget(online, HeroRingMotion::targetFor(online, stats.onlineRatio))) {
    case HeroRingMotion::Step::none:
        break;
    case HeroRingMotion::Step::jump:
        m_progress->stop();
        m_ring->setValue(m_motion.shown());
        break;
    case HeroRingMotion::Step::animate:
        m_progress->setValue(0);
        m_progress->animateTo(1, kDuration);
        break;
    }
    showCentre(stats, online);
}

void DashboardHeroRing::showCentre(const SubscriberStats& stats, bool online)
{
    // The centre's labels take their colours when made: a theme switch makes them again.
    const QString key = u"%1|%2|%3|%4|%5"_s.arg(online)
                            .arg(stats.online)
                            .arg(stats.allExceptExpired)
                            .arg(LanguageScope::current().code())
                            .arg(appColors().light);
    // Offline, the count is left at its last online number. When the connection returns with
    // another one, it switches from that number instead of appearing anew.
    if (online)
        m_count->setCount(stats.online);
    // Equal keys mean the centre would look the same, so it is kept. The count has already been
    // updated above, and a new online number changes the key too.
    if (key == m_centreKey)
        return;
    m_centreKey = key;
    const AppColors& c = appColors();
    // The count outlives the centre it stands in.
    m_count->hide();
    // Taken back before setCentre() below swaps the centre: Qt deletes children with their parent,
    // so a count still inside the old centre would go with it.
    m_count->setParent(this);
    auto* centre = new QWidget;
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (online) {
        m_count->setLook(appFont(22, 900), onlineGreen());
        column->addWidget(m_count);
        // Changing the parent hides a widget, and the count was hidden above as well, so it has to
        // be shown explicitly.
        m_count->show();
        column->addWidget(centreLabel(translate("online"), 10.5, 700, c.text));
        auto* of = centreLabel(QString::number(stats.online) + u" / "_s + QString::number(stats.allExceptExpired), 9,
            700, c.secondaryText);
        of->setObjectName(u"ringOfTotal"_s);
        // Under a right-to-left layout "12 / 40" would read as "40 / 12"; the forced direction
        // keeps the online number first.
        of->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(of);
    } else {
        auto* icon = new IconLabel(Icon::wifiOff, 22);
        icon->setColor(c.error);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addSpacing(4);
        auto* text = centreLabel(translate("offline_message"), 8.5, 800, c.error);
        text->setWordWrap(true);
        text->setFixedWidth(78);
        column->addWidget(text, 0, Qt::AlignHCenter);
    }
    m_ring->setCentre(centre);
}

// Only a release inside the widget counts, so a press dragged off the ring and let go elsewhere
// does nothing.
void DashboardHeroRing::mouseReleaseEvent(QMouseEvent* e)
{
    if (rect().contains(e->position().toPoint()) && m_onTap)
        m_onTap();
}

// ---- page ------------------------------------------------------------------------------------

ResellerTabPage::ResellerTabPage(AppController& controller, QWidget* parent)
    : QWidget(parent), m_controller(&controller)
{
    setObjectName(u"ResellerTabPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<ResellerTabPage> self(this);
    // The callback holds a guarded pointer and checks the page and its controller before opening
    // the sheet.
    m_ring = new DashboardHeroRing([self] {
        if (self && self->m_controller)
            detach(showDashboardLookSheet(self, *self->m_controller));
    });
    m_ring->hide();
    m_ring->setParent(this);
    new GuideAnchor(u"dash.ring"_s, m_ring);
    // The hero is chosen once, here: if a scope is current and the page table has the live traffic
    // route, that page is built around the ring. Otherwise m_traffic stays null and buildContent()
    // lays out the ring beside the router summary.
    if (ProviderScope::hasCurrent()) {
        ProviderScope& scope = ProviderScope::current();
        const PageTable& pages = scope.read(pageTableProvider);
        if (pages.has(QString(routes::liveTraffic))) {
            // The cast to QWidget* matters: std::any keeps the exact type it was given, so a
            // DashboardHeroRing* stored as such could not be read back as QWidget*.
            m_traffic = pages.build(QString(routes::liveTraffic), scope, std::any(static_cast<QWidget*>(m_ring)));
            if (m_traffic) {
                m_traffic->hide();
                m_traffic->setParent(this);
            }
        }
    }
    installScreenTours(this, &controller, {dashboardTour()});
    m_refreshing = new RefreshDisc(this);
    m_refreshing->setObjectName(u"dashboardRefreshing"_s);
    m_refreshing->hide();
    // Only the parts of the app state that this page draws lead to follow(); other changes are
    // ignored.
    connect(&controller, &AppController::changed, this, [this](const AppState& previous, const AppState& next) {
        if (previous.online != next.online || previous.appSettings.heroStyle != next.appSettings.heroStyle
            || previous.language != next.language)
            follow();
    });
    connect(&subscribersOf(controller.registry()), &SubscribersNotifier::changed, this,
        [this](const SubscribersState& previous, const SubscribersState& next) {
            if (previous.dashboard != next.dashboard || previous.dashboardLoading != next.dashboardLoading
                || previous.dashboardError != next.dashboardError
                || previous.dashboardRefreshing != next.dashboardRefreshing)
                follow();
        });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        // An empty key never equals a built one, so the next follow() rebuilds even if the theme
        // changed without changing between light and dark. If the page is hidden the key stays
        // empty until it shows again.
        m_key.clear();
        follow();
    });
    // The page has not been shown yet, so this call builds the body at once, and later code can
    // count on one being there.
    follow();
}

// Touches no widget itself: what the refresh changes in the subscribers state comes back through
// the notifier's signal and follow().
void ResellerTabPage::refresh()
{
    if (m_controller)
        detach(subscribersOf(m_controller->registry()).refreshResellerDashboard(true));
}

bool ResellerTabPage::showsRefreshing() const
{
    // Asks whether the disc would be visible if the page were, so the answer also holds while the
    // page is behind another tab.
    return m_refreshing->isVisibleTo(this);
}

void ResellerTabPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeRefreshSpinner();
}

void ResellerTabPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Set before follow(), which from now on puts off rebuilding while the page is hidden. During
    // showEvent() the page already counts as visible, so the postponed rebuild goes ahead.
    m_everShown = true;
    if (m_rebuildWhenShown)
        follow();
}

// Centres the disc 12 px below the top: a page 400 px wide puts it at x = 178. It must be raised
// again after a rebuild, because a newly added body is stacked above its older siblings.
void ResellerTabPage::placeRefreshSpinner()
{
    const QSize size = m_refreshing->sizeHint();
    m_refreshing->setGeometry(QRect(QPoint((width() - size.width()) / 2, 12), size));
    m_refreshing->raise();
}

void ResellerTabPage::follow()
{
    if (!m_controller)
        return;
    const AppState& s = m_controller->state();
    const SubscribersState& subscribers = subscribersOf(m_controller->registry()).state();
    // A dashboard in hand wins over loading and errors: the page stays in content mode, a refresh
    // shows only the disc, and an error becomes a banner at the end of the list. Without one,
    // loading comes before the error.
    const bool held = subscribers.dashboard.has_value();
    if (subscribers.dashboardLoading && !held)
        m_mode = Mode::loading;
    else if (!subscribers.dashboardError.isEmpty() && !held)
        m_mode = Mode::error;
    else if (!held)
        m_mode = Mode::noData;
    else
        m_mode = Mode::content;

    // Done before the early return below, because the online state and the hero style are not part
    // of the key: when only they change, the ring is updated and the body stays.
    if (held)
        m_ring->setState(subscribers.dashboard->stats, s.online, s.appSettings.heroStyle);
    // The refresh of a held dashboard runs under the page, which stays as it is meanwhile.
    m_refreshing->setVisible(subscribers.dashboardRefreshing && held);
    placeRefreshSpinner();

    // The ring keeps its state across rebuilds; the rest follows the dashboard whole.
    QString key = QString::number(int(m_mode)) + u'|' + subscribers.dashboardError + u'|' + s.language + u'|'
        + QString::number(AppTheme::instance().isLight());
    if (key == m_key && subscribers.dashboard == m_shown)
        return;
    // Out of view behind another tab, the content is built when the page shows again: a theme or
    // connectivity change then costs no rebuild of a page nobody sees.
    if (m_everShown && !isVisible()) {
        // m_key and m_shown keep their old values here, so the follow() called from showEvent()
        // still sees the difference and rebuilds.
        m_rebuildWhenShown = true;
        return;
    }
    m_rebuildWhenShown = false;
    m_key = key;
    // Keeps a copy of the dashboard to compare the next state with.
    m_shown = subscribers.dashboard;
    rebuild();
}

void ResellerTabPage::rebuild()
{
    // The hero's pieces keep their state across rebuilds.
    if (m_traffic) {
        // Moved out of the old body, which would otherwise delete it. The ring was handed to the
        // traffic widget when that was built, so it needs no move of its own in this branch.
        m_traffic->hide();
        m_traffic->setParent(this);
    } else {
        m_ring->hide();
        m_ring->setParent(this);
    }
    if (m_body) {
        m_body->hide();
        // A rebuild may be set off by a retry button inside this very body, so it is hidden at
        // once but deleted only when control is back in the event loop.
        m_body->deleteLater();
    }
    QWidget* body = nullptr;
    switch (m_mode) {
    case Mode::loading: {
        body = new QWidget;
        auto* l = new QVBoxLayout(body);
        l->addWidget(new CircularSpinner(32, 3), 0, Qt::AlignCenter);
        break;
    }
    case Mode::error:
        body = errorRetryPanel(subscribersOf(m_controller->registry()).state().dashboardError, [this] { refresh(); });
        break;
    case Mode::noData:
        body = noDataPanel([this] { refresh(); });
        break;
    case Mode::content:
        body = buildContent();
        break;
    }
    body->setObjectName(u"resellerBody"_s);
    m_body = body;
    layout()->addWidget(body);
    // The new body was just added on top, so the disc is raised over it again.
    placeRefreshSpinner();
}

QWidget* ResellerTabPage::buildContent()
{
    const SubscribersState& s = subscribersOf(m_controller->registry()).state();
    // Needs a held dashboard. rebuild() calls this in content mode only, and follow() sets that
    // mode only when there is one.
    const ResellerDashboard& d = *s.dashboard;
    const AppColors& c = appColors();
    QPointer<AppController> controller = m_controller;
    // Makes a click handler for one list view. The handler owns its copy of the name and guards
    // the controller, so it does not depend on the references local to this function.
    const auto opener = [controller](const QString& view) {
        return [controller, view] {
            if (controller)
                openSubscribersView(*controller, view);
        };
    };

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the content leave their background unfilled so that the page's own shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    // Clear of the floating tab bar at the bottom.
    column->setContentsMargins(14, 8, 14, 110);
    column->setSpacing(14);
    QPointer<ResellerTabPage> self(this);
    installPullToRefresh(scroll, [self] {
        if (self)
            self->refresh();
    });
    // The strip and the card stand in a column of their own: an empty strip takes no space and the
    // card follows it with no gap, a strip with cards keeps the list's spacing under them.
    auto* head = new QVBoxLayout;
    head->setSpacing(0);
    column->addLayout(head);
    const std::shared_ptr<AnnouncementStrips> strips = findService<AnnouncementStrips>();
    // Without the service or a current scope no strip is made, and the card is the only thing in
    // the head column.
    if (strips && ProviderScope::hasCurrent()) {
        QWidget* strip = strips->makeStrip(ProviderScope::current(), u"orvex"_s, column->spacing());
        strip->setObjectName(u"announcementStrip"_s);
        head->addWidget(strip);
    }

    auto* card = new AppCard;
    card->setObjectName(u"dashboardStatsCard"_s);
    card->setPadding(QMargins(14, 12, 14, 6));
    card->contentLayout()->setSpacing(0);
    if (m_traffic) {
        card->contentLayout()->addWidget(m_traffic);
        // rebuild() hid the widget while moving it, so it must be shown again in its new card; the
        // ring in the other branch needs the same.
        m_traffic->show();
    } else {
        auto* hero = new QWidget;
        hero->setObjectName(u"dashboardHero"_s);
        hero->setFixedHeight(162);
        auto* heroRow = new QHBoxLayout(hero);
        heroRow->setContentsMargins(0, 0, 0, 0);
        heroRow->setSpacing(14);
        // Absolute places in the hero area: the ring on the left in both directions.
        hero->setLayoutDirection(Qt::LeftToRight);
        m_ring->setParent(hero);
        m_ring->show();
        heroRow->addWidget(m_ring, 0, Qt::AlignVCenter);
        QWidget* summary = routerSummary(d);
        // Children inherit the direction forced on the hero, so the summary gets the page's own
        // back and its text starts on the right side for the language.
        summary->setLayoutDirection(layoutDirection());
        heroRow->addWidget(summary, 1);
        card->contentLayout()->addWidget(hero);
    }
    card->contentLayout()->addWidget(new Hairline);

    auto* counters = new QWidget;
    counters->setObjectName(u"dash.stats"_s);
    auto* rows = new QVBoxLayout(counters);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const SubscriberStats& st = d.stats;
    // `view` serves twice: as the list view opened by a click and as the end of the row's object
    // name, as in "counter_online". A null `sub` means no second caption.
    struct Row
    {
        Icon icon;
        const char* label;
        const char* sub;
        qint64 value;
        QColor color;
        const char* view;
    };
    const QList<Row> table{
        {Icon::people, "ppp_management", nullptr, st.total, c.accent, "users"},
        {Icon::groupAdd, "all_users", "with_free", st.allExceptExpired, c.accent, "all_except_expired"},
        {Icon::verified, "total_active", "without_free", st.totalActive, c.accent, "total_active"},
        {Icon::wifi, "online", nullptr, st.online, onlineGreen(), "online"},
        {Icon::wifiOff, "offline", nullptr, st.offline, c.secondaryText, "offline"},
        {Icon::eventBusy, "expired", nullptr, st.expired, c.error, "expired"},
    };
    for (qsizetype i = 0; i < table.size(); ++i) {
        const Row& r = table[i];
        // The last argument is true only for the final row, index 5 of the six.
        auto* row = new CounterRow(
            r.icon, translate(r.label), r.sub ? translate(r.sub) : QString(), r.value, r.color, i == table.size() - 1);
        row->setObjectName(u"counter_"_s + QString::fromLatin1(r.view));
        connect(row, &QAbstractButton::clicked, row, opener(QString::fromLatin1(r.view)));
        rows->addWidget(row);
    }
    new GuideAnchor(u"dash.stats"_s, counters);
    card->contentLayout()->addWidget(counters);
    head->addWidget(card);

    // Both lists come straight from the dashboard. Each card gets its own empty text and an opener
    // for the view with the matching subscribers.
    QWidget* soon = subscriberListCard(translate("expiring_soon"), Icon::schedule, c.amber, d.expiringSoon,
        translate("no_users_expiring_soon"), opener(u"expiring_soon"_s));
    soon->setObjectName(u"expiringSoonCard"_s);
    column->addWidget(soon);
    QWidget* lately = subscriberListCard(translate("recently_expired"), Icon::history, c.error, d.recentlyExpired,
        translate("no_recently_expired_found"), opener(u"recently_expired"_s));
    lately->setObjectName(u"recentlyExpiredCard"_s);
    column->addWidget(lately);
    // In content mode an error means that a dashboard is still held, so it is reported under the
    // cards and does not replace them.
    if (!s.dashboardError.isEmpty()) {
        QWidget* error = inlineErrorBanner(s.dashboardError);
        error->setObjectName(u"dashboardErrorLine"_s);
        column->addWidget(error);
    }
    // Takes up the spare height on a tall window, so that the cards stay together at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

} // namespace orvex
