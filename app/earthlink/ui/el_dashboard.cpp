/*
 * Shows the session's state as a dashboard: a message card, an online ring, counts and two name
 * lists, most of it drawn by a shared PanelDashboardFrame. The session part's changed signal
 * drives it: sessionChanged() recounts the figures if a list was replaced, then showState()
 * updates the message, the spinner and the refresh time. A pull goes the other way, to the
 * session's refresh(), and its effects come back through that same signal. The tour's steps find
 * their widgets by anchor keys, set partly in the constructor and partly once the page is shown.
 */
#include "app/earthlink/ui/el_dashboard.h"

#include "app/base/detach.h"
#include "app/base/service_registry.h"
#include "app/base/texts.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/earthlink_shell.h"
#include "app/earthlink/ui/el_hero_device_card.h"
#include "app/earthlink/ui/panel_dashboard.h"
#include "app/kit/announcement_strips.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/painters/online_count_ring.h"
#include "app/kit/panel_cards.h"
#include "app/kit/shell_pieces.h"
#include "app/kit/ui_style.h"
#include "app/routers/ui/screen_tours.h"
#include "app/session/app_state_provider.h"
#include "app/subscribers/ui/dashboard_look_sheet.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The session's text while the first load waits for the network, in either language.
bool isConnectingMessage(const QString& message)
{
    // The whole string must match, down to the ellipsis character. A message worded differently
    // gets the error mark in showState() instead of the spinner.
    return message == u"Connecting to Earthlink…"_s || message == u"جارٍ الاتصال بإيرثلنك…"_s;
}

QList<NameChipEntry> chipsOf(const QList<ElSubscriber>& subscribers)
{
    // Only the names the card shows.
    QList<NameChipEntry> out;
    // first(n) requires n to be no larger than the list, hence the minimum: with 2 subscribers and
    // a larger kShown it takes 2. The tap handler captures its own copy of the subscriber, since
    // the list may have been replaced by the time of the tap.
    for (const ElSubscriber& s : subscribers.first(std::min<qsizetype>(subscribers.size(), NameListCard::kShown)))
        out.append({s.displayName.isEmpty() ? s.userId : s.displayName, [s] { openElSubscriberPage(s); }});
    return out;
}

// Handed to the frame as a function and not as ready strings, so a call picks the words for the
// language in force at that moment. The values are matched to the struct by position, so their
// order matters.
PanelDashboardWords elDashboardWords()
{
    return {pickByLanguage(u"النشطون"_s, u"Active"_s), pickByLanguage(u"غير منتهي الاشتراك"_s, u"Not expired"_s),
        pickByLanguage(u"نشط لكنه غير متصل الآن"_s, u"Active but not connected now"_s),
        pickByLanguage(u"منتهي"_s, u"Expired"_s), pickByLanguage(u"ينتهي قريباً"_s, u"Expiring soon"_s),
        pickByLanguage(u"منتهي حديثاً"_s, u"Recently expired"_s)};
}

} // namespace

