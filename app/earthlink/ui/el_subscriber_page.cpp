/*
 * Builds one subscriber's page from the list row it was opened with and swaps in more once his
 * detail is read. The first show starts that read, and a pull, an action that asks for it or a
 * disconnect starts it again. Whatever changes, render() rebuilds the whole scrolled content from
 * the kept row, detail, error and session lists, so no widget is updated in place. The reads and
 * the disconnect are coroutines that hold a guarded pointer to the page, because it may be closed
 * while they wait.
 */
#include "app/earthlink/ui/el_subscriber_page.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_subscriber_texts.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_confirm_sheet.h"
#include "app/earthlink/ui/el_list_style.h"
#include "app/earthlink/ui/panel_page_rows.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/flow_row.h"
#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/kit/initials_avatar.h"
#include "app/kit/modal_route.h"
#include "app/kit/painters/paint_support.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

// The round avatar of his name in the standing's colour.
class ElNameAvatar final : public QWidget
{
public:
    ElNameAvatar(const QString& name, const QColor& color, int size) : m_name(name), m_color(color)
    {
        // The size is fixed because painting derives everything from the widget's own width: at 68
        // the initials are drawn at 0.36 of it, about 24.5.
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(style::withAlpha(m_color, 0.55), 2));
        p.setBrush(style::withAlpha(m_color, 0.16));
        // The two-pixel pen is centred on the outline, so the circle is pulled in by one pixel on
        // each side; without that its outer half would be cut off at the widget's edge.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.setPen(m_color);
        p.setFont(appFont(width() * 0.36, 800));
        p.drawText(rect(), Qt::AlignCenter, InitialsAvatar::initialsOf(m_name));
    }

private:
    QString m_name;
    QColor m_color;
};

// A small rounded chip: an optional icon and a text in a colour.
class ElInfoChip final : public QWidget
{
public:
    ElInfoChip(const QString& text, const QColor& color, std::optional<Icon> icon)
        : m_text(text), m_color(color), m_icon(icon)
    {
        // The extra width is the sum of the insets used in painting: 11 + 11 = 22 without an icon,
        // 27 + 11 = 38 with one. The font must stay the same as in paintEvent, or the text no
        // longer fits its chip.
        const int w = QFontMetrics(appFont(12, 700)).horizontalAdvance(text) + (icon ? 38 : 22);
        setFixedSize(w, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paint::strokedBox(p, rect(), style::withAlpha(m_color, 0.11), style::withAlpha(m_color, 0.35));
        QRect r = rect().adjusted(11, 0, -11, 0);
        if (m_icon) {
            // The rectangles are written for left to right and mirrored for the layout direction.
            // In a chip 100 wide the icon at 9 to 25 moves to 75 to 91 when the page reads right
            // to left.
            const QRect icon = QStyle::visualRect(layoutDirection(), rect(), QRect(9, 6, 16, 16));
            paintIcon(p, icon, *m_icon, m_color, 15);
            // The text starts after the icon's left inset of 9, its 16 pixels and a gap of 2.
            r = QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(27, 0, -11, 0));
        }
        p.setFont(appFont(12, 700));
        p.setPen(m_color);
        p.drawText(r, Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_color;
    std::optional<Icon> m_icon;
};

// One action tile: an icon over a one-line label on a tint of its colour.
class ElActionTile final : public QAbstractButton
{
public:
    ElActionTile(Icon icon, const QString& label, const QColor& color) : m_icon(icon), m_color(color)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(66);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The vertical policy is fixed, so the height given here is the tile's real height. It has to
    // agree with the minimum height and with the icon and label positions in paintEvent; the width
    // is just a wish, as the row stretches the tiles.
    QSize sizeHint() const override { return {72, 66}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, isDown() ? 0.2 : 0.12));
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        paintIcon(p, QRectF(0, 10, width(), 24), m_icon, m_color, 22);
        p.setFont(appFont(12, 700));
        p.setPen(m_color);
        const QRect label(4, 38, width() - 8, 20);
        // Tiles share the row's width equally, so a long label is cut with an ellipsis rather than
        // drawn over its neighbour.
        p.drawText(label, Qt::AlignCenter, QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, label.width()));
    }

private:
    Icon m_icon;
    QColor m_color;
};

// Values that read left to right whatever the language: dates, addresses, phones, user ids.
QString leftToRight(const QString& value)
{
    // The invisible left-to-right mark in front sets the reading direction of the value inside an
    // Arabic layout. An empty value would come back as the mark alone and no longer count as
    // empty, so a value that must stay empty is tested before the call.
    return u"\u200E"_s + value;
}

} // namespace

