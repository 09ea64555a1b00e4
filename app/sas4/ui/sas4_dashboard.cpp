/*
 * Feeds the shared dashboard frame with the SAS4 session's figures, words and actions, while the
 * frame does the drawing. The session part's changed signal drives it: the figures are counted
 * again when the subscriber or online list was replaced, and the account line, spinner and refresh
 * time are renewed on each change. Taps in the frame come back through the hooks given to it in
 * the constructor, which set the list filter and push the subscriber page. The lists sheet at the
 * end works without the dashboard and counts from the session itself when it opens.
 */
#include "app/sas4/ui/sas4_dashboard.h"

#include "app/base/bidi_text.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/ui/panel_dashboard.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/panel_cards.h"
#include "app/kit/text_labels.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_navigation.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/ui/sas4_routes.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// `places` holds indexes into `subscribers`, so both have to come from the same count; with a list
// replaced since then, the indexes could name other people or run past its end.
QList<NameChipEntry> sas4ChipsOf(const QList<Sas4Subscriber>& subscribers, const QList<qsizetype>& places)
{
    // Only the names the card shows: some thousands expire in a large reseller's week.
    QList<NameChipEntry> out;
    out.reserve(std::min<qsizetype>(places.size(), NameListCard::kShown));
    // Each chip holds the shared list, not a copy of its subscriber.
    for (const qsizetype i : places.first(std::min<qsizetype>(places.size(), NameListCard::kShown)))
        out.append(
            {sas4DisplayName(subscribers.at(i)), [subscribers, i] { openSas4SubscriberPage(subscribers.at(i)); }});
    return out;
}

// The strings are matched to the struct's fields by position. The language is picked at the call,
// which is why the frame gets this function and not a finished set of words.
PanelDashboardWords sas4DashboardWords()
{
    return {pickByLanguage(u"الفعّالون"_s, u"Active"_s), pickByLanguage(u"غير المنتهين"_s, u"Not expired"_s),
        pickByLanguage(u"فعّال لكن غير متصل الآن"_s, u"Active but not connected now"_s),
        pickByLanguage(u"منتهون"_s, u"Expired"_s), pickByLanguage(u"ينتهون قريباً"_s, u"Expiring soon"_s),
        pickByLanguage(u"منتهون حديثاً"_s, u"Recently expired"_s)};
}

} // namespace

