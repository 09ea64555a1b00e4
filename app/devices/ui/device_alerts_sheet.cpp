/*
 * Builds the bottom sheet of the device alert settings and a second one that picks the offline
 * threshold. The settings live in the DeviceAlerts part of the session registry: the sheet finds
 * it through alerts(), shows its values in refresh() and sends changes through save(). A tap
 * doesn't move a switch by itself; the row reports the wanted value, and the switch follows when
 * DeviceAlerts signals a change and refresh() runs. The first show asks for the settings if none
 * are held. Row heights depend on the width their subtitles wrap at, and the sheet's height is
 * worked out from them.
 */
#include "app/devices/ui/device_alerts_sheet.h"

#include "app/base/detach.h"
#include "app/base/json.h"
#include "app/base/texts.h"
#include "app/devices/device_alerts.h"
#include "app/devices/ui/devices_routes.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/form_fields.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/net/session_registry.h"
#include "app/session/app_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Together with a 12 px gap these put the texts of a tap row and the start of a divider at 14 + 36
// + 12 = 62 px. The switch rows reserve the same tile and gap, so a change here moves them all.
constexpr int kTile = 36;
constexpr int kRowPadding = 14;

// Both sheets of this code hand this colour to their frames, so they look alike in either theme.
QColor sheetBackground()
{
    return appColors().light ? QColor(Qt::white) : QColor(0x1B, 0x1E, 0x27);
}

// WhatsApp's own green, the same in both themes.
QColor whatsappGreen()
{
    return QColor(0x25, 0xD3, 0x66);
}

// Fill and outline are the icon's own colour at 14% and 28%, so one colour sets the whole tile.
// The half-pixel inset keeps the 1 px outline inside the square.
void paintTile(QPainter& p, const QRect& square, Icon icon, const QColor& color)
{
    p.setPen(QPen(style::withAlpha(color, 0.28), 1));
    p.setBrush(style::withAlpha(color, 0.14));
    p.drawRoundedRect(QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    paintIcon(p, square, icon, color, 19);
}

// Computed as if left to right, then mirrored for the row's direction. In a row of 320 by 64 px
// the tile is at x 14, y 14; right to left it moves to x 320 - 14 - 36 = 270.
QRect tileRect(const QWidget* row)
{
    return QStyle::visualRect(
        row->layoutDirection(), row->rect(), QRect(kRowPadding, (row->height() - kTile) / 2, kTile, kTile));
}

// A tappable row with the tile, title and subtitle, and at its end a chevron or a pill with a text.
class AlertTapRow final : public QAbstractButton
{
public:
    // The title is kept as the button's text, which paintEvent() reads back.
    AlertTapRow(Icon icon, QColor color, const QString& title, const QString& subtitle, QWidget* parent)
        : QAbstractButton(parent), m_icon(icon), m_color(std::move(color)), m_subtitle(subtitle)
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(64);
    }
    // A pill narrows the room for the subtitle, which may then wrap to more lines. So the layout
    // has to ask for the height again; a repaint alone would leave the row too low.
    void setPill(const QString& pill)
    {
        m_pill = pill;
        updateGeometry();
        update();
    }
    QString pill() const { return m_pill; }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }
    bool hasHeightForWidth() const override { return true; }
    // Has to mirror the geometry of paintEvent(). At 320 px without a pill the subtitle gets 320 -
    // 62 - 14 - 28 = 216 px. The height is 10 px above and below, the title, a 2 px gap and the
    // wrapped subtitle: with an 18 px title and 30 px of subtitle that is 70, while 15 px of
    // subtitle give 55 and so the least, 64. The room never falls below 40 px, so a tiny or zero
    // width still gives a usable measure.
    int heightForWidth(int width) const override
    {
        const QFontMetrics title(appFont(13.5, 800));
        const QFontMetrics subtitle(appFont(11.5, 500));
        const int room = qMax(40, width - textStart() - kRowPadding - trailingWidth());
        const QRect wrapped = subtitle.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, m_subtitle);
        return qMax(64, 20 + title.height() + 2 + wrapped.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            p.fillRect(rect(), style::withAlpha(m_color, 0.06));
        paintTile(p, tileRect(this), m_icon, m_color);
        const int trailing = trailingWidth();
        QRect end;
        if (!m_pill.isEmpty()) {
            const QFont font = appFont(12, 900);
            // The other 8 px of the trailing width are the gap between the texts and the pill.
            const int w = trailing - 8;
            end = QStyle::visualRect(
                layoutDirection(), rect(), QRect(width() - kRowPadding - w, (height() - 26) / 2, w, 26));
            p.setPen(Qt::NoPen);
            p.setBrush(style::withAlpha(c.accent, 0.14));
            p.drawRoundedRect(end, 13, 13);
            p.setPen(c.accent);
            p.setFont(font);
            p.drawText(end, Qt::AlignCenter, m_pill);
        } else {
            // The 20 px chevron and an 8 px gap make up the 28 that trailingWidth() gives without
            // a pill.
            end = QStyle::visualRect(
                layoutDirection(), rect(), QRect(width() - kRowPadding - 20, (height() - 20) / 2, 20, 20));
            // The chevron points onward in the reading direction, so its picture is swapped and
            // not only its place.
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            paintIcon(p, end, rtl ? Icon::chevronLeft : Icon::chevronRight, c.secondaryText, 20);
        }
        const int start = textStart();
        // The end keeps clear the padding and the trailing width, the same amounts
        // heightForWidth() takes off; otherwise the subtitle would wrap differently from how it
        // was measured.
        const QRect texts = QStyle::visualRect(
            layoutDirection(), rect(), QRect(start, 10, width() - start - kRowPadding - trailing, height() - 20));
        const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        const QFont titleFont = appFont(13.5, 800);
        const QFont subtitleFont = appFont(11.5, 500);
        const int titleHeight = QFontMetrics(titleFont).height();
        p.setFont(titleFont);
        p.setPen(c.text);
        // Cuts the box to one title line at its top: of 44 px with an 18 px title, 26 are taken
        // off the bottom. The title has this line only, so it is elided, while the subtitle wraps
        // below it.
        p.drawText(texts.adjusted(0, 0, 0, -(texts.height() - titleHeight)), side | Qt::AlignVCenter,
            QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, texts.width()));
        p.setFont(subtitleFont);
        p.setPen(c.secondaryText);
        p.drawText(texts.adjusted(0, titleHeight + 2, 0, 0), side | Qt::AlignTop | Qt::TextWordWrap, m_subtitle);
    }

