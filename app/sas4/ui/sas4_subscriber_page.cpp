/*
 * Shows one subscriber on a scrolling page. The page keeps its state in members, and render()
 * builds everything below the title from them again, so a change is shown by updating a member and
 * rendering. Four things lead there: the debts hook, the session's change signal, a theme change
 * and the overview's loading. The scroll area and m_column live as long as the page, while
 * m_content is replaced on each render. loadOverview() renders once when it starts and again when
 * its answer is accepted, and the shown section depends on m_loading, m_error and m_overview.
 */
#include "app/sas4/ui/sas4_subscriber_page.h"

#include "app/base/bidi_text.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/earthlink/ui/panel_page_rows.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/formatting.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/sas4/s4_classify.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_error.h"
#include "app/sas4/s4_overview.h"
#include "app/sas4/s4_session_part.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The colours come from the theme in force at the call, so a label keeps its old colour until
// render() builds it again; that is why the page renders on a theme change.
QColor sas4StandingColor(S4Standing standing)
{
    const AppColors& c = appColors();
    switch (standing) {
    case S4Standing::online:
        return c.success;
    case S4Standing::active:
        return c.accent;
    case S4Standing::soon:
        return c.amber;
    case S4Standing::expired:
        return c.error;
    case S4Standing::disabled:
        return c.secondaryText;
    }
    return c.accent;
}

// Left to right inside either language; nothing for nothing.
QString s4Ltr(const QString& text)
{
    return text.isEmpty() ? QString() : leftToRightIsolated(text);
}

// Words the signed day count: 5 gives "5 days left", 0 still counts as left and gives "0 days
// left", and -3 is negated to give "Expired 3 days ago". Without a count the text is empty, and
// render() then leaves the line out.
QString sas4DaysText(const std::optional<qint64>& days, const QString& language)
{
    if (!days)
        return {};
    if (*days >= 0)
        return pickByLanguage(language, u"%1 يوم متبقٍ"_s, u"%1 days left"_s).arg(*days);
    return pickByLanguage(language, u"منتهٍ منذ %1 يوم"_s, u"Expired %1 days ago"_s).arg(-*days);
}

} // namespace

