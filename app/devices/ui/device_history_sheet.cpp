/*
 * Shows one device's history in a bottom sheet: a status banner, uptime tiles, charts, outages and
 * a footer. showDeviceHistorySheet puts the sheet in a frame and awaits its showing; the sheet's
 * constructor lays out the fixed header and the scroll area, draws a first page and starts the
 * load. The load records its outcome in m_history and m_failed and calls rebuild(), which draws
 * the whole page from those two members. A theme change takes the same path, so the page has no
 * partial updates. The small widgets and helpers at the top are the parts that page is made of.
 */
#include "app/devices/ui/device_history_sheet.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/devices/device_texts.h"
#include "app/devices/devices_api.h"
#include "app/devices/ui/device_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/painters/history_painters.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Read from the theme at the moment of the call, so a label keeps its grey until the page is built
// again.
QColor historyGrey()
{
    return appColors().light ? QColor(0x52, 0x52, 0x5B) : QColor(0xA1, 0xA1, 0xAA);
}

// Copies the points into the painters' own type, so a chart does not lean on m_history, which a
// later reply replaces.
HistorySeries paintedSeries(const DeviceHistorySeries& series)
{
    HistorySeries out;
    out.reserve(series.size());
    for (const DeviceHistoryPoint& p : series)
        out.append({p.t, p.value});
    return out;
}

// A chart of the history: the line of a series, or the loss bars, over the shared axis.
class HistoryChart final : public QWidget
{
public:
    HistoryChart(HistoryLinePainter line, int height) : m_line(std::move(line))
    {
        setFixedHeight(height);
        // The sheet is set right to left and child widgets inherit that; an explicit direction
        // here keeps time running left to right in the chart.
        setLayoutDirection(Qt::LeftToRight);
    }
    HistoryChart(HistoryBarsPainter bars, int height) : m_bars(std::move(bars))
    {
        setFixedHeight(height);
        setLayoutDirection(Qt::LeftToRight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One of the two painters is set, depending on the constructor used, and it gets the
        // widget's full current size at each paint.
        if (m_line)
            m_line->paint(p, QSizeF(size()));
        else if (m_bars)
            m_bars->paint(p, QSizeF(size()));
    }

private:
    // Each constructor fills one of these and leaves the other empty; nothing changes them
    // afterwards, so new data means a new chart.
    std::optional<HistoryLinePainter> m_line;
    std::optional<HistoryBarsPainter> m_bars;
};

// A rounded box tinted with a colour (fill and border), around a layout.
class TintedBox final : public QWidget
{
public:
    TintedBox(QColor fill, QColor border, qreal radius = 12) : m_fill(fill), m_border(border), m_radius(radius) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_border, 0.8));
        p.setBrush(m_fill);
        // The outline is centred on the path, so half of its 0.8 px width, 0.4 px, falls outside
        // it. The 0.5 px inset leaves room for that and keeps the border from being cut at the
        // widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QColor m_fill;
    QColor m_border;
    qreal m_radius;
};

// The fill and border colours are fixed when the box is made; a theme change reaches cards because
// rebuild() makes new ones. The caller puts the box into a layout, which gives it a parent and so
// an owner.
QWidget* cardBox()
{
    const AppColors& c = appColors();
    return new TintedBox(c.light ? QColor(Qt::white) : QColor(0x1E, 0x21, 0x29), c.border);
}

QWidget* historyPill(const QString& text, const QColor& color)
{
    QLabel* label = plainTextLabel(text, 11, 800, color);
    // Keeps a number and its unit in reading order, as in "13 ms", inside the right-to-left sheet.
    label->setLayoutDirection(Qt::LeftToRight);
    // The tint is the text colour at 12 % opacity. HexArgb writes the alpha into the colour name;
    // the default name() format would drop it and give a solid background.
    label->setStyleSheet(u"QLabel { background: %1; border-radius: 8px; padding: 2px 8px; }"_s.arg(
        style::withAlpha(color, 0.12).name(QColor::HexArgb)));
    return label;
}

