/*
 * Shows one monitored device's live traffic on a dashboard and lets the user pick that device from
 * a bottom sheet. The stored choice enters through reload(), a new one through choose(); both hand
 * the id to selectDevice(), which clears the old readings and starts the timer, and then call
 * showReading(). Each finished poll() stores its result in the members and calls showReading(),
 * which copies them into the child widgets. promptText() decides between prompt and chart for both
 * showReading() and paintEvent(), so page and frame agree. Code after a co_await must check that
 * the card still exists before touching it.
 */
#include "app/earthlink/ui/el_hero_device_card.h"

#include "app/base/app_foreground.h"
#include "app/base/detach.h"
#include "app/base/json.h"
#include "app/base/texts.h"
#include "app/devices/device_records.h"
#include "app/devices/devices_api.h"
#include "app/earthlink/el_hero_device.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/elided_label.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/painters/traffic_chart.h"
#include "app/kit/rate_pieces.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// At one sample every 3 s, 28 samples cover a little over 80 s of traffic.
constexpr int kPollMs = 3000;
constexpr int kSeriesLength = 28;

// The circle is inset by 1 px on each side, which leaves 8 px of the 10 px widget and keeps the
// smoothed edge from being cut off.
class HeroOfflineDot final : public QWidget
{
public:
    HeroOfflineDot() { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(appColors().error);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// One device of the picker: its icon, name, type and address, and a check on the current one.
class HeroDeviceRow final : public QAbstractButton
{
public:
    // Keeps its own copy of the device, so painting does not depend on the list the row was built
    // from. The fixed height of 58 also enters the picker's height sum, so change the two
    // together.
    HeroDeviceRow(const MonitoredDevice& device, bool current) : m_device(device), m_current(current)
    {
        setObjectName(u"heroDeviceRow_"_s + device.id);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(58);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 3, -0.5, -3);
        p.setPen(QPen(m_current ? style::withAlpha(c.success, 0.6) : c.border, 1));
        p.setBrush(m_current ? style::withAlpha(c.success, 0.08) : c.card);
        p.drawRoundedRect(box, 12, 12);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Mirrored by hand for right-to-left: 38 from the right edge with a width of 26 leaves the
        // same 12 px margin as on the left.
        const QRectF icon(rtl ? box.right() - 38 : box.left() + 12, box.center().y() - 13, 26, 26);
        paintIcon(p, icon, Icon::router, m_current ? c.success : c.accent, 22);
        // The 48 px on both sides clear the icon (12 + 26) and the check, whichever way the row is
        // mirrored. Of the 58 px height 40 remain here, exactly the 22 px name line and the 18 px
        // detail line below.
        QRectF text = box.adjusted(48, 6, -48, -6);
        p.setLayoutDirection(layoutDirection());
        p.setPen(c.text);
        p.setFont(appFont(14, 700));
        const int align = int(rtl ? Qt::AlignRight : Qt::AlignLeft);
        p.drawText(QRectF(text.left(), text.top(), text.width(), 22), align | Qt::AlignVCenter,
            p.fontMetrics().elidedText(m_device.name, Qt::ElideRight, int(text.width())));
        p.setPen(c.secondaryText);
        p.setFont(appFont(11.5, 500));
        // Type and address read left to right in either language.
        const QString detail = u"\u2066"_s + m_device.type.toUpper() + u"  ·  "_s + m_device.ipAddress + u"\u2069"_s;
        p.drawText(QRectF(text.left(), text.top() + 22, text.width(), 18), align | Qt::AlignVCenter, detail);
        if (m_current) {
            const QRectF check(rtl ? box.left() + 12 : box.right() - 36, box.center().y() - 12, 24, 24);
            paintIcon(p, check, Icon::check, c.success, 22);
        }
    }

private:
    MonitoredDevice m_device;
    bool m_current;
};

} // namespace

