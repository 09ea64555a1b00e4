/*
 * Stacks round buttons over a tile map and switches that map between street and satellite tiles.
 * `MapStage` keeps the map at its full size and lays the floating widgets out again whenever its
 * size, its direction or their number changes. The satellite choice is shared by all stages
 * through one cached value, read when a stage is built and written when the choice changes. Beside
 * it stand the action chips used by map pages, and helpers that report a failed position or a
 * changed location to the rest of the app.
 */
#include "app/maps/ui/map_stage.h"

#include "app/base/deployment.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/flow_row.h"
#include "app/kit/layout_reset.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/maps/locate.h"
#include "app/maps/located_subscribers.h"
#include "app/maps/ui/tile_map_view.h"
#include "app/maps/ui/tile_source.h"
#include "app/platform/plugin_registry.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include <optional>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QString kSatelliteKey = u"map_satellite_v1"_s;
// Empty until the preference is first read; from then on it answers for the whole process without
// going back to the store.
std::optional<bool> g_satellite;
constexpr int kFloatMargin = 12;
constexpr int kFloatGap = 8;

} // namespace

std::shared_ptr<TileSource> streetTileSource()
{
    return TileSource::forTemplate(deploymentSettings().mapTileUrl);
}

std::shared_ptr<TileSource> satelliteTileSource()
{
    return TileSource::forTemplate(deploymentSettings().mapSatelliteTileUrl);
}

// Only the exact texts "true" and "1" count as on; a missing or different text means off.
bool loadSatellitePreference(const LocalStore* store)
{
    if (!g_satellite) {
        const std::optional<QString> text = store ? store->text(kSatelliteKey) : std::nullopt;
        g_satellite = text && (*text == u"true" || *text == u"1");
    }
    return *g_satellite;
}

// The cached value is set even without a store, so the choice then lasts as long as the process.
void saveSatellitePreference(LocalStore* store, bool satellite)
{
    g_satellite = satellite;
    if (store)
        store->setText(kSatelliteKey, satellite ? u"true"_s : u"false"_s);
}

void resetSatellitePreferenceForTests()
{
    g_satellite.reset();
}

namespace {

// Dimmed while disabled, as while an operation of its page runs.
class MapActionChip final : public QPushButton
{
public:
    MapActionChip(Icon icon, const QString& text, const QColor& colour) : m_colour(colour)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 14, 0);
        row->setSpacing(6);
        m_glyph = new IconLabel(icon, 17);
        m_label = plainTextLabel(text, 12.5, 700, colour);
        m_label->setObjectName(u"chipText"_s);
        for (QWidget* w : {static_cast<QWidget*>(m_glyph), static_cast<QWidget*>(m_label)}) {
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(w);
        }
        // Needs both the icon and the label, so it can run only after they are created.
        restyle();
        // The text sits in a child label, which the button's own size hint does not count, so the
        // width comes from the layout. Whoever changes the text must set the width again, as
        // `LocationsMapScreen::setOrder` does.
        setFixedWidth(row->sizeHint().width());
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::EnabledChange)
            restyle();
    }

private:
    // Scales the opacity of fill, border and ink by one factor: 0.10, 0.35 and 1.0 when enabled,
    // each multiplied by `kMapChipDimmed` when disabled. `HexArgb` is needed because the default
    // colour name drops the alpha.
    void restyle()
    {
        const qreal strength = isEnabled() ? 1.0 : kMapChipDimmed;
        setStyleSheet(u"QPushButton{background:%1;border:1px solid %2;border-radius:18px;}"_s.arg(
            style::withAlpha(m_colour, 0.10 * strength).name(QColor::HexArgb),
            style::withAlpha(m_colour, 0.35 * strength).name(QColor::HexArgb)));
        const QColor ink = style::withAlpha(m_colour, strength);
        m_glyph->setColor(ink);
        QPalette pal = m_label->palette();
        pal.setColor(QPalette::WindowText, ink);
        m_label->setPalette(pal);
    }

    QColor m_colour;
    IconLabel* m_glyph;
    QLabel* m_label;
};

} // namespace

QPushButton* mapActionChip(Icon icon, const QString& text, const QColor& colour)
{
    return new MapActionChip(icon, text, colour);
}

MapChipRow::MapChipRow(QWidget* parent) : QWidget(parent)
{
    // Becomes the layout of this row, which `add` then reaches through `layout()`.
    new FlowRow(this, 8);
}

