/*
 * Draws the agent tools page and runs the tools that work through a sheet of their own. State
 * flows one way: the model's changed signal leads to render(), which picks the loading, error or
 * grid view, rebuilds the tiles and switches the sheet buttons with the busy state. A tap on a
 * tile starts a detached coroutine that opens a sheet or pushes a page. The sheets collect their
 * input, ask for a confirmation where the action is drastic, and send it through the model's
 * runAgentAction(); the model's succeeded and failed signals become toasts. Code that touches the
 * screen or a sheet after a wait holds a guarded pointer and tests it first.
 */
#include "app/agent/ui/agent_tools_screen.h"

#include "app/agent/agent_requests.h"
#include "app/agent/agent_rules.h"
#include "app/agent/ui/agent_pieces.h"
#include "app/agent/ui/agent_tool_pages.h"
#include "app/base/detach.h"
#include "app/base/providers.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/boxed_field.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icon_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/nano/ui/nano_discover_sheet.h"
#include "app/session/app_controller.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One tool of the grid: its icon in a small square and the badge on one row, the title, and the
// description beside a forward arrow.
class AgentToolTile final : public QAbstractButton
{
public:
    explicit AgentToolTile(AgentToolEntry entry, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_entry(std::move(entry))
    {
        setObjectName(u"agentTool-"_s + m_entry.key);
        setCursor(Qt::PointingHandCursor);
        // Nothing is drawn from this text, as paintEvent() paints the title itself; it gives the
        // button a name for accessibility.
        setText(m_entry.title);
        repaintOnThemeChange(this);
        // The tile does not know what its tool does; it only calls the entry's callback, and an
        // entry without one ignores the click.
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_entry.onTap)
                m_entry.onTap();
        });
    }
    const AgentToolEntry& entry() const { return m_entry; }
    // One column: the texts stand beside the icon instead of under it.
    void setWide(bool wide)
    {
        // A repaint is enough here: the tile's height is set by the grid, which passes the same
        // flag to neededHeight() as an argument.
        m_wide = wide;
        update();
    }

    // The height that shows the title and the description whole (each up to four lines) at `width`.
    int neededHeight(int width, bool wide) const
    {
        // The reverse of the limit in paintEvent(), so the two must change together. With descTop
        // 74 and a description 26.4 high this gives 74 + 27 + 12 - 2 = 111, and painting at that
        // height leaves 111 - 74 - 12 + 2 = 27 for the text, just enough.
        const TextBoxes boxes = textBoxes(width, wide);
        return boxes.descTop + int(std::ceil(boxes.descHeight)) + kPad - 2;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = m_entry.color;
        // The inset keeps the antialiased border inside the widget, where its outer half would
        // otherwise be cut off.
        const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
        p.setPen(QPen(style::withAlpha(accent, 0.35), 1));
        p.setBrush(style::mixColors(c.card, accent, isDown() ? 0.16 : 0.08));
        p.drawRoundedRect(box, 16, 16);
        // Positions below are written as if the page read left to right, and this mirrors them
        // when it does not. In a tile 170 wide, the icon square at x 12 moves to 170 - 12 - 34 =
        // 124.
        const auto at = [this](QRect r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
        const bool wide = m_wide;
        const int pad = kPad;
        const QRect square = at(QRect(pad, pad, 34, 34));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(accent, 0.18));
        p.drawRoundedRect(square, 10, 10);
        paintIcon(p, square.adjusted(7, 7, -7, -7), m_entry.icon, accent, 20);
        if (m_entry.badge) {
            p.setFont(appFont(9.5, 900));
            // The extra 26 px cover the badge's icon and margins. The text rectangle below takes
            // 20 and 4 of them off again, so the label gets its own width plus 2, which makes up
            // for the fraction that int() drops.
            const int w = int(QFontMetricsF(p.font()).horizontalAdvance(m_entry.badge->label)) + 26;
            const QRect pill = at(QRect(width() - pad - w, pad + 6, w, 22));
            p.setBrush(style::withAlpha(m_entry.badge->color, 0.15));
            p.drawRoundedRect(pill, 11, 11);
            // The pill is already mirrored within the tile, so what lies inside it is mirrored
            // again within the pill and not with the helper above.
            paintIcon(p, QStyle::visualRect(layoutDirection(), pill, QRect(pill.x() + 5, pill.y() + 4, 14, 14)),
                m_entry.badge->icon, m_entry.badge->color, 13);
            p.setPen(m_entry.badge->color);
            p.drawText(QStyle::visualRect(layoutDirection(), pill, pill.adjusted(20, 0, -4, 0)), Qt::AlignCenter,
                m_entry.badge->label);
        }
        // There is no flag for a dangerous tool: an entry whose colour equals agentDangerRed()
        // gets its title in red as well.
        const bool danger = accent == agentDangerRed();
        const TextBoxes boxes = textBoxes(width(), wide);
        // The texts stand at the page's start side, English ones on this right-to-left page too,
        // each laid out in its own script's direction.
        const int side = Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        // The direction now comes from each text, and Qt would swap left and right for a
        // right-to-left one. AlignAbsolute in the flags above prevents that and keeps both scripts
        // on the same side.
        p.setLayoutDirection(Qt::LayoutDirectionAuto);
        p.setPen(danger ? agentDangerRed() : c.text);
        p.setFont(titleFont(wide));
        p.drawText(at(QRect(boxes.textLeft, boxes.titleTop, boxes.titleWidth, int(boxes.titleHeight) + 1)),
            side | Qt::TextWordWrap, m_entry.title);
        p.setPen(c.secondaryText);
        p.setFont(descriptionFont());
        // Takes the smaller of the room left above the bottom padding and the text's own height,
        // so a tile lower than it needs cuts the description instead of painting over its border.
        const int descHeight = std::min(height() - boxes.descTop - pad + 2, int(std::ceil(boxes.descHeight)));
        p.drawText(at(QRect(boxes.textLeft, boxes.descTop, boxes.descWidth, descHeight)), side | Qt::TextWordWrap,
            m_entry.description);
        paintIcon(p, at(QRect(width() - pad - 16, height() - pad - 16, 16, 16)),
            layoutDirection() == Qt::RightToLeft ? Icon::chevronLeft : Icon::chevronRight,
            style::withAlpha(accent, 0.8), 16);
    }