// The scope is kept as a reference and must outlive the dashboard. The part is held in a QPointer,
// which turns null if the part is destroyed first; refresh(), showState() and rebuildFigures()
// check for that.
EarthlinkDashboard::EarthlinkDashboard(ProviderScope& scope, EarthlinkSessionPart& part, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_part(&part)
{
    setObjectName(u"elDashboard"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelDashboardParts parts;
    parts.prefix = u"el"_s;
    // The device card keeps the EarthLink choice under the plain user id.
    parts.deviceScope = QString();
    parts.heroGap = 8;
    // A tap on the ring picks its look and the chart's.
    parts.ringTapped = [this] { detach(showDashboardLookSheet(this, m_scope.read(appStateProvider))); };
    parts.refresh = [this] { refresh(); };
    parts.words = &elDashboardWords;
    parts.openList = [this](ElUsersFilter filter) { openElList(m_scope, filter); };
    m_frame = new PanelDashboardFrame(scope, std::move(parts));
    layout->addWidget(m_frame);

    // The session's message: a spinner while it connects, else an error mark.
    m_messageCard = new AppCard;
    auto* messageRow = new QHBoxLayout;
    messageRow->setSpacing(10);
    m_messageSpinner = new CircularSpinner(18, 2.2);
    auto* messageError = new IconLabel(Icon::error, 20);
    messageError->setColor(appColors().error);
    m_messageError = messageError;
    m_message = new QLabel;
    m_message->setObjectName(u"elDashboardMessage"_s);
    // By default a QLabel guesses the format and would render a message that looks like markup;
    // plain text shows it literally.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(appFont(13, 600));
    messageRow->addWidget(m_messageSpinner, 0, Qt::AlignTop);
    messageRow->addWidget(m_messageError, 0, Qt::AlignTop);
    messageRow->addWidget(m_message, 1);
    static_cast<AppCard*>(m_messageCard)->contentLayout()->addLayout(messageRow);
    m_frame->aboveHero()->addWidget(m_messageCard);
    m_frame->aboveHero()->addSpacing(12);
    // Both the service and the strip it makes are optional; without either, nothing is added above
    // the hero.
    if (const std::shared_ptr<AnnouncementStrips> strips = findService<AnnouncementStrips>())
        if (QWidget* strip = strips->makeStrip(scope, u"earthlink"_s, 12))
            m_frame->aboveHero()->addWidget(strip);

    // A line between the hero and the counts.
    m_frame->underRing()->addSpacing(14);
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, appColors().border);
    divider->setPalette(pal);
    m_frame->underRing()->addWidget(divider);
    m_frame->underRing()->addSpacing(4);

    // These keys must equal the ones used by the steps in elDashboardTour(). The remaining steps
    // point at controls outside this widget, which anchorShellControls() marks.
    new GuideAnchor(u"el.ring"_s, m_frame->ring());
    new GuideAnchor(u"el.chart"_s, m_frame->deviceCard());
    new GuideAnchor(u"el.stats"_s, m_frame->statsBox());

    connect(&part, &EarthlinkSessionPart::changed, this,
        [this](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
            sessionChanged(previous, next);
        });
    // The signal brings later changes only, so the state the part already holds is drawn once
    // here.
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

// Runs after every show of the dashboard, so it has to be repeatable: a widget that already
// carries an anchor is skipped. If no page is found around the dashboard, nothing is marked.
void EarthlinkDashboard::anchorShellControls()
{
    QWidget* page = guideRouteOf(this);
    if (!page)
        return;
    // Pairs of a widget's object name and the tour key it receives, for example "shell.menu"
    // becomes "el.menu". Renaming a control without changing its entry here leaves its tour step
    // without an anchor from this method.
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
    // The steps are made inside the callback, so the language and the palette are read when the
    // tour is built and not when it is installed.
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

// The task is detached and its result is not awaited here; what it changes in the session reaches
// the page through sessionChanged().
void EarthlinkDashboard::refresh()
{
    if (m_part)
        detach(m_part->session().refresh());
}

bool EarthlinkDashboard::showsOnlySpinner() const
{
    return m_frame->showsOnlySpinner();
}

QString EarthlinkDashboard::messageText() const
{
    // isHidden() reflects the card's own flag, so the answer is right even while the dashboard
    // itself is not on screen, where isVisible() would be false.
    return m_messageCard->isHidden() ? QString() : m_message->text();
}

QString EarthlinkDashboard::updatedText() const
{
    return m_frame->updatedText();
}

QList<DashboardStatRow*> EarthlinkDashboard::statRows() const
{
    return m_frame->statRows();
}

NameListCard* EarthlinkDashboard::soonCard() const
{
    return m_frame->soonCard();
}

NameListCard* EarthlinkDashboard::recentCard() const
{
    return m_frame->recentCard();
}

OnlineCountRing* EarthlinkDashboard::ring() const
{
    return m_frame->ring();
}

HeroDeviceCard* EarthlinkDashboard::deviceCard() const
{
    return m_frame->deviceCard();
}

QScrollArea* EarthlinkDashboard::scrollArea() const
{
    return m_frame->scrollArea();
}

// isSharedWith() compares the lists' storage, not their elements, so the check costs the same for
// ten subscribers as for thousands. A new list with equal contents still counts as replaced. Both
// helpers read m_part->state() and not `next`, so the part must have stored the new state before
// it emits.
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
    // The bare spinner is for a load with nothing to show yet. With subscribers already present, a
    // busy session keeps the figures on screen.
    m_frame->showSpinnerOnly(s.busy && s.subscribers.isEmpty());
    m_messageCard->setVisible(!s.message.isEmpty());
    m_message->setText(s.message);
    // An empty message also gives false here, but then the card that holds both marks is hidden.
    const bool connecting = isConnectingMessage(s.message);
    m_messageSpinner->setVisible(connecting);
    m_messageError->setVisible(!connecting);
    m_frame->setUpdated(s.lastRefresh);
}

void EarthlinkDashboard::rebuildFigures()
{
    if (!m_part)
        return;
    const EarthlinkSessionState& s = m_part->state();
    // Expiry is judged against this moment, and the result stands until the next rebuild.
    m_stats = computeDashboardStats(s.subscribers, s.activeSessions, QDateTime::currentDateTime());
    ++m_computed;
    // The values are matched by position. The two sizes count the full lists, while chipsOf() cuts
    // the names to what a card shows: with 40 expiring soon, the count is 40 and the chips stop at
    // kShown.
    m_frame->showFigures({m_stats.all, m_stats.active, m_stats.online, m_stats.activeOffline, m_stats.expired,
        m_stats.expiringSoon.size(), m_stats.recentlyExpired.size(), chipsOf(m_stats.expiringSoon),
        chipsOf(m_stats.recentlyExpired)});
}

} // namespace orvex