// The row is the page's own copy, so a refresh of the session's lists cannot pull it away. The
// session is held by reference and must outlive the page. The language is taken once here, and all
// texts of the page use it from then on.
ElSubscriberPage::ElSubscriberPage(
    EarthlinkSession& session, ElSubscriber row, ElSubscriberPageHooks hooks, QWidget* parent)
    : PageFrame(QString(), parent),
      m_session(session),
      m_row(std::move(row)),
      m_hooks(std::move(hooks)),
      m_lang(LanguageScope::current().code())
{
    setObjectName(u"elSubscriberPage"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    setBody(m_scroll);
    // A pull reads his detail again, not the whole session.
    installPullToRefresh(m_scroll, [this] { detach(loadDetail()); });
    // isSharedWith compares the lists' storage, not their elements, so the check is cheap even for
    // long lists. A change that leaves both lists alone, such as a new token, causes no rebuild; a
    // freshly read list does, even with equal contents.
    connect(&m_session, &EarthlinkSession::changed, this,
        [this](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
            if (!previous.activeSessions.isSharedWith(next.activeSessions)
                || !previous.subscribers.isSharedWith(next.subscribers))
                render();
        });
    if (m_hooks.watchDebts)
        m_hooks.watchDebts(this, [this] { render(); });
    // Colours are written into labels and style sheets while rendering, so a new theme needs a
    // full rebuild, not just a repaint.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &ElSubscriberPage::render);
    // The page is filled from the list row at once, before any detail has been asked for.
    render();
}

void ElSubscriberPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    // A widget can be shown many times, for instance after being hidden behind something else. The
    // flag keeps the automatic read to the first show; later reads come from a pull, an action or
    // a disconnect.
    if (m_loadAsked)
        return;
    m_loadAsked = true;
    detach(loadDetail());
}

QString ElSubscriberPage::text(const QString& arabic, const QString& english) const
{
    return pickByLanguage(m_lang, arabic, english);
}

// Reads the detail and renders again. The client is held by a shared pointer, so it survives the
// wait even if the session lets go of it, and the token is remembered to tell afterwards whether
// the answer still belongs to the running session.
QCoro::Task<> ElSubscriberPage::loadDetail()
{
    QPointer<ElSubscriberPage> guard(this);
    const std::shared_ptr<EarthlinkClient> client = m_session.client();
    const QString token = m_session.state().token;
    if (!client)
        co_return;
    std::optional<ElSubscriberDetail> loaded;
    QString error;
    try {
        auto asking = fetchSubscriberDetail(client, m_row.userIndex);
        loaded = co_await asking;
    } catch (const EarthlinkError& e) {
        error = e.message;
    }
    // Gone, or asked in an EarthLink session that is over: nothing of it shows.
    if (!guard || guard->m_session.state().token != token)
        co_return;
    // A failed read leaves an earlier detail in place, so the page keeps showing what was last
    // read, with the error above it.
    if (loaded)
        guard->m_detail = std::move(loaded);
    else
        guard->m_error = error;
    guard->render();
}

// Asks first, then sends the disconnect, and reports the result in a toast. There are two waits,
// the sheet and the request, and the guard is tested after both before any member is touched
// again.
QCoro::Task<> ElSubscriberPage::disconnectNow()
{
    QPointer<ElSubscriberPage> guard(this);
    // This is a copy, not a reference: a detail read may finish while the sheet is open, and the
    // person named in the question must be the one who is disconnected.
    const ElSubscriber s = shown();
    const QString name = s.displayName.isEmpty() ? s.userId : s.displayName;
    auto asking = showElConfirmSheet(this, text(u"قطع الاتصال"_s, u"Disconnect"_s),
        text(u"\"%1\" سيُقطع اتصاله الآن. يمكنه الاتصال مجدداً؛ الاشتراك لا يتغير."_s,
            u"\"%1\" will be disconnected now. They can connect again; the subscription does not change."_s)
            .arg(name),
        Icon::linkOff, text(u"قطع اتصال المشترك؟"_s, u"Disconnect subscriber?"_s));
    const bool confirmed = co_await asking;
    if (!confirmed || !guard)
        co_return;
    // The client is fetched after the answer, since the session may have changed or dropped it
    // while the sheet was open.
    const std::shared_ptr<EarthlinkClient> client = m_session.client();
    if (!client)
        co_return;
    QString error;
    bool done = false;
    try {
        auto sending = disconnectElSession(client, s.userIndex, s.userId);
        co_await sending;
        done = true;
    } catch (const EarthlinkError& e) {
        error = e.message;
    }
    if (!guard)
        co_return;
    if (!done) {
        showToast(error, ToastType::error);
        co_return;
    }
    // The two languages put the name in different places: Arabic has the words before it and
    // nothing after, English has an empty prefix and the word after it, as in "ali disconnected".
    showToast(text(u"تم قطع اتصال "_s, QString()) + name + (m_lang == u"ar" ? QString() : u" disconnected"_s));
    // EarthLink takes a moment to drop the session: the lists and his detail are read again after it.
    EarthlinkSession* session = &m_session;
    // The two delayed reads have different owners: the session's lists are wanted even if the page
    // has been closed by then, his detail just while the page exists.
    runAfter(session, 2s, [session] { detach(session->refresh()); });
    runAfter(this, 2s, [this] { detach(loadDetail()); });
}

