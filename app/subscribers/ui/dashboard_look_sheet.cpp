/*
 * Shows a bottom sheet on which the user picks the dashboard's ring and chart from live tiles. A
 * tap writes the chosen id through chooseHeroStyle() or chooseChartStyle() into the app settings
 * and the UI preferences; it does not mark the tile itself. The controller's changed signal then
 * runs follow(), which sets the tiles and section heads from the settings, so the sheet also keeps
 * up with changes made elsewhere. Picks take effect at once, and the Done button merely closes the
 * route.
 */
#include "app/subscribers/ui/dashboard_look_sheet.h"

#include "app/base/json.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/formatting.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/painters/chart_painters.h"
#include "app/kit/painters/hero_ring_painters.h"
#include "app/kit/painters/look_sheet_pieces.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// These sizes are used both to lay the sheet out and to work out its height in heightForWidth(),
// so both follow when one of them changes.
constexpr int kSide = 16;
constexpr int kTileGap = 10;
constexpr int kSectionGap = 18;
constexpr int kHeaderHeight = 40;
constexpr int kButtonHeight = 48;
constexpr int kHeadHeight = 44;
constexpr qreal kSheetRadius = 26;

QString u8(const char* text)
{
    // Arabic literals are stored as UTF-8 bytes and have to be decoded as such to become a
    // QString.
    return QString::fromUtf8(text);
}

QColor sheetFill()
{
    return appColors().light ? QColor(0xEDEFF3) : QColor(0x11131A);
}

// The light accent of the chart section (red while offline).
QColor chartSectionColour()
{
    // Read from the theme at each call, so a repaint or a theme change gets the colour of the
    // moment.
    return appColors().secondAccent;
}

// The round badge of the header: green to the light accent, with a white icon.
class HeaderBadge final : public QWidget
{
public:
    explicit HeaderBadge(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kHeaderHeight, kHeaderHeight);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient runs from corner to corner, top left to bottom right.
        QLinearGradient shade(0, 0, width(), height());
        shade.setColorAt(0, appColors().success);
        shade.setColorAt(1, chartSectionColour());
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawEllipse(QRectF(rect()));
        paintIcon(p, QRectF(rect()), Icon::spaceDashboard, Qt::white, 21);
    }
};

// Tiles in a grid of `columns`, each `aspect` times as wide as high, 10 apart.
class TileGrid final : public QWidget
{
public:
    TileGrid(int columns, qreal aspect, QWidget* parent) : QWidget(parent), m_columns(columns), m_aspect(aspect)
    {
        // The height is fixed by the width through heightForWidth(), so a layout may stretch the
        // grid sideways but not downwards.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void add(QWidget* tile)
    {
        // The grid becomes the parent and so owns the tile. Tiles are placed by resizeEvent() and
        // not by a layout, which is why the changed height must be announced with
        // updateGeometry().
        tile->setParent(this);
        m_tiles.append(tile);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Rounds up to full rows: 7 tiles in 4 columns make (7 + 3) / 4 = 2. At a width of 400 and
        // an aspect of 0.76 a tile is 92.5 wide and 122 high, so the grid needs 2 * 122 + 10 =
        // 254. Without tiles the result is 0.
        const int rows = int((m_tiles.size() + m_columns - 1) / m_columns);
        return rows * tileHeight(width) + std::max(0, rows - 1) * kTileGap;
    }
    QSize sizeHint() const override { return {448, heightForWidth(448)}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Uses the same tileHeight() as heightForWidth(), so the rows fill exactly the height that
        // was asked for.
        const qreal w = tileWidth(width());
        const int h = tileHeight(width());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int column = i % m_columns;
            const int row = i / m_columns;
            const qreal x = column * (w + kTileGap);
            // Right to left mirrors the columns: with 2 columns in a width of 400, tiles are 195
            // wide, the first sits at 205 and the second at 0.
            const qreal left = rtl ? width() - x - w : x;
            m_tiles[i]->setGeometry(int(std::round(left)), row * (h + kTileGap), int(std::round(w)), h);
        }
    }

private:
    // Kept fractional, since rounding here would add up over the columns; only the final geometry
    // is rounded.
    qreal tileWidth(int width) const { return (width - (m_columns - 1) * kTileGap) / qreal(m_columns); }
    // The aspect is width over height, so a value below 1 gives tiles higher than wide.
    int tileHeight(int width) const { return int(std::round(tileWidth(width) / m_aspect)); }

    int m_columns;
    qreal m_aspect;
    QList<QWidget*> m_tiles;
};

