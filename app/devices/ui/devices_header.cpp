/*
 * Builds the buttons that the devices page puts into the shell's bar, and defines the two button
 * widgets they use. devicesHeaderActions reads the notifiers and the app state from the scope and
 * returns a list of named actions, whose build functions make a button later for a given parent.
 * What those functions capture by value is a snapshot, so a changed search, language or alert
 * setting shows after the list has been made again. Clicks go the other way, to the notifier, the
 * towers action or a page route.
 */
#include "app/devices/ui/devices_header.h"

#include "app/base/texts.h"
#include "app/devices/device_alerts.h"
#include "app/devices/devices_view.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/cached_paint.h"
#include "app/kit/guide_tour.h"
#include "app/kit/page_table.h"
#include "app/kit/ui_style.h"
#include "app/net/session_registry.h"
#include "app/routers/ui/collector_guard.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Shared by the round buttons and the sector button, so that they stand at one height in the bar.
constexpr int kHeaderControl = 30;

// Alerts count as on when the part is registered, has settings and those are enabled. A missing
// part or missing settings reads as off, so the bell can be built before either exists.
bool headerAlertsOn(AppController& controller)
{
    const DeviceAlerts* alerts = controller.registry().part<DeviceAlerts>();
    return alerts && alerts->settings() && alerts->settings()->enabled;
}

QString sectorFixLabel()
{
    // Looked up when the button is built, whereas the other tooltips use the language captured
    // with the list.
    return translate("dm_sector_fix");
}

} // namespace

DeviceRoundButton::DeviceRoundButton(Icon icon, QColor color, QString tooltip, int size, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(std::move(color)), m_size(size)
{
    setToolTip(tooltip);
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
}

// Strong raises the fill from 0.22 to 0.38 and the ring from 0.45 to 0.7; the search button uses
// it to show that the search is open.
void DeviceRoundButton::setStrong(bool strong)
{
    m_strong = strong;
    update();
}

void DeviceRoundButton::setGlow(bool glow)
{
    m_glow = glow;
    update();
}

QSize DeviceRoundButton::sizeHint() const
{
    return {m_size, m_size};
}

void DeviceRoundButton::paintEvent(QPaintEvent*)
{
    // The header is repainted with every poll's redraw: its glow and ring come from a picture.
    QPainter painter(this);
    // The three flags end the key as digits: strong, without glow and pressed gives "101". The
    // pressed state has to be there, because the fill depends on it.
    const QString key = u"deviceRoundButton|"_s + QString::number(int(m_icon)) + u'|'
        + QString::number(m_color.rgba(), 16) + u'|' + QString::number(int(m_strong)) + QString::number(int(m_glow))
        + QString::number(int(isDown()));
    paintCached(painter, QPointF(0, 0), size(), devicePixelRatioF(), key, [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        // Drawn first, so the disc and its ring lie over the glow. For a button of 30 the box is
        // 28 and the radius 28 / 2 - 2 = 12.
        if (m_glow)
            paintBlurredDisc(p, box.center(), box.width() / 2 - 2, style::withAlpha(m_color, 0.45), 2);
        const qreal fill = m_strong ? 0.38 : 0.22;
        p.setPen(QPen(style::withAlpha(m_color, m_strong ? 0.7 : 0.45), 1.1));
        // A press adds 0.1 to whichever fill applies: 0.22 becomes 0.32, and 0.38 becomes 0.48.
        p.setBrush(style::withAlpha(m_color, isDown() ? fill + 0.1 : fill));
        p.drawEllipse(box);
        paintIcon(p, box, m_icon, m_color, m_size * 0.55);
    });
}

SectorFixButton::SectorFixButton(QString label, QWidget* parent) : QAbstractButton(parent)
{
    // The text lives in QAbstractButton, from where sizeHint and paintEvent read it. The tooltip
    // and the accessible name keep the label available when the compact form draws the icon alone.
    setText(label);
    setToolTip(label);
    setAccessibleName(label);
    setFixedHeight(kHeaderControl);
    setCursor(Qt::PointingHandCursor);
}

void SectorFixButton::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // The two forms differ in width, so the layout must ask for the hint again; a repaint alone
    // would draw the new form in the old space.
    updateGeometry();
    update();
}

QSize SectorFixButton::sizeHint() const
{
    if (m_compact)
        return {kHeaderControl, kHeaderControl};
    // Must use the font that paintEvent draws with. A label 70.3 wide gives 71 + 18 + 20 + 4 =
    // 113; painting then leaves it 112 - 20 - 18 = 74 px, so it isn't elided at this width.
    const qreal label = QFontMetricsF(appFont(11, 800)).horizontalAdvance(text());
    return {int(std::ceil(label)) + 18 + 20 + 4, kHeaderControl}; // icon and gap, sides, the edge
}