private:
    static constexpr int kPad = 12;

    struct TextBoxes
    {
        int textLeft = 0;
        int titleTop = 0;
        int titleWidth = 0;
        qreal titleHeight = 0;
        int descTop = 0;
        int descWidth = 0;
        qreal descHeight = 0;
    };

    static QFont titleFont(bool wide) { return appFont(wide ? 14 : 13, 800); }
    static QFont descriptionFont() { return appFont(11, 500); }

    // Where the title and the description go, each as tall as its wrapped text up to four lines.
    TextBoxes textBoxes(int width, bool wide) const
    {
        // Measuring and painting both go through this function, so the height the grid reserves
        // fits what is drawn. A narrow tile of 150 gives the title a top of 12 + 42 = 54, which is
        // 8 below the icon square, and a width of 150 - 12 - 12 = 126.
        TextBoxes b;
        b.textLeft = wide ? kPad + 44 : kPad;
        b.titleTop = wide ? kPad : kPad + 42;
        // In a wide tile the badge shares the row with the title, so 90 px are kept free for it;
        // in a narrow one it stands above the title. The lower bound of 1 keeps the width positive
        // while the tile has no real size yet.
        b.titleWidth = std::max(1, width - b.textLeft - kPad - (wide && m_entry.badge ? 90 : 0));
        const QFontMetricsF titleMetrics(titleFont(wide));
        // The 400 only gives the measurement room to wrap into; the limit that counts is the four
        // lines.
        b.titleHeight = std::min<qreal>(
            titleMetrics.boundingRect(QRectF(0, 0, b.titleWidth, 400), Qt::TextWordWrap, m_entry.title).height(),
            titleMetrics.lineSpacing() * 4);
        b.descTop = b.titleTop + int(b.titleHeight) + 4;
        // The 20 px leave room for the 16 px arrow in the bottom corner and a gap of 4, so long
        // descriptions wrap before they reach it.
        b.descWidth = std::max(1, width - b.textLeft - kPad - 20);
        const QFontMetricsF descMetrics(descriptionFont());
        b.descHeight = std::min<qreal>(
            descMetrics.boundingRect(QRectF(0, 0, b.descWidth, 400), Qt::TextWordWrap, m_entry.description).height(),
            descMetrics.lineSpacing() * 4);
        return b;
    }

    AgentToolEntry m_entry;
    bool m_wide = false;
};

