/*
 * Shows how much traffic a router's watched interfaces carried over a chosen period, with a chart
 * of one interface or of the total. Taps and pulls start the coroutines load, changePeriod and
 * selectInterface, which set the page's members, read from the backend and have rebuild draw the
 * result. rebuild throws the column's widgets away and makes new ones from the members, so no
 * pointer to one of them may be kept across it. A counter shared by the reads lets only the newest
 * store its reply. askUsageRange is the dialog for a free range.
 */
#include "app/traffic/ui/counters_page.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/flow_row.h"
#include "app/kit/formatting.h"
#include "app/kit/haptics.h"
#include "app/kit/icon_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"
#include "app/traffic/traffic_api.h"
#include "app/traffic/ui/traffic_look.h"
#include "app/traffic/ui/usage_pieces.h"

#include <QDateEdit>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Wraps the text in the Unicode marks for a left-to-right isolate, so that an arrow and its figure
// keep their order inside an Arabic line. The closing mark must stay, or the isolate would run on
// into the text that follows.
QString isolateLtr(const QString& text)
{
    return u"\u2066"_s + text + u"\u2069"_s;
}

// The period card dims to this during a load, while its figures are still those of the last reply.
constexpr qreal kLoadingCardOpacity = 0.5;
constexpr QMargins kCountersCardPadding(14, 12, 14, 14);
constexpr qreal kLoadingChartOpacity = 0.45;

// A missing or disabled effect counts as full opacity, which matches how fadeCountersBox leaves a
// box that has finished fading in. During a fade this gives the value of that instant.
qreal shownOpacity(const QWidget* w)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(w->graphicsEffect());
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

// The opacity runs from what the old box showed to `to` over 200 ms; at full opacity the effect
// stands aside, so an idle page paints as if it had none.
void fadeCountersBox(QWidget* w, qreal from, qreal to)
{
    if (from >= 1 && to >= 1)
        return;
    // The widget owns its effect, so both go together when rebuild discards the box.
    auto* effect = new QGraphicsOpacityEffect(w);
    effect->setOpacity(from);
    w->setGraphicsEffect(effect);
    auto* fade = new ValueAnimation(w, from);
    fade->setRepaintsOwner(false);
    QObject::connect(fade, &ValueAnimation::valueChanged, effect, &QGraphicsOpacityEffect::setOpacity);
    // A fade that ends at 1 switches the effect off; one that ends at 0.5 leaves it on, and the
    // box stays dim until a rebuild replaces it. With the effect as context, the connection ends
    // when the effect does.
    QObject::connect(fade, &ValueAnimation::finished, effect, [effect, to] { effect->setEnabled(to < 1); });
    fade->animateTo(to, std::chrono::milliseconds(200));
}

// What the page's selectable pieces and faded boxes show now, by name.
struct CountersShown
{
    // The keys are object names, the one thing an old piece and its replacement have in common. A
    // piece whose name changes between two rebuilds loses its transition.
    QHash<QString, qreal> selection;
    QHash<QString, qreal> opacity;
};

// Calls fn on each widget placed directly in the column and then on its descendants at any depth,
// the outer one first. Chips and rows sit inside containers and cards, so a walk over the layout's
// own items would not reach them.
template <typename Fn> void forEachCountersPiece(QVBoxLayout* column, Fn&& fn)
{
    for (int i = 0; i < column->count(); ++i) {
        QWidget* top = column->itemAt(i)->widget();
        // Items without a widget, such as the stretch at the column's end, are passed over.
        if (!top)
            continue;
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all.prepend(top);
        for (QWidget* w : all)
            fn(w);
    }
}

// Leaves the year out to keep the chip short: 3 May to 9 May gives "3/5 – 9/5". The period card
// shows the same dates with their years.
QString customChipLabel(const DateRange& r)
{
    return u"%1/%2 – %3/%4"_s.arg(r.from.day()).arg(r.from.month()).arg(r.to.day()).arg(r.to.month());
}

QLabel* countersText(const QString& text, qreal size, int weight, const QColor& colour)
{
    QLabel* l = wrappedTextLabel(text, size, weight, colour);
    return l;
}

} // namespace

