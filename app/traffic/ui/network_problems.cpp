/*
 * Shows one router's network alerts in a bottom sheet, and a small painted pill that sums them up
 * and opens that sheet. The sheet's view keeps its state in members and redraws its whole column
 * from them with rebuild() after a read, an acknowledgement or the answer to one. Reads and
 * acknowledgements are coroutines that can outlive their widget, so the member ones hold a
 * QPointer and stop after a wait if the widget is gone. When the sheet closes,
 * showNetworkProblems() raises NetAlertsRefresh, and the pill listens to that signal to read
 * again.
 */
#include "app/traffic/ui/network_problems.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/haptics.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/traffic/traffic_api.h"
#include "app/traffic/ui/traffic_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

#include <utility>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One heading of the sheet. `kind` is matched against NetworkAlert::kind and also names the title
// label; it points at a string literal, so nothing has to free it.
struct ProblemGroup
{
    const char* kind;
    QString title;
    QString description;
};

// The order of this list is the order of the groups on the sheet. rebuild() draws rows only
// through these entries, so a new alert kind needs one here to appear. The list is built again at
// each call, so its texts follow the language in use at that moment.
QList<ProblemGroup> alertProblemGroups()
{
    return {
        {"deth", pickByLanguage(u"سكترات ولنكات كيبلها يعمل 10 ميكا"_s, u"Sectors and links on a 10 Mbps cable"_s),
            pickByLanguage(u"منفذ الإيثرنت لا يعمل بسرعته، فيختنق كل من خلفه. افحص الكيبل والموصلات والباور."_s,
                u"The Ethernet is not at its speed, so everyone behind it is choked. Check the cable, plugs and PoE."_s)},
        {"lanoff", pickByLanguage(u"مشتركون كيبلهم غير موصول"_s, u"Subscribers with the cable unplugged"_s),
            pickByLanguage(u"النانو يعمل لكن لا كيبل في منفذه — راوتر المشترك مفصول عنه."_s,
                u"The Nano is up but nothing is plugged into it — the subscriber's router is cut off."_s)},
        {"lan10", pickByLanguage(u"مشتركون كيبلهم يعمل 10 ميكا"_s, u"Subscribers on a 10 Mbps cable"_s),
            pickByLanguage(u"تنخفض سرعتهم مهما كانت الإشارة. افحص الكيبل والموصلات."_s,
                u"Their speed drops whatever the signal. Check the cable and its plugs."_s)},
        {"sig",
            pickByLanguage(u"مشتركون إشارتهم ضعيفة (أضعف من "_s + weakSignalLimitText() + u")"_s,
                u"Subscribers with a weak signal (below -63)"_s),
            pickByLanguage(u"وجّه النانو نحو السكتر أو انقله إلى سكتر أقرب."_s,
                u"Aim the Nano at its sector, or move it to a nearer one."_s)},
    };
}

// Makes the sheet's two button styles: filled, or outlined in the same colour. Only the outlined
// style defines a disabled look, which alertRow() needs for a key that is still being sent.
QPushButton* problemsButton(const QString& text, const QColor& colour, bool filled)
{
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(appFont(12, 800));
    b->setStyleSheet(filled
            ? u"QPushButton{background:%1;color:white;border:none;border-radius:11px;padding:8px 14px}"_s.arg(
                colour.name())
            : u"QPushButton{background:transparent;color:%1;border:1px solid %1;border-radius:10px;"
              "padding:5px 10px}QPushButton:disabled{color:%2;border-color:%2}"_s.arg(
                  colour.name(), trafficGrey().name()));
    return b;
}

// A bordered box for one alert: red while new, green once known.
class AlertRowFrame final : public QWidget
{
public:
    // The state is fixed for the frame's lifetime: when an alert becomes known, rebuild() makes a
    // new frame instead of changing this one.
    AlertRowFrame(bool acked) : m_acked(acked) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor border = m_acked ? trafficGreen() : trafficRed();
        p.setPen(QPen(style::withAlpha(border, 0.6), 1));
        p.setBrush(style::withAlpha(border, 0.05));
        // The half pixel inset puts the centre of the 1 px pen inside the widget, so the outline
        // is not cut at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    bool m_acked;
};

} // namespace