// The full-width "Done" button in the accent colour.
class DoneButton final : public QAbstractButton
{
public:
    explicit DoneButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(translate("done"));
        setFixedHeight(kButtonHeight);
        setCursor(Qt::PointingHandCursor);
        // Lets the button be reached by Tab as well as by click; QAbstractButton handles the
        // activation and this class only draws.
        setFocusPolicy(Qt::StrongFocus);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The pressed state is shown by a darker accent, as the button draws its whole face
        // itself.
        p.setBrush(isDown() ? accentColor().darker(110) : accentColor());
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        p.setFont(appFont(15, 800));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

DashboardLookSheet::DashboardLookSheet(AppController& controller, QWidget* parent)
    : QWidget(parent), m_controller(&controller)
{
    setObjectName(u"dashboardLookSheet"_s);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    // The margins and spacings of this column are repeated as numbers in heightForWidth(); a
    // change here has to be made there too.
    column->setContentsMargins(kSide, 10, kSide, 16);
    column->setSpacing(0);
    column->addWidget(new SheetDragHandle(this));
    column->addSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new HeaderBadge(this), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        plainTextLabel(pickByLanguage(u8("تخصيص لوحة التحكم"), u"Dashboard look"_s), 16.5, 900, c.text, this));
    auto* subtitle = plainTextLabel(pickByLanguage(u8("اختر شكل الدائرة وشكل الرسم البياني — يتغيّر فوراً"),
                                        u"Pick the ring and the chart — it changes at once"_s),
        11.5, 500, c.secondaryText, this);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addSpacing(14);

    // Only the ring and chart sections scroll. Handle, header and Done button lie outside the
    // scroll area and stay in view when the sheet's height is capped.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget(m_scroll);
    m_body->setAutoFillBackground(false);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    const AppSettings& settings = controller.state().appSettings;
    // Normalized ids are used for the labels and the marks, not the raw stored text, so that they
    // are compared in one form with the ids of the tiles.
    const QString hero = normalizeHeroStyle(settings.heroStyle);
    const QString chart = normalizeChartStyle(settings.chartStyle);
    m_ringHead = new LookSectionHead(Icon::donutLarge, c.success, pickByLanguage(u8("الدائرة"), u"Ring"_s),
        styleLabelName(heroStyleLabels(), hero), false, m_body);
    m_ringHead->setFixedHeight(kHeadHeight);
    body->addWidget(m_ringHead);
    auto* ringGrid = new TileGrid(4, 0.76, m_body);
    for (const LookLabel& look : heroStyleLabels()) {
        auto* tile = new RingStyleTile(look.id);
        tile->setObjectName(u"ringTile-"_s + look.id);
        // The id is copied into the callback because look is only a loop reference. The tap does
        // nothing once m_controller is null.
        tile->setOnTap([this, id = look.id] {
            if (m_controller)
                chooseHeroStyle(*m_controller, id);
        });
        ringGrid->add(tile);
        // Kept in a list as well as in the grid, so that follow() can go through the tiles to mark
        // the chosen one.
        m_ringTiles.append(tile);
    }
    body->addWidget(ringGrid);
    body->addSpacing(kSectionGap);
    m_chartHead = new LookSectionHead(Icon::showChart, chartSectionColour(),
        pickByLanguage(u8("الرسم البياني"), u"Traffic chart"_s), styleLabelName(chartStyleLabels(), chart), true,
        m_body);
    m_chartHead->setFixedHeight(kHeadHeight);
    body->addWidget(m_chartHead);
    // No screen draws the chart until the traffic screens land: the section says so rather than
    // letting a pick change nothing in view.
    if (!ProviderScope::hasCurrent()
        || !ProviderScope::current().read(pageTableProvider).has(QString(routes::liveTraffic))) {
        // The note appears when no provider scope is current or the page table has no live traffic
        // page. The chart tiles below stay usable and a pick is still stored.
        QLabel* soon = plainTextLabel(translate("placeholder_coming_soon"), 12, 700, c.secondaryText, m_body);
        soon->setObjectName(u"chartComingSoon"_s);
        soon->setAlignment(Qt::AlignCenter);
        soon->setContentsMargins(0, 0, 0, 8);
        body->addWidget(soon);
    }
    // Charts are broader than high: two columns at an aspect of 1.38 make tiles of 195 by 141 in a
    // width of 400.
    auto* chartGrid = new TileGrid(2, 1.38, m_body);
    for (const LookLabel& look : chartStyleLabels()) {
        auto* tile = new ChartStyleTile(look.id);
        tile->setObjectName(u"chartTile-"_s + look.id);
        tile->setOnTap([this, id = look.id] {
            if (m_controller)
                chooseChartStyle(*m_controller, id);
        });
        chartGrid->add(tile);
        m_chartTiles.append(tile);
    }
    body->addWidget(chartGrid);
    body->addStretch(1);
    m_scroll->setWidget(m_body);
    m_body->setAutoFillBackground(false); // the scroll area asks its widget to fill; the sheet's fill shows
    column->addWidget(m_scroll, 1);
    column->addSpacing(14);

