/*
 * Shows the clients of one device in a modal dialog that follows the device's status. The
 * constructor builds the fixed header and the scrolled body, fills them once from the status it
 * was given, then starts a DeviceStatusWatch. A status from the watch goes through onStatus() to
 * rebuild(), which makes the body anew with one ClientRow for each client. It then asks the route
 * for a new layout, since the dialog's height depends on the body. showConnectedClientsDialog()
 * opens the dialog and waits for it.
 */
#include "app/devices/ui/connected_clients_dialog.h"

#include "app/base/texts.h"
#include "app/devices/device_readings.h"
#include "app/devices/ui/device_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A text that reads left to right inside the right-to-left dialog.
QLabel* latinLabel(const QString& text, const QFont& font, const QColor& color)
{
    // Plain text keeps a value with tags in it from being read as markup. The label has no parent
    // yet: the layout it is added to hands it one.
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setLayoutDirection(Qt::LeftToRight);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A small rounded pill: text in a colour on that colour's faint tint.
class TintPill final : public QWidget
{
public:
    TintPill(QString text, QColor color, qreal alpha = 0.16) : m_text(std::move(text)), m_color(color), m_alpha(alpha)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Leaves 7 px on each side of the text: an advance of 21.3 gives 22 + 14 = 36 px. The font
        // has to be the one paintEvent() sets, or the width would be measured for another text
        // size.
        return {int(std::ceil(QFontMetricsF(appFont(11, 800)).horizontalAdvance(m_text))) + 14, 20};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, m_alpha));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setFont(appFont(11, 800));
        p.setPen(m_color);
        // A signal reads left to right: "-55", never "55-".
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_color;
    qreal m_alpha;
};

// The box sets its own direction, so the glyph stands to the left of its text even in the
// right-to-left dialog. Its layout makes the label a child of the box.
QWidget* glyphAndText(Icon icon, QLabel* text, const QColor& color)
{
    auto* box = new QWidget;
    box->setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    auto* glyph = new IconLabel(icon, 13);
    glyph->setColor(color);
    row->addWidget(glyph);
    row->addWidget(text);
    return box;
}

} // namespace

// A signal whose strength is unknown leaves the switch and gets the neutral text colour, so it
// reads neither as good nor as a warning.
QColor clientSignalColor(const QString& signal)
{
    const AppColors& c = appColors();
    switch (clientSignalStrength(signal)) {
    case SignalStrength::good:
        return c.success;
    case SignalStrength::fair:
        return c.amber;
    case SignalStrength::weak:
        return c.error;
    case SignalStrength::unknown:
        break;
    }
    return c.secondaryText;
}

ClientRow::ClientRow(const ConnectedClient& client, const QColor& signalColor, const QString& shortMac, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"clientRow"_s);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(5);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    // The first text that isn't empty wins: name, then address, then short MAC. With all three
    // empty the title is empty too.
    const QString title = !client.name.isEmpty() ? client.name : !client.ip.isEmpty() ? client.ip : shortMac;
    QLabel* name = plainTextLabel(title, 13, 800, c.text, this);
    name->setObjectName(u"clientTitle"_s);
    // With its width hint ignored, a long name can't widen the row. Name and address share what
    // the pill leaves, 5 parts to 4.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    first->addWidget(name, 5);
    // Without a name the address is already the title, so it isn't shown a second time.
    if (!client.name.isEmpty() && !client.ip.isEmpty()) {
        QLabel* ip = latinLabel(client.ip, deviceMonoFont(12, 600), c.accent);
        ip->setObjectName(u"clientIp"_s);
        ip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        first->addWidget(ip, 4);
    }
    if (!client.signal.isEmpty()) {
        auto* pill = new TintPill(client.signal, signalColor);
        pill->setObjectName(u"clientSignal"_s);
        first->addWidget(pill);
    }
    column->addLayout(first);
    // A client with none of these texts gets a row of one line only.
    if (!shortMac.isEmpty() || !client.txRate.isEmpty() || !client.rxRate.isEmpty() || !client.uptime.isEmpty()) {
        auto* second = new QHBoxLayout;
        second->setSpacing(10);
        if (!shortMac.isEmpty()) {
            QLabel* mac = latinLabel(shortMac, deviceMonoFont(11, 500), c.secondaryText);
            mac->setObjectName(u"clientMac"_s);
            second->addWidget(glyphAndText(Icon::settingsEthernet, mac, c.secondaryText));
        }
        if (!client.txRate.isEmpty())
            second->addWidget(
                glyphAndText(Icon::arrowUpward, latinLabel(client.txRate, appFont(11, 800), c.amber), c.amber));
        if (!client.rxRate.isEmpty())
            second->addWidget(
                glyphAndText(Icon::arrowDownward, latinLabel(client.rxRate, appFont(11, 800), c.success), c.success));
        // Pushes the uptime to the end of the line; without an uptime it still keeps the other
        // items together at the start.
        second->addStretch(1);
        if (!client.uptime.isEmpty()) {
            QLabel* uptime = latinLabel(client.uptime, appFont(11, 600), c.secondaryText);
            uptime->setObjectName(u"clientUptime"_s);
            second->addWidget(glyphAndText(Icon::accessTime, uptime, c.secondaryText));
        }
        column->addLayout(second);
    }
}