// The card above the grid: the icon, the title, the router's name and the refresh.
QWidget* agentToolsHeader(const QString& routerName, QLabel*& routerLabel, IconButton*& refresh)
{
    // The label and the button are handed back through the reference parameters, because the
    // screen updates the one in render() and connects the other.
    auto* card = new QWidget;
    card->setObjectName(u"agentToolsHeader"_s);
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(u"#agentToolsHeader{background:%1;border:1px solid %2;border-radius:16px;}"_s.arg(
        appColors().card.name(QColor::HexArgb), appColors().border.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);
    auto* icon = new IconLabel(Icon::supportAgent, 26);
    icon->setColor(appColors().accent);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Both lines stand beside the icon, at the right of this right-to-left card in either
    // language; the router's name still reads left to right.
    const Qt::Alignment beside = Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter;
    QLabel* title = plainTextLabel(translate("agent_tools"), 16, 800, appColors().text);
    title->setAlignment(beside);
    texts->addWidget(title);
    routerLabel = plainTextLabel(routerName, 12.5, 600, appColors().secondaryText);
    routerLabel->setObjectName(u"agentRouterName"_s);
    routerLabel->setFont(agentMonoFont(12.5));
    routerLabel->setLayoutDirection(Qt::LeftToRight);
    routerLabel->setAlignment(beside);
    routerLabel->setVisible(!routerName.isEmpty());
    texts->addWidget(routerLabel);
    row->addLayout(texts, 1);
    refresh = new IconButton(Icon::refresh, 22);
    refresh->setObjectName(u"agentRefresh"_s);
    refresh->setToolTip(translate("refresh"));
    row->addWidget(refresh);
    return card;
}

} // namespace

AgentToolGrid::AgentToolGrid(QWidget* parent) : QWidget(parent)
{
    // Without this flag the layout around the grid would not ask for heightForWidth(), and the
    // grid would not get the height its rows need at the current width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Throws the tiles away and makes new ones, so no pointer to a tile may be kept across this call.
// render() comes here each time it shows the grid.
void AgentToolGrid::setEntries(const QList<AgentToolEntry>& entries)
{
    qDeleteAll(m_tiles);
    m_tiles.clear();
    for (const AgentToolEntry& entry : entries) {
        auto* tile = new AgentToolTile(entry, this);
        // A child made after its parent is on view stays hidden until it is shown, which is the
        // case whenever the entries are replaced on a visible page.
        tile->show();
        m_tiles.append(tile);
    }
    // Places the new tiles at the present width, then tells the layout that the height the grid
    // asks for may have changed.
    place();
    updateGeometry();
}

// Gives one height for all tiles, so the rows stay even. With two columns at 360 wide, a tile is
// (360 - 10) / 2 = 175 wide and at least int(175 / 1.28) = 136 high; if one of them needs 150 to
// show its texts, all become 150.
int AgentToolGrid::tileHeightFor(int width) const
{
    const int columns = columnsFor(width);
    const int tileWidth = (width - (columns - 1) * 10) / columns;
    int height = columns == 2 ? int(tileWidth / 1.28) : int(tileWidth / 4.0);
    // A narrow tile grows rather than cut its texts off.
    for (const QAbstractButton* tile : m_tiles)
        height = std::max(height, static_cast<const AgentToolTile*>(tile)->neededHeight(tileWidth, columns == 1));
    return height;
}

// Rounds the rows up: eight tiles in two columns make (8 + 1) / 2 = 4 rows, so tiles of 136 need 4
// * 136 + 3 * 10 = 574. Without tiles there are 0 rows, and the lower bound keeps the gaps from
// turning the height negative.
int AgentToolGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    const int rows = (int(m_tiles.size()) + columns - 1) / columns;
    return rows * tileHeightFor(width) + std::max(0, rows - 1) * 10;
}

