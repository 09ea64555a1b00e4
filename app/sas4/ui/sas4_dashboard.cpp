#include "app/sas4/ui/sas4_dashboard.h"

#include "app/base/bidi_text.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/panel_navigation.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_hero_device_card.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/painters/online_count_ring.h"
#include "app/kit/panel_cards.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/shell_pieces.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/ui/sas4_routes.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Room under the list for the floating tab bar.
constexpr int kS4BottomRoom = 122;

QList<NameChipEntry> sas4ChipsOf(const QList<Sas4Subscriber>& subscribers, const QList<qsizetype>& places)
{
    QList<NameChipEntry> out;
    out.reserve(places.size());
    // Each chip holds the shared list, not a copy of its subscriber.
    for (const qsizetype i : places)
        out.append(
            {sas4DisplayName(subscribers.at(i)), [subscribers, i] { openSas4SubscriberPage(subscribers.at(i)); }});
    return out;
}

struct S4FilterLook
{
    Icon icon;
    QColor color;
};

S4FilterLook sas4FilterLook(S4UsersFilter filter)
{
    const AppColors& c = appColors();
    switch (filter) {
    case S4UsersFilter::all:
        return {Icon::people, c.accent};
    case S4UsersFilter::online:
        return {Icon::wifi, c.success};
    case S4UsersFilter::offline:
        return {Icon::wifiOff, c.secondaryText};
    case S4UsersFilter::active:
        return {Icon::checkCircle, c.accent};
    case S4UsersFilter::soon:
        return {Icon::schedule, c.amber};
    case S4UsersFilter::recent:
        return {Icon::history, c.error};
    case S4UsersFilter::expired:
        return {Icon::eventBusy, c.error};
    case S4UsersFilter::disabled:
        return {Icon::lock, c.secondaryText};
    }
    return {Icon::people, c.accent};
}

// "All subscribers" across, the other seven two to a row (the odd last one across).
class Sas4ListsSheet final : public QWidget
{
public:
    Sas4ListsSheet(const std::array<qint64, 8>& counts, const QString& language)
    {
        setObjectName(u"s4ListsSheet"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 10, 16, 18);
        column->setSpacing(10);
        column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
        auto* title = new QLabel(pickByLanguage(language, u"قوائم المشتركين"_s, u"Subscriber lists"_s));
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(appFont(17, 800));
        column->addWidget(title);
        auto* grid = new QGridLayout;
        grid->setSpacing(10);
        grid->addWidget(tile(S4UsersFilter::all, counts, language), 0, 0, 1, 2);
        const std::array<S4UsersFilter, 7> rest = {S4UsersFilter::active, S4UsersFilter::online, S4UsersFilter::offline,
            S4UsersFilter::soon, S4UsersFilter::recent, S4UsersFilter::expired, S4UsersFilter::disabled};
        int placed = 0;
        for (const S4UsersFilter filter : rest) {
            const bool last = placed == int(rest.size()) - 1;
            if (last && placed % 2 == 0)
                grid->addWidget(tile(filter, counts, language), 1 + placed / 2, 0, 1, 2);
            else
                grid->addWidget(tile(filter, counts, language), 1 + placed / 2, placed % 2);
            ++placed;
        }
        column->addLayout(grid);
    }

private:
    ListMenuTile* tile(S4UsersFilter filter, const std::array<qint64, 8>& counts, const QString& language)
    {
        const S4FilterLook look = sas4FilterLook(filter);
        auto* t = new ListMenuTile(
            elFilterLabel(listFilterOf(filter), language), look.icon, look.color, counts[std::size_t(filter)]);
        t->setObjectName(u"s4List_"_s + enumName(filter));
        connect(t, &QAbstractButton::clicked, this, [this, filter] { closeRoute(this, QVariant(int(filter))); });
        return t;
    }
};

} // namespace