QString weakSignalLimitText()
{
    // U+2066 and U+2069 open and close a left-to-right isolate, so the surrounding right-to-left
    // text cannot move the minus behind the digits. The limit is also written out in the English
    // texts of alertProblemGroups() and rebuild(), so a new value has to be changed in those
    // places too.
    return u"\u2066-63\u2069"_s;
}

// ---- view ------------------------------------------------------------------------------------

NetworkProblemsView::NetworkProblemsView(
    TrafficClient client, QString routerId, NetworkAlerts alerts, bool startsEmpty, bool isCollector, QWidget* parent)
    : QWidget(parent),
      m_client(std::move(client)),
      m_routerId(std::move(routerId)),
      m_alerts(std::move(alerts)),
      m_startsEmpty(startsEmpty),
      m_isCollector(isCollector),
      m_column(new QVBoxLayout)
{
    setObjectName(u"networkProblems"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    // networkProblemsSheet() finds the scroll area by this name, so the two strings must stay the
    // same.
    scroll->setObjectName(u"problemsScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the inner widget paints a background, so the colour of the sheet's
    // frame shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    inner->setLayout(m_column);
    m_column->setContentsMargins(16, 8, 16, 20);
    m_column->setSpacing(10);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    // Drawn before the read starts, so the alerts handed in, or the spinner, are there while
    // load() waits. m_loading is already true from its initialiser.
    rebuild();
    detach(load());
}

// Sums up the list in one line. With 5 alerts of which 2 are new it gives "2 new of 5"; with the
// same 5 and none new, "All known to you (5)". An empty list is tested first, so it wins whatever
// `unacked` holds.
QString NetworkProblemsView::headerText() const
{
    const qsizetype count = m_alerts.alerts.size();
    if (count == 0)
        return pickByLanguage(u"لا توجد مشاكل الآن"_s, u"No problems right now"_s);
    if (m_alerts.unacked > 0)
        return pickByLanguage(QString::number(m_alerts.unacked) + u" جديدة من "_s + QString::number(count),
            QString::number(m_alerts.unacked) + u" new of "_s + QString::number(count));
    return pickByLanguage(u"كلها معروفة لديك ("_s + QString::number(count) + u")"_s,
        u"All known to you ("_s + QString::number(count) + u")"_s);
}

QCoro::Task<> NetworkProblemsView::load()
{
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    QPointer<NetworkProblemsView> self(this);
    if (!client) {
        m_loading = false;
        rebuild();
        co_return;
    }
    auto reading = TrafficApi(client).networkAlerts(m_routerId);
    const ApiResult<NetworkAlerts> result = co_await reading;
    // The sheet may have been closed during the wait. The QPointer is null then, and no member may
    // be touched any more.
    if (!self)
        co_return;
    m_loading = false;
    if (result.isSuccess())
        m_alerts = result.value();
    rebuild();
}

// Marks the rows as known before the backend has agreed, then takes over its answer or undoes the
// marks. `keys` is taken by value because the coroutine needs its own copy: the caller's list may
// be gone once the first wait begins.
QCoro::Task<> NetworkProblemsView::acknowledge(QStringList keys)
{
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    // With no keys or no client nothing has been changed yet, so there is nothing to undo.
    if (keys.isEmpty() || !client)
        co_return;
    playHaptic(HapticKind::lightImpact);
    const QSet<QString> set(keys.cbegin(), keys.cend());
    // The state before the marks has to be copied here, since restoreAlertsUnacked() needs it if
    // the request fails.
    const NetworkAlerts before = m_alerts;
    // If a load() answer arrives during the request and shows a row as new again, its key in
    // m_busy makes alertRow() draw the button disabled, which prevents a second request for it.
    m_busy.unite(set);
    m_alerts = markAlertsAcked(m_alerts, set);
    m_error.clear();
    rebuild();
    QPointer<NetworkProblemsView> self(this);
    auto sending = TrafficApi(client).ackNetworkAlerts(m_routerId, keys);
    const ApiResult<NetworkAlerts> result = co_await sending;
    if (!self)
        co_return;
    // The keys leave m_busy before rebuild(), or the buttons of rows that return to new would stay
    // disabled.
    m_busy.subtract(set);
    if (result.isSuccess()) {
        m_alerts = result.value();
    } else {
        // The marks were only shown: the rows return to new with the reason.
        m_alerts = restoreAlertsUnacked(m_alerts, before, set);
        m_error = result.error().message;
    }
    rebuild();
}

// Builds the box of one alert: the name above, a detail and a value below, and at the end the
// button or the mark for its state. `alert` is only borrowed for the call, so anything needed
// later must be copied.
QWidget* NetworkProblemsView::alertRow(const NetworkAlert& alert)
{
    const AppColors& c = appColors();
    auto* row = new AlertRowFrame(alert.acked);
    row->setObjectName(u"alert-"_s + alert.key);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 10, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = alignToLanguageStart(plainTextLabel(alert.name, 13, 800, c.text));
    name->setMinimumWidth(40);
    texts->addWidget(name);
    auto* second = new QHBoxLayout;
    // For "deth" the `sub` field is a code: "sector" gives the word for a sector and any other
    // value the word for a link. The other kinds show `sub` as it came, laid out left to right.
    const QString start = alert.kind == u"deth"
        ? (alert.sub == u"sector" ? pickByLanguage(u"سكتر"_s, u"Sector"_s) : pickByLanguage(u"لنك"_s, u"Link"_s))
        : alert.sub;
    QLabel* sub = plainTextLabel(start, 11, 600, c.secondaryText);
    sub->setObjectName(u"alertSub"_s);
    if (alert.kind != u"deth")
        sub->setLayoutDirection(Qt::LeftToRight);
    second->addWidget(sub);
    second->addStretch(1);
    const QString end = alert.kind == u"lanoff" ? pickByLanguage(u"غير موصول"_s, u"Unplugged"_s) : alert.value;
    // A value is wrapped in a left-to-right isolate so that its signs and digits keep their order
    // in Arabic. The "Unplugged" text of "lanoff" is a word in the user's language and stays
    // outside it.
    QLabel* value = plainTextLabel(alert.kind == u"lanoff" ? end : u"\u2066"_s + end + u"\u2069"_s, 11, 800,
        alert.kind == u"sig" ? trafficAmber() : trafficRed());
    second->addWidget(value);
    texts->addLayout(second);
    line->addLayout(texts, 1);
    // A new alert gets the button unless the user is a collector. A known one gets the green mark
    // for everyone, and a new one seen by a collector gets neither.
    if (!alert.acked && !m_isCollector) {
        QPushButton* know = problemsButton(pickByLanguage(u"لدي علم بذلك"_s, u"I know"_s), trafficRed(), false);
        know->setObjectName(u"ackOne"_s);
        know->setEnabled(!m_busy.contains(alert.key));
        QPointer<NetworkProblemsView> self(this);
        // The key is captured by value: `alert` refers to a list local to rebuild(), which is gone
        // long before a click.
        connect(know, &QPushButton::clicked, this, [self, key = alert.key] {
            if (self)
                detach(self->acknowledge({key}));
        });
        line->addWidget(know);
    } else if (alert.acked) {
        auto* known = new QWidget;
        known->setObjectName(u"known"_s);
        auto* k = new QHBoxLayout(known);
        k->setContentsMargins(0, 0, 0, 0);
        k->setSpacing(4);
        auto* icon = new IconLabel(Icon::checkCircle, 15);
        icon->setColor(trafficGreen());
        k->addWidget(icon);
        k->addWidget(plainTextLabel(pickByLanguage(u"لدي علم"_s, u"Known"_s), 11.5, 800, trafficGreen()));
        line->addWidget(known);
    }
    return row;
}

// Empties the column and builds it again from the members, so a change of state shows only after a
// call to this. Widgets found earlier by object name must not be kept across it.
void NetworkProblemsView::rebuild()
{
    discardLayoutItems(m_column);
    m_column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    // The large spinner stands in for the whole sheet only if the opener had no alerts to give.
    // Otherwise the list stays readable during the read and a small spinner turns in the header.
    if (m_startsEmpty && m_loading) {
        auto* spinner = new CircularSpinner(30, 3);
        spinner->setObjectName(u"problemsSpinner"_s);
        m_column->addWidget(spinner, 0, Qt::AlignCenter);
        m_column->addStretch(1);
        return;
    }
    const AppColors& c = appColors();
    const bool red = m_alerts.unacked > 0;
    const QColor status = red ? trafficRed() : trafficGreen();
    auto* header = new QWidget;
    header->setObjectName(u"problemsHeader"_s);
    // The tint comes from the palette's Window colour, which a plain QWidget paints only with
    // autoFillBackground on.
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, style::withAlpha(status, 0.1));
    header->setPalette(pal);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(12, 10, 12, 10);
    auto* icon = new IconLabel(red ? Icon::reportProblem : Icon::gppGood, 26);
    icon->setColor(status);
    h->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->addWidget(plainTextLabel(pickByLanguage(u"مشاكل الشبكة"_s, u"Network problems"_s), 16, 900, c.text));
    QLabel* count = plainTextLabel(headerText(), 12, 700, status);
    count->setObjectName(u"problemsCount"_s);
    titles->addWidget(count);
    h->addLayout(titles, 1);
    if (m_loading)
        h->addWidget(new CircularSpinner(18, 2));
    m_column->addWidget(header);

    QPointer<NetworkProblemsView> self(this);
    const QStringList open = unackedKeys(m_alerts);
    // With a single new alert the button in its own row is enough. The click sends the keys that
    // were open when this button was built, so it covers the alerts the user had on screen.
    if (open.size() >= 2 && !m_isCollector) {
        QPushButton* all
            = problemsButton(pickByLanguage(u"لدي علم بالكل"_s, u"I know about all of them"_s), trafficGreen(), true);
        all->setObjectName(u"ackAll"_s);
        connect(all, &QPushButton::clicked, this, [self, open] {
            if (self)
                detach(self->acknowledge(open));
        });
        m_column->addWidget(all);
    }
    if (!m_error.isEmpty()) {
        QLabel* error = wrappedTextLabel(m_error, 12, 700, trafficAmber());
        error->setObjectName(u"problemsError"_s);
        m_column->addWidget(error);
    }
    if (m_alerts.alerts.isEmpty()) {
        auto* clear = new IconLabel(Icon::gppGood, 48);
        clear->setColor(trafficGreen());
        m_column->addWidget(clear, 0, Qt::AlignHCenter);
        QLabel* good = wrappedTextLabel(
            pickByLanguage(u"الشبكة سليمة — لا كيبلات 10 ميكا، ولا كيبلات مفصولة، ولا إشارات أضعف من "_s
                    + weakSignalLimitText() + u"."_s,
                u"All good — no 10 Mbps or unplugged cables, no signal below -63."_s),
            12.5, 600, c.text);
        good->setAlignment(Qt::AlignCenter);
        m_column->addWidget(good);
    }
    // Collects the alerts of one kind at a time and leaves out the heading of a kind that has
    // none. Within a group the rows keep the order of m_alerts.alerts.
    for (const ProblemGroup& g : alertProblemGroups()) {
        QList<NetworkAlert> of;
        for (const NetworkAlert& a : m_alerts.alerts)
            if (a.kind == QLatin1String(g.kind))
                of.append(a);
        if (of.isEmpty())
            continue;
        QLabel* title = wrappedTextLabel(g.title, 13.5, 900, c.text);
        title->setObjectName(u"group-"_s + QLatin1String(g.kind));
        m_column->addWidget(title);
        m_column->addWidget(wrappedTextLabel(g.description, 11, 500, trafficGrey()));
        for (const NetworkAlert& a : of)
            m_column->addWidget(alertRow(a));
    }
    // With read 40, subscribers 50 and devices 6 the line says "Checked 40 Nanos of 50 online
    // subscribers and 6 sectors and links".
    const QString read = QString::number(m_alerts.read);
    const QString subs = QString::number(m_alerts.subscribers);
    const QString devices = QString::number(m_alerts.devices);
    m_column->addWidget(
        wrappedTextLabel(pickByLanguage(u"فُحص "_s + read + u" نانو من "_s + subs + u" مشترك متصل، و"_s + devices
                                 + u" سكتر ولنك. تتجدد القراءات كل 10 دقائق."_s,
                             u"Checked "_s + read + u" Nanos of "_s + subs + u" online subscribers and "_s + devices
                                 + u" sectors and links. Readings renew every 10 minutes."_s),
            11, 600, trafficGrey()));
    if (!m_alerts.routerOk) {
        QLabel* router
            = wrappedTextLabel(pickByLanguage(u"لم يُجب الراوتر — لم تُفحص نانوات المشتركين هذه المرة."_s,
                                   u"The router did not answer — subscribers' Nanos were not checked this time."_s),
                11.5, 700, trafficAmber());
        router->setObjectName(u"routerNotAnswering"_s);
        m_column->addWidget(router);
    }
    QPushButton* close = problemsButton(pickByLanguage(u"إغلاق"_s, u"Close"_s), c.accent, true);
    close->setObjectName(u"problemsClose"_s);
    // The alerts travel as a QVariant through the route, and showNetworkProblems() unpacks the
    // same type on the other side.
    connect(close, &QPushButton::clicked, this, [this] { closeRoute(this, QVariant::fromValue(m_alerts)); });
    m_column->addWidget(close);
    m_column->addStretch(1);
}

// Builds the sheet without showing it, for openers that present it themselves. Missing alerts
// become an empty list with startsEmpty set, which keeps the view on its spinner until the first
// read ends.
BottomSheetFrame* networkProblemsSheet(
    TrafficClient client, QString routerId, std::optional<NetworkAlerts> alerts, bool isCollector)
{
    auto* view = new NetworkProblemsView(
        std::move(client), std::move(routerId), alerts.value_or(NetworkAlerts{}), !alerts, isCollector);
    auto* frame = new BottomSheetFrame(trafficSheetColour(), 18);
    frame->setLayoutDirection(textDirectionOf());
    frame->setContent(view, view->findChild<QAbstractScrollArea*>(u"problemsScroll"_s));
    frame->setExtent({0, 0.5, 0.92});
    return frame;
}

QCoro::Task<std::optional<NetworkAlerts>> showNetworkProblems(
    QWidget* context, TrafficClient client, QString routerId, std::optional<NetworkAlerts> alerts, bool isCollector)
{
    BottomSheetFrame* frame = networkProblemsSheet(std::move(client), std::move(routerId), alerts, isCollector);
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await shown;
    // Raised whether or not the sheet returned a result, since alerts may have been acknowledged
    // before it was pulled away.
    NetAlertsRefresh::instance().raise();
    std::optional<NetworkAlerts> out;
    // A dismissed sheet yields no value and leaves `out` empty; the caller can tell that from a
    // returned list with no alerts in it.
    if (result && result->canConvert<NetworkAlerts>())
        out = result->value<NetworkAlerts>();
    co_return out;
}

// ---- badge -----------------------------------------------------------------------------------

NetworkAlertsBadge::NetworkAlertsBadge(TrafficClient client, std::function<bool()> isCollector, QWidget* parent)
    : QAbstractButton(parent),
      m_client(std::move(client)),
      m_isCollector(std::move(isCollector)),
      m_shown(new AnimationActivity(this, AnimationActivity::Follows::page))
{
    setObjectName(u"networkAlertsBadge"_s);
    setCursor(Qt::PointingHandCursor);
    setToolTip(pickByLanguage(u"مشاكل الشبكة"_s, u"Network problems"_s));
    setTimerInterval(m_timer, kEvery);
    // Hidden until load() has an answer to draw.
    hide();
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The timer keeps running in the background, but its ticks read nothing until the program
        // is in front again.
        if (AppForeground::instance().value())
            detach(load());
    });
    // A tick that comes during a read is skipped; a refresh (after an acknowledgement) is not: it
    // reads again once the running read ends, which may predate the change.
    connect(&NetAlertsRefresh::instance(), &NetAlertsRefresh::raised, this, [this] {
        if (m_loading)
            m_readAgain = true;
        else
            detach(load());
    });
    connect(m_shown, &AnimationActivity::activeChanged, this, &NetworkAlertsBadge::follow);
    connect(this, &QAbstractButton::clicked, this, [this] { detach(openProblems()); });
    repaintOnThemeChange(this);
}