// Builds both pages of the stack once; later changes only refill them and switch between them. The
// controller is held through a QPointer, so the other methods test it before use.
HeroDeviceCard::HeroDeviceCard(ProviderScope& scope, const QString& scopeSuffix, QWidget* parent)
    : QAbstractButton(parent), m_controller(&scope.read(appStateProvider)), m_suffix(scopeSuffix)
{
    setObjectName(u"heroDeviceCard"_s);
    setMinimumHeight(132);
    setCursor(Qt::PointingHandCursor);
    m_stack = new QStackedLayout(this);

    m_prompt = new QWidget;
    auto* promptColumn = new QVBoxLayout(m_prompt);
    promptColumn->setContentsMargins(12, 16, 12, 12);
    promptColumn->addStretch();
    m_promptLabel = new QLabel;
    m_promptLabel->setObjectName(u"heroDevicePrompt"_s);
    m_promptLabel->setTextFormat(Qt::PlainText);
    m_promptLabel->setWordWrap(true);
    m_promptLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_promptLabel->setFont(appFont(12, 600));
    // Keeps space above the text for the router mark, which paintEvent() draws on the card itself
    // and not on this page.
    promptColumn->addSpacing(30);
    promptColumn->addWidget(m_promptLabel);
    promptColumn->addStretch();
    m_stack->addWidget(m_prompt);

    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(10, 8, 10, 6);
    column->setSpacing(2);
    m_topRow = new QWidget;
    auto* top = new QHBoxLayout(m_topRow);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    m_offlineDot = new HeroOfflineDot;
    m_name = new ElidedLabel({}, 2);
    m_name->setObjectName(u"heroDeviceName"_s);
    m_name->setFont(appFont(13, 800));
    column->addWidget(m_topRow);
    m_chart = new TrafficChart;
    m_chart->setObjectName(u"heroDeviceChart"_s);
    m_chart->setCornerRadius(10);
    column->addWidget(m_chart, 1);
    m_rates = new RateRow;
    m_rates->setObjectName(u"heroDeviceRates"_s);
    column->addWidget(m_rates);
    // The pages cover the whole card, so they must let mouse events through for the card to
    // receive its own clicks.
    for (QWidget* w : {m_body, m_prompt})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_stack->addWidget(m_body);

    m_timer.setInterval(kPollMs);
    // The timer runs on while the card is hidden; poll() itself decides whether a tick reads
    // anything.
    connect(&m_timer, &QTimer::timeout, this, [this] { detach(poll()); });
    // Reads at once on return to the foreground instead of waiting up to 3 s for the next tick.
    connect(&AppForeground::instance(), &AppForeground::valueChanged, this, [this](bool foreground) {
        if (foreground)
            detach(poll());
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Without the backend there is nothing to pick from.
        if (m_controller && !m_controller->state().token.isEmpty())
            detach(showHeroDevicePicker(this));
    });
    if (m_controller) {
        // Safe to run often for the same device: reload() then refreshes the name, and the
        // collected series stays.
        connect(m_controller, &AppController::uiPrefsRevisionChanged, this, [this] { reload(); });
        connect(m_controller, &AppController::changed, this, [this](const AppState& previous, const AppState& next) {
            const auto idOf = [](const AppState& s) { return s.user ? s.user->id : QString(); };
            // The token decides whether a device may be shown at all and the user id is part of
            // the storage key, so a change in either means reading the stored choice again. Other
            // state changes leave the device alone.
            if (previous.token != next.token || idOf(previous) != idOf(next))
                reload();
            if (previous.appSettings.chartStyle != next.appSettings.chartStyle)
                m_chart->setStyle(next.appSettings.chartStyle);
        });
        m_chart->setStyle(m_controller->state().appSettings.chartStyle);
    }
    // Colours are written into the labels and chips when they are filled, so a new theme needs
    // them filled again.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { showReading(); });
    // Must stay last, because showReading() uses the widgets created above. The poll it may start
    // returns at once, as the card is not visible yet; the first reading normally comes with a
    // timer tick.
    reload();
}

// User "42" with the suffix "|sas4" gives "42|sas4". Without a user the result is empty rather
// than the bare suffix, and callers take that as a sign to neither read nor write the store.
QString HeroDeviceCard::scopeKey() const
{
    if (!m_controller)
        return {};
    const QString user = m_controller->currentUserId();
    return user.isEmpty() ? QString() : user + m_suffix;
}