    m_done = new DoneButton(this);
    m_done->setObjectName(u"lookSheetDone"_s);
    connect(m_done, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    column->addWidget(m_done);

    // The signal comes with other changes of the state too, so the tiles are touched only when one
    // of the two looks differs. With this as context the connection ends with the sheet.
    connect(&controller, &AppController::changed, this, [this](const AppState& previous, const AppState& next) {
        if (previous.appSettings.heroStyle != next.appSettings.heroStyle
            || previous.appSettings.chartStyle != next.appSettings.chartStyle)
            follow();
    });
    // The section heads hold the colour given to them when built, so a theme change has to hand
    // them the new one.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        m_ringHead->setColor(appColors().success);
        m_chartHead->setColor(chartSectionColour());
    });
    // The tiles are created unmarked; this first call marks the current looks, before any signal
    // has come.
    follow();
    // Selection lands at once when the sheet opens; later changes animate.
    for (RingStyleTile* tile : std::as_const(m_ringTiles))
        tile->update();
}

void DashboardLookSheet::follow()
{
    if (!m_controller)
        return;
    const AppSettings& settings = m_controller->state().appSettings;
    const QString hero = normalizeHeroStyle(settings.heroStyle);
    const QString chart = normalizeChartStyle(settings.chartStyle);
    // Every tile is set, not just the new one, so the mark of the earlier choice goes in the same
    // pass.
    for (RingStyleTile* tile : std::as_const(m_ringTiles))
        tile->setSelected(tile->id() == hero);
    for (ChartStyleTile* tile : std::as_const(m_chartTiles))
        tile->setSelected(tile->id() == chart);
    m_ringHead->setChosen(styleLabelName(heroStyleLabels(), hero));
    m_chartHead->setChosen(styleLabelName(chartStyleLabels(), chart));
}

int DashboardLookSheet::heightForWidth(int width) const
{
    // The body is narrower than the sheet by both side margins: 448 of 480. Tile heights depend on
    // the width, so the full width would give too great a height.
    const int inner = width - 2 * kSide;
    const int bodyHeight
        = m_body->layout()->hasHeightForWidth() ? m_body->layout()->heightForWidth(inner) : m_body->sizeHint().height();
    // Adds up the column from top to bottom: margin, handle, gap, header, gap, body, gap, button,
    // margin. The header counts as 50, more than its badge of 40.
    const int natural
        = 10 + SheetDragHandle::kHeight + 14 + std::max(kHeaderHeight, 50) + 14 + bodyHeight + 14 + kButtonHeight + 16;
    const QWidget* top = window();
    // The host window is looked up through the parent. A sheet without a parent is its own window;
    // measuring against itself would be circular, so 0 stands for no known window.
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    const int windowHeight = host && host != this ? host->height() : (top != this ? top->height() : 0);
    // At most 86% of the window, with the fraction dropped: 619 in a window 720 high. What does
    // not fit is scrolled. Without a known window the natural height is returned.
    return windowHeight > 0 ? std::min(natural, int(windowHeight * 0.86)) : natural;
}

QSize DashboardLookSheet::sizeHint() const
{
    return {480, heightForWidth(480)};
}

QCoro::Task<> showDashboardLookSheet(QWidget* context, AppController& controller)
{
    auto* frame = new BottomSheetFrame(sheetFill(), kSheetRadius);
    auto* sheet = new DashboardLookSheet(controller);
    frame->setContent(sheet, sheet->scrollArea());
    auto shown = showModalBottomSheet(context, frame);
    // Finishes when the sheet is closed. The result is not needed, since the picks were stored as
    // they were made.
    co_await shown;
}

namespace {

// One look of the dashboard: into the app settings and the UI preferences, unless already held.
void chooseLook(AppController& controller, QString AppSettings::*look, const QString& prefKey, const QString& id)
{
    // The member pointer names the one setting to change, so both looks share this code. Tapping
    // the look already held writes neither the settings nor the preference.
    if (id == controller.state().appSettings.*look)
        return;
    // The whole settings are copied and one field replaced, so the other settings pass through
    // setAppSettings() unchanged.
    AppSettings next = controller.state().appSettings;
    next.*look = id;
    controller.setAppSettings(next);
    // The settings make the change visible now; the preference is saved separately under its own
    // key, with the id encoded as a JSON string.
    controller.saveUiPref(prefKey, jsonString(id));
}

} // namespace

void chooseHeroStyle(AppController& controller, const QString& id)
{
    // The key must stay the one under which the preference is stored, or a look saved earlier
    // would no longer be found.
    chooseLook(controller, &AppSettings::heroStyle, u"hero_style"_s, id);
}

void chooseChartStyle(AppController& controller, const QString& id)
{
    chooseLook(controller, &AppSettings::chartStyle, u"chart_style"_s, id);
}

} // namespace orvex