private:
    static int textStart() { return kRowPadding + kTile + 12; }
    // Shared by measuring and painting. A pill text 40 px wide gives 70: a pill of 62, which is 11
    // px on each side of the text, and the 8 px gap.
    int trailingWidth() const
    {
        if (m_pill.isEmpty())
            return 28;
        return int(QFontMetricsF(appFont(12, 900)).horizontalAdvance(m_pill)) + 30;
    }

    Icon m_icon;
    QColor m_color;
    QString m_subtitle;
    QString m_pill;
};

// The rows' card: rounded, outlined, in the card colour. Painted here rather than wrapped, so that
// the sheet measures the wrapped subtitles at its own width.
class AlertCard final : public QWidget
{
public:
    AlertCard() { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.card);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    }
};

// A thin divider that starts after the icon tiles.
QWidget* rowDivider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(false);
    line->setAttribute(Qt::WA_StyledBackground, false);
    // An event filter does the drawing, so the line needs no widget class of its own.
    struct Painter : QObject
    {
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Other events go on to the widget. A paint event is answered here and stopped by the
            // true below, so the widget's own paint handler doesn't run after it.
            if (event->type() != QEvent::Paint)
                return false;
            auto* w = static_cast<QWidget*>(watched);
            QPainter p(w);
            // In a row of 320 px the line is 258 px long, from x 62 to the end; right to left it
            // runs from x 0 and stops short of the tile.
            const QRect r = QStyle::visualRect(w->layoutDirection(), w->rect(),
                QRect(kRowPadding + kTile + 12, 0, w->width() - kRowPadding - kTile - 12, 1));
            p.fillRect(r, appColors().border);
            return true;
        }
    };
    // The line is the filter's parent, so the filter lives just as long as the line.
    line->installEventFilter(new Painter(line));
    return line;
}

