#include "app/devices/ui/switch_ports_sheet.h"

#include "app/base/texts.h"
#include "app/devices/ui/device_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QColor sheetGrey()
{
    return appColors().light ? QColor(0x52, 0x52, 0x5B) : QColor(0xA1, 0xA1, 0xAA);
}

QColor sheetLightGrey()
{
    return appColors().light ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x52, 0x52, 0x5B);
}

QLabel* portLatin(const QString& text, qreal px, int weight, const QColor& color)
{
    QLabel* label = plainTextLabel(text, px, weight, color);
    label->setLayoutDirection(Qt::LeftToRight);
    return label;
}

// A small bold badge on its colour's faint tint.
QWidget* portBadge(const QString& text, const QColor& color)
{
    auto* chip = new DeviceChip(Icon::lan, text, color, DeviceChip::Size::mini);
    chip->setGlyphShown(false);
    return chip;
}

class PortFilterChip final : public QAbstractButton
{
public:
    PortFilterChip(QString label, bool selected, QWidget* parent) : QAbstractButton(parent), m_selected(selected)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(30);
    }
    QSize sizeHint() const override
    {
        return {int(std::ceil(QFontMetricsF(appFont(12, 800)).horizontalAdvance(text()))) + 24, 30};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(m_selected ? c.accent : c.border, m_selected ? 1.2 : 0.8));
        p.setBrush(m_selected ? style::withAlpha(c.accent, 0.14) : QColor(Qt::transparent));
        p.drawRoundedRect(box, 15, 15);
        p.setFont(appFont(12, m_selected ? 900 : 600));
        p.setPen(m_selected ? c.accent : c.text);
        p.drawText(box, Qt::AlignCenter, text());
    }

private:
    bool m_selected;
};

} // namespace

QColor portStateColor(const SwitchPort& port)
{
    const AppColors& c = appColors();
    switch (portLook(port)) {
    case PortLook::shutDown:
        return style::withAlpha(sheetLightGrey(), 0.35);
    case PortLook::up:
        return c.success;
    case PortLook::degraded:
        return c.amber;
    case PortLook::down:
        break;
    }
    return style::withAlpha(sheetGrey(), 0.28);
}

// --- map

PortMap::PortMap(QList<SwitchPort> ports, QWidget* parent) : QWidget(parent), m_rows(portMapRows(ports))
{
    setObjectName(u"portMap"_s);
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
    repaintOnThemeChange(this);
}

qreal PortMap::cellSize() const
{
    return portMapCellSize(width() - 20, int(m_rows.top.size()));
}

int PortMap::heightForWidth(int width) const
{
    const qreal cell = portMapCellSize(width - 20, int(m_rows.top.size()));
    const qreal rows = m_rows.bottom.isEmpty() ? cell * 0.8 : cell * 1.6 + kPortCellGap;
    return int(std::ceil(rows + 20));
}

QSize PortMap::sizeHint() const
{
    return {360, heightForWidth(360)};
}

QRectF PortMap::cellRect(int row, int index, qreal size) const
{
    const QList<SwitchPort>& ports = row == 0 ? m_rows.top : m_rows.bottom;
    const qreal span = ports.size() * size + (ports.size() - 1) * kPortCellGap;
    const qreal x0 = (width() - span) / 2;
    const qreal y = 10 + row * (size * 0.8 + kPortCellGap);
    return {x0 + index * (size + kPortCellGap), y, size, size * 0.8};
}

bool PortMap::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const qreal size = cellSize();
        for (int row = 0; row < 2; ++row) {
            const QList<SwitchPort>& ports = row == 0 ? m_rows.top : m_rows.bottom;
            for (int i = 0; i < ports.size(); ++i)
                if (cellRect(row, i, size).contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), ports[i].name, this);
                    return true;
                }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void PortMap::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 0.8));
    p.setBrush(style::withAlpha(c.secondaryText, 0.05));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const qreal size = cellSize();
    for (int row = 0; row < 2; ++row) {
        const QList<SwitchPort>& ports = row == 0 ? m_rows.top : m_rows.bottom;
        for (int i = 0; i < ports.size(); ++i) {
            const SwitchPort& port = ports[i];
            const QRectF cell = cellRect(row, i, size);
            QColor fill = portStateColor(port);
            if (port.state == u"up")
                fill.setAlphaF(fill.alphaF() * 0.85);
            p.setPen(port.tp ? QPen(c.accent, 1.4) : Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(cell, 2.5, 2.5);
            if (port.state == u"off")
                paintIcon(p, cell, Icon::close, sheetGrey(), size * 0.6);
        }
    }
}