void AgentToolGrid::resizeEvent(QResizeEvent*)
{
    place();
}

// Must use the same column count and the same gaps of 10 as heightForWidth(), or the last row
// would not end where the grid does.
void AgentToolGrid::place()
{
    const int columns = this->columns();
    const int tileWidth = (width() - (columns - 1) * 10) / columns;
    const int tileHeight = tileHeightFor(width());
    for (int i = 0; i < m_tiles.size(); ++i) {
        // setEntries() fills the list with AgentToolTile objects, and the cast here and in
        // tileHeightFor() relies on that.
        static_cast<AgentToolTile*>(m_tiles[i])->setWide(columns == 1);
        // The fourth tile, with index 3, falls in row 1 and column 1 of two. On this right-to-left
        // page the mirroring below puts column 0 on the right.
        const int row = i / columns;
        const int column = i % columns;
        QRect r(column * (tileWidth + 10), row * (tileHeight + 10), tileWidth, tileHeight);
        m_tiles[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), r));
    }
}

// Builds the loading, error and list views once and stacks them; from then on render() only
// switches between them and replaces the tiles.
AgentToolsScreen::AgentToolsScreen(AppController& controller, QWidget* parent)
    : PageFrame(translate("agent_tools"), parent), m_controller(&controller), m_model(controller.session())
{
    setObjectName(u"agentToolsScreen"_s);
    auto* host = new QWidget;
    m_stack = new QStackedLayout(host);
    m_loadingView = new QWidget;
    auto* loadingLayout = new QVBoxLayout(m_loadingView);
    loadingLayout->addWidget(new CircularSpinner(30, 3), 0, Qt::AlignCenter);
    m_errorView = wrappedTextLabel(QString(), 14, 600, appColors().error);
    m_errorView->setObjectName(u"agentToolsError"_s);
    m_errorView->setAlignment(Qt::AlignCenter);
    m_errorView->setContentsMargins(24, 24, 24, 24);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    // The header and the grid read right to left in both languages.
    list->setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(14, 12, 14, 20);
    column->setSpacing(10);
    column->addWidget(agentToolsHeader(routerName(), m_routerLabel, m_refresh));
    m_grid = new AgentToolGrid;
    column->addWidget(m_grid);
    column->addStretch(1);
    m_scroll->setWidget(list);
    // Laid over the scroll area and not over the list inside it, so it covers what is visible
    // wherever the list is scrolled to.
    m_busy = new AgentBusyLayer(m_scroll);

    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_scroll);
    setBody(host);

    // The click only starts the load. Its outcome arrives through the model's signals connected
    // below, the same way as the first load.
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { detach(m_model.loadInfo()); });
    connect(&m_model, &AgentToolsModel::changed, this, &AgentToolsScreen::render);
    connect(&m_model, &AgentToolsModel::succeeded, this, [](const QString& text) { showToast(text); });
    connect(&m_model, &AgentToolsModel::failed, this, [](const QString& text) { showToast(text, ToastType::error); });
    // Nothing is loaded yet, so this first pass puts up the spinner instead of an empty grid.
    render();
}

// Gives an empty name when there is no controller, and render() then hides the label.
QString AgentToolsScreen::routerName() const
{
    return m_controller ? m_controller->state().routerName : QString();
}

// Loads on the first show only. When the page is shown again it keeps what it has, and the refresh
// button is there to load anew.
void AgentToolsScreen::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // Loaded after the first frame, so the page slides in at once.
    QTimer::singleShot(0, this, [this] { detach(m_model.loadInfo()); });
}