// Adds a chip that runs `action` on each click. `action` must not be empty, as calling an empty
// `std::function` throws.
QPushButton* MapChipRow::add(Icon icon, const QString& text, const QColor& colour, const QString& name, bool enabled,
    std::function<void()> action)
{
    QPushButton* chip = mapActionChip(icon, text, colour);
    chip->setObjectName(name);
    chip->setEnabled(enabled);
    connect(chip, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    layout()->addWidget(chip);
    return chip;
}

// Shows the reason as a toast, then opens the settings page that can help: location settings when
// the service is off, app settings when permission is denied for good. Other kinds, or a platform
// without the `Geolocation` plugin, get the toast alone.
void reportPositionFailure(PositionErrorKind kind)
{
    showToast(translate(positionFailureKey(kind)), ToastType::warning);
    if (Geolocation* geo = pluginRegistry().find<Geolocation>()) {
        if (kind == PositionErrorKind::ServiceOff)
            geo->openLocationSettings();
        else if (kind == PositionErrorKind::DeniedForever)
            geo->openAppSettings();
    }
}

// Passes the change to the `LocatedSubscribers` part of the controller's registry, and does
// nothing when there is no such part.
void noteLocatedChanged(AppController& controller, const QString& routerId, const QString& username, bool located)
{
    if (auto* set = controller.registry().part<LocatedSubscribers>())
        set->onSubscriberLocatedChanged(routerId, username, located);
}

MapRoundButton::MapRoundButton(Icon icon, const QString& tip, QWidget* parent) : QAbstractButton(parent), m_icon(icon)
{
    setFixedSize(44, 44);
    setToolTip(tip);
    setAccessibleName(tip);
    setCursor(Qt::PointingHandCursor);
    // The colours are read anew at each paint, so a theme change needs no more than a repaint.
    repaintOnThemeChange(this);
}

void MapRoundButton::setIcon(Icon icon)
{
    m_icon = icon;
    update();
}

void MapRoundButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    // Leaves a 38 px circle in the 44 px button, from 2 to 40 in height. The shadow, drawn 1.5 px
    // lower, ends at 41.5 and is not cut off.
    const QRectF disc = QRectF(rect()).adjusted(3, 2, -3, -4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawEllipse(disc.translated(0, 1.5));
    const QColor fill = isChecked() ? c.accent : c.card;
    p.setBrush(isDown() ? style::mixColors(fill, c.text, 0.1) : fill);
    p.setPen(QPen(style::withAlpha(c.border, 0.8), 0.8));
    p.drawEllipse(disc);
    paintIcon(p, disc, m_icon, isChecked() ? c.onAccent : (isEnabled() ? c.text : c.secondaryText), 21);
}

MapStage::MapStage(LocalStore* store, QWidget* parent) : QWidget(parent), m_store(store), m_map(new TileMapView(this))
{
    const bool hasSatellite = satelliteTileSource() != nullptr;
    // Set before `setSatellite` is called below, which then sees no change and neither saves nor
    // signals while the stage is being built.
    m_satellite = hasSatellite && loadSatellitePreference(store);
    if (hasSatellite) {
        m_switch = new MapRoundButton(Icon::layers, translate("loc_satellite"));
        m_switch->setObjectName(u"mapSatelliteSwitch"_s);
        m_switch->setCheckable(true);
        m_switch->setChecked(m_satellite);
        // A checkable button has already flipped itself when `clicked` arrives. `setSatellite`
        // then sets the check to the mode really in use.
        connect(m_switch, &QAbstractButton::clicked, this, [this] { setSatellite(!m_satellite); });
        addFloating(m_switch, Corner::topEnd);
    }
    setSatellite(m_satellite);
}

// Asking for satellite when it has no tile source falls back to the street map. The choice is
// saved and signalled only if the resulting mode differs from the former one.
void MapStage::setSatellite(bool satellite)
{
    const std::shared_ptr<TileSource> sat = satelliteTileSource();
    satellite = satellite && sat;
    const bool changed = satellite != m_satellite;
    m_satellite = satellite;
    m_map->setTileSource(satellite ? sat : streetTileSource(), satellite);
    m_map->setAttribution(deploymentSettings().mapAttribution);
    if (m_switch)
        m_switch->setChecked(satellite);
    if (changed) {
        saveSatellitePreference(m_store, satellite);
        emit satelliteChanged(satellite);
    }
}

void MapStage::addFloating(QWidget* widget, Corner corner)
{
    widget->setParent(this);
    // `setParent` hides a widget, so it has to be shown again.
    widget->show();
    m_floating.append({widget, corner});
    place();
}

void MapStage::resizeEvent(QResizeEvent*)
{
    place();
}

void MapStage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

// Widgets in one corner stack in the order they were added, the first nearest the edge. In a stage
// 300 px high, two 44 px buttons at the bottom get y = 300 - 12 - 44 - 18 = 226 and, 52 px higher,
// 174.
void MapStage::place()
{
    m_map->setGeometry(rect());
    // Each corner stacks its widgets away from its edge, in logical coordinates, then mirrored.
    QHash<int, int> used;
    for (const auto& [widget, corner] : std::as_const(m_floating)) {
        // A widget that is gone takes no space, so the ones after it move up to fill its place.
        if (!widget)
            continue;
        // A plain `QAbstractButton` has no valid size hint; its fixed size, which is also its
        // minimum, then gives the 44 px.
        const QSize s = widget->sizeHint().expandedTo(widget->minimumSize());
        const bool top = corner == Corner::topStart || corner == Corner::topEnd;
        const bool start = corner == Corner::topStart || corner == Corner::bottomStart;
        int& offset = used[int(corner)];
        const int x = start ? kFloatMargin : width() - kFloatMargin - s.width();
        const int y = top ? kFloatMargin + offset : height() - kFloatMargin - offset - s.height() - 18;
        offset += s.height() + kFloatGap;
        // Mirrors the rectangle in right-to-left layouts: at a width of 400, x = 344 becomes 12.
        widget->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(QPoint(x, y), s)));
        widget->raise();
    }
}

} // namespace orvex