void ClientRow::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 0.8));
    p.setBrush(c.pageBackground);
    // Half a pixel in on each side keeps the thin outline within the widget, where its edges
    // aren't clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// The clock is kept by reference and must outlive the dialog. The first age counts from the
// opening, not from the moment the given status was measured.
ConnectedClientsDialog::ConnectedClientsDialog(QString title, QString deviceId, std::optional<DeviceStatus> status,
    DeviceWatchHooks hooks, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_title(std::move(title)),
      m_deviceId(std::move(deviceId)),
      m_status(std::move(status)),
      m_clock(clock),
      m_lastUpdate(clock.now())
{
    setObjectName(u"ConnectedClientsDialog"_s);
    setLayoutDirection(Qt::RightToLeft);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* icon = new IconLabel(Icon::people, 24, this);
    icon->setColor(c.accent);
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(plainTextLabel(translate("connected_clients"), 15, 800, c.text, this));
    // Starts empty, like the age label below; rebuild() writes both.
    m_count = plainTextLabel({}, 11.5, 800, c.onAccent, this);
    m_count->setObjectName(u"clientsCount"_s);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setAutoFillBackground(false);
    m_count->setStyleSheet(u"QLabel { background: %1; border-radius: 9px; padding: 1px 8px; }"_s.arg(c.accent.name()));
    first->addWidget(m_count);
    first->addStretch(1);
    lines->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    QLabel* name = plainTextLabel(m_title, 12, 600, c.secondaryText, this);
    name->setObjectName(u"clientsTitle"_s);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    second->addWidget(name, 1);
    auto* dot = new QWidget(this);
    dot->setFixedSize(7, 7);
    dot->setStyleSheet(u"background: %1; border-radius: 3px;"_s.arg(c.success.name()));
    second->addWidget(dot);
    m_age = latinLabel({}, appFont(11.5, 800), c.success);
    m_age->setObjectName(u"clientsAge"_s);
    second->addWidget(m_age);
    lines->addLayout(second);
    header->addLayout(lines, 1);
    auto* closeButton = new DeviceCloseButton(this);
    closeButton->setObjectName(u"clientsClose"_s);
    connect(closeButton, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    header->addWidget(closeButton, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    // Written with its alpha: the plain name of a colour drops it, and a translucent border would
    // turn solid.
    divider->setStyleSheet(u"background: %1;"_s.arg(c.border.name(QColor::HexArgb)));
    column->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"clientsScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, so the rows fit it and no sideways scrolling is
    // offered.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget;
    m_body->setAutoFillBackground(false);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(4);
    scroll->setWidget(m_body);
    // Needed again at this point: QScrollArea::setWidget() turns the fill on, which would cover
    // the background the dialog paints.
    m_body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // Runs after the labels and the body's layout exist, since it writes to them, and before the
    // watch, whose statuses replace this first view.
    rebuild();
    // The callback holds a guarded pointer, so a status that comes after the dialog is gone is
    // dropped.
    QPointer<ConnectedClientsDialog> self(this);
    m_watch = std::make_unique<DeviceStatusWatch>(m_deviceId, std::move(hooks), [self](const DeviceStatus& s) {
        if (self)
            self->onStatus(s);
    });
}

// The watch is declared last, so it is destroyed before the other members.
ConnectedClientsDialog::~ConnectedClientsDialog() = default;

// 112 px are added to the body's height for what surrounds it, and the sum is kept from 180 to
// 640. A body of 300 gives 412, one of 40 gives 152 and so 180, one of 600 gives 712 and so 640.
QSize ConnectedClientsDialog::sizeHint() const
{
    // The list takes the height it needs and scrolls beyond the dialog's limit.
    return {420, std::clamp(112 + m_body->sizeHint().height(), 180, 640)};
}

// A clock set back since the last status would make the age negative; it then reads "0s". After 12
// seconds it is "12s".
QString ConnectedClientsDialog::ageText() const
{
    return QString::number(std::max<qint64>(0, m_lastUpdate.secsTo(m_clock.now()))) + u's';
}

// The time is taken before rebuild(), which writes the age label from it. A status equal to the
// last one starts the age over as well.
void ConnectedClientsDialog::onStatus(const DeviceStatus& status)
{
    m_status = status;
    m_lastUpdate = m_clock.now();
    rebuild();
}

// Picks one of three views: a spinner while no status is known, a note for a status without
// clients, else the rows in the order reported. The count reads 0 in the first two, so only the
// body tells them apart.
void ConnectedClientsDialog::rebuild()
{
    const AppColors& c = appColors();
    m_count->setText(QString::number(m_status ? m_status->clientsList.size() : 0));
    m_age->setText(ageText());
    // Clears what the last call put in the body; without it the rows would pile up with every
    // status.
    discardLayoutItems(m_bodyLayout);
    if (!m_status) {
        auto* spinner = new CircularSpinner(26, 2.4);
        spinner->setObjectName(u"clientsLoading"_s);
        spinner->setColor(c.accent);
        m_bodyLayout->addSpacing(24);
        m_bodyLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (m_status->clientsList.isEmpty()) {
        auto* none = new QWidget;
        none->setObjectName(u"clientsNone"_s);
        auto* v = new QVBoxLayout(none);
        v->setContentsMargins(12, 24, 12, 12);
        v->setSpacing(8);
        auto* glyph = new IconLabel(Icon::portableWifiOff, 34);
        glyph->setColor(c.secondaryText);
        v->addWidget(glyph, 0, Qt::AlignHCenter);
        QLabel* text = wrappedTextLabel(translate("no_clients_found"), 13, 500, c.secondaryText);
        QFont italic = text->font();
        italic.setItalic(true);
        text->setFont(italic);
        text->setAlignment(Qt::AlignCenter);
        v->addWidget(text);
        m_bodyLayout->addWidget(none);
    } else {
        for (const ConnectedClient& client : m_status->clientsList)
            m_bodyLayout->addWidget(
                new ClientRow(client, clientSignalColor(client.signal), formatClientMac(client.mac)));
    }
    // Takes the spare height, so a short list stays at the top instead of spreading out.
    m_bodyLayout->addStretch(1);
    // The body's height may have changed and sizeHint() with it, so the route has to size the
    // dialog again.
    relayoutRouteLater(this);
}

// Fills only the rounded shape and leaves the corners unpainted. The viewport and the body have
// their fill off, so this colour shows behind the rows.
void ConnectedClientsDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
    p.fillPath(shape, appColors().light ? QColor(Qt::white) : QColor(0x1B, 0x1E, 0x27));
}

// The texts, the status and the hooks come by value, so the coroutine holds its own and doesn't
// depend on the caller's variables across the wait.
QCoro::Task<> showConnectedClientsDialog(
    QWidget* context, QString title, QString deviceId, std::optional<DeviceStatus> status, DeviceWatchHooks hooks)
{
    auto* dialog
        = new ConnectedClientsDialog(std::move(title), std::move(deviceId), std::move(status), std::move(hooks));
    // The dialog hints at 420 px; this look lets it grow to 580 at most.
    ModalLook look;
    look.maxWidth = 580;
    look.margin = 12;
    auto showing = showAppDialog(context, dialog, true, look);
    co_await showing;
}

} // namespace orvex