// Runs on every change of the model, so it must bear being repeated. The order of the tests
// matters: a running load hides an older error, and an error hides info that may still be there.
void AgentToolsScreen::render()
{
    m_routerLabel->setText(routerName());
    m_routerLabel->setVisible(!routerName().isEmpty());
    if (m_model.loading()) {
        m_stack->setCurrentWidget(m_loadingView);
    } else if (m_model.error()) {
        m_errorView->setText(*m_model.error());
        m_stack->setCurrentWidget(m_errorView);
    } else if (!m_model.info()) {
        m_stack->setCurrentWidget(m_loadingView);
    } else {
        m_stack->setCurrentWidget(m_scroll);
        // Made afresh each time so that the badge of the speed tool follows its unlock state.
        m_grid->setEntries(entries());
    }
    m_refresh->setEnabled(!m_model.busy());
    // The layer is raised again whenever the model is busy, because a sibling raised or added
    // since would otherwise lie above it.
    m_busy->setVisible(m_model.busy());
    if (m_model.busy())
        m_busy->raise();
    // The search starts at the window because an open sheet need not be a child of this page. The
    // property picks out the tool buttons and leaves the app's other gradient buttons as they are.
    for (GradientButton* button : window()->findChildren<GradientButton*>())
        if (button->property("agentSheetAction").toBool())
            button->setEnabled(!m_model.busy());
}

QList<AgentToolEntry> AgentToolsScreen::entries()
{
    // Turns a coroutine method into a plain callback: each tap starts a new task and detaches it,
    // as a tile has nothing to wait for.
    const auto later = [this](auto method) { return [this, method] { detach((this->*method)()); }; };
    const bool unlocked = m_model.speedToolUnlocked();
    const AgentToolBadge speedBadge = unlocked ? AgentToolBadge{Icon::lockOpen, u"READY"_s, agentGreen()}
                                               : AgentToolBadge{Icon::lock, u"LOCKED"_s, agentAmber()};
    // The order here is the order in the grid. The nano entry has a lambda of its own because it
    // passes an argument: the login is read from the info at the tap, with an empty one in its
    // place when no info is loaded.
    return {
        {u"speed"_s, Icon::speed, QColor(0x3B, 0x82, 0xF6), translate("speed_limit_tool"),
            translate("speed_limit_desc"), later(&AgentToolsScreen::openSpeedTool), speedBadge},
        {u"routing"_s, Icon::hub, QColor(0x10, 0xB9, 0x81), translate("rsw_tool_title"), translate("rsw_tool_desc"),
            later(&AgentToolsScreen::openRoutingSwitches), std::nullopt},
        {u"compensation"_s, Icon::eventAvailable, QColor(0x8B, 0x5C, 0xF6), translate("comp_tool_title"),
            translate("comp_tool_desc"), later(&AgentToolsScreen::openCompensation), std::nullopt},
        {u"outage"_s, Icon::eventBusy, QColor(0xF9, 0x73, 0x16), translate("isp_outage_tool_title"),
            translate("isp_outage_tool_desc"), later(&AgentToolsScreen::openIspOutage), std::nullopt},
        {u"time_unify"_s, Icon::schedule, QColor(0x06, 0xB6, 0xD4), translate("time_unify_tool_title"),
            translate("time_unify_tool_desc"), later(&AgentToolsScreen::openTimeUnify), std::nullopt},
        {u"nano"_s, Icon::settingsInputAntenna, QColor(0x38, 0xBD, 0xF8), translate("nano_settings"),
            translate("nano_settings_desc"),
            [this] { detach(openNanoLogin(m_model.info() ? m_model.info()->nano : NanoCredentials{})); }, std::nullopt},
        {u"backup"_s, Icon::backup, QColor(0x22, 0xC5, 0x5E), translate("sas_backup_tool_title"),
            translate("sas_backup_tool_desc"), later(&AgentToolsScreen::openBackupSheet), std::nullopt},
        {u"emergency"_s, Icon::powerSettingsNew, agentDangerRed(), translate("emergency_stop_tool_title"),
            translate("emergency_stop_tool_desc"), later(&AgentToolsScreen::showEmergencyStop),
            AgentToolBadge{Icon::warning, u"DANGER"_s, agentDangerRed()}},
    };
}

