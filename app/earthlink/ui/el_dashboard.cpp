#include "app/earthlink/ui/el_dashboard.h"

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/service_registry.h"
#include "app/base/texts.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/earthlink_shell.h"
#include "app/earthlink/ui/el_hero_device_card.h"
#include "app/kit/announcement_strips.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/painters/online_count_ring.h"
#include "app/kit/panel_cards.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/shell_pieces.h"
#include "app/kit/ui_style.h"
#include "app/routers/ui/screen_tours.h"
#include "app/session/app_state_provider.h"
#include "app/subscribers/ui/dashboard_look_sheet.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Room under the list for the floating tab bar.
constexpr int kBottomRoom = 122;

// The session's text while the first load waits for the network, in either language.
bool isConnectingMessage(const QString& message)
{
    return message == u"Connecting to Earthlink…"_s || message == u"جارٍ الاتصال بإيرثلنك…"_s;
}

QList<NameChipEntry> chipsOf(const QList<ElSubscriber>& subscribers)
{
    QList<NameChipEntry> out;
    out.reserve(subscribers.size());
    for (const ElSubscriber& s : subscribers)
        out.append({s.displayName.isEmpty() ? s.userId : s.displayName, [s] { openElSubscriberPage(s); }});
    return out;
}

} // namespace

EarthlinkDashboard::EarthlinkDashboard(ProviderScope& scope, EarthlinkSessionPart& part, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_part(&part)
{
    setObjectName(u"elDashboard"_s);
    m_stack = new QStackedLayout(this);

    m_spinnerPage = new QWidget;
    auto* spinnerColumn = new QVBoxLayout(m_spinnerPage);
    auto* spinner = new CircularSpinner(32, 3);
    spinnerColumn->addStretch();
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    spinnerColumn->addStretch();
    m_stack->addWidget(m_spinnerPage);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"elDashboardScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, kBottomRoom);
    column->setSpacing(0);

    // The session's message: a spinner while it connects, else an error mark.
    m_messageCard = new AppCard;
    auto* messageRow = new QHBoxLayout;
    messageRow->setSpacing(10);
    auto* messageSpinner = new CircularSpinner(18, 2.2);
    m_messageSpinner = messageSpinner;
    auto* messageError = new IconLabel(Icon::error, 20);
    messageError->setColor(appColors().error);
    m_messageError = messageError;
    m_message = new QLabel;
    m_message->setObjectName(u"elDashboardMessage"_s);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(appFont(13, 600));
    messageRow->addWidget(m_messageSpinner, 0, Qt::AlignTop);
    messageRow->addWidget(m_messageError, 0, Qt::AlignTop);
    messageRow->addWidget(m_message, 1);
    static_cast<AppCard*>(m_messageCard)->contentLayout()->addLayout(messageRow);
    column->addWidget(m_messageCard);
    column->addSpacing(12);

    if (const std::shared_ptr<AnnouncementStrips> strips = findService<AnnouncementStrips>())
        if (QWidget* strip = strips->makeStrip(scope, u"earthlink"_s, 12))
            column->addWidget(strip);

    // The hero and the five counts.
    auto* hero = new AppCard;
    auto* heroRow = new QHBoxLayout;
    heroRow->setSpacing(8);
    // A tap on the ring picks its look and the chart's.
    m_ring = new OnlineCountRing([this] { detach(showDashboardLookSheet(this, m_scope.read(appStateProvider))); });
    m_ring->setObjectName(u"elDashboardRing"_s);
    m_ring->setFixedSize(132, 132);
    new GuideAnchor(u"el.ring"_s, m_ring);
    heroRow->addWidget(m_ring);
    // The device card keeps the EarthLink choice under the plain user id.
    m_deviceCard = new HeroDeviceCard(scope, QString());
    new GuideAnchor(u"el.chart"_s, m_deviceCard);
    heroRow->addWidget(m_deviceCard, 1);
    hero->contentLayout()->addLayout(heroRow);
    hero->contentLayout()->addSpacing(14);
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, appColors().border);
    divider->setPalette(pal);
    hero->contentLayout()->addWidget(divider);
    hero->contentLayout()->addSpacing(4);
    auto* rows = new QWidget;
    rows->setObjectName(u"el.stats"_s);
    new GuideAnchor(u"el.stats"_s, rows);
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
    m_updated->setObjectName(u"elDashboardUpdated"_s);
    m_updated->setTextFormat(Qt::PlainText);
    m_updated->setAlignment(Qt::AlignCenter);
    m_updated->setFont(appFont(11.5, 500));
    QPalette grey = m_updated->palette();
    grey.setColor(QPalette::WindowText, appColors().secondaryText);
    m_updated->setPalette(grey);
    m_updated->setContentsMargins(0, 14, 0, 0);
    column->addWidget(m_updated);
    column->addStretch();
    m_scroll->setWidget(body);
    m_stack->addWidget(m_scroll);
    installPullToRefresh(m_scroll, [this] { refresh(); });

    connect(&part, &EarthlinkSessionPart::changed, this,
        [this](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
            sessionChanged(previous, next);
        });
    rebuildFigures();
    showState();
    installScreenTours(this, &scope.read(appStateProvider), {elDashboardTour()});
}