void NetworkAlertsBadge::follow()
{
    if (!m_routerId.isEmpty())
        m_timer.start();
    else
        m_timer.stop();
}

// Points the pill at another router. The old alerts are dropped and the pill hidden at once, so
// one router's count never stands for another. An empty id also stops the timer and leaves the
// pill hidden.
void NetworkAlertsBadge::setRouterId(const QString& routerId)
{
    if (routerId == m_routerId)
        return;
    m_routerId = routerId;
    m_alerts.reset();
    hide();
    follow();
    detach(load());
}

QCoro::Task<> NetworkAlertsBadge::load()
{
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    // One read at a time: a tick, a signal or a change that comes meanwhile is skipped.
    if (m_loading || m_routerId.isEmpty() || !client)
        co_return;
    // This copy is compared with m_routerId after the wait, to recognise an answer for a router
    // that has been changed meanwhile.
    const QString router = m_routerId;
    m_loading = true;
    QPointer<NetworkAlertsBadge> self(this);
    auto reading = TrafficApi(client).networkAlerts(router);
    const ApiResult<NetworkAlerts> result = co_await reading;
    if (!self)
        co_return;
    // m_loading has to be cleared before the second read, which would otherwise return at its
    // first check. std::exchange resets the request as it is tested, so several refreshes during
    // one read lead to a single extra read.
    m_loading = false;
    if (std::exchange(m_readAgain, false))
        detach(load());
    // After a failed read the last good alerts stay on show.
    if (router != m_routerId || !result.isSuccess())
        co_return;
    m_alerts = result.value();
    // The width depends on the digits of the count, so the pill is resized with each new answer.
    resize(sizeHint());
    setVisible(true);
    update();
}