Sas4Dashboard::Sas4Dashboard(ProviderScope& scope, Sas4SessionPart& part, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_part(&part)
{
    setObjectName(u"s4Dashboard"_s);
    m_stack = new QStackedLayout(this);

    m_spinnerPage = new QWidget;
    auto* spinnerColumn = new QVBoxLayout(m_spinnerPage);
    spinnerColumn->addStretch();
    spinnerColumn->addWidget(new CircularSpinner(32, 3), 0, Qt::AlignCenter);
    spinnerColumn->addStretch();
    m_stack->addWidget(m_spinnerPage);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"s4DashboardScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, kS4BottomRoom);
    column->setSpacing(0);

    // The hero: the ring beside the account, then the five counts.
    auto* hero = new AppCard;
    auto* heroRow = new QHBoxLayout;
    heroRow->setSpacing(12);
    m_ring = new OnlineCountRing([this] { openSas4List(m_scope, S4UsersFilter::online); });
    m_ring->setObjectName(u"s4DashboardRing"_s);
    m_ring->setFixedSize(132, 132);
    heroRow->addWidget(m_ring);
    // The SAS4 choice is kept apart from EarthLink's.
    m_deviceCard = new HeroDeviceCard(scope, u"|sas4"_s);
    heroRow->addWidget(m_deviceCard, 1);
    hero->contentLayout()->addLayout(heroRow);
    hero->contentLayout()->addSpacing(8);
    m_account = new QLabel;
    m_account->setObjectName(u"s4DashboardAccount"_s);
    m_account->setTextFormat(Qt::PlainText);
    m_account->setWordWrap(true);
    m_account->setFont(appFont(13, 600));
    hero->contentLayout()->addWidget(m_account);
    hero->contentLayout()->addSpacing(10);
    auto* rows = new QWidget;
    rows->setObjectName(u"s4.stats"_s);
    m_rowsColumn = new QVBoxLayout(rows);
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(0);
    hero->contentLayout()->addWidget(rows);
    column->addWidget(hero);

    column->addSpacing(14);
    auto* cards = new QWidget;
    m_cardsColumn = new QVBoxLayout(cards);
    m_cardsColumn->setContentsMargins(0, 0, 0, 0);
    m_cardsColumn->setSpacing(12);
    column->addWidget(cards);

    m_updated = new QLabel;
    m_updated->setObjectName(u"s4DashboardUpdated"_s);
    m_updated->setTextFormat(Qt::PlainText);
    m_updated->setAlignment(Qt::AlignCenter);
    m_updated->setFont(appFont(11.5, 500));
    m_updated->setContentsMargins(0, 14, 0, 0);
    column->addWidget(m_updated);
    column->addStretch();
    m_scroll->setWidget(body);
    m_stack->addWidget(m_scroll);
    installPullToRefresh(m_scroll, [this] {
        if (m_part)
            detach(m_part->session().refresh());
    });

    connect(&part, &Sas4SessionPart::changed, this,
        [this](const Sas4SessionState& previous, const Sas4SessionState& next) { sessionChanged(previous, next); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        rebuildFigures();
        showState();
    });
    rebuildFigures();
    showState();
}

bool Sas4Dashboard::showsOnlySpinner() const
{
    return m_stack->currentWidget() == m_spinnerPage;
}

QString Sas4Dashboard::updatedText() const
{
    return m_updated->isHidden() ? QString() : m_updated->text();
}

void Sas4Dashboard::sessionChanged(const Sas4SessionState& previous, const Sas4SessionState& next)
{
    // Counted again only when a list was replaced, not on the session's other news.
    if (!previous.subscribers.isSharedWith(next.subscribers) || !previous.online.isSharedWith(next.online))
        rebuildFigures();
    showState();
}

void Sas4Dashboard::showState()
{
    if (!m_part)
        return;
    const Sas4SessionState& s = m_part->state();
    m_stack->setCurrentWidget(
        s.busy && s.subscribers.isEmpty() && !s.lastRefresh ? m_spinnerPage : static_cast<QWidget*>(m_scroll));
    QString account = leftToRightIsolated(s.username + u'@' + QUrl(s.panel).host());
    if (!s.site.isEmpty())
        account = s.site + u'\n' + account;
    m_account->setText(account);
    QPalette grey = m_account->palette();
    grey.setColor(QPalette::WindowText, appColors().secondaryText);
    m_account->setPalette(grey);
    m_updated->setPalette(grey);
    m_updated->setVisible(s.lastRefresh.has_value());
    if (s.lastRefresh)
        m_updated->setText(pickByLanguage(u"آخر تحديث"_s, u"Updated"_s) + u' '
            + leftToRightIsolated(formatElDate(*s.lastRefresh, true)));
}

void Sas4Dashboard::rebuildFigures()
{
    if (!m_part)
        return;
    const Sas4SessionState& s = m_part->state();
    m_stats = computeSas4DashboardStats(s.subscribers, s.online, appClock().now());
    ++m_computed;
    m_ring->setCounts(int(m_stats.online), int(m_stats.active));

    for (DashboardStatRow* row : std::as_const(m_rows))
        row->deleteLater();
    m_rows.clear();
    const AppColors& c = appColors();
    struct S4StatEntry
    {
        Icon icon;
        std::optional<QColor> iconColor;
        std::optional<QColor> dot;
        QString title;
        std::optional<QString> line;
        qint64 count;
        S4UsersFilter filter;
    };
    const QList<S4StatEntry> entries = {
        {Icon::people, c.accent, std::nullopt, pickByLanguage(u"كل المشتركين"_s, u"All subscribers"_s), std::nullopt,
            m_stats.all, S4UsersFilter::all},
        {Icon::checkCircle, c.accent, std::nullopt, pickByLanguage(u"الفعّالون"_s, u"Active"_s),
            pickByLanguage(u"غير المنتهين"_s, u"Not expired"_s), m_stats.active, S4UsersFilter::active},
        {Icon::wifi, std::nullopt, c.success, pickByLanguage(u"متصل"_s, u"Online"_s), std::nullopt, m_stats.online,
            S4UsersFilter::online},
        {Icon::wifiOff, std::nullopt, c.secondaryText, pickByLanguage(u"غير متصل"_s, u"Offline"_s),
            pickByLanguage(u"فعّال لكن غير متصل الآن"_s, u"Active but not connected now"_s), m_stats.activeOffline,
            S4UsersFilter::offline},
        {Icon::eventBusy, std::nullopt, c.error, pickByLanguage(u"منتهون"_s, u"Expired"_s), std::nullopt,
            m_stats.expired, S4UsersFilter::expired},
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const S4StatEntry& entry = entries[i];
        auto* row = new DashboardStatRow(
            entry.icon, entry.iconColor, entry.dot, entry.title, entry.line, entry.count, i == entries.size() - 1);
        row->setObjectName(u"s4Stat_"_s + enumName(entry.filter));
        connect(row, &QAbstractButton::clicked, this, [this, filter = entry.filter] { openSas4List(m_scope, filter); });
        m_rowsColumn->addWidget(row);
        m_rows.append(row);
    }

    if (m_soon)
        m_soon->deleteLater();
    if (m_recent)
        m_recent->deleteLater();
    m_soon = new NameListCard(pickByLanguage(u"ينتهون قريباً"_s, u"Expiring soon"_s), std::nullopt, c.amber,
        Icon::schedule, sas4ChipsOf(m_stats.subscribers, m_stats.expiringSoon),
        [this] { openSas4List(m_scope, S4UsersFilter::soon); });
    m_soon->setObjectName(u"s4SoonCard"_s);
    m_recent = new NameListCard(pickByLanguage(u"منتهون حديثاً"_s, u"Recently expired"_s),
        pickByLanguage(u"آخر 7 أيام"_s, u"Last 7 days"_s), c.error, Icon::history,
        sas4ChipsOf(m_stats.subscribers, m_stats.recentlyExpired),
        [this] { openSas4List(m_scope, S4UsersFilter::recent); });
    m_recent->setObjectName(u"s4RecentCard"_s);
    // Each name by its place on its card, for whoever drives the screen from outside.
    for (NameListCard* card : {m_soon, m_recent})
        for (qsizetype i = 0; i < card->chips().size(); ++i)
            card->chips()[i]->setObjectName(card->objectName() + u"_chip"_s + QString::number(i));
    m_cardsColumn->addWidget(m_soon);
    m_cardsColumn->addWidget(m_recent);
}

void openSas4List(ProviderScope& scope, S4UsersFilter filter)
{
    scope.read(s4UsersFilterProvider).set(filter);
    pushPageOrPlaceholder(routes::sas4Subscribers, u"مشتركو SAS4"_s, u"SAS4 subscribers"_s);
}

void openSas4SubscriberPage(const Sas4Subscriber& subscriber)
{
    pushPageOrPlaceholder(routes::sas4SubscriberPage, u"صفحة المشترك"_s, u"Subscriber page"_s, std::any(subscriber));
}

QCoro::Task<> openSas4ListsSheet(QWidget* context, ProviderScope& scope)
{
    Sas4SessionPart* part = scope.read(appStateProvider).registry().part<Sas4SessionPart>();
    if (!context || !part)
        co_return;
    const Sas4SessionState& s = part->state();
    const std::array<qint64, 8> counts = countSas4ByFilter(s.subscribers, s.online, appClock().now());
    QPointer<QWidget> guard(context);
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 18);
    frame->setContent(new Sas4ListsSheet(counts, languageCodeOf()));
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> chosen = co_await shown;
    if (!chosen || !guard)
        co_return;
    openSas4List(scope, S4UsersFilter(chosen->toInt()));
}

} // namespace orvex
