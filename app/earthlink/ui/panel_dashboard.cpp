/*
 * Lays out a dashboard once and then feeds it figures. The constructor builds the two pages of the
 * stack, with the stats box and the card column still empty; the first render() fills them and
 * later ones update the same widgets in place. showFigures() stores the figures before rendering,
 * so a theme change can draw them again without asking the panel. Taps and pulls leave through the
 * functions in m_parts, which may be unset. The lists sheet stands apart: it takes its counts when
 * made and gives the chosen filter back as the result of its route.
 */
#include "app/earthlink/ui/panel_dashboard.h"

#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_hero_device_card.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/painters/online_count_ring.h"
#include "app/kit/pull_to_refresh.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Room under the list for the floating tab bar.
constexpr int kPanelBottomRoom = 122;

// How a list's tile looks on the lists sheet; the colour is a copy of the theme's at the time of
// the call.
struct PanelFilterLook
{
    Icon icon;
    QColor color;
};

PanelFilterLook panelFilterLook(ElUsersFilter filter)
{
    const AppColors& c = appColors();
    switch (filter) {
    case ElUsersFilter::all:
        return {Icon::people, c.accent};
    case ElUsersFilter::online:
        return {Icon::wifi, c.success};
    case ElUsersFilter::offline:
        return {Icon::wifiOff, c.secondaryText};
    case ElUsersFilter::active:
        return {Icon::checkCircle, c.accent};
    case ElUsersFilter::soon:
        return {Icon::schedule, c.amber};
    case ElUsersFilter::recent:
        return {Icon::history, c.error};
    case ElUsersFilter::expired:
        return {Icon::eventBusy, c.error};
    case ElUsersFilter::disabled:
        return {Icon::lock, c.secondaryText};
    }
    // A filter with no case above looks like the full list. As the switch has no default, a
    // compiler that checks enum switches can still point out the missing case.
    return {Icon::people, c.accent};
}

} // namespace

PanelDashboardFrame::PanelDashboardFrame(ProviderScope& scope, PanelDashboardParts parts, QWidget* parent)
    : QWidget(parent), m_parts(std::move(parts))
{
    // Taken from m_parts, because the parts argument has already been moved from.
    const QString& prefix = m_parts.prefix;
    m_stack = new QStackedLayout(this);

    // The first page added to a stacked layout becomes the current one, so a new frame shows the
    // spinner until showSpinnerOnly(false). showFigures() does not change the page.
    m_spinnerPage = new QWidget;
    auto* spinnerColumn = new QVBoxLayout(m_spinnerPage);
    spinnerColumn->addStretch();
    spinnerColumn->addWidget(new CircularSpinner(32, 3), 0, Qt::AlignCenter);
    spinnerColumn->addStretch();
    m_stack->addWidget(m_spinnerPage);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(prefix + u"DashboardScroll"_s);
    // The body takes the viewport's width, which is why the horizontal bar can stay off; only its
    // height scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, kPanelBottomRoom);
    column->setSpacing(0);
    // A slot for the panel's own pieces, like m_underRing below: with no margins and no spacing it
    // takes no room until something is added.
    m_aboveHero = new QVBoxLayout;
    m_aboveHero->setContentsMargins(0, 0, 0, 0);
    m_aboveHero->setSpacing(0);
    column->addLayout(m_aboveHero);

    // The hero: the ring beside the device card, the panel's pieces, then the five counts.
    auto* hero = new AppCard;
    auto* heroRow = new QHBoxLayout;
    heroRow->setSpacing(m_parts.heroGap);
    m_ring = new OnlineCountRing([this] {
        if (m_parts.ringTapped)
            m_parts.ringTapped();
    });
    m_ring->setObjectName(prefix + u"DashboardRing"_s);
    m_ring->setFixedSize(132, 132);
    heroRow->addWidget(m_ring);
    m_deviceCard = new HeroDeviceCard(scope, m_parts.deviceScope);
    // As tall as the ring: a chart would otherwise stretch the hero with empty room around both.
    m_deviceCard->setFixedHeight(132);
    // The ring is fixed, so the card takes the rest of the row: of 340 with a gap of 10 it gets
    // 340 - 132 - 10 = 198.
    heroRow->addWidget(m_deviceCard, 1);
    hero->contentLayout()->addLayout(heroRow);
    m_underRing = new QVBoxLayout;
    m_underRing->setContentsMargins(0, 0, 0, 0);
    m_underRing->setSpacing(0);
    hero->contentLayout()->addLayout(m_underRing);
    m_statsBox = new QWidget;
    m_statsBox->setObjectName(prefix + u".stats"_s);
    m_rowsColumn = new QVBoxLayout(m_statsBox);
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(0);
    hero->contentLayout()->addWidget(m_statsBox);
    column->addWidget(hero);

    // The cards' glow is drawn in their parent: its margins keep it whole.
    auto* cards = new QWidget;
    m_cardsColumn = new QVBoxLayout(cards);
    m_cardsColumn->setContentsMargins(0, 14, 0, 14);
    m_cardsColumn->setSpacing(12);
    column->addWidget(cards);

    m_updated = new QLabel;
    m_updated->setObjectName(prefix + u"DashboardUpdated"_s);
    m_updated->setTextFormat(Qt::PlainText);
    m_updated->setAlignment(Qt::AlignCenter);
    m_updated->setFont(appFont(11.5, 500));
    // Hidden until setUpdated() is given a time.
    m_updated->hide();
    column->addWidget(m_updated);
    column->addStretch();
    m_scroll->setWidget(body);
    m_stack->addWidget(m_scroll);
    installPullToRefresh(m_scroll, [this] {
        if (m_parts.refresh)
            m_parts.refresh();
    });
    // The rows and cards take the new look's colours.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        render();
        // The label's grey is written into its palette by hand, so it has to be set again, with
        // the time kept from the last call.
        setUpdated(m_lastRefresh);
    });
}