// --- row

QString PortRow::stateText(const SwitchPort& port)
{
    if (port.state == u"off")
        return pickByLanguage(u"معطّل"_s, u"Shut down"_s);
    if (port.state != u"up")
        return pickByLanguage(u"لا يوجد اتصال"_s, u"No link"_s);
    QStringList parts;
    if (port.speed > 0)
        parts.append(formatLinkSpeed(port.speed));
    if (port.duplex == u"half")
        parts.append(pickByLanguage(u"نصف دوبلكس"_s, u"half duplex"_s));
    return parts.join(u" · "_s);
}

PortRow::PortRow(const SwitchPort& port, QWidget* parent) : QWidget(parent), m_traffic(port.tp)
{
    setObjectName(u"portRow:"_s + port.name);
    const AppColors& c = appColors();
    const QColor stateColor = portStateColor(port);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    auto* dot = new QWidget(this);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(u"background: %1; border-radius: 5px;"_s.arg(stateColor.name(QColor::HexArgb)));
    row->addWidget(dot, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(portLatin(port.name, 13, 800, c.text));
    if (port.lag)
        first->addWidget(portBadge(u"LAG"_s, c.accent));
    if (port.tp)
        first->addWidget(portBadge(pickByLanguage(u"ترفك البطاقة"_s, u"Card traffic"_s), c.accent));
    first->addStretch(1);
    const QString state = stateText(port);
    if (!state.isEmpty()) {
        const bool up = port.state == u"up";
        QLabel* text = plainTextLabel(state, 11.5, 700, up ? stateColor : sheetGrey());
        text->setObjectName(u"portState"_s);
        if (up)
            text->setLayoutDirection(Qt::LeftToRight);
        first->addWidget(text);
    }
    column->addLayout(first);
    if (!port.description.isEmpty()) {
        QLabel* description = plainTextLabel(port.description, 11.5, 500, sheetGrey());
        description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(description);
    }
    if (port.state == u"up" && (port.rx || port.tx)) {
        auto* rates = new QWidget;
        rates->setObjectName(u"portRates"_s);
        rates->setLayoutDirection(Qt::LeftToRight);
        auto* line = new QHBoxLayout(rates);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        const auto rate = [&](Icon icon, const QColor& color, qint64 value) {
            auto* glyph = new IconLabel(icon, 13);
            glyph->setColor(color);
            line->addWidget(glyph);
            QLabel* text = portLatin(formatPortBitRate(value), 11.5, 700, c.text);
            text->setObjectName(icon == Icon::arrowDownward ? u"portRx"_s : u"portTx"_s);
            line->addWidget(text);
            line->addSpacing(8);
        };
        rate(Icon::arrowDownward, c.success, port.rx.value_or(0));
        rate(Icon::arrowUpward, c.accent, port.tx.value_or(0));
        line->addStretch(1);
        column->addWidget(rates);
    }
    if (!port.nb.isEmpty()) {
        // Left to right as a whole: the glyph stays beside the neighbour's name.
        auto* neighbourBox = new QWidget;
        neighbourBox->setLayoutDirection(Qt::LeftToRight);
        auto* neighbour = new QHBoxLayout(neighbourBox);
        neighbour->setContentsMargins(0, 0, 0, 0);
        neighbour->setSpacing(4);
        auto* glyph = new IconLabel(Icon::deviceHub, 13);
        glyph->setColor(sheetGrey());
        neighbour->addWidget(glyph);
        QLabel* text = portLatin(port.np.isEmpty() ? port.nb : port.nb + u" · "_s + port.np, 11.5, 700, c.text);
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        neighbour->addWidget(text, 1);
        column->addWidget(neighbourBox);
        if (!port.pl.isEmpty()) {
            QLabel* platform = portLatin(port.pl, 11, 500, sheetGrey());
            platform->setContentsMargins(17, 0, 0, 0);
            platform->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            column->addWidget(platform);
        }
    }
    if (port.errors > 0) {
        QLabel* errors = plainTextLabel(
            pickByLanguage(u"أخطاء: "_s, u"Errors: "_s) + QString::number(port.errors), 11.5, 700, c.amber);
        errors->setObjectName(u"portErrors"_s);
        column->addWidget(errors);
    }
    row->addLayout(column, 1);
    repaintOnThemeChange(this);
}

void PortRow::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_traffic ? style::withAlpha(c.accent, 0.6) : c.border, 0.8));
    p.setBrush(m_traffic ? style::withAlpha(c.accent, 0.07) : style::withAlpha(c.secondaryText, 0.04));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// --- sheet