// Matches him against the active sessions by the shown record first. An offline result is doubted
// only once a detail is held.
ElConn ElSubscriberPage::connection() const
{
    const ElSessionLookup& lookup = sessionLookupOf(m_session.state().activeSessions);
    ElConn conn = connectionOf(lookup, shown());
    // The detail's copy may miss the session the list row matched: the row is asked again, as the
    // session's last lists hold it now (the row he was opened with may say online from before a
    // disconnect).
    if (conn == ElConn::offline && m_detail) {
        // The opened row is the fallback when the session's lists no longer hold him. A positive
        // index decides the match; with an index of 0 the user id is compared instead.
        const ElSubscriber* current = &m_row;
        for (const ElSubscriber& s : m_session.state().subscribers)
            if (m_row.userIndex > 0 ? s.userIndex == m_row.userIndex : s.userId == m_row.userId) {
                current = &s;
                break;
            }
        conn = connectionOf(lookup, *current);
    }
    return conn;
}

QStringList ElSubscriberPage::tiles() const
{
    return m_tiles;
}

// The label is the text in the page's language. A label without a stored value gives an empty
// string.
QString ElSubscriberPage::rowValue(const QString& label) const
{
    return m_rowValues.value(label);
}

QString ElSubscriberPage::debtText() const
{
    return m_debtText;
}

// Hands the action to the hook with what is known so far. Before the detail has been read, the raw
// record is absent and the MAC is empty, and the hook has to cope with both.
void ElSubscriberPage::act(const QString& action)
{
    if (!m_hooks.runAction)
        return;
    QPointer<ElSubscriberPage> guard(this);
    std::optional<JsonObject> raw;
    QString currentMac;
    if (m_detail) {
        raw = m_detail->raw;
        currentMac = m_detail->mac;
    }
    // The lambda captures nothing on purpose: its coroutine outlives the lambda object, so
    // captures would dangle after the first wait, while parameters are kept in the coroutine's own
    // frame. A true result means the action changed something worth reading again.
    auto run = [](QPointer<ElSubscriberPage> guard, QCoro::Task<bool> task) -> QCoro::Task<> {
        const bool reload = co_await task;
        if (guard && reload)
            co_await guard->loadDetail();
    };
    detach(run(guard, m_hooks.runAction(this, action, shown(), raw, currentMac)));
}