bool PanelDashboardFrame::showsOnlySpinner() const
{
    return m_stack->currentWidget() == m_spinnerPage;
}

QString PanelDashboardFrame::updatedText() const
{
    // isHidden() tells whether the label itself was hidden, whereas isVisible() would also be
    // false while the spinner page is in front or the window is not yet shown.
    return m_updated->isHidden() ? QString() : m_updated->text();
}

void PanelDashboardFrame::showSpinnerOnly(bool spinner)
{
    m_stack->setCurrentWidget(spinner ? m_spinnerPage : static_cast<QWidget*>(m_scroll));
}

void PanelDashboardFrame::setUpdated(const std::optional<QDateTime>& lastRefresh)
{
    // Kept for the theme change, which calls this again with the same time.
    m_lastRefresh = lastRefresh;
    QPalette grey = m_updated->palette();
    grey.setColor(QPalette::WindowText, appColors().secondaryText);
    m_updated->setPalette(grey);
    // Without a time the label is hidden and keeps its old text; updatedText() then answers with
    // an empty string.
    m_updated->setVisible(lastRefresh.has_value());
    if (lastRefresh)
        m_updated->setText(pickByLanguage(u"آخر تحديث"_s, u"Updated"_s) + u' '
            + leftToRightIsolated(formatElDate(*lastRefresh, true)));
}

void PanelDashboardFrame::showFigures(PanelDashboardFigures figures)
{
    m_figures = std::move(figures);
    render();
}