void EarthlinkDashboard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The shell lays its bars out around the tab first.
    QTimer::singleShot(0, this, &EarthlinkDashboard::anchorShellControls);
}

void EarthlinkDashboard::anchorShellControls()
{
    QWidget* page = guideRouteOf(this);
    if (!page)
        return;
    const std::pair<const char*, const char*> marks[] = {{"elBalanceChip", "el.balance"}, {"el.add", "el.add"},
        {"el.lists", "el.lists"}, {"shell.menu", "el.menu"}, {"shell.nav", "el.nav"}};
    for (const auto& [name, key] : marks)
        for (QWidget* w : page->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (!GuideAnchor::of(w))
                new GuideAnchor(QString::fromLatin1(key), w);
}

GuideTour elDashboardTour()
{
    GuideTour tour;
    tour.id = u"el_dashboard"_s;
    tour.anchorKeys = {u"el.ring"_s};
    tour.buildSteps = [](QWidget*) {
        const AppColors& c = appColors();
        const auto step = [](const char* key, const QColor& color, Icon icon, bool round, const QString& titleAr,
                              const QString& titleEn, const QString& bodyAr, const QString& bodyEn) {
            return GuideStep{QString::fromLatin1(key), icon, color, pickByLanguage(titleAr, titleEn),
                pickByLanguage(bodyAr, bodyEn), round, 8};
        };
        return QList<GuideStep>{
            step("el.ring", c.success, Icon::tune, true, u"اجعل اللوحة على ذوقك"_s, u"Make the dashboard yours"_s,
                u"اضغط على الحلقة لتختار شكلها وشكل المخطط. تعرض الحلقة كم من المشتركين الفعّالين متصل الآن."_s,
                u"Tap the ring to pick its look and the chart's. The ring shows how many active subscribers are "
                u"online."_s),
            step("el.chart", c.accent, Icon::router, false, u"حركة جهاز"_s, u"A device's traffic"_s,
                u"اضغط لتختار جهازاً من المراقب وترى سرعته هنا مباشرة."_s,
                u"Tap to choose a device from the monitor and see its speed here live."_s),
            step("el.stats", c.accent, Icon::barChart, false, u"أعداد المشتركين"_s, u"Subscriber counts"_s,
                u"كل سطر يفتح المشتركين في تلك الحالة."_s, u"Every row opens the subscribers in that state."_s),
            step("el.balance", c.amber, Icon::accountBalanceWallet, false, u"رصيدك"_s, u"Your balance"_s,
                u"رصيدك في إيرثلنك. اضغط عليه لكشف الحساب."_s, u"Your Earthlink balance. Tap it for the statement."_s),
            step("el.add", c.success, Icon::personAdd, true, u"مشترك جديد"_s, u"New subscriber"_s,
                u"أنشئ مشتركاً جديداً في إيرثلنك."_s, u"Create a new Earthlink subscriber."_s),
            step("el.lists", c.accent, Icon::formatListBulleted, true, u"قوائم المشتركين"_s, u"Subscriber lists"_s,
                u"قوائم جاهزة حسب الحالة: ينتهي قريباً، منتهٍ مؤخراً وغيرها."_s,
                u"Ready-made lists by state: expiring soon, recently expired and more."_s),
            step("el.menu", c.accent, Icon::menu, true, u"القائمة"_s, u"The menu"_s,
                u"كل صفحات إيرثلنك: التقارير والمدفوعات والدعم والملف الشخصي والإعدادات."_s,
                u"Every Earthlink page: reports, payments, support, the profile and settings."_s),
            step("el.nav", c.accent, Icon::spaceDashboard, false, u"التنقل"_s, u"Moving around"_s,
                u"الديون ولوحة التحكم ومراقب الأجهزة. لكل قسم دليله الخاص في أول مرة تفتحه."_s,
                u"Debts, the dashboard and the device monitor. Each section has its own guide the first time you "
                u"open it."_s),
        };
    };
    return tour;
}

void EarthlinkDashboard::refresh()
{
    if (m_part)
        detach(m_part->session().refresh());
}

bool EarthlinkDashboard::showsOnlySpinner() const
{
    return m_stack->currentWidget() == m_spinnerPage;
}

QString EarthlinkDashboard::messageText() const
{
    return m_messageCard->isHidden() ? QString() : m_message->text();
}

QString EarthlinkDashboard::updatedText() const
{
    return m_updated->isHidden() ? QString() : m_updated->text();
}

void EarthlinkDashboard::sessionChanged(const EarthlinkSessionState& previous, const EarthlinkSessionState& next)
{
    // The figures are counted again only when a list was replaced, not on the session's other news.
    if (!previous.subscribers.isSharedWith(next.subscribers)
        || !previous.activeSessions.isSharedWith(next.activeSessions))
        rebuildFigures();
    showState();
}

void EarthlinkDashboard::showState()
{
    if (!m_part)
        return;
    const EarthlinkSessionState& s = m_part->state();
    m_stack->setCurrentWidget(s.busy && s.subscribers.isEmpty() ? m_spinnerPage : static_cast<QWidget*>(m_scroll));
    m_messageCard->setVisible(!s.message.isEmpty());
    m_message->setText(s.message);
    const bool connecting = isConnectingMessage(s.message);
    m_messageSpinner->setVisible(connecting);
    m_messageError->setVisible(!connecting);
    m_updated->setVisible(s.lastRefresh.has_value());
    if (s.lastRefresh)
        m_updated->setText(pickByLanguage(u"آخر تحديث"_s, u"Updated"_s) + u' '
            + leftToRightIsolated(formatElDate(*s.lastRefresh, true)));
}

void EarthlinkDashboard::rebuildFigures()
{
    if (!m_part)
        return;
    const EarthlinkSessionState& s = m_part->state();
    m_stats = computeDashboardStats(s.subscribers, s.activeSessions, QDateTime::currentDateTime());
    ++m_computed;
    m_ring->setCounts(int(m_stats.online), int(m_stats.active));

    for (DashboardStatRow* row : std::as_const(m_rows))
        row->deleteLater();
    m_rows.clear();
    const AppColors& c = appColors();
    struct StatRowEntry
    {
        Icon icon;
        std::optional<QColor> iconColor;
        std::optional<QColor> dot;
        QString title;
        std::optional<QString> line;
        qint64 count;
        ElUsersFilter filter;
    };
    const QList<StatRowEntry> entries = {
        {Icon::people, c.accent, std::nullopt, elFilterLabel(ElUsersFilter::all, languageCodeOf()), std::nullopt,
            m_stats.all, ElUsersFilter::all},
        {Icon::checkCircle, c.accent, std::nullopt, pickByLanguage(u"النشطون"_s, u"Active"_s),
            pickByLanguage(u"غير منتهي الاشتراك"_s, u"Not expired"_s), m_stats.active, ElUsersFilter::active},
        {Icon::wifi, std::nullopt, c.success, pickByLanguage(u"متصل"_s, u"Online"_s), std::nullopt, m_stats.online,
            ElUsersFilter::online},
        {Icon::wifiOff, std::nullopt, c.secondaryText, pickByLanguage(u"غير متصل"_s, u"Offline"_s),
            pickByLanguage(u"نشط لكنه غير متصل الآن"_s, u"Active but not connected now"_s), m_stats.activeOffline,
            ElUsersFilter::offline},
        {Icon::eventBusy, std::nullopt, c.error, pickByLanguage(u"منتهي"_s, u"Expired"_s), std::nullopt,
            m_stats.expired, ElUsersFilter::expired},
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const StatRowEntry& entry = entries[i];
        auto* row = new DashboardStatRow(
            entry.icon, entry.iconColor, entry.dot, entry.title, entry.line, entry.count, i == entries.size() - 1);
        row->setObjectName(u"elStat_"_s + elFilterName(entry.filter));
        connect(row, &QAbstractButton::clicked, this, [this, filter = entry.filter] { openElList(m_scope, filter); });
        m_rowsColumn->addWidget(row);
        m_rows.append(row);
    }

    if (m_soon)
        m_soon->deleteLater();
    if (m_recent)
        m_recent->deleteLater();
    m_soon = new NameListCard(pickByLanguage(u"ينتهي قريباً"_s, u"Expiring soon"_s), std::nullopt, c.amber,
        Icon::schedule, chipsOf(m_stats.expiringSoon), [this] { openElList(m_scope, ElUsersFilter::soon); });
    m_soon->setObjectName(u"elSoonCard"_s);
    m_recent = new NameListCard(pickByLanguage(u"منتهي حديثاً"_s, u"Recently expired"_s),
        pickByLanguage(u"آخر 7 أيام"_s, u"Last 7 days"_s), c.error, Icon::history, chipsOf(m_stats.recentlyExpired),
        [this] { openElList(m_scope, ElUsersFilter::recent); });
    m_recent->setObjectName(u"elRecentCard"_s);
    m_cardsColumn->addWidget(m_soon);
    m_cardsColumn->addWidget(m_recent);
}

} // namespace orvex