std::shared_ptr<BackendClient> HeroDeviceCard::client() const
{
    return m_controller ? m_controller->client() : nullptr;
}

// The missing account is tested before the missing device, since a device cannot be picked without
// a token. An empty result means that the chart page applies.
QString HeroDeviceCard::promptText() const
{
    if (!m_controller || m_controller->state().token.isEmpty())
        return pickByLanguage(u"اربط حساب Orvex PRO لعرض سحب جهازك هنا"_s,
            u"Link your Orvex PRO account to show a device's traffic here"_s);
    if (m_deviceId.isEmpty())
        return pickByLanguage(u"اختر جهازاً (مايكروتك أو UBNT) لعرض سحبه هنا"_s,
            u"Choose a device (MikroTik or UBNT) to show its traffic here"_s);
    return {};
}

// Without a token the card gets an empty id while the stored choice stays untouched, so the device
// comes back once a token is there again. The name is set before showReading(), which displays it.
void HeroDeviceCard::reload()
{
    QString id;
    QString name;
    const QString key = scopeKey();
    if (m_controller && !key.isEmpty()) {
        id = m_controller->store().text(heroDeviceIdKey(key)).value_or(QString());
        if (!id.isEmpty())
            name = m_controller->store().text(heroDeviceNameKey(key)).value_or(QString());
    }
    m_deviceName = name;
    selectDevice(m_controller && !m_controller->state().token.isEmpty() ? id : QString());
    showReading();
}

// Without a scope key the device is shown but not kept. The local store is written first, so a
// later reload() finds the new choice and does not go back to the old one.
void HeroDeviceCard::choose(const QString& id, const QString& name)
{
    m_deviceName = name;
    const QString key = scopeKey();
    if (m_controller && !key.isEmpty()) {
        m_controller->store().setText(heroDeviceIdKey(key), id);
        m_controller->store().setText(heroDeviceNameKey(key), name);
        JsonObject device;
        device["id"] = jsonString(id);
        device["name"] = jsonString(name);
        // For user "42" on the SAS4 dashboard the preference is named "hero_device|42|sas4".
        m_controller->saveUiPref(u"hero_device|"_s + key, JsonValue(std::move(device)));
    }
    selectDevice(id);
    showReading();
}

// The same id changes nothing, which keeps the series and the timer running when reload() finds
// the old choice. A different id clears every reading, so no traffic of the previous device
// appears under the new name; an empty id also leaves the timer stopped.
void HeroDeviceCard::selectDevice(const QString& id)
{
    if (id == m_deviceId)
        return;
    m_deviceId = id;
    m_timer.stop();
    m_rx.clear();
    m_tx.clear();
    m_rxNow = m_txNow = 0;
    m_offline = false;
    m_uptime.clear();
    m_speed.clear();
    if (!id.isEmpty()) {
        m_timer.start();
        // If a read for the previous device is still running, this call returns at once and a tick
        // after that read has ended fetches the first values.
        detach(poll());
    }
}

QCoro::Task<> HeroDeviceCard::poll()
{
    // A hidden card (another page or tab in front) and the background read nothing.
    if (m_polling || m_deviceId.isEmpty() || !isVisible() || !AppForeground::instance().value() || !m_controller)
        co_return;
    const std::shared_ptr<BackendClient> client = m_controller->client();
    if (!client)
        co_return;
    // The card can be destroyed while the request is under way; this pointer then turns null and
    // the coroutine ends without touching a member.
    QPointer<HeroDeviceCard> self(this);
    const QString id = m_deviceId;
    m_polling = true;
    auto reading = DevicesApi(client).deviceDetails(id);
    const ApiResult<DeviceStatus> result = co_await reading;
    if (!self)
        co_return;
    // Cleared before the id is compared, because a dropped answer must also release the flag or no
    // later poll would run.
    m_polling = false;
    // Another device was chosen meanwhile: the answer is the old one's.
    if (m_deviceId != id)
        co_return;
    if (result.isSuccess()) {
        const DeviceStatus& s = result.value();
        // Any status other than "online" counts as offline, yet its rates still enter the series
        // below.
        m_offline = s.status != u"online";
        m_uptime = s.uptime;
        m_speed = s.etherSpeed;
        m_rxNow = rateToMbit(s.rx);
        m_txNow = rateToMbit(s.tx);
        m_rx.append(m_rxNow);
        m_tx.append(m_txNow);
        // Both series grow by one sample per successful read, so they keep equal lengths. The 29th
        // sample pushes out the oldest and leaves 28.
        if (m_rx.size() > kSeriesLength)
            m_rx.removeFirst();
        if (m_tx.size() > kSeriesLength)
            m_tx.removeFirst();
    } else {
        // A failed read adds no sample and keeps the last rates, uptime and speed. showReading()
        // hides the two chips while this flag is set, and the next successful read sets it anew.
        m_offline = true;
    }
    showReading();
}

