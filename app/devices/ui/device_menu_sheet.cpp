/*
 * Builds the sheet of actions for one device and turns the user's choice into a string. Each
 * option row and mute chip closes the route with its own result when clicked; the sheet itself
 * changes nothing about the device. Whether it offers muting or unmuting is settled once in the
 * constructor from the time passed in. showDeviceMenuSheet puts the sheet in a bottom frame, waits
 * for the route to close and hands the string on, so the caller carries out the action.
 */
#include "app/devices/ui/device_menu_sheet.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/subscribers/subscriber_format.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One option row: a tinted square with the glyph, the title and an optional grey subtitle.
class MenuOptionRow final : public QAbstractButton
{
public:
    MenuOptionRow(Icon icon, QColor color, QString title, QString subtitle, QWidget* parent)
        : QAbstractButton(parent), m_icon(icon), m_color(std::move(color)), m_subtitle(std::move(subtitle))
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        // Reads the member, since the parameter has been moved from by now. A subtitle needs the
        // taller row, where paintEvent splits the height in two.
        setFixedHeight(m_subtitle.isEmpty() ? 48 : 56);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            p.fillRect(rect(), style::withAlpha(m_color, 0.06));
        // Rectangles are written as for left to right and mirrored by visualRect. In a row 300
        // wide the square's x of 4 becomes 262 when right to left, and the text area's 50 becomes
        // 4, which keeps the gap of 12 between them.
        const QRect square = QStyle::visualRect(layoutDirection(), rect(), QRect(4, (height() - 34) / 2, 34, 34));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, 0.14));
        p.drawRoundedRect(square, 10, 10);
        paintIcon(p, square, m_icon, m_color, 18);
        const QRect textArea = QStyle::visualRect(layoutDirection(), rect(), QRect(50, 0, width() - 54, height()));
        const Qt::Alignment align
            = Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        p.setPen(c.text);
        p.setFont(appFont(13.5, 700));
        if (m_subtitle.isEmpty()) {
            p.drawText(textArea, align, text());
            return;
        }
        // With a height of 56 the title sits on the bottom of the band 0 to 32 and the subtitle
        // hangs from 30 down, so the two lines meet around the middle. Only the horizontal part of
        // align is kept, as each line sets its own vertical one.
        p.drawText(textArea.adjusted(0, 0, 0, -height() / 2 + 4), Qt::AlignBottom | (align & Qt::AlignHorizontal_Mask),
            text());
        p.setPen(c.secondaryText);
        p.setFont(appFont(11.5, 500));
        p.drawText(textArea.adjusted(0, height() / 2 + 2, 0, 0), Qt::AlignTop | (align & Qt::AlignHorizontal_Mask),
            m_subtitle);
    }

private:
    Icon m_icon;
    QColor m_color;
    QString m_subtitle;
};

// A mute choice: an amber chip.
class MuteChip final : public QAbstractButton
{
public:
    MuteChip(QString label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(32);
    }
    QSize sizeHint() const override
    {
        // Measured with the font paintEvent draws in, plus 14 of room on each side.
        return {int(QFontMetricsF(appFont(12.5, 800)).horizontalAdvance(text())) + 28, 32};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor amber = appColors().amber;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(style::withAlpha(amber, 0.35), 1));
        p.setBrush(style::withAlpha(amber, isDown() ? 0.2 : 0.12));
        // The radius of 16 is half the fixed height of 32, which makes the ends full half circles;
        // changing one means changing the other.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.setPen(amber);
        p.setFont(appFont(12.5, 800));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

QString muteEndText(qint64 mutedUntil, const QString& language)
{
    // Zero and negative values mean there is no end to show.
    if (mutedUntil < 1)
        return {};
    // Written in the computer's time zone with the seconds fixed to 00, so an end at 14:05:37 is
    // passed on as 14:05:00.
    const QString local = QDateTime::fromSecsSinceEpoch(mutedUntil).toLocalTime().toString(u"yyyy-MM-dd HH:mm:00"_s);
    return formatExpiryLabel(local, language);
}

DeviceMenuSheet::DeviceMenuSheet(
    const MonitoredDevice& device, const QString& language, qint64 nowSecs, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"DeviceMenuSheet"_s);
    setLayoutDirection(Qt::RightToLeft);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 10, 18, 22);
    column->setSpacing(4);
    column->addWidget(new SheetDragHandle(this), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    QLabel* title = plainTextLabel(device.title(), 15, 900, c.text, this);
    title->setObjectName(u"menuTitle"_s);
    column->addWidget(title);
    column->addSpacing(6);
    // Adds one row to the column. The helper refers to the constructor's locals and is used only
    // within it, but the click handler runs later and therefore copies the result string.
    const auto option
        = [&](Icon icon, const QColor& color, const char* key, const QString& subtitle, const QString& result) {
              auto* row = new MenuOptionRow(icon, color, appText(language, key), subtitle, this);
              row->setObjectName(u"option:"_s + result);
              connect(row, &QAbstractButton::clicked, this, [this, result] { closeRoute(this, QVariant(result)); });
              column->addWidget(row);
          };
    option(Icon::history, c.accent, "dm_history", {}, u"history"_s);
    // Exactly one of the two is offered: a single unmute row naming the end, or the heading with
    // the chips.
    if (device.isMuted(nowSecs)) {
        option(Icon::notificationsActive, c.success, "dm_unmute",
            appText(language, "dm_muted_until").replace(u"%s"_s, muteEndText(device.mutedUntil, language)),
            u"unmute"_s);
    } else {
        auto* heading = new QHBoxLayout;
        auto* bell = new IconLabel(Icon::notificationsOff, 16, this);
        bell->setColor(c.amber);
        heading->addWidget(bell);
        heading->addWidget(plainTextLabel(appText(language, "dm_mute_for"), 12.5, 800, c.text, this), 1);
        column->addSpacing(4);
        column->addLayout(heading);
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        // Durations in minutes, appended to the result as they stand: the 4 hour chip closes with
        // "mute:240" and the 7 day one with "mute:10080", being 7 times 1440. The caller has to
        // parse that number back.
        const std::pair<const char*, int> choices[]
            = {{"dm_mute_1h", 60}, {"dm_mute_4h", 240}, {"dm_mute_24h", 1440}, {"dm_mute_7d", 10080}};
        for (const auto& [key, minutes] : choices) {
            auto* chip = new MuteChip(appText(language, key), this);
            const QString result = u"mute:"_s + QString::number(minutes);
            chip->setObjectName(result);
            connect(chip, &QAbstractButton::clicked, this, [this, result] { closeRoute(this, QVariant(result)); });
            chips->addWidget(chip);
        }
        // Absorbs the spare width so the chips keep their own size at the start of the line.
        chips->addStretch(1);
        column->addLayout(chips);
        column->addSpacing(6);
    }
    option(Icon::tune, c.secondaryText, "dm_diagnostics", {}, u"diag"_s);
}

QCoro::Task<std::optional<QString>> showDeviceMenuSheet(
    QWidget* context, MonitoredDevice device, QString language, qint64 nowSecs)
{
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : QColor(0x1B, 0x1E, 0x27), 20);
    frame->setContent(new DeviceMenuSheet(device, language, nowSecs));
    auto showing = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await showing;
    // No result, or one that is not text, counts as dismissed, so the caller gets either a choice
    // or nothing.
    if (!result || !result->canConvert<QString>())
        co_return std::nullopt;
    co_return result->toString();
}

} // namespace orvex