QString usagePeriodLabel(UsagePeriod period)
{
    switch (period) {
    case UsagePeriod::today:
        return pickByLanguage(u"اليوم"_s, u"Today"_s);
    case UsagePeriod::yesterday:
        return pickByLanguage(u"أمس"_s, u"Yesterday"_s);
    case UsagePeriod::d7:
        return pickByLanguage(u"7 أيام"_s, u"7 days"_s);
    case UsagePeriod::month:
        return pickByLanguage(u"هذا الشهر"_s, u"This month"_s);
    case UsagePeriod::lastMonth:
        return pickByLanguage(u"الشهر الماضي"_s, u"Last month"_s);
    case UsagePeriod::d30:
        return pickByLanguage(u"30 يوماً"_s, u"30 days"_s);
    case UsagePeriod::custom:
        return pickByLanguage(u"فترة أخرى…"_s, u"Other…"_s);
    }
    // Reached only by a value outside the enumeration, since each period returns in the switch.
    return {};
}

QString dailyAverageText(const DailyAverage& average)
{
    // Each direction is isolated on its own, so in Arabic the two halves follow the line's
    // direction while the arrow stays in front of its number in both.
    return pickByLanguage(u"المعدل اليومي:  "_s, u"Daily average:  "_s)
        + isolateLtr(u"↓ "_s + formatBytes(average.down)) + u"  ·  "_s + isolateLtr(u"↑ "_s + formatBytes(average.up));
}

// Takes a function for the client rather than the client itself and calls it again for each read,
// so a read uses whatever client is current then, and copes with there being none.
TrafficCountersPage::TrafficCountersPage(std::function<std::shared_ptr<BackendClient>()> client, QString routerId,
    QString routerName, std::function<void()> onOpenGraphSettings, QWidget* parent)
    : PageFrame(pickByLanguage(u"مراقب الترفك"_s, u"Traffic monitor"_s), parent),
      m_client(std::move(client)),
      m_routerId(std::move(routerId)),
      m_routerName(std::move(routerName)),
      m_onOpenGraphSettings(std::move(onOpenGraphSettings))
{
    setObjectName(u"trafficCountersPage"_s);
    if (!m_routerName.isEmpty())
        setTitle(pickByLanguage(u"مراقب الترفك"_s, u"Traffic monitor"_s) + u" · "_s + m_routerName);
    auto* watched = new IconButton(Icon::tune, 22);
    watched->setObjectName(u"countersWatched"_s);
    watched->setToolTip(pickByLanguage(u"الانترفيسات المراقبة"_s, u"Watched interfaces"_s));
    connect(watched, &QAbstractButton::clicked, this, [this] { openGraphSettings(); });
    appBar()->setActions({watched});
    const auto [scroll, column] = makeScrollColumn(u"countersScroll"_s, {14, 8, 14, 24}, 12);
    m_column = column;
    // The refresh callback is handed over without a context object, so it checks a guarded pointer
    // before it touches the page.
    QPointer<TrafficCountersPage> self(this);
    installPullToRefresh(scroll, [self] {
        if (self)
            detach(self->load());
    });
    setBody(scroll);
    // Drawn once before the load, because load returns without drawing when there is no client,
    // and the page would then stay blank.
    rebuild();
    detach(load());
}

// Worked out anew on each call instead of being stored, so that "today" and the other relative
// periods move on when the page stays open past midnight.
DateRange TrafficCountersPage::range() const
{
    return usagePeriodRange(m_period, m_custom, appClock().now());
}

// Closes this page first and then runs the callback, so the settings open on what lay beneath. The
// callback is copied to the stack because closing the route can end the page and its members with
// it.
void TrafficCountersPage::openGraphSettings()
{
    std::function<void()> open = m_onOpenGraphSettings;
    closeRoute(this);
    if (open)
        open();
}