// One radio row of the threshold choices.
class ThresholdChoiceRow final : public QAbstractButton
{
public:
    // The mark is fixed when the row is made: a tap closes the sheet with the row's value, so no
    // row has to change its mark.
    ThresholdChoiceRow(const QString& label, bool current, QWidget* parent)
        : QAbstractButton(parent), m_current(current)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
    }
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            p.fillRect(rect(), style::withAlpha(c.accent, 0.06));
        const QRect mark = QStyle::visualRect(layoutDirection(), rect(), QRect(8, (height() - 20) / 2, 20, 20));
        const QColor tone = m_current ? c.success : c.secondaryText;
        p.setPen(QPen(tone, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by half the 2 px pen, so the ring stays within its 20 px square. The dot of the
        // current choice is inset by 5 on each side, which makes it 10 px wide.
        p.drawEllipse(QRectF(mark).adjusted(1, 1, -1, -1));
        if (m_current) {
            p.setPen(Qt::NoPen);
            p.setBrush(tone);
            p.drawEllipse(QRectF(mark).adjusted(5, 5, -5, -5));
        }
        // The label starts 12 px past the mark, at 8 + 20 + 12 = 40, and ends 8 px before the row
        // does, hence the 48.
        const QRect label = QStyle::visualRect(layoutDirection(), rect(), QRect(40, 0, width() - 48, height()));
        p.setPen(c.text);
        p.setFont(appFont(13, 700));
        p.drawText(
            label, Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft), text());
    }

private:
    bool m_current;
};

} // namespace

// The texts and the switch are child widgets in a layout, so the row's height follows from the
// wrapped subtitle; only the tile is painted by the row.
AlertSwitchRow::AlertSwitchRow(Icon icon, QColor color, const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadding, 10, kRowPadding, 10);
    row->setSpacing(10);
    // Room for the painted tile; a spacing mirrors with the row, margins would not.
    row->addSpacing(kTile + 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const AppColors& c = appColors();
    QLabel* titleLabel = plainTextLabel(title, 13.5, 800, c.text, this);
    titleLabel->setObjectName(u"title"_s);
    texts->addWidget(titleLabel);
    m_subtitle = wrappedTextLabel(subtitle, 11.5, 500, c.secondaryText, this);
    m_subtitle->setObjectName(u"subtitle"_s);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_switch = new AppSwitch(this);
    // The row takes every tap, the switch shows the value.
    m_switch->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_switch->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // Presses on the texts go to the row too, so its whole surface acts as one button.
    for (QLabel* label : {titleLabel, m_subtitle})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon = icon;
    m_color = std::move(color);
    // Asks for the opposite of the value shown and leaves m_value as it is. The switch moves only
    // when the owner calls setValue(), so a change that isn't taken up leaves nothing to undo
    // here.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onChange)
            m_onChange(!m_value);
    });
    // A row starts disabled and stays so until it is given a handler.
    setOnChange({});
}

// Doesn't call the handler, so refresh() can write the held settings into the rows without sending
// them back.
void AlertSwitchRow::setValue(bool value)
{
    m_value = value;
    m_switch->setChecked(value);
}

void AlertSwitchRow::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
}

// An empty function disables the row and its switch and a real one enables them, so a row without
// a handler can't be tapped.
void AlertSwitchRow::setOnChange(std::function<void(bool)> onChange)
{
    m_onChange = std::move(onChange);
    const bool enabled = bool(m_onChange);
    setEnabled(enabled);
    m_switch->setEnabled(enabled);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// The texts and the switch are children and are drawn over this, so the press tint lies behind
// them.
void AlertSwitchRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.fillRect(rect(), style::withAlpha(m_color, 0.06));
    paintTile(p, tileRect(this), m_icon, m_color);
}