// Only offers the choice between restore and stop. A click hands over to emergencyStop(), which
// asks once more before anything is sent.
QCoro::Task<> AgentToolsScreen::showEmergencyStop()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* warning = new QWidget;
    warning->setObjectName(u"emergencyWarning"_s);
    warning->setAttribute(Qt::WA_StyledBackground, true);
    warning->setStyleSheet(u"#emergencyWarning{background:%1;border:1px solid %2;border-radius:12px;}"_s.arg(
        style::withAlpha(agentDangerRed(), 0.08).name(QColor::HexArgb),
        style::withAlpha(agentDangerRed(), 0.4).name(QColor::HexArgb)));
    auto* warningLayout = new QVBoxLayout(warning);
    warningLayout->setContentsMargins(12, 12, 12, 12);
    warningLayout->addWidget(
        agentNoticeLine(Icon::warning, translate("emergency_stop_warning_desc"), agentDangerRed()));
    column->addWidget(warning);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* restore = toolSheetButton(translate("emergency_restore_btn"), Icon::playArrow, agentGreen());
    restore->setObjectName(u"emergencyRestore"_s);
    // The button carries the name of its action, so one handler in the loop below serves both.
    restore->setProperty("agentAction", u"emergency_restore_service"_s);
    auto* stop = toolSheetButton(translate("emergency_stop_btn"), Icon::stop, agentDangerRed());
    stop->setObjectName(u"emergencyStop"_s);
    stop->setProperty("agentAction", u"emergency_stop_service"_s);
    buttons->addWidget(restore, 1);
    buttons->addWidget(stop, 1);
    column->addLayout(buttons);
    auto* sheet = new ToolSheetScaffold(translate("emergency_stop_modal_title"), Icon::stop, agentDangerRed(), body);
    sheet->setObjectName(u"emergencySheet"_s);
    QPointer<ToolSheetScaffold> guard(sheet);
    for (GradientButton* button : {restore, stop}) {
        button->setEnabled(!m_model.busy());
        connect(button, &QAbstractButton::clicked, sheet,
            [this, guard, button] { detach(emergencyStop(guard, button->property("agentAction").toString())); });
    }
    auto shown = showToolSheet(this, sheet);
    co_await shown;
}

// Serves both actions: it asks, closes the sheet and then sends the action. Declining leaves the
// sheet open, so the other action can still be chosen.
QCoro::Task<> AgentToolsScreen::emergencyStop(QWidget* sheet, QString action)
{
    // The question can stay open for long, and both the screen and the sheet may be gone by the
    // time it is answered.
    QPointer<AgentToolsScreen> self(this);
    QPointer<QWidget> sheetGuard(sheet);
    // Decides only the wording and the colour of the question; the name itself is sent unchanged.
    // A name other than the stop action gets the restore wording.
    const bool stop = action == u"emergency_stop_service";
    auto asking = showConfirmDialog(this, stop ? agentDangerRed() : agentGreen(), Icon::warning,
        translate(stop ? "emergency_stop_confirm" : "emergency_restore_confirm"),
        translate(stop ? "emergency_stop_btn" : "emergency_restore_btn"), translate("confirm"));
    const bool confirmed = co_await asking;
    if (!confirmed || !self)
        co_return;
    // Closed before the request starts, so neither of its buttons can start the opposite action
    // while this one runs.
    if (sheetGuard)
        closeRoute(sheetGuard);
    co_await m_model.runAgentAction(action);
}