void PanelDashboardFrame::render()
{
    const PanelDashboardFigures& f = m_figures;
    // Asked for at each render, so a changed language shows with the next one. Without the
    // function the words are empty.
    const PanelDashboardWords words = m_parts.words ? m_parts.words() : PanelDashboardWords{};
    m_ring->setCounts(int(f.online), int(f.active));

    // The rows and cards are made once and take each refresh's figures and each look's colours in
    // place: making them anew laid the whole dashboard out again.
    const AppColors& c = appColors();
    // One row of the stats box. Each entry below sets either the icon's colour or the dot, not
    // both: the first two have a coloured icon, the other three a dot.
    struct PanelStatEntry
    {
        Icon icon;
        std::optional<QColor> iconColor;
        std::optional<QColor> dot;
        QString title;
        std::optional<QString> line;
        qint64 count;
        ElUsersFilter filter;
    };
    // The order and number of entries must stay the same from one render to the next: a row
    // already made is refreshed by its index and keeps the icon, name and filter of its first
    // render. The offline row counts the active subscribers who are not online, yet opens the
    // offline list.
    const QList<PanelStatEntry> entries = {
        {Icon::people, c.accent, std::nullopt, elFilterLabel(ElUsersFilter::all, languageCodeOf()), std::nullopt, f.all,
            ElUsersFilter::all},
        {Icon::checkCircle, c.accent, std::nullopt, words.active, words.activeLine, f.active, ElUsersFilter::active},
        {Icon::wifi, std::nullopt, c.success, pickByLanguage(u"متصل"_s, u"Online"_s), std::nullopt, f.online,
            ElUsersFilter::online},
        {Icon::wifiOff, std::nullopt, c.secondaryText, pickByLanguage(u"غير متصل"_s, u"Offline"_s), words.offlineLine,
            f.activeOffline, ElUsersFilter::offline},
        {Icon::eventBusy, std::nullopt, c.error, words.expired, std::nullopt, f.expired, ElUsersFilter::expired},
    };
    // Read before the loop, because m_rows grows during the first pass. Asked inside it, the
    // answer would turn true after one row, and m_rows[1] would lie past the end.
    const bool made = !m_rows.isEmpty();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const PanelStatEntry& entry = entries[i];
        if (made) {
            m_rows[i]->setFigure(entry.iconColor, entry.dot, entry.title, entry.line, entry.count);
            continue;
        }
        auto* row = new DashboardStatRow(
            entry.icon, entry.iconColor, entry.dot, entry.title, entry.line, entry.count, i == entries.size() - 1);
        row->setObjectName(m_parts.prefix + u"Stat_"_s + elFilterName(entry.filter));
        // The filter is captured by value, since the entries are gone when render() returns.
        connect(row, &QAbstractButton::clicked, this, [this, filter = entry.filter] {
            if (m_parts.openList)
                m_parts.openList(filter);
        });
        m_rowsColumn->addWidget(row);
        m_rows.append(row);
    }

    const QString recentLine = pickByLanguage(u"آخر 7 أيام"_s, u"Last 7 days"_s);
    // The two cards are made together, so m_soon answers for both.
    if (m_soon) {
        m_soon->setNames(words.soon, std::nullopt, c.amber, f.soonCount, f.soon);
        m_recent->setNames(words.recent, recentLine, c.error, f.recentCount, f.recent);
    } else {
        // Makes the tap handler of one card; the inner function holds its own copy of the filter
        // and looks up openList only when tapped.
        const auto open = [this](ElUsersFilter filter) {
            return [this, filter] {
                if (m_parts.openList)
                    m_parts.openList(filter);
            };
        };
        m_soon = new NameListCard(
            words.soon, std::nullopt, c.amber, Icon::schedule, f.soonCount, f.soon, open(ElUsersFilter::soon));
        m_soon->setObjectName(m_parts.prefix + u"SoonCard"_s);
        m_recent = new NameListCard(
            words.recent, recentLine, c.error, Icon::history, f.recentCount, f.recent, open(ElUsersFilter::recent));
        m_recent->setObjectName(m_parts.prefix + u"RecentCard"_s);
        m_cardsColumn->addWidget(m_soon);
        m_cardsColumn->addWidget(m_recent);
    }
    // Each name by its place on its card, for whoever drives the screen from outside.
    for (NameListCard* card : {m_soon.data(), m_recent.data()})
        for (qsizetype i = 0; i < card->chips().size(); ++i)
            card->chips()[i]->setObjectName(card->objectName() + u"_chip"_s + QString::number(i));
}

// The sheet is a snapshot: its counts and language are those given here, and it does not follow
// later refreshes.
PanelListsSheet::PanelListsSheet(const std::array<qint64, 8>& counts, const QString& language, const QString& prefix)
{
    setObjectName(prefix + u"ListsSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 18);
    column->setSpacing(10);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    auto* title = new QLabel(pickByLanguage(language, u"قوائم المشتركين"_s, u"Subscriber lists"_s));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(appFont(17, 800));
    column->addWidget(title);
    const auto tile = [&](ElUsersFilter filter) {
        const PanelFilterLook look = panelFilterLook(filter);
        // The filter's integer value is the index into counts, so the caller must fill the array
        // in the order of the enum, and a filter shown here must have a value below 8.
        auto* t = new ListMenuTile(elFilterLabel(filter, language), look.icon, look.color, counts[std::size_t(filter)]);
        t->setObjectName(prefix + u"List_"_s + elFilterName(filter));
        // The filter travels as an int inside the QVariant, so whoever opened the sheet has to
        // cast it back; a sheet closed in another way brings no filter from here.
        connect(t, &QAbstractButton::clicked, this, [this, filter] { closeRoute(this, QVariant(int(filter))); });
        return t;
    };
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    // Row 0, across both columns; the numbering of the other tiles starts at row 1.
    grid->addWidget(tile(ElUsersFilter::all), 0, 0, 1, 2);
    const std::array<ElUsersFilter, 7> rest = {ElUsersFilter::active, ElUsersFilter::online, ElUsersFilter::offline,
        ElUsersFilter::soon, ElUsersFilter::recent, ElUsersFilter::expired, ElUsersFilter::disabled};
    int placed = 0;
    for (const ElUsersFilter filter : rest) {
        const bool last = placed == int(rest.size()) - 1;
        // Two to a row: tiles 0 and 1 go to row 1, tiles 2 and 3 to row 2, and tile 6 to row 4.
        const int row = 1 + placed / 2;
        // A last tile at an even place would stand alone in its row, so it spans both columns:
        // here tile 6, the disabled list. With an eighth filter the last place would be 7, and no
        // tile would span.
        if (last && placed % 2 == 0)
            grid->addWidget(tile(filter), row, 0, 1, 2);
        else
            grid->addWidget(tile(filter), row, placed % 2);
        ++placed;
    }
    column->addLayout(grid);
}

} // namespace orvex