// The language is taken once, at opening; refresh() and the threshold sheet use the same one
// later, so the texts don't mix languages while the sheet is open.
DeviceAlertsSheet::DeviceAlertsSheet(AppController& controller, QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_language(LanguageScope::current().code())
{
    setObjectName(u"DeviceAlertsSheet"_s);
    // Also opened from the settings: it reads in the language's direction.
    setLayoutDirection(textDirectionOf(m_language));
    const AppColors& c = appColors();
    const auto text = [this](const char* key) { return appText(m_language, key); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 18);
    column->setSpacing(10);
    column->addWidget(new SheetDragHandle(this), 0, Qt::AlignHCenter);

    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    auto* tile = new IconLabel(Icon::notificationsActive, 18, this);
    tile->setColor(c.success);
    tile->setFixedSize(32, 32);
    header->addWidget(tile);
    header->addWidget(plainTextLabel(text("device_alerts_sheet_title"), 15, 900, c.text, this), 1);
    auto* close = new IconButton(Icon::close, 20, this);
    close->setObjectName(u"close"_s);
    close->setToolTip(text("close"));
    connect(close, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    header->addWidget(close);
    column->addWidget(m_header);

    // Made without a parent; the layout of the scrolled body takes it in further down.
    auto* rows = new AlertCard;
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 4, 0, 4);
    list->setSpacing(0);

    m_master = new AlertSwitchRow(
        Icon::sensors, c.success, text("device_alerts_master_title"), text("device_alerts_master_subtitle"), rows);
    m_master->setObjectName(u"master"_s);
    // The first argument of save() is the field name that goes into the change, so it is data and
    // not a label.
    m_master->setOnChange([this](bool value) { save("enabled", value); });
    list->addWidget(m_master);

    // Adds a row with a divider above it and notes both, so they hide together and no stray line
    // is left when the alerts are off.
    const auto dependent = [&](QWidget* row) {
        QWidget* line = rowDivider(rows);
        list->addWidget(line);
        list->addWidget(row);
        m_dependent << line << row;
    };
    m_whatsapp = new AlertSwitchRow(Icon::chat, whatsappGreen(), text("device_alerts_whatsapp_title"),
        text("device_alerts_whatsapp_subtitle"), rows);
    m_whatsapp->setObjectName(u"whatsapp"_s);
    m_whatsapp->setOnChange([this](bool value) { save("notify_via_whatsapp", value); });
    dependent(m_whatsapp);

    // Has no divider, as it continues the WhatsApp row. It is noted as dependent on the master
    // switch but needs WhatsApp on as well, which refresh() applies.
    m_phoneBox = new QWidget(rows);
    auto* phoneRow = new QHBoxLayout(m_phoneBox);
    phoneRow->setContentsMargins(kRowPadding, 4, kRowPadding, 10);
    m_phone = new DecoratedTextField(fieldDecoration(text("device_alerts_phone_label"), Icon::phone), m_phoneBox);
    m_phone->setObjectName(u"phone"_s);
    m_phone->setHint(u"07XXXXXXXXX"_s);
    // A phone number reads left to right, also in a right-to-left sheet.
    m_phone->setLayoutDirection(Qt::LeftToRight);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phoneRow->addWidget(m_phone);
    connect(m_phone->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Editing finishes on Return and also when the field loses focus, so this can run without
        // a change. While no settings are held the stored number counts as empty: a blank field
        // sends nothing, a typed number is sent.
        const QString phone = m_phone->text().trimmed();
        const DeviceAlerts* held = alerts();
        const QString stored = held && held->settings() ? held->settings()->whatsappPhone : QString();
        // Leaving the field unchanged sends nothing.
        if (phone != stored)
            save("whatsapp_phone", phone);
    });
    list->addWidget(m_phoneBox);
    m_dependent << m_phoneBox;

    // Gets no handler, so it stays disabled, and refresh() keeps its switch off.
    m_app = new AlertSwitchRow(
        Icon::notifications, c.accent, text("device_alerts_app_title"), text("device_alerts_app_unavailable"), rows);
    m_app->setObjectName(u"app"_s);
    dependent(m_app);

    auto* threshold = new AlertTapRow(
        Icon::timer, c.accent, text("device_alerts_threshold_title"), text("device_alerts_threshold_subtitle"), rows);
    threshold->setObjectName(u"threshold"_s);
    connect(threshold, &QAbstractButton::clicked, this, &DeviceAlertsSheet::chooseThreshold);
    // refresh() casts this member back to AlertTapRow to set the pill, so no other kind of widget
    // may be stored in it.
    m_threshold = threshold;
    dependent(threshold);

    m_recovery = new AlertSwitchRow(Icon::notificationsActive, c.amber, text("device_alerts_recovery_title"),
        text("device_alerts_recovery_subtitle"), rows);
    m_recovery->setObjectName(u"recovery"_s);
    m_recovery->setOnChange([this](bool value) { save("notify_on_recovery", value); });
    dependent(m_recovery);

    auto* devices = new AlertTapRow(
        Icon::devices, c.accent, text("device_alerts_picker_title"), text("device_alerts_picker_subtitle"), rows);
    devices->setObjectName(u"devices"_s);
    connect(devices, &QAbstractButton::clicked, this, [this] {
        // The page replaces the sheet; going back from it returns to where the sheet was opened.
        closeRoute(this);
        pushRegisteredPage(QString(devices_routes::monitoredDevices));
    });
    m_devices = devices;
    dependent(devices);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    m_body = body;
    body->setAutoFillBackground(false);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    // The wrapped subtitles' least height is that of their narrowest width: the scroll view sizes
    // the body by its height for the viewport's width instead.
    bodyColumn->setSizeConstraint(QLayout::SetNoConstraint);
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    bodyColumn->addWidget(rows);
    // Takes the spare height, so the card shrinks to its visible rows when the dependent ones are
    // hidden.
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // When the session has no such part, the sheet still opens and shows the default settings, but
    // follows no changes.
    if (DeviceAlerts* held = alerts()) {
        connect(held, &DeviceAlerts::changed, this, &DeviceAlertsSheet::refresh);
        if (held->settings())
            m_phone->setText(held->settings()->whatsappPhone);
    }
    // Notes the number already in the field, so the first refresh() finds nothing new to write
    // there.
    m_lastPhone = m_phone->text();
    refresh();
}