// Reads the totals and the selected interface's series for the current period, and draws twice: at
// the start for the waiting state and at the end for the result. Without a client it returns
// before it changes anything.
QCoro::Task<> TrafficCountersPage::load()
{
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return;
    // Each read takes the next number and compares it after waiting. If load took 4 and a tap on
    // an interface then took 5, the reply to 4 is dropped, however late it comes.
    const int generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    // With no totals yet this shows the spinner; otherwise the old figures stay in view and fade.
    rebuild();
    QPointer<TrafficCountersPage> self(this);
    const TrafficApi api(client);
    // One range serves both reads, so they cover the same days even if midnight passes between
    // them.
    const DateRange r = range();
    // Both reads start together; the load waits for both.
    auto totalsRead = api.trafficUsageTotals(m_routerId, r);
    // A QCoro task begins to run when it is created, so this request is under way before the first
    // one is awaited.
    auto seriesRead = api.trafficUsageSeries(m_routerId, m_iface, r);
    const ApiResult<TrafficUsageTotals> totals = co_await totalsRead;
    const ApiResult<TrafficUsageSeries> series = co_await seriesRead;
    // The page may have been destroyed during the wait. The pointer has to be tested first,
    // because reading m_generation already needs a living page.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    if (totals.isSuccess()) {
        m_totals = totals.value();
        // An interface can leave the watch list between two reads. The selection then returns to
        // the total, which is itself absent from the list and so is excepted from the test.
        const bool listed = std::any_of(m_totals->ifaces.cbegin(), m_totals->ifaces.cend(),
            [this](const TrafficUsageInterface& i) { return i.name == m_iface; });
        if (m_iface != kUsageTotalInterface && !listed)
            m_iface = QString(kUsageTotalInterface);
    } else {
        // Earlier totals are kept on failure, and rebuild shows this message only when there are
        // none.
        m_error = totals.error().message;
    }
    if (series.isSuccess())
        m_series = series.value();
    rebuild();
}

// Switches the period and loads it. A free range is asked for first, and nothing changes until it
// has been picked. There is no test for the period already shown, so tapping the active chip reads
// it again.
QCoro::Task<> TrafficCountersPage::changePeriod(UsagePeriod period)
{
    QPointer<TrafficCountersPage> self(this);
    if (period == UsagePeriod::custom) {
        auto asking = askUsageRange(this, m_custom);
        const std::optional<DateRange> picked = co_await asking;
        // A dismissed dialog leaves the old period, its chip and its figures as they were.
        if (!self || !picked)
            co_return;
        // Kept after the user moves to another period, so the dialog opens on the last picked
        // range next time.
        m_custom = picked;
    }
    playHaptic(HapticKind::selectionClick);
    // Must be set before load, which takes its dates from m_period through range().
    m_period = period;
    auto loading = load();
    co_await loading;
}

// Changes the charted interface and reads its series alone; the totals do not depend on the
// selection. The name is taken by value because the rebuild below discards the chip or row whose
// click handler supplied it.
QCoro::Task<> TrafficCountersPage::selectInterface(QString name)
{
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    // Tapping the selected chip again does nothing. A row can still turn its selection off, since
    // interfacesCard passes the total's name in that case.
    if (name == m_iface || !client)
        co_return;
    playHaptic(HapticKind::selectionClick);
    // The same counter as in load: of several quick taps, the last one decides the chart, whatever
    // order the replies arrive in.
    const int generation = ++m_generation;
    m_iface = name;
    m_seriesLoading = true;
    rebuild();
    QPointer<TrafficCountersPage> self(this);
    auto reading = TrafficApi(client).trafficUsageSeries(m_routerId, name, range());
    const ApiResult<TrafficUsageSeries> series = co_await reading;
    if (!self || generation != m_generation)
        co_return;
    m_seriesLoading = false;
    if (series.isSuccess())
        m_series = series.value();
    rebuild();
}