QCoro::Task<> NetworkAlertsBadge::openProblems()
{
    if (!m_alerts)
        co_return;
    playHaptic(HapticKind::lightImpact);
    QPointer<NetworkAlertsBadge> self(this);
    // The role is asked for at the tap, not when the badge is made. Without a role function the
    // user counts as no collector and gets the acknowledging buttons.
    auto showing = showNetworkProblems(this, m_client, m_routerId, m_alerts, m_isCollector && m_isCollector());
    const std::optional<NetworkAlerts> returned = co_await showing;
    if (!self)
        co_return;
    // Shows the sheet's result right away instead of waiting for the read below. If the sheet was
    // pulled away, the old alerts stay until that read answers.
    if (returned) {
        m_alerts = returned;
        resize(sizeHint());
        update();
    }
    // If the refresh raised at closing already has a read running, this call returns at once.
    auto reading = load();
    co_await reading;
}

// Adds 10 px of padding on both sides, the 16 px icon and, when red, the count with a 4 px gap.
// Green is thus 36 px wide; red with a count 9 px wide is 10 + 16 + 13 + 10 = 49. isRed() is true
// only with alerts present, so reading m_alerts there is valid.
QSize NetworkAlertsBadge::sizeHint() const
{
    const bool red = isRed();
    const qreal number
        = red ? QFontMetricsF(appFont(12, 900)).horizontalAdvance(QString::number(m_alerts->unacked)) + 4 : 0;
    return {int(std::ceil(10 + 16 + number + 10)), 26};
}

void NetworkAlertsBadge::paintEvent(QPaintEvent*)
{
    if (!m_alerts)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool red = isRed();
    const QColor status = red ? trafficRed() : trafficGreen();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(style::withAlpha(status, 0.55), 1));
    p.setBrush(style::withAlpha(status, isDown() ? 0.22 : 0.12));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    paintIcon(p, QRectF(10, (height() - 16) / 2.0, 16, 16), red ? Icon::reportProblem : Icon::gppGood, status, 16);
    if (red) {
        p.setFont(appFont(12, 900));
        p.setPen(status);
        // The count starts at 30 px: padding, icon and gap as in sizeHint(). The font has to match
        // the one measured there too, or the number may not fit.
        p.drawText(QRectF(10 + 16 + 4, 0, width() - 30, height()), Qt::AlignLeft | Qt::AlignVCenter,
            QString::number(m_alerts->unacked));
    }
}

} // namespace orvex