// Adds up the column from top to bottom, so a new item in the constructor's column must be added
// here too. With margins of 10 and 18 and two gaps of 10, the fixed part is 48 px plus the handle
// and the header. A width of 360 leaves the body 360 - 16 - 16 = 328 to wrap in. The larger of the
// two body heights counts, which also covers the -1 that Qt gives for a widget whose height
// doesn't depend on its width.
int DeviceAlertsSheet::heightForWidth(int width) const
{
    const QMargins m = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    const int inner = width - m.left() - m.right();
    return m.top() + SheetDragHandle::kHeight + spacing + m_header->sizeHint().height() + spacing
        + qMax(m_body->heightForWidth(inner), m_body->sizeHint().height()) + m.bottom();
}

// Looked up on every call instead of being kept. The result can be null, so callers test it first.
DeviceAlerts* DeviceAlertsSheet::alerts() const
{
    return m_controller ? m_controller->registry().part<DeviceAlerts>() : nullptr;
}

void DeviceAlertsSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loadAsked)
        return;
    // Set before the load is queued, so hiding and showing the sheet again doesn't ask twice.
    m_loadAsked = true;
    // Waits for the event loop, so the load starts after the show event is done. The conditions
    // are tested only then: the sheet may have been hidden, or the settings may have come
    // meanwhile. If the sheet is destroyed first, the timer does nothing.
    QTimer::singleShot(0, this, [this] {
        DeviceAlerts* held = alerts();
        if (held && isVisible() && !held->settings())
            detach(held->load());
    });
}

void DeviceAlertsSheet::refresh()
{
    const DeviceAlerts* held = alerts();
    // Until settings are held the rows show the defaults; the master's subtitle says so while a
    // first load runs. A later reload keeps the held values and shows no loading text.
    const DeviceAlertSettings shown = held && held->settings() ? *held->settings() : defaultDeviceAlertSettings;
    const bool loading = held && held->loading() && !held->settings();
    m_master->setValue(shown.enabled);
    m_master->setSubtitle(appText(m_language, loading ? "loading" : "device_alerts_master_subtitle"));
    for (QWidget* w : std::as_const(m_dependent))
        w->setVisible(shown.enabled);
    m_whatsapp->setValue(shown.notifyViaWhatsapp);
    // Must follow the loop above, which has just shown or hidden this box by the master switch
    // alone. With the alerts on and WhatsApp off, the loop shows it and this hides it again.
    m_phoneBox->setVisible(shown.enabled && shown.notifyViaWhatsapp);
    m_app->setValue(false);
    m_recovery->setValue(shown.notifyOnRecovery);
    // Rows came or went: the sheet takes its new height.
    if (ModalRoute* route = ModalRoute::of(this)) {
        // Waits for the event loop, when the changed visibility has reached the layouts. The route
        // is the timer's context, so nothing runs if it closes first.
        QTimer::singleShot(0, route, [route] { route->relayoutContent(); });
    }
    static_cast<AlertTapRow*>(m_threshold)->setPill(formatThresholdLabel(shown.offlineThresholdSec, m_language));

    // What the user types stays until the stored number itself changes.
    const QString phone = held && held->settings() ? held->settings()->whatsappPhone : QString();
    // Compared with the last stored number, not with the field. If a switch is changed while a new
    // number is half typed, the stored number is the same as before and the typed text stays.
    if (phone != m_lastPhone) {
        m_lastPhone = phone;
        QTimer::singleShot(0, this, [this, phone] {
            if (isVisible() && m_phone->text() != phone)
                m_phone->setText(phone);
        });
    }
}