// Draws the page from its members in three steps: note what the old pieces show, replace them all,
// then let the new ones start from the noted values. Noting must come before the discard. If a
// reply arrives when the period card has dimmed to 0.7 on its way to 0.5, the new card starts at
// 0.7 and rises to 1, without a jump.
void TrafficCountersPage::rebuild()
{
    CountersShown before;
    forEachCountersPiece(m_column, [&before](QWidget* w) {
        if (const auto* chip = qobject_cast<TrafficChoiceChip*>(w))
            before.selection.insert(w->objectName(), chip->selectionShown());
        else if (const auto* row = qobject_cast<InterfaceTotalRow*>(w))
            before.selection.insert(w->objectName(), row->selectionShown());
        else if (w->objectName() == u"periodCard" || w->objectName() == u"chartBox")
            before.opacity.insert(w->objectName(), shownOpacity(w));
    });
    discardLayoutItems(m_column);
    const AppColors& c = appColors();
    QPointer<TrafficCountersPage> self(this);
    // Before the first totals the chips are already there, so a period can be chosen during the
    // wait or after a failure. They go away once the backend says that nothing is watched, as no
    // period would then have figures.
    if (!m_totals || m_totals->watching) {
        auto* chips = new QWidget;
        chips->setObjectName(u"periodChips"_s);
        auto* flow = new FlowRow(chips, 6);
        for (const UsagePeriod p : kUsagePeriods) {
            const bool custom = p == UsagePeriod::custom;
            // The picked dates replace the label only while the free range is active; under any
            // other period the chip reads "Other…" again, though m_custom is kept.
            const QString label
                = custom && m_period == p && m_custom ? customChipLabel(*m_custom) : usagePeriodLabel(p);
            auto* chip = new TrafficChoiceChip(
                label, custom ? std::optional(Icon::calendarToday) : std::nullopt, m_period == p, false);
            // The name is built from the enumerator's number, which stays the same from one
            // rebuild to the next, so the chip finds its earlier selection again.
            chip->setObjectName(u"period-"_s + QString::number(int(p)));
            connect(chip, &QAbstractButton::clicked, this, [self, p] {
                if (self)
                    detach(self->changePeriod(p));
            });
            flow->addWidget(chip);
        }
        m_column->addWidget(chips);
    }
    // The states are tested in order: waiting, failed, nothing watched, figures. Both cases
    // without totals come first because the later ones dereference m_totals, as do the three card
    // functions.
    if (!m_totals && m_loading) {
        m_column->addWidget(new CircularSpinner(30, 3), 0, Qt::AlignCenter);
    } else if (!m_totals) {
        QLabel* notice
            = countersText(m_error.isEmpty() ? pickByLanguage(u"تعذّر التحميل"_s, u"Could not load"_s) : m_error, 13,
                700, trafficAmber());
        notice->setObjectName(u"countersError"_s);
        m_column->addWidget(notice);
    } else if (!m_totals->watching) {
        auto* box = new QWidget;
        box->setObjectName(u"notWatching"_s);
        auto* col = new QVBoxLayout(box);
        col->setSpacing(10);
        col->setContentsMargins(10, 30, 10, 10);
        auto* icon = new IconLabel(Icon::showChart, 40);
        icon->setColor(trafficGreen());
        col->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* title
            = countersText(pickByLanguage(u"لا يوجد انترفيس للمراقبة"_s, u"No interface watched"_s), 16, 900, c.text);
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        QLabel* text = countersText(pickByLanguage(u"أضف انترفيسات الدخول والخروج (مثل خطوط الإنترنت) من إعدادات "
                                                   u"الكراف، ليُحسب كم مرّ فيها من بيانات يومياً وشهرياً."_s,
                                        u"Add your in and out interfaces (your internet lines) in the graph settings, "
                                        u"and see how much passes through them each day and month."_s),
            12.5, 500, c.secondaryText);
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        auto* add = new QPushButton(pickByLanguage(u"أضف انترفيس للمراقبة"_s, u"Add an interface"_s));
        add->setObjectName(u"countersAddInterface"_s);
        add->setCursor(Qt::PointingHandCursor);
        add->setFont(appFont(13, 800));
        add->setStyleSheet(
            u"QPushButton{background:%1;color:white;border:none;border-radius:12px;padding:10px 18px}"_s.arg(
                trafficGreen().name()));
        connect(add, &QPushButton::clicked, this, [this] { openGraphSettings(); });
        col->addWidget(add, 0, Qt::AlignHCenter);
        m_column->addWidget(box);
    } else {
        // The notice stands above the cards and does not replace them, so zeros in a new count
        // come with their explanation.
        if (isCountingJustStarted(*m_totals, appClock().now())) {
            QLabel* started = countersText(pickByLanguage(u"بدأ حساب الترفك قبل قليل — تظهر الأرقام خلال دقائق."_s,
                                               u"Counting has just started — the numbers show in a few minutes."_s),
                12.5, 700, c.accent);
            started->setObjectName(u"countingStarted"_s);
            m_column->addWidget(started);
        }
        m_column->addWidget(periodCard());
        m_column->addWidget(chartCard());
        m_column->addWidget(interfacesCard());
        QLabel* footer = countersText(m_totals->since
                ? pickByLanguage(
                    u"بدأ الحساب في "_s + usageDateText(m_totals->since->date()) + u" — يُحدَّث كل 5 دقائق."_s,
                    u"Counting since "_s + usageDateText(m_totals->since->date()) + u" — updated every 5 minutes."_s)
                : pickByLanguage(u"يُحسب الترفك كل 5 دقائق."_s, u"Traffic is counted every 5 minutes."_s),
            11, 600, trafficGrey());
        footer->setAlignment(Qt::AlignCenter);
        footer->setObjectName(u"countersFooter"_s);
        m_column->addWidget(footer);
    }
    m_column->addStretch(1);
    // The new pieces go on from what the old ones showed; shown now, so that their changes run.
    const bool shown = m_column->parentWidget()->isVisible();
    forEachCountersPiece(m_column, [&](QWidget* w) {
        // New widgets added to a parent that is already visible stay hidden until shown. Only the
        // column's direct children need the call, as their descendants appear with them. While the
        // page itself is hidden, its own show brings them up.
        if (shown && w->parentWidget() == m_column->parentWidget())
            w->show();
        const QString name = w->objectName();
        // A piece with no earlier counterpart, such as the chip of a newly watched interface, is
        // left out and shows its state at once.
        if (auto* chip = qobject_cast<TrafficChoiceChip*>(w); chip && before.selection.contains(name))
            chip->animateSelectionFrom(before.selection.value(name));
        else if (auto* row = qobject_cast<InterfaceTotalRow*>(w); row && before.selection.contains(name))
            row->animateSelectionFrom(before.selection.value(name));
        else if (name == u"periodCard")
            fadeCountersBox(w, before.opacity.value(name, 1.0), m_loading ? kLoadingCardOpacity : 1.0);
        else if (name == u"chartBox")
            fadeCountersBox(
                w, before.opacity.value(name, 1.0), m_loading || m_seriesLoading ? kLoadingChartOpacity : 1.0);
    });
}