// Rebuilds what is shown from the members alone, so it can be called at any time after the widgets
// exist. A prompt takes precedence and leaves the chart page as it was.
void HeroDeviceCard::showReading()
{
    const AppColors& c = appColors();
    const QString prompt = promptText();
    if (!prompt.isEmpty()) {
        m_promptLabel->setText(prompt);
        QPalette pal = m_promptLabel->palette();
        pal.setColor(QPalette::WindowText, c.secondaryText);
        m_promptLabel->setPalette(pal);
        m_stack->setCurrentWidget(m_prompt);
        // The frame is painted by the card and differs between the two pages, so switching the
        // page is not enough.
        update();
        return;
    }
    // The chips are made again: each is a fixed fact.
    auto* top = static_cast<QHBoxLayout*>(m_topRow->layout());
    // takeAt() hands over the layout item, and deleting it does not delete its widget. The dot and
    // the name are created once and added again below, so only the old chips are destroyed.
    while (QLayoutItem* item = top->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != m_offlineDot && w != m_name)
            w->deleteLater();
        delete item;
    }
    m_uptimeChip = nullptr;
    m_speedChip = nullptr;
    if (!m_offline && !m_uptime.isEmpty()) {
        m_uptimeChip = new MetaLine(Icon::timer, shortUptime(m_uptime), c.accent);
        m_uptimeChip->setObjectName(u"heroDeviceUptime"_s);
        top->addWidget(m_uptimeChip);
    }
    // Once it has been added, the dot remains a child of the row even when taken out of the
    // layout, so it has to be hidden explicitly.
    m_offlineDot->setVisible(m_offline);
    if (m_offline)
        top->addWidget(m_offlineDot, 0, Qt::AlignVCenter);
    m_name->setText(m_deviceName.isEmpty() ? m_deviceId : m_deviceName);
    m_name->setColor(c.text);
    top->addWidget(m_name, 1);
    if (!m_offline && !m_speed.isEmpty()) {
        const PortSpeedChip chip = portSpeedChip(m_speed);
        m_speedChip = new MetaLine(Icon::lan, chip.text, chip.good ? c.success : c.error);
        m_speedChip->setObjectName(u"heroDeviceSpeed"_s);
        top->addWidget(m_speedChip);
    }
    // Starting at 1 keeps the scale above zero for an empty or idle series. With a highest sample
    // of 40 the chart's top becomes 46, which leaves 15 % of headroom.
    double peak = 1;
    for (const ChartSeries* s : {&m_rx, &m_tx})
        for (const qreal v : *s)
            peak = std::max(peak, double(v));
    m_chart->setSeries(m_rx, m_tx, 1.15 * peak);
    m_chart->setRates(m_rxNow, m_txNow);
    m_chart->setCapacity(linkSpeedMbps(m_speed));
    m_rates->setRates(m_rxNow, m_txNow);
    m_stack->setCurrentWidget(m_body);
    update();
}