// The login as loaded fills the fields and is also kept, so that the search button can tell
// whether anything was changed.
QCoro::Task<> AgentToolsScreen::openNanoLogin(NanoCredentials loaded)
{
    QPointer<AgentToolsScreen> self(this);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* user = toolTextField(translate("nano_username"), loaded.username);
    user->setObjectName(u"nanoUser"_s);
    auto* password = toolTextField(translate("nano_password"), loaded.password, true);
    password->setObjectName(u"nanoPassword"_s);
    column->addWidget(user);
    column->addWidget(password);
    auto* onNano = new ToolOptionCard(std::nullopt, translate("nano_mode_nano"));
    onNano->setObjectName(u"nanoModeNano"_s);
    auto* onRouter = new ToolOptionCard(std::nullopt, translate("nano_mode_router"));
    onRouter->setObjectName(u"nanoModeRouter"_s);
    // Any mode other than "router", an empty one included, selects the nano card.
    const bool router = loaded.mode == u"router";
    (router ? onRouter : onNano)->setChecked(true);
    column->addWidget(onNano);
    column->addWidget(onRouter);
    const QColor lightBlue(0x38, 0xBD, 0xF8);
    auto* find = new QPushButton(
        pickByLanguage(u"ابحث لي عن آيبيات نانو المشتركين بالماك"_s, u"Find my subscribers' Nano IPs by MAC"_s));
    find->setObjectName(u"nanoFindIps"_s);
    find->setCursor(Qt::PointingHandCursor);
    find->setMinimumHeight(44);
    find->setStyleSheet(u"QPushButton{border:1.4px solid %1;border-radius:12px;color:%1;font-weight:700;"
                        "background:transparent;padding:6px;}"_s.arg(lightBlue.name()));
    // Set once by hand, because the connection that follows the router card is made only after the
    // card got its first state.
    find->setVisible(router);
    column->addWidget(find);
    auto* save = toolSheetButton(translate("save_settings"), Icon::check, appColors().accent);
    save->setObjectName(u"nanoSave"_s);
    save->setEnabled(!m_model.busy());
    column->addWidget(save);
    auto* sheet = new ToolSheetScaffold(translate("nano_settings"), Icon::settingsInputAntenna, lightBlue, body);
    sheet->setObjectName(u"nanoSheet"_s);
    connect(onRouter, &QAbstractButton::toggled, find, &QWidget::setVisible);
    const auto modeOf = [onRouter] { return onRouter->isChecked() ? u"router"_s : u"nano"_s; };
    connect(save, &QAbstractButton::clicked, sheet, [this, sheet, user, password, modeOf] {
        // Read before the route closes, since closing can take the fields along with the sheet.
        const AgentFields fields = nanoSettingsFields(user->text(), password->text(), modeOf());
        closeRoute(sheet);
        detach(m_model.runAgentAction(u"save_nano_settings"_s, fields));
    });
    connect(find, &QAbstractButton::clicked, sheet, [this, sheet, user, password, loaded] {
        const QString routerId = m_model.routerId();
        const QString name = user->text().trimmed();
        const QString pass = password->text().trimmed();
        // The search works in router mode, so saving is skipped only if that mode and both trimmed
        // texts are what was loaded. A login loaded with mode "nano" is saved even when its name
        // and password are unchanged.
        const bool needsSave = !(loaded.mode == u"router" && name == loaded.username && pass == loaded.password);
        closeRoute(sheet);
        detach([](QPointer<AgentToolsScreen> screen, QString routerId, bool needsSave,
                   AgentFields fields) -> QCoro::Task<> {
            if (needsSave) {
                auto saving = screen->m_model.runAgentAction(u"save_nano_settings"_s, fields);
                const std::optional<JsonObject> saved = co_await saving;
                // An empty result means the save failed, and the search is then not started. The
                // screen is tested too, as it may have gone during the save.
                if (!saved || !screen)
                    co_return;
            }
            // Tested here for both paths. Without a router id there is nothing to search on, so
            // the tap ends with the sheet closed.
            if (!screen || routerId.isEmpty())
                co_return;
            co_await showNanoDiscoverSheet(screen, ProviderScope::current(), routerId);
        }(this, routerId, needsSave, nanoSettingsFields(name, pass, u"router"_s)));
    });
    auto shown = showToolSheet(this, sheet);
    co_await shown;
}