// Builds the card with the period's name, dates and total figures. It dereferences m_totals, so
// rebuild calls it only once totals are there.
QWidget* TrafficCountersPage::periodCard()
{
    const AppColors& c = appColors();
    const DateRange r = range();
    auto* card = new AppCard;
    card->setObjectName(u"periodCard"_s);
    card->setPadding(kCountersCardPadding);
    QVBoxLayout* col = card->contentLayout();
    col->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(
        plainTextLabel(m_period == UsagePeriod::custom ? pickByLanguage(u"الفترة المختارة"_s, u"The period"_s)
                                                       : usagePeriodLabel(m_period),
            14, 900, c.text),
        1);
    QLabel* dates = plainTextLabel(
        r.from == r.to ? usageDateText(r.from) : usageDateText(r.from) + u" – "_s + usageDateText(r.to), 11.5, 700,
        c.secondaryText);
    dates->setObjectName(u"periodDates"_s);
    head->addWidget(dates);
    col->addLayout(head);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // Both tiles get the same stretch and so share the width equally. Their figure labels have the
    // same object name and are told apart by the name of the tile around them.
    const auto tile = [&](const QString& label, qint64 bytes, const QColor& colour, const QString& name) {
        auto* box = new QWidget;
        box->setObjectName(name);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(10, 8, 10, 8);
        v->addWidget(plainTextLabel(label, 11.5, 700, c.secondaryText));
        QLabel* figure = alignToLanguageStart(plainTextLabel(formatBytes(bytes), 18, 900, colour));
        figure->setObjectName(u"figure"_s);
        v->addWidget(figure);
        box->setAutoFillBackground(false);
        tiles->addWidget(box, 1);
    };
    tile(pickByLanguage(u"تحميل"_s, u"Download"_s), m_totals->down, trafficGreen(), u"downloadTile"_s);
    tile(pickByLanguage(u"رفع"_s, u"Upload"_s), m_totals->up, c.accent, u"uploadTile"_s);
    col->addLayout(tiles);
    // dailyAverage gives nothing for a single day or for zero counts, and the line is then left
    // out.
    if (const std::optional<DailyAverage> avg = dailyAverage(*m_totals, r)) {
        QLabel* line = plainTextLabel(dailyAverageText(*avg), 11.5, 700, c.text);
        line->setObjectName(u"dailyAverage"_s);
        col->addWidget(line);
    }
    // With a main interface the total stands for all the subscribers, and this line says so.
    if (m_totals->hasMain())
        col->addWidget(countersText(pickByLanguage(u"إجمالي ترفك المشتركين (الانترفيس الرئيسي للكراف)"_s,
                                        u"All the subscribers' traffic (the graph's main interface)"_s),
            11, 600, trafficGrey()));
    return card;
}