// Besides building the card this refills m_tiles, so tiles() reports the actions offered by the
// latest render.
QWidget* ElSubscriberPage::headerCard()
{
    const AppColors& c = appColors();
    const ElSubscriber& s = shown();
    const ElConn conn = connection();
    const bool connected = conn != ElConn::offline;
    // The standing counts him as online for ElConn::online alone. With noNet he is still
    // connected, so he keeps the wifi icon on the standing chip and gets a second chip that names
    // the state.
    const ElStanding standing = standingOf(s, conn == ElConn::online, appClock().now());
    const QColor tone = elStandingColor(standing);

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* avatar = new ElNameAvatar(s.displayName.isEmpty() ? s.userId : s.displayName, tone, 68);
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    auto* id = plainTextLabel(leftToRight(s.userId), 20, 900, c.text);
    id->setAlignment(Qt::AlignCenter);
    column->addWidget(id);

    auto* chipBox = new QWidget;
    auto* chips = new FlowRow(chipBox, 6, true);
    chips->addWidget(new ElInfoChip(
        elStandingLabel(standing, m_lang), tone, connected ? std::optional<Icon>(Icon::wifi) : std::nullopt));
    if (conn == ElConn::noNet)
        chips->addWidget(new ElInfoChip(elConnLabel(ElConn::noNet, m_lang), c.secondaryText, Icon::portableWifiOff));
    if (!s.accountName.isEmpty())
        chips->addWidget(new ElInfoChip(s.accountName, alertColor(), Icon::speed));
    chips->addWidget(new ElInfoChip(elRemainingText(s, m_lang, appClock().now()),
        standing == ElStanding::expired ? c.error : c.secondaryText, Icon::schedule));
    column->addWidget(chipBox);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    m_tiles.clear();
    // This points into m_detail and is used just while the card is being built; the click handlers
    // must not keep it, as the next read replaces the detail.
    const JsonObject* raw = m_detail ? &m_detail->raw : nullptr;
    // The helper works by reference on locals of this method, but the click handler inside copies
    // the action name, because it runs long after those locals are gone.
    const auto tile = [&](const QString& action, Icon icon, const QString& label, const QColor& color) {
        auto* t = new ElActionTile(icon, label, color);
        t->setObjectName(u"elTile_"_s + action);
        connect(t, &QAbstractButton::clicked, this, [this, action] { act(action); });
        tiles->addWidget(t, 1);
        m_tiles.append(action);
    };
    // Until the detail is read his rights are unknown and the tile is offered; it disappears on a
    // later render if the detail does not allow it. Password and More do not depend on the detail.
    if (!raw || elDetailAllows(*raw, "canRefill"))
        tile(u"refill"_s, Icon::refresh, text(u"تجديد"_s, u"Refill"_s), c.success);
    if (!raw || elDetailAllows(*raw, "canExtendUser"))
        tile(u"extend"_s, Icon::timer, text(u"تمديد"_s, u"Extend"_s), c.amber);
    tile(u"password"_s, Icon::key, text(u"كلمة المرور"_s, u"Password"_s), alertColor());
    tile(u"more"_s, Icon::moreHoriz, text(u"المزيد"_s, u"More"_s), c.secondaryText);
    column->addLayout(tiles);

    auto* card = new AppCard(inner);
    card->setPlain(true);
    card->setPadding(QMargins(16, 18, 16, 16));
    return card;
}

QWidget* ElSubscriberPage::section(const QString& title, QWidget* content)
{
    return panelPageSection(title, content, 6);
}

// Each call adds to the same m_rowValues, which is why render() clears it once before the first
// section and not here.
QWidget* ElSubscriberPage::infoRows(const QList<PanelInfoRow>& rows)
{
    return panelInfoCard(rows, m_rowValues, m_lang);
}

