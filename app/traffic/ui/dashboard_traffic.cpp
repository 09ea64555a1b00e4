/*
 * Places the live card, the ring, the alerts badge and the feeders' row, and keeps the traffic
 * model fed. Controller and subscriber changes go through follow(), which hands the router, its
 * interfaces and the default interface to the model. The model's feeder rates come back through
 * followFeeders(), which updates the row, the usage tile and the total height. The constructor
 * ends by running both in that order, since followFeeders() reads inputs that follow() has set.
 * Sheets and pages run as detached coroutines, so they are given guarded pointers.
 */
#include "app/traffic/ui/dashboard_traffic.h"

#include "app/base/detach.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_navigator.h"
#include "app/kit/guide_tour.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/subscribers/dashboard_ring.h"
#include "app/subscribers/subscribers_notifier.h"
#include "app/traffic/live_traffic_model.h"
#include "app/traffic/ui/counters_page.h"
#include "app/traffic/ui/feeder_row.h"
#include "app/traffic/ui/graph_settings_sheet.h"
#include "app/traffic/ui/live_traffic_card.h"
#include "app/traffic/ui/network_problems.h"
#include "app/traffic/ui/usage_tile.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The card's outside world through the session's controller.
class ControllerTrafficHost final : public LiveTrafficHost
{
public:
    explicit ControllerTrafficHost(AppController& controller) : m_controller(&controller) { }

    std::shared_ptr<BackendClient> client() const override { return m_controller ? m_controller->client() : nullptr; }
    // A missing key and a missing controller both read as an empty string, so a caller cannot tell
    // unset from empty. storeText() matches this by removing the key for an empty value.
    QString storedText(const QString& key) const override
    {
        return m_controller ? m_controller->store().text(key).value_or(QString()) : QString();
    }
    void storeText(const QString& key, const QString& value) override
    {
        if (!m_controller)
            return;
        if (value.isEmpty())
            m_controller->store().remove(key);
        else
            m_controller->store().setText(key, value);
    }
    // An absent value goes out as JSON null while an empty string stays a string, so here the two
    // differ, unlike in storeText().
    void saveUiPref(const QString& key, const std::optional<QString>& value) override
    {
        if (m_controller)
            m_controller->saveUiPref(key, value ? jsonString(*value) : JsonValue(nullptr));
    }

private:
    // The model holds this host through a shared pointer, so the controller is guarded: once it is
    // destroyed this reads null, and the methods return an empty result or do nothing.
    QPointer<AppController> m_controller;
};

} // namespace

// The usage tile starts without a parent and is adopted by the row, so it must be created first.
// Members are initialised in the order the header declares them, whatever the order of this list.
DashboardTraffic::DashboardTraffic(AppController& controller, QWidget* ring, QWidget* parent)
    : QWidget(parent),
      m_controller(&controller),
      m_ring(ring),
      m_model(std::make_unique<LiveTrafficModel>(std::make_shared<ControllerTrafficHost>(controller))),
      m_card(new LiveTrafficCard(*m_model, this)),
      m_usage(new TrafficUsageTile(
          [c = QPointer<AppController>(&controller)] { return c ? c->client() : std::shared_ptr<BackendClient>(); })),
      m_row(new FeederRow(m_usage, this)),
      m_badge(new NetworkAlertsBadge(
          [c = QPointer<AppController>(&controller)] { return c ? c->client() : std::shared_ptr<BackendClient>(); },
          [c = QPointer<AppController>(&controller)] { return c && c->state().user && c->state().user->isCollector(); },
          this)),
      m_shown(new AnimationActivity(this, AnimationActivity::Follows::page))
{
    setObjectName(u"dashboardTraffic"_s);
    // Absolute places in the hero, the same in both directions.
    setLayoutDirection(Qt::LeftToRight);
    new GuideAnchor(u"dash.chart"_s, m_card);
    // setParent() hides a widget, hence the show(). The ring now belongs to this widget and is
    // deleted with it unless it is moved out before.
    if (m_ring) {
        m_ring->setParent(this);
        m_ring->show();
        m_ring->raise();
    }
    m_row->setOnToggle([this](const QString& name) { m_model->toggleFeederMetric(name); });
    m_row->setOnSettings([this] { openGraphSettings(); });
    m_row->setOnAdd([this] { addFeederOrOpenSettings(); });
    m_usage->setOnOpen([this] { openCounters(); });
    connect(m_model.get(), &LiveTrafficModel::feederRatesChanged, this, &DashboardTraffic::followFeeders);
    connect(m_shown, &AnimationActivity::activeChanged, this, [this](bool active) { m_model->setShown(active); });
    connect(&controller, &AppController::changed, this, [this](const AppState& previous, const AppState& next) {
        if (previous.routerId != next.routerId || previous.appSettings.chartStyle != next.appSettings.chartStyle)
            follow();
    });
    connect(&subscribersOf(controller.registry()), &SubscribersNotifier::changed, this,
        [this](const SubscribersState& previous, const SubscribersState& next) {
            if (previous.dashboard != next.dashboard)
                follow();
        });
    connect(&controller, &AppController::uiPrefsRevisionChanged, this, [this] { m_model->reloadStored(); });
    setFixedHeight(heroHeight());
    follow();
    followFeeders();
}