// Builds the card with the chart, its legend and the chips that choose the interface. Like the
// other cards it needs m_totals, but it copes with a series that has not arrived.
QWidget* TrafficCountersPage::chartCard()
{
    const AppColors& c = appColors();
    auto* card = new AppCard;
    card->setObjectName(u"chartCard"_s);
    card->setPadding(kCountersCardPadding);
    QVBoxLayout* col = card->contentLayout();
    col->setSpacing(8);
    // The heading follows the bucket the backend chose, not the period; until a series is there it
    // reads "By day".
    const QString bucket = m_series ? m_series->bucket : u"day"_s;
    auto* head = new QHBoxLayout;
    head->addWidget(plainTextLabel(bucket == u"hour" ? pickByLanguage(u"حسب الساعة"_s, u"By hour"_s)
                            : bucket == u"month"     ? pickByLanguage(u"حسب الشهر"_s, u"By month"_s)
                                                     : pickByLanguage(u"حسب اليوم"_s, u"By day"_s),
                        14, 900, c.text),
        1);
    for (const auto& [colour, text] : {std::pair{trafficGreen(), pickByLanguage(u"تحميل"_s, u"Down"_s)},
             std::pair{c.accent, pickByLanguage(u"رفع"_s, u"Up"_s)}}) {
        auto* square = new QLabel;
        square->setFixedSize(9, 9);
        square->setStyleSheet(u"background:%1;border-radius:2px"_s.arg(colour.name()));
        head->addWidget(square);
        head->addWidget(plainTextLabel(text, 11, 700, c.secondaryText));
    }
    col->addLayout(head);
    QPointer<TrafficCountersPage> self(this);
    // With a single interface there is nothing to choose between, so the chips are left out. The
    // main interface counts towards the two.
    if (m_totals->ifaces.size() >= 2) {
        auto* chips = new QWidget;
        chips->setObjectName(u"ifaceChips"_s);
        auto* flow = new FlowRow(chips, 6);
        const auto chip = [&](const QString& label, const QString& name) {
            auto* ch = new TrafficChoiceChip(label, std::nullopt, m_iface == name, true);
            ch->setObjectName(u"ifaceChip-"_s + name);
            connect(ch, &QAbstractButton::clicked, this, [self, name] {
                if (self)
                    detach(self->selectInterface(name));
            });
            flow->addWidget(ch);
        };
        chip(pickByLanguage(u"الإجمالي"_s, u"Total"_s), QString(kUsageTotalInterface));
        // The main interface gets no chip of its own, since the Total chip stands for it.
        for (const TrafficUsageInterface& i : m_totals->ifaces)
            if (!i.isMain())
                chip(displayNameOf(i.name, i.label), i.name);
        col->addWidget(chips);
    }
    QWidget* box = nullptr;
    // The spinner serves until a first series has been stored. Later reads keep the previous chart
    // in place and dim it.
    if (!m_series) {
        box = new QWidget;
        auto* l = new QVBoxLayout(box);
        l->addWidget(new CircularSpinner(26, 2.6), 0, Qt::AlignCenter);
    } else {
        box = new UsageBarChart(*m_series);
    }
    // Spinner and chart share the name and the height, so the fade carries over from one to the
    // other and the card below does not move.
    box->setObjectName(u"chartBox"_s);
    box->setFixedHeight(210);
    col->addWidget(box);
    return card;
}