// Sends a change of one field, leaving the others out. The variant's type decides the form: a bool
// stays a bool, a text becomes a JSON string, anything else is sent as a whole number, so a
// threshold of 300 goes out as 300. A value that is no number would turn into 0 there. Does
// nothing when there is no DeviceAlerts.
void DeviceAlertsSheet::save(const char* key, const QVariant& value)
{
    DeviceAlerts* held = alerts();
    if (!held)
        return;
    JsonObject change;
    if (value.typeId() == QMetaType::Bool)
        change[key] = value.toBool();
    else if (value.typeId() == QMetaType::QString)
        change[key] = jsonString(value.toString());
    else
        change[key] = value.toLongLong();
    // The task is handed to the coroutine below as a parameter and not captured: a lambda's
    // captures go with the temporary lambda at the end of the statement, while parameters live in
    // the coroutine's frame. That coroutine doesn't touch the sheet, so the toast can appear after
    // the sheet has closed.
    auto saving = held->save(std::move(change));
    // A refused change is back where it was; the backend says why.
    detach([](QCoro::Task<std::optional<QString>> task) -> QCoro::Task<> {
        const std::optional<QString> failure = co_await task;
        if (failure && !failure->isEmpty())
            showToast(*failure, ToastType::error);
    }(std::move(saving)));
}

// Opens the choice sheet with the value now in force, or the default while no settings are held.
void DeviceAlertsSheet::chooseThreshold()
{
    const DeviceAlerts* held = alerts();
    const qint64 current = held && held->settings() ? held->settings()->offlineThresholdSec
                                                    : defaultDeviceAlertSettings.offlineThresholdSec;
    // Guards against this sheet closing while the choice is open. It goes into the coroutine as a
    // parameter, for the same reason as in save().
    QPointer<DeviceAlertsSheet> self(this);
    auto choosing = showThresholdChoiceSheet(this, current, m_language);
    detach(
        [](QPointer<DeviceAlertsSheet> self, qint64 current, QCoro::Task<std::optional<qint64>> task) -> QCoro::Task<> {
            const std::optional<qint64> chosen = co_await task;
            // Sends nothing when the sheet is gone, when the choice was dismissed, or when the
            // current value was tapped again.
            if (self && chosen && *chosen != current)
                self->save("offline_threshold_sec", QVariant::fromValue<qlonglong>(*chosen));
        }(self, current, std::move(choosing)));
}

QWidget* deviceAlertsSheetFrame(AppController& controller)
{
    auto* frame = new BottomSheetFrame(sheetBackground(), 22);
    auto* sheet = new DeviceAlertsSheet(controller);
    // The frame is also given the sheet's scroll area, found as the first child of that type; a
    // second one placed before it in the sheet would be picked instead.
    frame->setContent(sheet, sheet->findChild<QScrollArea*>());
    frame->setExtent(SheetExtent{0, 0.3, 0.86});
    return frame;
}

// Gives the seconds chosen, or nothing when the sheet closes without a choice. The language comes
// by value, so the coroutine has its own copy.
QCoro::Task<std::optional<qint64>> showThresholdChoiceSheet(QWidget* context, qint64 current, QString language)
{
    const AppColors& c = appColors();
    auto* content = new QWidget;
    content->setObjectName(u"ThresholdChoiceSheet"_s);
    content->setLayoutDirection(textDirectionOf(language));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 10, 18, 20);
    column->setSpacing(2);
    auto* handle = new SheetDragHandle(content);
    handle->setFixedSize(40, 4);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(plainTextLabel(appText(language, "device_alerts_threshold_title"), 15, 800, c.text, content));
    column->addSpacing(6);
    // The row equal to the current value carries the mark; a current value that isn't among the
    // choices leaves every row unmarked.
    for (const qint64 seconds : kOfflineThresholdChoices) {
        auto* row = new ThresholdChoiceRow(formatThresholdLabel(seconds, language), seconds == current, content);
        row->setObjectName(u"choice:"_s + QString::number(seconds));
        // The tap closes the route with the seconds as its result, which the wait below receives.
        // The loop's value is captured by copy, so each row keeps its own.
        QObject::connect(row, &QAbstractButton::clicked, content,
            [content, seconds] { closeRoute(content, QVariant::fromValue<qlonglong>(seconds)); });
        column->addWidget(row);
    }
    auto* frame = new BottomSheetFrame(sheetBackground(), 18);
    frame->setContent(content);
    auto showing = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await showing;
    // A sheet closed without a tap on a row brings no number. It becomes an empty result here, so
    // it can't be mistaken for a threshold of 0.
    if (!result || !result->canConvert<qlonglong>())
        co_return std::nullopt;
    co_return result->toLongLong();
}

} // namespace orvex