// Throws the old content away and builds a new one, so it may be called at any time and in any
// state. Pointers to widgets of the former content are replaced on the way.
void ElSubscriberPage::render()
{
    const AppColors& c = appColors();
    const ElSubscriber& s = shown();
    const QDateTime now = appClock().now();
    setTitle(s.displayName.isEmpty() ? s.userId : s.displayName);
    m_rowValues.clear();

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 28);
    column->setSpacing(12);
    column->addWidget(headerCard());

    if (!m_error.isEmpty()) {
        auto* error = wrappedTextLabel(m_error, 13, 700, c.error);
        error->setObjectName(u"elSubscriberError"_s);
        error->setAlignment(Qt::AlignCenter);
        column->addWidget(error);
    }

    // Debts: what he owes on the debts tab, and the way there.
    const qint64 debt = m_hooks.debtOf ? m_hooks.debtOf(m_row.userId) : 0;
    // A missing hook counts as a debt of 0, and 0 or less reads as no debt. An amount of 25000
    // gives "Owes" followed by the formatted sum.
    m_debtText = debt > 0 ? text(u"عليه "_s, u"Owes "_s) + formatIqdForLang(m_lang, double(debt))
                          : text(u"لا دين"_s, u"No debt"_s);
    PanelTapCard* debtCard = panelDebtCard(debt, m_debtText, m_lang);
    debtCard->setObjectName(u"elManageDebt"_s);
    connect(debtCard, &QAbstractButton::clicked, this, [this] {
        if (m_hooks.manageDebt)
            m_hooks.manageDebt(shown().userId);
    });
    m_debtCard = debtCard;
    column->addWidget(section(text(u"الديون"_s, u"Debts"_s), debtCard));

    PanelTapCard* location = panelLocationCard(m_lang);
    location->setObjectName(u"elLocation"_s);
    // The debt is the one found by this render; a change told through watchDebts renders again and
    // so renews it. The subscriber is asked for at the moment of the tap.
    connect(location, &QAbstractButton::clicked, this, [this, debt] {
        if (m_hooks.openLocation)
            m_hooks.openLocation(shown(), debt);
    });
    column->addWidget(section(text(u"الموقع"_s, u"Location"_s), location));

    column->addWidget(section(text(u"الاشتراك"_s, u"Subscription"_s),
        infoRows({{text(u"الباقة"_s, u"Plan"_s), s.accountName, false},
            {text(u"الحالة"_s, u"Status"_s), elStatusText(s.accountStatus, m_lang), false},
            {text(u"ينتهي"_s, u"Expires"_s), leftToRight(formatElDate(s.expiresAt, true)), false},
            {text(u"المتبقي"_s, u"Remaining"_s), elRemainingText(s, m_lang, now), false},
            {text(u"آخر تجديد"_s, u"Last refill"_s), leftToRight(formatElDate(s.lastRefill, true)), false}})));

    // Connection: a ring until his detail is read.
    const ElConn conn = connection();
    // This local hides the method of the same name for the rest of render(), so the state has to
    // be asked for before it.
    QWidget* connection = nullptr;
    // The former button goes away with the old content. Without the reset the pointer would dangle
    // when this render makes no button, as for someone offline.
    m_disconnect = nullptr;
    if (!m_detail) {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        auto* spinner = new CircularSpinner(22);
        row->addStretch(1);
        row->addWidget(spinner);
        row->addStretch(1);
        auto* card = new AppCard(holder);
        card->setPlain(true);
        card->setPadding(16);
        connection = card;
    } else {
        const ElSubscriberDetail& d = *m_detail;
        auto* box = new QWidget;
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(10);
        // The MAC of the running session comes first, and the one stored on the account stands in
        // when there is none.
        boxColumn->addWidget(infoRows({{text(u"الاتصال"_s, u"Connection"_s), elConnLabel(conn, m_lang), false},
            {text(u"عنوان IP"_s, u"IP address"_s), d.ip.isEmpty() ? QString() : leftToRight(d.ip), true},
            {u"MAC"_s, leftToRight(d.mac.isEmpty() ? d.accountMac : d.mac), true},
            {text(u"مدة الجلسة"_s, u"Session time"_s), d.sessionTime.isEmpty() ? QString() : leftToRight(d.sessionTime),
                false},
            {text(u"متصل منذ"_s, u"Online since"_s), d.onlineSince.isEmpty() ? QString() : leftToRight(d.onlineSince),
                false}}));
        // The button is there for noNet too, since such a subscriber still has a session to cut.
        if (conn != ElConn::offline) {
            auto* disconnect = new QPushButton(text(u"قطع الاتصال"_s, u"Disconnect"_s));
            disconnect->setObjectName(u"elDisconnect"_s);
            disconnect->setCursor(Qt::PointingHandCursor);
            disconnect->setMinimumHeight(46);
            disconnect->setFont(appFont(14, 800));
            // The border colour is written with its alpha in front (#AARRGGBB); the plain name()
            // form would drop the alpha and give a solid line.
            disconnect->setStyleSheet(
                u"QPushButton{background:transparent;color:%1;border:1.5px solid %2;border-radius:12px;}"_s.arg(
                    c.error.name(), style::withAlpha(c.error, 0.45).name(QColor::HexArgb)));
            connect(disconnect, &QAbstractButton::clicked, this, [this] { detach(disconnectNow()); });
            boxColumn->addWidget(disconnect);
            m_disconnect = disconnect;
        }
        connection = box;
    }
    column->addWidget(section(text(u"الاتصال"_s, u"Connection"_s), connection));

    // The detail's customer name is preferred here, while the page title keeps to the display name
    // or the user id.
    const QString fullName = m_detail && !m_detail->customerName.isEmpty() ? m_detail->customerName : s.displayName;
    column->addWidget(section(text(u"المشترك"_s, u"Subscriber"_s),
        infoRows({{text(u"الاسم"_s, u"Name"_s), fullName, false},
            {text(u"الهاتف"_s, u"Phone"_s), s.mobile.isEmpty() ? QString() : leftToRight(s.mobile), true},
            {text(u"اسم المستخدم"_s, u"Username"_s), leftToRight(s.userId), true}})));
    column->addStretch(1);

    // The position must be read before setWidget, which deletes the old content, and put back
    // after it, or each refresh would throw the reader to the top. The scroll bar limits the value
    // to its range: 300 on content that scrolls to 200 ends at 200.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    m_scroll->setWidget(content);
    m_content = content;
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

} // namespace orvex