QCoro::Task<> AgentToolsScreen::openTimeUnify()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        alignToLanguageStart(wrappedTextLabel(translate("time_unify_tool_desc"), 12, 500, appColors().secondaryText)));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Keeps the text on view apart from the value used: the hour shown as "03" carries "3" as its
    // data. It is called only while the sheet is being built, so it can take the row by reference.
    const auto dropdown = [&](const char* labelKey, const QStringList& values, const QStringList& shown,
                              const QString& initial, const QString& name) {
        auto* box = new QWidget;
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(4);
        boxColumn->addWidget(plainTextLabel(translate(labelKey), 12, 700, appColors().secondaryText));
        auto* combo = new QComboBox;
        combo->setObjectName(name);
        for (int i = 0; i < values.size(); ++i)
            combo->addItem(shown[i], values[i]);
        // The initial value must be one of the values; otherwise indexOf() gives -1 and the box
        // starts with nothing chosen.
        combo->setCurrentIndex(int(values.indexOf(initial)));
        combo->setMinimumHeight(40);
        boxColumn->addWidget(combo);
        row->addWidget(box, 1);
        return combo;
    };
    QStringList hours;
    QStringList hourTexts;
    for (int h = 1; h <= 12; ++h) {
        hours.append(QString::number(h));
        hourTexts.append(QString::number(h).rightJustified(2, u'0'));
    }
    const QStringList minutes{u"00"_s, u"15"_s, u"30"_s, u"45"_s};
    auto* hour = dropdown("hour", hours, hourTexts, u"12"_s, u"unifyHour"_s);
    auto* minute = dropdown("minute", minutes, minutes, u"00"_s, u"unifyMinute"_s);
    // Only the shown texts carry the Arabic letters; the code further down works with plain "AM"
    // and "PM".
    auto* period = dropdown("period", {u"AM"_s, u"PM"_s}, {u"AM (ص)"_s, u"PM (م)"_s}, u"AM"_s, u"unifyPeriod"_s);
    column->addLayout(row);
    auto* apply = toolSheetButton(translate("apply_time_unify_btn"), Icon::schedule, appColors().accent);
    apply->setObjectName(u"unifyApply"_s);
    apply->setEnabled(!m_model.busy());
    column->addWidget(apply);
    auto* sheet = new ToolSheetScaffold(translate("time_unify_modal_title"), Icon::schedule, std::nullopt, body);
    sheet->setObjectName(u"timeUnifySheet"_s);
    QPointer<ToolSheetScaffold> guard(sheet);
    connect(apply, &QAbstractButton::clicked, sheet, [this, guard, hour, minute, period] {
        // Taken at the click and passed on as values, so the time that is sent is the one the
        // question showed.
        const int h = hour->currentData().toInt();
        const QString m = minute->currentData().toString();
        const QString pm = period->currentData().toString();
        // As a coroutine it takes its state as parameters, which live in its frame, and captures
        // nothing that could end before it does.
        detach([](QPointer<AgentToolsScreen> screen, QPointer<ToolSheetScaffold> sheet, int h, QString m,
                   QString pm) -> QCoro::Task<> {
            // Made for the question only: 3, "15" and "PM" read "03:15 PM". The request gets what
            // unifyTargetTime() makes of the same three values.
            const QString shownTime = QString::number(h).rightJustified(2, u'0') + u':' + m + u' ' + pm;
            auto asking = showConfirmDialog(screen, agentDangerRed(), Icon::warning,
                translate("confirm_unify_time") + u'\n' + shownTime, translate("confirm"), translate("confirm"));
            const bool confirmed = co_await asking;
            if (!confirmed || !screen)
                co_return;
            const QString target = unifyTargetTime(h, m, pm);
            // Closes only after the confirmation, so declining returns to the sheet with the
            // chosen time still set.
            if (sheet)
                closeRoute(sheet);
            co_await screen->m_model.runAgentAction(u"unify_time_execute"_s, unifyTimeFields(target));
        }(this, guard, h, m, pm));
    });
    auto shown = showToolSheet(this, sheet);
    co_await shown;
}

// The outage sheet works on a model of its own, so its success does not come through this screen's
// signals and is shown by the callback passed here.
QCoro::Task<> AgentToolsScreen::openIspOutage()
{
    if (!m_controller)
        co_return;
    co_await showIspOutageSheet(this, m_controller->session(), [this](const QString& text) { showToast(text); });
}

// Does nothing without a navigator around the screen or without a controller. The page is made
// anew at each tap and gets the router's name as it is then.
QCoro::Task<> AgentToolsScreen::openRoutingSwitches()
{
    AppNavigator* navigator = AppNavigator::of(this);
    if (!navigator || !m_controller)
        co_return;
    co_await navigator->push(new RoutingSwitchesPage(m_controller->session(), routerName()));
}

// Opened in the same way as the routing page: a new page with its own flow each time, so nothing
// of an earlier visit is left in the form.
QCoro::Task<> AgentToolsScreen::openCompensation()
{
    AppNavigator* navigator = AppNavigator::of(this);
    if (!navigator || !m_controller)
        co_return;
    co_await navigator->push(new CompensationPage(m_controller->session(), routerName()));
}

} // namespace orvex