SwitchPortsSheet::SwitchPortsSheet(
    QString title, QString deviceId, std::optional<DeviceStatus> status, DeviceWatchHooks hooks, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_deviceId(std::move(deviceId)), m_status(std::move(status))
{
    setObjectName(u"SwitchPortsSheet"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"portsScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(16, 10, 16, 18);
    scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false);
    outer->addWidget(scroll);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { rebuild(); });
    rebuild();
    QPointer<SwitchPortsSheet> self(this);
    m_watch = std::make_unique<DeviceStatusWatch>(m_deviceId, std::move(hooks), [self](const DeviceStatus& s) {
        if (self)
            self->onStatus(s);
    });
}

SwitchPortsSheet::~SwitchPortsSheet() = default;

void SwitchPortsSheet::setFilter(PortFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    rebuild();
}

void SwitchPortsSheet::onStatus(const DeviceStatus& status)
{
    m_status = status;
    m_loaded = true;
    rebuild();
}

void SwitchPortsSheet::rebuild()
{
    const AppColors& c = appColors();
    // A new page each time: nested rows go with the old one.
    discardLayoutItems(m_contentLayout);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    m_contentLayout->addWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QList<SwitchPort> all = m_status ? m_status->ports : QList<SwitchPort>{};
    const QList<SwitchPort> physical = physicalPorts(all);

    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    auto* badge = new IconLabel(Icon::lan, 20);
    badge->setColor(c.accent);
    badge->setFixedSize(38, 38);
    badge->setStyleSheet(
        u"background: %1; border-radius: 10px;"_s.arg(style::withAlpha(c.accent, 0.12).name(QColor::HexArgb)));
    headerRow->addWidget(badge, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* title = plainTextLabel(pickByLanguage(u"منافذ "_s + m_title, m_title + u" ports"_s), 15, 900, c.text);
    title->setObjectName(u"portsTitle"_s);
    // A Latin name stands at the sheet's start side too.
    title->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title);
    if (m_status && !m_status->model.isEmpty()) {
        QLabel* model = portLatin(m_status->model, 11.5, 600, sheetGrey());
        model->setObjectName(u"portsModel"_s);
        model->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        titles->addWidget(model);
    }
    headerRow->addLayout(titles, 1);
    auto* closeButton = new DeviceCloseButton(header);
    closeButton->setObjectName(u"portsClose"_s);
    connect(closeButton, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    headerRow->addWidget(closeButton, 0, Qt::AlignTop);
    column->addWidget(header);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    if (!physical.isEmpty()) {
        auto* chip = new DeviceChip(Icon::lan, u"%1/%2"_s.arg(upPorts(physical)).arg(physical.size()), c.success);
        chip->setObjectName(u"chip:ports"_s);
        chips->addWidget(chip);
    }
    if (m_status && m_status->cpu >= 0) {
        auto* chip
            = new DeviceChip(Icon::memory, u"CPU %1%"_s.arg(m_status->cpu), m_status->cpu >= 80 ? c.error : c.accent);
        chip->setObjectName(u"chip:cpu"_s);
        chips->addWidget(chip);
    }
    if (m_status && m_status->temp >= 0) {
        auto* chip
            = new DeviceChip(Icon::sensors, u"%1°C"_s.arg(m_status->temp), m_status->temp >= 60 ? c.error : c.amber);
        chip->setObjectName(u"chip:temp"_s);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    if (!m_loaded && all.isEmpty()) {
        auto* reading = new QWidget;
        reading->setObjectName(u"portsReading"_s);
        auto* line = new QHBoxLayout(reading);
        line->setContentsMargins(0, 24, 0, 24);
        line->addStretch(1);
        line->addWidget(new CircularSpinner(16, 2));
        line->addWidget(
            plainTextLabel(pickByLanguage(u"جارٍ قراءة المنافذ…"_s, u"Reading the ports…"_s), 13, 600, c.secondaryText));
        line->addStretch(1);
        column->addWidget(reading);
    } else if (!all.isEmpty()) {
        if (!physical.isEmpty())
            column->addWidget(new PortMap(physical));
        auto* filters = new QHBoxLayout;
        filters->setSpacing(6);
        const int up = upPorts(all);
        const std::tuple<PortFilter, QString, int> table[] = {
            {PortFilter::all, pickByLanguage(u"الكل"_s, u"All"_s), int(all.size())},
            {PortFilter::up, pickByLanguage(u"متصلة"_s, u"Up"_s), up},
            {PortFilter::down, pickByLanguage(u"غير متصلة"_s, u"Down"_s), int(all.size()) - up},
        };
        for (const auto& [value, label, count] : table) {
            auto* chip = new PortFilterChip(label + u"  "_s + QString::number(count), value == m_filter, page);
            chip->setObjectName(u"filter:"_s + QString::number(int(value)));
            connect(chip, &QAbstractButton::clicked, this, [this, value] {
                // Later: the chip goes with the rebuild it starts.
                QMetaObject::invokeMethod(
                    this, [this, value] { setFilter(value); }, Qt::QueuedConnection);
            });
            filters->addWidget(chip);
        }
        filters->addStretch(1);
        column->addLayout(filters);
        for (const SwitchPort& port : listedPorts(all, m_filter))
            column->addWidget(new PortRow(port));
    } else {
        auto* empty = new QWidget;
        empty->setObjectName(u"portsEmpty"_s);
        auto* v = new QVBoxLayout(empty);
        v->setContentsMargins(12, 24, 12, 24);
        v->setSpacing(8);
        auto* glyph = new IconLabel(Icon::warning, 30);
        glyph->setColor(c.amber);
        v->addWidget(glyph, 0, Qt::AlignHCenter);
        const QString message = !m_status->errorDetail.isEmpty()
            ? m_status->errorDetail
            : pickByLanguage(u"لم يُرسل السويتش قائمة منافذه. تأكد أن SNMP مفعّل فيه."_s,
                u"The switch sent no port list. Make sure SNMP is on."_s);
        QLabel* text = wrappedTextLabel(message, 13, 600, c.secondaryText);
        text->setObjectName(u"portsMessage"_s);
        text->setAlignment(Qt::AlignCenter);
        v->addWidget(text);
        column->addWidget(empty);
    }
    column->addStretch(1);
    relayoutRouteLater(this);
}

QCoro::Task<> showSwitchPortsSheet(
    QWidget* context, QString title, QString deviceId, std::optional<DeviceStatus> status, DeviceWatchHooks hooks)
{
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : QColor(0x1B, 0x1E, 0x27), 22);
    auto* sheet = new SwitchPortsSheet(std::move(title), std::move(deviceId), std::move(status), std::move(hooks));
    frame->setContent(sheet, sheet->findChild<QScrollArea*>(u"portsScroll"_s));
    frame->setExtent({0, 0.3, 0.88});
    auto showing = showModalBottomSheet(context, frame);
    co_await showing;
}

} // namespace orvex