Sas4Dashboard::Sas4Dashboard(ProviderScope& scope, Sas4SessionPart& part, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_part(&part)
{
    setObjectName(u"s4Dashboard"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelDashboardParts parts;
    parts.prefix = u"s4"_s;
    // The SAS4 choice is kept apart from EarthLink's.
    parts.deviceScope = u"|sas4"_s;
    parts.heroGap = 12;
    parts.ringTapped = [this] { openSas4List(m_scope, S4UsersFilter::online); };
    // The part is held by a QPointer, so a pull after it has gone does nothing.
    parts.refresh = [this] {
        if (m_part)
            detach(m_part->session().refresh());
    };
    parts.words = &sas4DashboardWords;
    // The frame speaks in EarthLink's filter type, so its choice is translated before the SAS4
    // list opens.
    parts.openList = [this](ElUsersFilter filter) { openSas4List(m_scope, sas4FilterOf(filter)); };
    m_frame = new PanelDashboardFrame(scope, std::move(parts));
    layout->addWidget(m_frame);

    // The account under the ring: the site, then the username at the panel's host.
    m_account = new QLabel;
    m_account->setObjectName(u"s4DashboardAccount"_s);
    // Site and username are shown as they are; with automatic detection, a name containing tags
    // could be rendered as rich text.
    m_account->setTextFormat(Qt::PlainText);
    m_account->setWordWrap(true);
    m_account->setFont(appFont(13, 600));
    m_frame->underRing()->addSpacing(8);
    m_frame->underRing()->addWidget(m_account);
    m_frame->underRing()->addSpacing(10);

    connect(&part, &Sas4SessionPart::changed, this,
        [this](const Sas4SessionState& previous, const Sas4SessionState& next) { sessionChanged(previous, next); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { showState(); });
    // The changed signal tells only of later changes, so the present state is drawn once here,
    // after the frame and the account label have been made.
    rebuildFigures();
    showState();
}

bool Sas4Dashboard::showsOnlySpinner() const
{
    return m_frame->showsOnlySpinner();
}

QString Sas4Dashboard::updatedText() const
{
    return m_frame->updatedText();
}

QList<DashboardStatRow*> Sas4Dashboard::statRows() const
{
    return m_frame->statRows();
}

HeroDeviceCard* Sas4Dashboard::deviceCard() const
{
    return m_frame->deviceCard();
}

NameListCard* Sas4Dashboard::soonCard() const
{
    return m_frame->soonCard();
}

NameListCard* Sas4Dashboard::recentCard() const
{
    return m_frame->recentCard();
}

QScrollArea* Sas4Dashboard::scrollArea() const
{
    return m_frame->scrollArea();
}

// isSharedWith asks whether two lists use the same memory, not whether their entries are equal, so
// it costs the same for ten subscribers as for thousands. A new list with equal entries counts as
// replaced, which costs one more count but shows nothing wrong.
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
    // The spinner stands alone only during a first load. An account that has been refreshed and
    // has no subscribers shows its zeros instead.
    m_frame->showSpinnerOnly(s.busy && s.subscribers.isEmpty() && !s.lastRefresh);
    // host() drops the scheme, port and path: user "sam" on a panel whose host is "demo" becomes
    // sam@demo. The isolation keeps the two halves in that order inside Arabic text.
    QString account = leftToRightIsolated(s.username + u'@' + QUrl(s.panel).host());
    if (!s.site.isEmpty())
        account = s.site + u'\n' + account;
    m_account->setText(account);
    alignToLanguageStart(m_account);
    QPalette grey = m_account->palette();
    grey.setColor(QPalette::WindowText, appColors().secondaryText);
    m_account->setPalette(grey);
    m_frame->setUpdated(s.lastRefresh);
}

void Sas4Dashboard::rebuildFigures()
{
    if (!m_part)
        return;
    const Sas4SessionState& s = m_part->state();
    // A refresh brings them counted in its worker, for the minute it ended in.
    const QDateTime now = appClock().now();
    // Ready figures count only if they were made of these very lists and in the current minute,
    // since expiry depends on the time. Figures made at 10:05:50 are still used at 10:05:59 but
    // counted again at 10:06:02.
    if (s.views && s.views->madeOf(s.subscribers, s.online) && s.views->list.minute == now.toSecsSinceEpoch() / 60)
        m_stats = s.views->dashboard;
    else
        m_stats = computeSas4DashboardStats(s.subscribers, s.online, now);
    // Goes up on reused figures as well as on freshly counted ones.
    ++m_computed;
    // The values go to the frame by position. The names are taken from the list inside m_stats,
    // because the expiring and expired places are indexes into that list.
    m_frame->showFigures({m_stats.all, m_stats.active, m_stats.online, m_stats.activeOffline, m_stats.expired,
        m_stats.expiringSoon.size(), m_stats.recentlyExpired.size(),
        sas4ChipsOf(m_stats.subscribers, m_stats.expiringSoon),
        sas4ChipsOf(m_stats.subscribers, m_stats.recentlyExpired)});
}

void openSas4List(ProviderScope& scope, S4UsersFilter filter)
{
    // The filter is set before the page is pushed, so that the list finds it in place when it
    // opens.
    scope.read(s4UsersFilterProvider).set(filter);
    pushPageOrPlaceholder(routes::sas4Subscribers, u"مشتركو SAS4"_s, u"SAS4 subscribers"_s);
}

void openSas4SubscriberPage(const Sas4Subscriber& subscriber)
{
    // The subscriber is copied into the std::any, so the reference has to hold only during this
    // call. The page must take it out as exactly this type.
    pushPageOrPlaceholder(routes::sas4SubscriberPage, u"صفحة المشترك"_s, u"Subscriber page"_s, std::any(subscriber));
}

QCoro::Task<> openSas4ListsSheet(QWidget* context, ProviderScope& scope)
{
    Sas4SessionPart* part = scope.read(appStateProvider).registry().part<Sas4SessionPart>();
    if (!context || !part)
        co_return;
    // This reference into the part is used only before the wait. The counts made from it are a
    // snapshot and stay as they are while the sheet is open.
    const Sas4SessionState& s = part->state();
    const std::array<qint64, 8> counts = countSas4ByFilter(s.subscribers, s.online, appClock().now());
    QPointer<QWidget> guard(context);
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 18);
    // The counts are by the SAS4 lists, which stand in the same order as the shared sheet's.
    frame->setContent(new PanelListsSheet(counts, languageCodeOf(), u"s4"_s));
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> chosen = co_await shown;
    if (!chosen || !guard)
        co_return;
    // The sheet answers with a number that is cast straight to the filter, so the enum's values
    // must match the sheet's order. `scope` is a reference used after the wait and has to outlive
    // the sheet.
    openSas4List(scope, S4UsersFilter(chosen->toInt()));
}

} // namespace orvex