// The order matters here: m_column must exist before the first render(), and loadOverview() comes
// last because it renders too, running at once up to its first wait. The session part is held
// through a QPointer, so later code has to check it before use.
Sas4SubscriberPage::Sas4SubscriberPage(
    Sas4SessionPart& part, Sas4Subscriber subscriber, Sas4SubscriberPageHooks hooks, QWidget* parent)
    : PageFrame(QString(), parent),
      m_part(&part),
      m_subscriber(std::move(subscriber)),
      m_hooks(std::move(hooks)),
      m_lang(languageCodeOf())
{
    setObjectName(u"s4SubscriberPage"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    setTitle(sas4DisplayName(m_subscriber));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    auto* scroll = new QScrollArea;
    // The holder takes the viewport's width, and the horizontal bar is off, so content that cannot
    // wrap or shrink to that width is out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(16, 8, 16, 24);
    m_column->setSpacing(0);
    scroll->setWidget(holder);
    setBody(scroll);
    // The callback captures this, so the page hands itself over as the owner: the hook needs it to
    // end the watch when the page goes.
    if (m_hooks.watchDebts)
        m_hooks.watchDebts(this, [this] { render(); });
    connect(&part, &Sas4SessionPart::changed, this, [this] { followSession(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { render(); });
    render();
    detach(loadOverview());
}

// The language is the one read at construction, so texts from a later render match those already
// on the page.
QString Sas4SubscriberPage::text(const QString& arabic, const QString& english) const
{
    return pickByLanguage(m_lang, arabic, english);
}

// Looks for the same id in the session's list and takes over that record. When he is not in the
// list, the page keeps the last record it had. It renders in both cases, because the list of
// online sessions may have changed even if his record did not. The overview is not read again
// here.
void Sas4SubscriberPage::followSession()
{
    if (!m_part)
        return;
    // The session's newer record of him, after a refresh.
    for (const Sas4Subscriber& s : m_part->state().subscribers)
        if (s.id == m_subscriber.id) {
            m_subscriber = s;
            break;
        }
    render();
}

// Does nothing without a session part or while another read is running, so repeated calls cannot
// overlap. The old error is cleared before the first render, which lets the ring take the place of
// the error and its button.
QCoro::Task<> Sas4SubscriberPage::loadOverview()
{
    if (!m_part || m_loading)
        co_return;
    // The page can be closed during the wait, which would leave this dangling. After the wait the
    // members are therefore reached only through self, once it has been checked.
    QPointer<Sas4SubscriberPage> self(this);
    const quint64 generation = m_part->session().generation();
    // A shared pointer of its own keeps the client alive through the wait, even if the session
    // lets go of it meanwhile.
    const std::shared_ptr<Sas4Client> client = m_part->session().client();
    m_loading = true;
    m_error.clear();
    render();
    std::optional<JsonObject> overview;
    QString error;
    try {
        auto reading = fetchSas4SubscriberOverview(client, m_subscriber.id);
        overview = co_await reading;
    } catch (const Sas4Error& e) {
        error = e.message;
    }
    if (!self || !self->m_part || self->m_part->session().generation() != generation)
        co_return;
    self->m_loading = false;
    // A failed read leaves the overview already held untouched; only the error text tells of the
    // failure.
    if (overview)
        self->m_overview = std::move(overview);
    self->m_error = error;
    self->render();
}

QWidget* Sas4SubscriberPage::section(const QString& title, QWidget* content)
{
    return panelPageSection(title, content, 14);
}

// Hands over m_rowValues, the map rowValue() reads. The sections share this one map, so a label
// used in two of them can have only one value there.
QWidget* Sas4SubscriberPage::infoRows(const QList<PanelInfoRow>& rows)
{
    return panelInfoCard(rows, m_rowValues, m_lang);
}

// Builds the content anew from the members. The old content goes through deleteLater() and not
// delete, because a render can start inside a click on one of its own buttons: "Try again" calls
// loadOverview(), which renders before the click has returned. Deleting at once would destroy the
// button while it is still emitting its signal.
void Sas4SubscriberPage::render()
{
    if (m_content)
        m_content->deleteLater();
    // Cleared first, so rowValue() does not answer with a row from an earlier render that is no
    // longer shown.
    m_rowValues.clear();
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_column->addWidget(m_content);
    const AppColors& c = appColors();
    const Sas4Subscriber& s = m_subscriber;
    const QDateTime now = appClock().now();
    // He counts as online if his record says so or if the session's online list has him. The
    // standing, the days left and the "State" row all use this one result, so they cannot
    // contradict each other.
    bool online = s.online;
    if (m_part)
        online = online || buildSas4OnlineLookup(m_part->state().online).has(s);
    const Sas4Facts facts = sas4FactsOf(s, online);
    const S4Standing standing = sas4StandingOf(facts, now);

    // The header: his name, username, standing and what is left of his subscription.
    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(6);
    auto* name = plainTextLabel(sas4DisplayName(s), 19, 800, c.text);
    alignToLanguageStart(name);
    name->setObjectName(u"s4SubscriberName"_s);
    headerColumn->addWidget(name);
    auto* user = plainTextLabel(s4Ltr(s.username), 13, 600, c.secondaryText);
    alignToLanguageStart(user);
    headerColumn->addWidget(user);
    auto* standingLine
        = plainTextLabel(elStandingLabel(listStandingOf(standing), m_lang), 13, 800, sas4StandingColor(standing));
    standingLine->setObjectName(u"s4SubscriberStanding"_s);
    alignToLanguageStart(standingLine);
    headerColumn->addWidget(standingLine);
    const QString days = sas4DaysText(sas4DaysLeft(facts, now), m_lang);
    if (!days.isEmpty()) {
        auto* daysLine = plainTextLabel(days, 12.5, 600, c.secondaryText);
        alignToLanguageStart(daysLine);
        headerColumn->addWidget(daysLine);
    }
    auto* headerCard = new AppCard(header);
    headerCard->setPadding(QMargins(16, 14, 16, 14));
    column->addWidget(headerCard);

    // His debt on the debts tab and the way there.
    const qint64 debt = m_hooks.debtOf ? m_hooks.debtOf(s.username) : 0;
    // Only a debt above zero is worded as owed; zero, a negative amount or a missing debtOf hook
    // all read "No debt".
    m_debtText = debt > 0 ? text(u"عليه "_s, u"Owes "_s) + formatIqdForLang(m_lang, double(debt))
                          : text(u"لا دين"_s, u"No debt"_s);
    PanelTapCard* debtCard = panelDebtCard(debt, m_debtText, m_lang);
    debtCard->setObjectName(u"s4ManageDebt"_s);
    connect(debtCard, &QAbstractButton::clicked, this, [this] {
        if (m_hooks.manageDebt)
            m_hooks.manageDebt(m_subscriber.username);
    });
    // Points at the card of the latest render. A caller must not keep it past the next render,
    // which queues that card for deletion.
    m_debtButton = debtCard;
    column->addWidget(section(text(u"الديون"_s, u"Debts"_s), debtCard));

    PanelTapCard* location = panelLocationCard(m_lang);
    location->setObjectName(u"s4Location"_s);
    // The debt is captured as it was at this render. A change reported by watchDebts renders
    // again, and the new card captures the new amount.
    connect(location, &QAbstractButton::clicked, this, [this, debt] {
        if (m_hooks.openLocation)
            m_hooks.openLocation(m_subscriber, debt);
    });
    m_locationButton = location;
    column->addWidget(section(text(u"الموقع"_s, u"Location"_s), location));

    // His record as the session read it.
    QString ip = s.staticIp;
    // The record's own static IP and MAC come first, and an online session fills in only what is
    // empty. Sessions match by id or by username in any letter case; the id counts only above
    // zero, so that two missing ids do not match each other.
    QString mac = s.mac;
    if (m_part)
        for (const Sas4OnlineSession& session : m_part->state().online)
            if ((s.id > 0 && session.userId == s.id)
                || session.username.compare(s.username, Qt::CaseInsensitive) == 0) {
                // Once filled, a value is no longer empty, so with two matching sessions the first
                // one that has an address wins. IP and MAC are filled separately and may come from
                // different sessions.
                ip = ip.isEmpty() ? session.framedIp : ip;
                mac = mac.isEmpty() ? session.callingStationId : mac;
            }
    // Dates, usernames, addresses of the connection and the phone number go through s4Ltr, so that
    // Arabic text around them does not reorder their parts. The plan, city, postal address and
    // notes go in as they are, since they may be in either language.
    column->addWidget(section(text(u"الاشتراك"_s, u"Subscription"_s),
        infoRows({{text(u"الباقة"_s, u"Plan"_s), s.planName},
            {text(u"ينتهي"_s, u"Expires"_s), s4Ltr(formatElDate(s.expiration, true))},
            {text(u"المدير"_s, u"Manager"_s), s4Ltr(s.parentUsername)},
            {text(u"الرصيد"_s, u"Balance"_s), formatThousands(s.balance)}})));
    column->addWidget(section(text(u"الاتصال"_s, u"Connection"_s),
        infoRows(
            {{text(u"الحالة"_s, u"State"_s), online ? text(u"متصل"_s, u"Online"_s) : text(u"غير متصل"_s, u"Offline"_s)},
                {text(u"عنوان IP"_s, u"IP address"_s), s4Ltr(ip)}, {u"MAC"_s, s4Ltr(mac)},
                {text(u"آخر اتصال"_s, u"Last online"_s), s4Ltr(formatElDate(s.lastOnline, true))}})));
    column->addWidget(section(text(u"التفاصيل"_s, u"Details"_s),
        infoRows({{text(u"الهاتف"_s, u"Phone"_s), s4Ltr(s.phone)}, {text(u"المدينة"_s, u"City"_s), s.city},
            {text(u"العنوان"_s, u"Address"_s), s.address}, {text(u"ملاحظات"_s, u"Notes"_s), s.notes},
            {text(u"أُنشئ"_s, u"Created"_s), s4Ltr(formatElDate(s.createdAt, true))}})));

    // The panel's overview: a ring while it loads, its failure with "Try again", else its rows.
    QWidget* overview = nullptr;
    // The order of the branches decides what is seen. The ring shows only while there is no
    // overview yet, so a reload keeps the held rows in view; an error comes before held rows. If
    // none of the three applies, as in the constructor's first render, the section is left out.
    if (m_loading && !m_overview) {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->addStretch();
        row->addWidget(new CircularSpinner(22));
        row->addStretch();
        overview = holder;
    } else if (!m_error.isEmpty()) {
        auto* holder = new QWidget;
        auto* col = new QVBoxLayout(holder);
        col->setContentsMargins(0, 0, 0, 0);
        auto* error = wrappedTextLabel(m_error, 13, 700, c.error);
        error->setObjectName(u"s4OverviewError"_s);
        error->setAlignment(Qt::AlignCenter);
        col->addWidget(error);
        auto* retry = new ElTextButton(
            text(u"حاول مجدداً"_s, u"Try again"_s), [] { return appColors().accent; }, Icon::refresh);
        retry->setObjectName(u"s4OverviewRetry"_s);
        connect(retry, &QAbstractButton::clicked, this, [this] { detach(loadOverview()); });
        col->addWidget(retry, 0, Qt::AlignHCenter);
        overview = holder;
    } else if (m_overview) {
        QList<PanelInfoRow> rows;
        for (const Sas4OverviewRow& row : sas4OverviewRows(*m_overview, m_lang))
            rows.append({row.label, row.value});
        // An overview that yields no rows still gets one row saying "Nothing", so the reader can
        // tell an empty answer from one that has not arrived.
        if (rows.isEmpty())
            rows.append({text(u"لا شيء"_s, u"Nothing"_s), QString()});
        overview = infoRows(rows);
    }
    if (overview)
        column->addWidget(section(text(u"نظرة عامة من اللوحة"_s, u"The panel's overview"_s), overview));
    // Takes up the spare height on a tall window, so the sections stay together at the top.
    column->addStretch();
}

} // namespace orvex
