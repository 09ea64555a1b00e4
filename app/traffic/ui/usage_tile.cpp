/*
 * Shows one router's traffic for the current day as a small clickable button, and fetches that
 * figure itself. Setting a router, or a timer tick while the tile is active, starts load(), which
 * stores the totals and repaints; painting and the caption only read what is stored. The timer
 * runs only when the activity tracker reports active and a router is set, so both setWatched() and
 * the tracker's signal go through follow(). Reads may overlap, and a generation counter decides
 * which answer is kept.
 */
#include "app/traffic/ui/usage_tile.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/formatting.h"
#include "app/kit/haptics.h"
#include "app/kit/ui_style.h"
#include "app/traffic/traffic_api.h"
#include "app/traffic/ui/traffic_look.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

TrafficUsageTile::TrafficUsageTile(std::function<std::shared_ptr<BackendClient>()> client, QWidget* parent)
    : QAbstractButton(parent), m_client(std::move(client)), m_shown(new AnimationActivity(this))
{
    setObjectName(u"trafficUsageTile"_s);
    setCursor(Qt::PointingHandCursor);
    setToolTip(pickByLanguage(u"مراقب الترفك"_s, u"Traffic monitor"_s));
    setFixedSize(62, 44);
    setTimerInterval(m_timer, kEvery);
    connect(&m_timer, &QTimer::timeout, this, [this] { detach(load()); });
    connect(m_shown, &AnimationActivity::activeChanged, this, &TrafficUsageTile::follow);
    connect(this, &QAbstractButton::clicked, this, [this] {
        playHaptic(HapticKind::lightImpact);
        if (m_onOpen)
            m_onOpen();
    });
    repaintOnThemeChange(this);
}

void TrafficUsageTile::follow(bool active)
{
    // Without a home-screen widget on the desktop the read pauses with the other pollers.
    if (active && !m_routerId.isEmpty())
        m_timer.start();
    else
        m_timer.stop();
}

void TrafficUsageTile::setWatched(const QString& routerId, const QString& key)
{
    // Setting the same pair again costs nothing: no new request, and the running timer keeps its
    // phase.
    if (routerId == m_routerId && key == m_key)
        return;
    // Another router's figure must not stay on screen, so the totals are cleared for it. When just
    // the key changes the old figure stays until the new answer arrives; the key is not part of
    // the request, it only triggers a fresh read.
    const bool otherRouter = routerId != m_routerId;
    m_routerId = routerId;
    m_key = key;
    if (otherRouter)
        m_totals.reset();
    update();
    // The tracker signals only changes of activity, so a tile that was already active when it got
    // its first router has to start its timer here.
    follow(m_shown->isActive());
    detach(load());
}

void TrafficUsageTile::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    setFixedSize(compact ? 48 : 62, 44);
}

QCoro::Task<> TrafficUsageTile::load()
{
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (m_routerId.isEmpty() || !client)
        co_return;
    // Taken before the wait, so a later call makes this one stale: if reads 4 and 5 are both under
    // way, answer 4 is dropped even when it comes last. The early return above leaves the counter
    // alone, and the router comparison below covers a router cleared meanwhile.
    const int generation = ++m_generation;
    const QString router = m_routerId;
    const QDate today = appClock().now().date();
    // The tile can be destroyed while the request is under way. After the wait this pointer has to
    // be tested first, before any member is read.
    QPointer<TrafficUsageTile> self(this);
    auto reading = TrafficApi(client).trafficUsageTotals(router, {today, today});
    const ApiResult<TrafficUsageTotals> result = co_await reading;
    // Only the newest read counts: an older one, another router's, is dropped.
    if (!self || generation != m_generation || router != m_routerId || !result.isSuccess())
        co_return;
    m_totals = result.value();
    update();
}

QString TrafficUsageTile::caption() const
{
    // Upload alone is enough to leave the word behind: with down 0 and up 500 the caption is the
    // formatted zero download.
    if (m_totals && m_totals->watching && (m_totals->down >= 1 || m_totals->up > 0))
        return formatBytes(m_totals->down);
    return pickByLanguage(u"الترفك"_s, u"Usage"_s);
}

void TrafficUsageTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QColor green = trafficGreen();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, style::withAlpha(green, isDown() ? 0.26 : 0.16));
    fill.setColorAt(1, style::withAlpha(c.accent, 0.12));
    p.setPen(QPen(green, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 11, 11);
    const qreal icon = m_compact ? 15 : 17;
    paintTrafficMonitorIcon(p, QPointF((width() - icon * 1.25) / 2, 5), icon);
    // The same test as in caption(), so that green goes with a figure and the plain text colour
    // with the word. Change the two together.
    const bool counted = m_totals && m_totals->watching && (m_totals->down >= 1 || m_totals->up > 0);
    const QString text = caption();
    QFont font = appFont(10, 800);
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    const qreal room = width() - 6;
    // Long captions shrink to fit, but not below 6 pixels. At width 62 the room is 56, so a text
    // 70 wide gets 10 * 56 / 70 = 8.
    if (natural > room && natural > 0)
        font.setPixelSize(std::max(6, int(10 * room / natural)));
    p.setFont(font);
    p.setPen(counted ? green : c.text);
    p.drawText(QRectF(3, 5 + icon + 2, width() - 6, height() - 5 - icon - 4), Qt::AlignCenter, text);
}

} // namespace orvex