// Lists the feeders by download, largest first, and the main interface after them. A tap on a row
// selects what the chart shows.
QWidget* TrafficCountersPage::interfacesCard()
{
    const AppColors& c = appColors();
    auto* card = new AppCard;
    card->setObjectName(u"interfacesCard"_s);
    card->setPadding(kCountersCardPadding);
    QVBoxLayout* col = card->contentLayout();
    col->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(plainTextLabel(pickByLanguage(u"الانترفيسات"_s, u"Interfaces"_s), 14, 900, c.text), 1);
    head->addWidget(
        plainTextLabel(pickByLanguage(u"اضغط لعرض الرسم"_s, u"Tap for its chart"_s), 11, 600, trafficGrey()));
    col->addLayout(head);
    QPointer<TrafficCountersPage> self(this);
    for (const FeederShare& f : feederShares(*m_totals)) {
        const bool selected = m_iface == f.iface.name;
        auto* row = new InterfaceTotalRow(f.iface, f.share, f.percent, selected, false);
        // The handler copies the name because the list of shares ends with the loop. A tap on the
        // selected row goes back to the total; the captured flag stays right because a change of
        // selection rebuilds the rows.
        connect(row, &QAbstractButton::clicked, this, [self, name = f.iface.name, selected] {
            if (self)
                detach(self->selectInterface(selected ? QString(kUsageTotalInterface) : name));
        });
        col->addWidget(row);
    }
    for (const TrafficUsageInterface& i : m_totals->ifaces) {
        if (!i.isMain())
            continue;
        // The main interface is the whole and not a part of it, so it has no share or percent. Its
        // row is marked whenever the total is selected, and a tap on it selects the total.
        auto* row = new InterfaceTotalRow(i, 0, std::nullopt, m_iface == kUsageTotalInterface, true);
        connect(row, &QAbstractButton::clicked, this, [self] {
            if (self)
                detach(self->selectInterface(QString(kUsageTotalInterface)));
        });
        col->addWidget(row);
    }
    return card;
}

// Shows a dialog with two date fields and waits until it closes. Gives the picked range with its
// earlier day first, or nothing if the user cancelled or dismissed it.
QCoro::Task<std::optional<DateRange>> askUsageRange(QWidget* context, std::optional<DateRange> initial)
{
    const AppColors& c = appColors();
    const QDate today = appClock().now().date();
    // Without an earlier choice the fields start on the last seven days, today included.
    const DateRange start = initial.value_or(DateRange{today.addDays(-6), today});
    auto* dialog = new QWidget;
    dialog->setObjectName(u"usageRangeDialog"_s);
    dialog->setLayoutDirection(textDirectionOf());
    dialog->setFixedWidth(320);
    auto* col = new QVBoxLayout(dialog);
    col->setContentsMargins(20, 18, 20, 14);
    col->setSpacing(10);
    col->addWidget(plainTextLabel(pickByLanguage(u"اختر الفترة"_s, u"Pick the period"_s), 16, 900, trafficGreen()));
    // Dates run from 1 January two years back up to today: in 2025 the first is 1 January 2023.
    // Future days cannot be picked.
    const QDate first(today.year() - 2, 1, 1);
    const auto dateField = [&](const QString& label, const QDate& value, const QString& name) {
        auto* row = new QHBoxLayout;
        row->addWidget(plainTextLabel(label, 12.5, 700, c.text), 1);
        auto* edit = new QDateEdit(value);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"d/M/yyyy"_s);
        edit->setDateRange(first, today);
        edit->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(edit);
        col->addLayout(row);
        return edit;
    };
    QDateEdit* from = dateField(pickByLanguage(u"من"_s, u"From"_s), start.from, u"rangeFrom"_s);
    QDateEdit* to = dateField(pickByLanguage(u"إلى"_s, u"To"_s), start.to, u"rangeTo"_s);
    const auto [cancel, save] = addCancelSaveRow(col, u"rangeCancel"_s, u"rangeSave"_s);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { closeRoute(dialog, std::nullopt); });
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, from, to] {
        // The fields do not restrict each other, so the ends are put in order here: from 9 May to
        // 3 May becomes 3 to 9 May. usagePeriodDays relies on this order for a positive count.
        const QDate a = std::min(from->date(), to->date());
        const QDate b = std::max(from->date(), to->date());
        // The route's result is a QVariant, so the range travels as a list of two dates. The code
        // after the wait reads the same form, and the two must change together.
        closeRoute(dialog, QVariant(QVariantList{a, b}));
    });
    auto shown = showAppDialog(context, dialog);
    const std::optional<QVariant> result = co_await shown;
    // Cancel closes the route with an empty result, which ends here as no range, and changePeriod
    // then leaves the page alone.
    if (!result || !result->isValid())
        co_return std::nullopt;
    const QVariantList pair = result->toList();
    if (pair.size() != 2)
        co_return std::nullopt;
    co_return DateRange{pair[0].toDate(), pair[1].toDate()};
}

} // namespace orvex