// Defined here because the unique_ptr needs the complete LiveTrafficModel to delete it, and the
// header only declares the class.
DashboardTraffic::~DashboardTraffic() = default;

void DashboardTraffic::openGraphSettings()
{
    // The member hides the free function of the same name, so the namespace must be spelled out.
    detach(orvex::openGraphSettings(this, QPointer<LiveTrafficModel>(m_model.get())));
}

void DashboardTraffic::addFeederOrOpenSettings()
{
    if (m_model->inputs().interfaces.isEmpty())
        return;
    // The lambda captures nothing and takes its pointer as a parameter: parameters are copied into
    // the coroutine's frame, while captures would live in the lambda object, which is gone once
    // this function returns.
    auto adding = [](QPointer<DashboardTraffic> self) -> QCoro::Task<> {
        if (!self)
            co_return;
        auto flow = addFeederFlow(self, QPointer<LiveTrafficModel>(self->m_model.get()));
        co_await flow;
    };
    detach(adding(this));
}

void DashboardTraffic::openCounters()
{
    AppNavigator* navigator = rootNavigator();
    if (!navigator || !m_controller)
        return;
    const auto& dashboard = subscribersOf(m_controller->registry()).state().dashboard;
    const QString name = dashboard ? dashboard->router.name : QString();
    QPointer<DashboardTraffic> self(this);
    auto* page
        = new TrafficCountersPage([c = m_controller] { return c ? c->client() : std::shared_ptr<BackendClient>(); },
            m_model->inputs().routerId, name,
            [self] {
                if (self)
                    self->openGraphSettings();
            });
    auto showing
        = [](QPointer<DashboardTraffic> self, QPointer<AppNavigator> navigator, QWidget* page) -> QCoro::Task<> {
        auto pushed = navigator->push(page);
        co_await pushed;
        // The dashboard may have been destroyed while the page was open, so it is checked again
        // before the tile is touched.
        if (!self)
            co_return;
        auto reading = self->m_usage->load();
        co_await reading;
    };
    detach(showing(self, navigator, page));
}

void DashboardTraffic::followFeeders()
{
    m_row->setRates(m_model->feederRates(), cardLeft());
    // setRates() decides whether the row is compact, so the row is asked only after it.
    m_usage->setCompact(m_row->isCompact());
    // The tile stands only beside feeders: it reads nothing without them.
    m_usage->setWatched(
        m_model->feeders().isEmpty() ? QString() : m_model->inputs().routerId, feederKey(m_model->feeders()));
    setFixedHeight(heroHeight() + m_row->rowHeight());
    // Called directly because setting an unchanged height sends no resize event.
    place();
}

int DashboardTraffic::cardLeft() const
{
    // With the default ring of 132 the card starts at 132 - 70 = 62.
    return (m_ring ? m_ring->width() : 132) - kCardOverlap;
}

int DashboardTraffic::heroHeight() const
{
    return kTop + (m_ring ? m_ring->height() : 132);
}

void DashboardTraffic::follow()
{
    if (!m_controller)
        return;
    const AppState& s = m_controller->state();
    const auto& dashboard = subscribersOf(m_controller->registry()).state().dashboard;
    LiveTrafficModel::Inputs inputs;
    inputs.routerId = s.routerId;
    // The dashboard of another router (before its reload) lends neither interfaces nor a default.
    if (dashboard && (dashboard->router.id.isEmpty() || dashboard->router.id == s.routerId)) {
        inputs.defaultInterface = dashboardMainInterface(*dashboard);
        inputs.interfaces = dashboard->interfaces;
    }
    m_model->setInputs(inputs);
    m_badge->setRouterId(inputs.routerId);
    m_card->setOnTap(inputs.interfaces.isEmpty() ? std::function<void()>() : [this] { openGraphSettings(); });
    m_card->setChartStyle(s.appSettings.chartStyle);
    // activeChanged reports only changes, so the present state is passed on here; the
    // constructor's call gives the model its first one.
    m_model->setShown(m_shown->isActive());
}

void DashboardTraffic::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void DashboardTraffic::place()
{
    const int ringWidth = m_ring ? m_ring->width() : 132;
    if (m_ring)
        m_ring->move(0, kTop);
    const int left = ringWidth - kCardOverlap;
    // The card is as tall as the ring, since heroHeight() is kTop plus the ring's height. When the
    // widget is narrower than left, the width stays at 0 instead of going negative.
    m_card->setGeometry(left, kTop, qMax(0, width() - left), heroHeight() - kTop);
    m_row->setGeometry(0, heroHeight(), width(), m_row->rowHeight());
    // The badge in a 132 x 26 box at the top left, at the box's start and centred in it.
    const QSize badge = m_badge->sizeHint();
    m_badge->setGeometry(0, 2 + (26 - badge.height()) / 2, std::min(badge.width(), 132), badge.height());
    m_badge->raise();
    // Raised last, so the ring stays above the card, which begins before the ring's right edge.
    if (m_ring)
        m_ring->raise();
}

} // namespace orvex