void SectorFixButton::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter painter(this);
    // The compact form leaves its label out of the key, as it doesn't draw it. The direction is in
    // because icon and label change sides.
    const QString key = u"sectorFixButton|"_s + (m_compact ? QString() : text()) + u'|'
        + QString::number(c.accent.rgba(), 16) + u'|' + QString::number(int(layoutDirection()))
        + QString::number(int(isDown()));
    paintCached(painter, QPointF(0, 0), size(), devicePixelRatioF(), key, [this, &c](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, c.accent);
        fill.setColorAt(1, style::mixColors(c.accent, QColor(0x7C, 0x3A, 0xED), 0.45));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.setOpacity(isDown() ? 0.85 : 1);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        if (m_compact) {
            paintIcon(p, box, Icon::tune, Qt::white, 16);
            return;
        }
        // Icon at the start side, the name after it, mirrored in right to left.
        const QRectF inner = box.adjusted(10, 0, -10, 0);
        // Mirrored within the whole button: at a width of 113 the icon covers 10 to 24, or 89 to
        // 103 in right to left.
        const QRectF iconBox = QStyle::visualRect(layoutDirection(), rect(), QRect(int(inner.left()), 0, 14, height()));
        paintIcon(p, iconBox, Icon::tune, Qt::white, 14);
        const QRectF textBox = QStyle::visualRect(
            layoutDirection(), rect(), QRectF(inner.left() + 18, 0, inner.width() - 18, height()).toRect());
        p.setFont(appFont(11, 800));
        p.setPen(Qt::white);
        p.drawText(
            textBox, Qt::AlignCenter, QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, textBox.width()));
    });
}

// Returns search, sector fixer, towers and bell in that order, leaving out the fixer for a
// collector and the towers button when no action is set. The scope must be able to supply the
// three providers read here.
QList<ShellBarAction> devicesHeaderActions(ProviderScope& scope)
{
    AppController& controller = scope.read(appStateProvider);
    DevicesFilterNotifier& filter = scope.read(devicesFilterProvider);
    ManageTowersAction& towers = scope.read(manageTowersActionProvider);
    const AppState& s = controller.state();
    const QString lang = s.displayLanguage();
    QList<ShellBarAction> actions;

    // Order of the reading direction: the bar lays them out from its start.
    const bool searchOpen = filter.state().searchOpen;
    // A button can outlive the notifier it acts on, so the click holds a QPointer and does nothing
    // once that is gone. The towers and bell buttons do the same with their own targets.
    QPointer<DevicesFilterNotifier> filterGuard(&filter);
    ShellBarAction search;
    search.objectName = u"dev.search"_s;
    search.build = [searchOpen, filterGuard, lang](QWidget* parent) -> QWidget* {
        auto* button = new DeviceRoundButton(searchOpen ? Icon::searchOff : Icon::search, appColors().accent,
            appText(lang, "dm_search_hint"), kHeaderControl, parent);
        button->setStrong(searchOpen);
        new GuideAnchor(u"dev.search"_s, button);
        // With the button as context object, Qt drops the connection when the button is destroyed.
        QObject::connect(button, &QAbstractButton::clicked, button, [filterGuard] {
            if (filterGuard)
                filterGuard->toggleSearch();
        });
        return button;
    };
    actions.append(search);

    // Without a signed-in user the condition holds too, so the button is hidden just for a known
    // collector.
    if (!(s.user && s.user->isCollector())) {
        ShellBarAction fixer;
        fixer.objectName = u"dev.sectorfix"_s;
        fixer.build = [](QWidget* parent) -> QWidget* {
            auto* button = new SectorFixButton(sectorFixLabel(), parent);
            new GuideAnchor(u"dev.sectorfix"_s, button);
            QObject::connect(button, &QAbstractButton::clicked, button, [] {
                pushPageOrPlaceholder(QString(routes::sectorsOverview), u"إصلاح السكترات"_s, u"Sector fixer"_s);
            });
            return button;
        };
        actions.append(fixer);
    }

    // Tested while the list is made, so setting the action later has no effect on a list already
    // handed out.
    if (towers.isSet()) {
        QPointer<ManageTowersAction> towersGuard(&towers);
        ShellBarAction manage;
        manage.objectName = u"dev.towers"_s;
        manage.build = [towersGuard, lang](QWidget* parent) -> QWidget* {
            auto* button = new DeviceRoundButton(
                Icon::cellTower, appColors().amber, appText(lang, "manage_towers"), kHeaderControl, parent);
            new GuideAnchor(u"dev.towers"_s, button);
            QObject::connect(button, &QAbstractButton::clicked, button, [towersGuard] {
                if (towersGuard)
                    towersGuard->run();
            });
            return button;
        };
        actions.append(manage);
    }

    const bool alertsOn = headerAlertsOn(controller);
    QPointer<AppController> guard(&controller);
    ShellBarAction bell;
    bell.objectName = u"dev.bell"_s;
    bell.build = [alertsOn, guard, lang](QWidget* parent) -> QWidget* {
        // Read inside the build function, so the button gets the theme of the moment it is made
        // and not that of the list.
        const AppColors& c = appColors();
        auto* button = new DeviceRoundButton(alertsOn ? Icon::notificationsActive : Icon::notificationsOff,
            alertsOn ? c.success : c.secondaryText, appText(lang, "device_alerts_bell_tooltip"), kHeaderControl,
            parent);
        button->setGlow(alertsOn);
        new GuideAnchor(u"dev.bell"_s, button);
        QObject::connect(button, &QAbstractButton::clicked, button, [guard] {
            // The order matters: the controller must be known to exist before it is passed on. A
            // true result from guardCollectorPermission means the page isn't opened.
            if (guard && !guardCollectorPermission(guard, std::nullopt))
                pushPageOrPlaceholder(QString(routes::deviceAlerts), u"تنبيهات الأجهزة"_s, u"Device alerts"_s);
        });
        return button;
    };
    actions.append(bell);
    return actions;
}

} // namespace orvex