QWidget* historyMessage(const QString& text, const QColor& color)
{
    QLabel* label = wrappedTextLabel(text, 13, 600, color);
    label->setAlignment(Qt::AlignCenter);
    // Follows textDirectionOf() instead of the direction inherited from the sheet, which is right
    // to left whatever the language.
    label->setLayoutDirection(textDirectionOf());
    label->setContentsMargins(8, 16, 8, 16);
    return label;
}

// Draws its own glyph and text, so the offsets in paintEvent and the width in sizeHint belong
// together: changing the font, the glyph's place or the 28 px text offset in one means changing
// the other.
class HeaderCloseButton final : public QAbstractButton
{
public:
    explicit HeaderCloseButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(translate("close"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(32);
    }
    QSize sizeHint() const override
    {
        // The 38 px are the 28 px set aside for the glyph plus 10 px spare. A text 30.2 px wide is
        // rounded up to 31 and gives a hint of 69 px, which leaves 41 px for the text when
        // painting.
        return {int(std::ceil(QFontMetricsF(appFont(12.5, 800)).horizontalAdvance(text()))) + 38, 32};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The 18 px glyph box sits 6 px from the starting edge: from 6 to 24 left to right, or
        // from width - 24 to width - 6 right to left. At the fixed height of 32 it starts 7 px
        // down.
        const QRectF glyph(rtl ? width() - 24 : 6, (height() - 18) / 2.0, 18, 18);
        paintIcon(p, glyph, Icon::close, c.secondaryText, 17);
        p.setFont(appFont(12.5, 800));
        p.setPen(c.secondaryText);
        const QRectF area = rtl ? QRectF(0, 0, width() - 28, height()) : QRectF(28, 0, width() - 28, height());
        p.drawText(area, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    }
};

} // namespace

DeviceHistorySheet::DeviceHistorySheet(MonitoredDevice device, ClientSource clients, QWidget* parent)
    : QWidget(parent), m_device(std::move(device)), m_clients(std::move(clients))
{
    setObjectName(u"DeviceHistorySheet"_s);
    // Set whatever the language. Children inherit it, which is why charts, pills and numeric
    // labels set a direction of their own.
    setLayoutDirection(Qt::RightToLeft);
    const AppColors& c = appColors();
    auto* outer = new QVBoxLayout(this);
    // No bottom margin here: the scrolled content carries its own 18 px, so it can run to the
    // sheet's edge while scrolling.
    outer->setContentsMargins(16, 10, 16, 0);
    outer->setSpacing(10);
    outer->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* badge = new IconLabel(Icon::history, 20, this);
    badge->setColor(c.accent);
    badge->setFixedSize(38, 38);
    badge->setStyleSheet(
        u"background: %1; border-radius: 10px;"_s.arg(style::withAlpha(c.accent, 0.12).name(QColor::HexArgb)));
    header->addWidget(badge);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    QLabel* title = plainTextLabel(m_device.title(), 15, 900, c.text, this);
    title->setObjectName(u"historyTitle"_s);
    // A Latin name stands at the sheet's start side too.
    title->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    // Ignored drops the label's own width from the layout, so a long device name cannot widen the
    // sheet; the label takes what the badge and the close button leave.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title);
    titles->addWidget(plainTextLabel(translate("dm_history"), 11.5, 600, historyGrey(), this));
    header->addLayout(titles, 1);
    auto* closeButton = new HeaderCloseButton(this);
    closeButton->setObjectName(u"historyClose"_s);
    connect(closeButton, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    header->addWidget(closeButton);
    outer->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"historyScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    // The layout has to exist before setWidget(); QScrollArea does not show a widget whose layout
    // is added later.
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 18);
    m_contentLayout->setSpacing(10);
    scroll->setWidget(m_content);
    // QScrollArea::setWidget() turns the widget's background filling on, so it has to be turned
    // off again after that call, or the content would cover the sheet's colour.
    m_content->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    // Page widgets take their colours when they are built, so a new theme needs a new page. The
    // data is kept and nothing is fetched again.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { rebuild(); });
    // Drawn before the load starts, so there is a page while the reply is awaited. The order
    // matters: without a client the load ends without waiting and redraws at once, and a rebuild
    // after it would just repeat that work.
    rebuild();
    detach(loadDeviceHistory());
}

// Fetches the history once and redraws. A failure shows only while there is no history; otherwise
// the page already there is kept.
QCoro::Task<> DeviceHistorySheet::loadDeviceHistory()
{
    // An empty source counts as no client. The local shared pointer keeps the client alive while
    // the request is awaited.
    const std::shared_ptr<BackendClient> client = m_clients ? m_clients() : nullptr;
    // Taken before the await, because the sheet can be destroyed while the coroutine is suspended.
    // After resuming, no member may be touched until this pointer has been checked.
    QPointer<DeviceHistorySheet> self(this);
    if (!client) {
        m_failed = !m_history;
        rebuild();
        co_return;
    }
    auto reading = DevicesApi(client).deviceHistory(m_device.id);
    const ApiResult<DeviceHistory> result = co_await reading;
    // The sheet was closed meanwhile: the reply is dropped.
    if (!self)
        co_return;
    if (result.isSuccess()) {
        m_history = result.value();
        m_failed = false;
    } else if (!m_history) {
        m_failed = true;
    }
    rebuild();
}

// Throws the old page away and builds a new one from m_history and m_failed. Pointers to widgets
// inside the page do not survive this call, so none are kept as members; only the content widget
// and its layout stay.
void DeviceHistorySheet::rebuild()
{
    const AppColors& c = appColors();
    const QString lang = languageCodeOf();
    const bool arabic = lang == u"ar";
    // A new page each time: nested rows go with the old one.
    discardLayoutItems(m_contentLayout);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    m_contentLayout->addWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Both ways out of this method call this. The stretch takes spare height so the rows stay at
    // the top, and the relayout is requested because the new page may differ in height from the
    // old one.
    const auto finish = [this, column] {
        column->addStretch(1);
        relayoutRouteLater(this);
    };
    // With no history there are two pages: the error message after a failed load, or the spinner
    // while the reply is awaited.
    if (!m_history) {
        if (m_failed) {
            QWidget* message = historyMessage(translate("dm_load_failed"), c.error);
            message->setObjectName(u"historyFailed"_s);
            column->addWidget(message);
        } else {
            auto* spinner = new CircularSpinner(26, 2.4);
            spinner->setObjectName(u"historyLoading"_s);
            column->addSpacing(30);
            column->addWidget(spinner, 0, Qt::AlignHCenter);
            column->addSpacing(30);
        }
        finish();
        return;
    }
    const DeviceHistory& h = *m_history;

    // Banner.
    const QColor statusColor = h.unstable() ? c.amber
        : h.online()                        ? c.success
        : h.status == u"offline"            ? c.error
                                            : c.accent;
    // The tests run in the same order as for the colour and must stay so, or word and colour would
    // disagree. Unstable comes first and wins over online; a status that matches none of the three
    // reads as checking.
    const QString word = h.unstable() ? translate("dm_unstable")
        : h.online()                  ? translate("online")
        : h.status == u"offline"      ? translate("dm_offline")
                                      : translate("dm_checking");
    const std::optional<qint64> minutes = bannerMinutes(h);
    auto* banner = new TintedBox(style::withAlpha(statusColor, 0.08), style::withAlpha(statusColor, 0.28));
    banner->setObjectName(u"historyBanner"_s);
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    bannerRow->setSpacing(8);
    auto* dot = new QWidget;
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(u"background: %1; border-radius: 5px;"_s.arg(statusColor.name()));
    bannerRow->addWidget(dot);
    QLabel* line = plainTextLabel(
        minutes ? word + u" · "_s + formatMinutesAsWords(*minutes, arabic) : word, 13, 800, statusColor);
    line->setObjectName(u"historyBannerLine"_s);
    // As with the title, a long line must not force the banner wider; the pills keep their size
    // and the line gets the rest.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bannerRow->addWidget(line, 1);
    // Depends on online() alone, so a device that is both unstable and online gets an amber banner
    // and still shows its pills.
    if (h.online()) {
        // The latency may be absent, and then has no pill. It is rounded to whole milliseconds:
        // 12.6 shows as "13 ms".
        if (h.rtt)
            bannerRow->addWidget(historyPill(QString::number(qint64(std::round(*h.rtt))) + u" ms"_s, c.accent));
        if (h.loss > 0)
            bannerRow->addWidget(historyPill(translate("dm_loss").replace(u"%s"_s, QString::number(h.loss)), c.amber));
    }
    column->addWidget(banner);

    // Uptime tiles.
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // The keys serve twice, as translation keys and in the tiles' object names, such as
    // "uptime:dm_last_24h"; renaming one changes both.
    const std::pair<const char*, std::optional<double>> uptimes[]
        = {{"dm_last_24h", h.uptime24h}, {"dm_last_7d", h.uptime7d}, {"dm_last_30d", h.uptime30d}};
    for (const auto& [key, percent] : uptimes) {
        QWidget* tile = cardBox();
        tile->setObjectName(u"uptime:"_s + QString::fromLatin1(key));
        auto* v = new QVBoxLayout(tile);
        v->setContentsMargins(8, 10, 8, 10);
        v->setSpacing(2);
        // The tone picks the colour; one that is not good, fair or poor falls through to grey.
        const UptimeTone tone = uptimeTileTone(percent);
        const QColor color = tone == UptimeTone::good ? c.success
            : tone == UptimeTone::fair                ? c.amber
            : tone == UptimeTone::poor                ? c.error
                                                      : historyGrey();
        QLabel* value = plainTextLabel(uptimeTileText(percent), 17, 900, color);
        value->setObjectName(u"uptimeValue"_s);
        value->setAlignment(Qt::AlignCenter);
        value->setLayoutDirection(Qt::LeftToRight);
        v->addWidget(value);
        QLabel* label = plainTextLabel(translate(key), 11, 600, historyGrey());
        label->setAlignment(Qt::AlignCenter);
        v->addWidget(label);
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);

    // Charts over one axis.
    const HistoryAxis axis = historyAxis(h);
    // Adds a card to the page at once, so the order of the calls is the order on screen. The
    // card's layout takes over the chart passed in. ltrRange is for ranges made of numbers and a
    // unit; the loss text contains a translated word and keeps the inherited direction.
    const auto chartCard = [&](const char* key, const QString& range, bool ltrRange, QWidget* chart) {
        QWidget* card = cardBox();
        card->setObjectName(u"chart:"_s + QString::fromLatin1(key));
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(12, 10, 12, 10);
        v->setSpacing(8);
        auto* top = new QHBoxLayout;
        top->addWidget(plainTextLabel(translate(key), 12.5, 800, c.text));
        top->addStretch(1);
        QLabel* rangeLabel = plainTextLabel(range, 11.5, 700, historyGrey());
        rangeLabel->setObjectName(u"chartRange"_s);
        if (ltrRange)
            rangeLabel->setLayoutDirection(Qt::LeftToRight);
        top->addWidget(rangeLabel);
        v->addLayout(top);
        v->addWidget(chart);
        column->addWidget(card);
    };
    // Latency and loss get a card even when their series are empty; signal and clients further
    // down have to pass a test first.
    chartCard("dm_latency", seriesRangeText(h.rttSeries, u"ms"_s), true,
        new HistoryChart(HistoryLinePainter{paintedSeries(h.rttSeries), c.accent, 0.0, axis.start, axis.end}, 56));
    chartCard("dm_packet_loss", seriesMaxPercentText(h.lossSeries, translate("dm_max")), false,
        new HistoryChart(HistoryBarsPainter{paintedSeries(h.lossSeries), c.error, axis.start, axis.end}, 40));
    if (seriesHasValue(h.signalSeries))
        chartCard("dm_signal", seriesRangeText(h.signalSeries, u"dBm"_s), true,
            new HistoryChart(
                HistoryLinePainter{paintedSeries(h.signalSeries), c.amber, std::nullopt, axis.start, axis.end}, 56));
    // Stricter than the signal test: having values is not enough, one must be above 0, so a device
    // that reports no clients throughout gets no card.
    if (seriesHasValueAbove(h.clientsSeries, 0))
        chartCard("dm_clients", seriesRangeText(h.clientsSeries, {}), true,
            new HistoryChart(
                HistoryLinePainter{paintedSeries(h.clientsSeries), c.success, 0.0, axis.start, axis.end}, 56));

    // Outages.
    column->addWidget(plainTextLabel(translate("dm_outages"), 13.5, 900, c.text));
    if (h.outages.isEmpty()) {
        QWidget* none = historyMessage(translate("dm_no_outages"), c.success);
        none->setObjectName(u"historyNoOutages"_s);
        column->addWidget(none);
    }
    // Takes the outages in the order they came, up to kHistoryOutageRows; an empty list gives no
    // rows, just the message above.
    for (qsizetype i = 0; i < std::min(h.outages.size(), kHistoryOutageRows); ++i) {
        const DeviceOutage& o = h.outages[i];
        QWidget* row = cardBox();
        row->setObjectName(u"outageRow"_s);
        auto* r = new QHBoxLayout(row);
        r->setContentsMargins(10, 8, 10, 8);
        r->setSpacing(8);
        const QColor tone = o.ended() ? historyGrey() : c.error;
        auto* icon = new IconLabel(o.ended() ? Icon::checkCircle : Icon::cloudOff, 16);
        icon->setColor(tone);
        r->addWidget(icon);
        QLabel* start = plainTextLabel(formatHistoryTime(o.start, lang), 12, 700, c.text);
        r->addWidget(start);
        r->addStretch(1);
        // Outage lengths are in seconds and the wording takes minutes: 3600 becomes 60.
        const QString words = formatMinutesAsWords(o.duration / 60, arabic);
        QLabel* length = plainTextLabel(
            o.ended() ? translate("dm_lasted").replace(u"%s"_s, words) : translate("dm_ongoing") + u" · "_s + words,
            11.5, 700, tone);
        length->setObjectName(u"outageLength"_s);
        r->addWidget(length);
        auto* clock = new IconLabel(Icon::timer, 14);
        clock->setColor(tone);
        r->addWidget(clock);
        column->addWidget(row);
    }

    // Footer.
    QLabel* footer = plainTextLabel(h.trackedSince < 1
            ? translate("dm_no_history")
            : translate("dm_history_since").replace(u"%s"_s, formatHistoryTime(h.trackedSince, lang)),
        11.5, 600, QColor(0x71, 0x71, 0x7A));
    footer->setObjectName(u"historyFooter"_s);
    footer->setAlignment(Qt::AlignCenter);
    column->addWidget(footer);
    finish();
}

// The device and the client source are taken by value, so they live in the coroutine's own frame
// and do not depend on the caller's variables.
QCoro::Task<> showDeviceHistorySheet(QWidget* context, MonitoredDevice device, DeviceHistorySheet::ClientSource clients)
{
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : QColor(0x1B, 0x1E, 0x27), 22);
    auto* sheet = new DeviceHistorySheet(std::move(device), std::move(clients));
    // The frame is given the inner scroll area along with the sheet. It is looked up by the object
    // name set in the sheet's constructor, so both strings must change together, or the lookup
    // returns null.
    frame->setContent(sheet, sheet->findChild<QScrollArea*>(u"historyScroll"_s));
    frame->setExtent({0, 0.3, 0.9});
    auto showing = showModalBottomSheet(context, frame);
    co_await showing;
}

} // namespace orvex