// Draws only the background and frame; the current page lies on top as a child widget.
void HeroDeviceCard::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (!promptText().isEmpty()) {
        // The prompt: a dashed frame with the router mark over the text.
        p.setPen(QPen(style::withAlpha(c.border, 0.9), 1, Qt::DashLine));
        p.setBrush(style::withAlpha(c.accent, 0.04));
        p.drawRoundedRect(box, 16, 16);
        paintIcon(p, QRectF(box.center().x() - 14, box.top() + 16, 28, 28), Icon::router,
            style::withAlpha(c.accent, 0.8), 24);
        return;
    }
    p.setPen(QPen(style::withAlpha(c.accent, 0.25), 1));
    p.setBrush(style::withAlpha(c.accent, c.light ? 0.05 : 0.10));
    p.drawRoundedRect(box, 16, 16);
}

// The sheet reports a choice as an index into `devices`, so whoever opens it must keep the same
// list in the same order until it closes. An empty list gets a message and no rows.
HeroDevicePickerSheet::HeroDevicePickerSheet(
    const QList<MonitoredDevice>& devices, const QString& currentId, int room, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"heroDevicePicker"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 18);
    column->setSpacing(10);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    auto* title = new QLabel(pickByLanguage(u"جهاز لوحة التحكم"_s, u"Dashboard device"_s));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(appFont(17, 800));
    column->addWidget(title);
    if (devices.isEmpty()) {
        auto* empty = new QLabel(pickByLanguage(
            u"لا توجد أجهزة بعد. أضفها من «مراقب الأجهزة»."_s, u"No devices yet. Add them in the Device monitor."_s));
        empty->setObjectName(u"heroDevicePickerEmpty"_s);
        empty->setTextFormat(Qt::PlainText);
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignCenter);
        empty->setFont(appFont(13, 500));
        empty->setContentsMargins(0, 24, 0, 24);
        column->addWidget(empty);
        return;
    }
    auto* scroll = makePlainScroll();
    auto* rows = new QWidget;
    rows->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    for (qsizetype i = 0; i < devices.size(); ++i) {
        auto* row = new HeroDeviceRow(devices[i], devices[i].id == currentId);
        connect(row, &QAbstractButton::clicked, this, [this, i] { closeRoute(this, QVariant(int(i))); });
        list->addWidget(row);
    }
    list->addStretch();
    scroll->setWidget(rows);
    // At most three quarters of the window; fewer rows take what they need.
    const int wanted = int(devices.size()) * 60 + 4;
    // Each row counts 60, its 58 px plus 2 px of spacing. In a window of 800 the limit is 600 - 90
    // = 510: 5 devices get 304, 20 devices get 510 and scroll. The limit never falls below 180,
    // and an unknown window height gives 430.
    const int most = room > 0 ? room * 3 / 4 : 520;
    scroll->setMinimumHeight(std::min(wanted, std::max(180, most - 90)));
    column->addWidget(scroll, 1);
}

// The list is loaded before the sheet opens, and the coroutine keeps it until the choice is made,
// so the returned index still fits. The card is checked after both waits.
QCoro::Task<> showHeroDevicePicker(HeroDeviceCard* card)
{
    const std::shared_ptr<BackendClient> client = card ? card->client() : nullptr;
    if (!client)
        co_return;
    QPointer<HeroDeviceCard> guard(card);
    auto loading = DevicesApi(client).listDevices();
    const ApiResult<DevicesList> result = co_await loading;
    if (!guard)
        co_return;
    // A failed list offers no rows: the sheet says there are none.
    const QList<MonitoredDevice> devices = result.isSuccess() ? result.value().allDevices() : QList<MonitoredDevice>();
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 18);
    frame->setContent(new HeroDevicePickerSheet(devices, card->deviceId(), card->window()->height()));
    auto shown = showModalBottomSheet(card, frame);
    const std::optional<QVariant> chosen = co_await shown;
    // A sheet closed without a choice leaves the current device as it is.
    if (!chosen || !guard)
        co_return;
    const int index = chosen->toInt();
    // Picking the current device again saves it once more, but selectDevice() keeps its series.
    if (index >= 0 && index < devices.size())
        guard->choose(devices[index].id, devices[index].name);
}

} // namespace orvex
