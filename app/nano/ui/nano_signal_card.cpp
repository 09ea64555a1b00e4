/*
 * Builds and paints the widgets that show one Nano reading: a framed section, label and value
 * rows, a signal meter, an SSID label, a coloured notice and a placeholder. The card's constructor
 * makes the lasting pieces once and then hands over to setReading, which can be called again for
 * later readings. That call updates the title, icon and live badge in place, but replaces the box
 * of rows and the MAC warning. Pieces are created without a parent and get one when a layout takes
 * them, so a piece that is never laid out would stay with its creator.
 */
#include "app/nano/ui/nano_signal_card.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/painters/paint_support.h"
#include "app/kit/status_indicators.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/nano/nano_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextOption>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Indexed by block position, from red at 0 to dark green at 5. The paint loop and both width sums
// of the meter also count six blocks, so the number can only change in all of these places
// together.
const QColor kMeterColors[6]
    = {QColor(0xDC3545), QColor(0xF4762E), QColor(0xFFC107), QColor(0xA8C923), QColor(0x28A745), QColor(0x1A7F37)};

// A grey bar in place of a value while the reading is awaited.
class SkeletonBar final : public QWidget
{
public:
    explicit SkeletonBar(int width) { setFixedSize(width, 10); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(appColors().secondaryText, 0.22));
        p.drawRoundedRect(QRectF(rect()), 5, 5);
    }
};

} // namespace

// The icon and title are kept as members because the setters change them later. `trailing` may be
// null, which leaves the header with the icon and title alone, but `body` is added unchecked and
// must exist. Both become children of this section once their layouts join the column, so the
// section deletes them.
NanoPanelSection::NanoPanelSection(const QString& title, Icon icon, QWidget* trailing, QWidget* body, QWidget* parent)
    : QFrame(parent)
{
    repaintOnThemeChange(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    header->setSpacing(8);
    m_icon = new IconLabel(icon, 18);
    m_icon->setColor(appColors().accent);
    header->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_title = wrappedTextLabel(title, 13, 700, appColors().text);
    m_title->setObjectName(u"sectionTitle"_s);
    // Caps the title at the height of two lines plus 2 px, so a long one cannot stretch the
    // header: a line spacing of 17 gives 36 px.
    m_title->setMaximumHeight(QFontMetrics(m_title->font()).lineSpacing() * 2 + 2);
    header->addWidget(m_title, 1);
    if (trailing)
        header->addWidget(trailing, 0, Qt::AlignVCenter);
    column->addLayout(header);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: %1;"_s.arg(appColors().border.name(QColor::HexArgb)));
    column->addWidget(divider);
    auto* bodyBox = new QVBoxLayout;
    bodyBox->setContentsMargins(12, 12, 12, 12);
    bodyBox->addWidget(body);
    column->addLayout(bodyBox);
}

void NanoPanelSection::setTitle(const QString& title)
{
    m_title->setText(title);
}

void NanoPanelSection::setIcon(Icon icon)
{
    m_icon->setIcon(icon);
}

QString NanoPanelSection::title() const
{
    return m_title->text();
}

void NanoPanelSection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint::strokedBox(p, rect(), appColors().card, appColors().border);
}

// The colour goes to the icon and the text here and is also kept, because paintEvent derives the
// frame and the fill from it. The icon is aligned to the top so that it stays beside the first
// line when the text wraps.
NanoStatusBadge::NanoStatusBadge(Icon icon, const QColor& color, const QString& text, QWidget* parent)
    : QFrame(parent), m_color(color)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto* iconLabel = new IconLabel(icon, 18);
    iconLabel->setColor(color);
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    auto* label = wrappedTextLabel(text, 12, 700, color);
    label->setObjectName(u"badgeText"_s);
    row->addWidget(label, 1);
}

void NanoStatusBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style::withAlpha(m_color, 0.32), 1));
    p.setBrush(style::withAlpha(m_color, 0.10));
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole frame inside the
    // widget: at a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

NanoInfoRow::NanoInfoRow(const QString& label, QWidget* value, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(10);
    auto* name = wrappedTextLabel(label, 12, 700, appColors().secondaryText);
    name->setObjectName(u"rowLabel"_s);
    // On the start side of the language even for a Latin label ("SNR").
    const bool rtl = textDirectionOf(languageCodeOf()) == Qt::RightToLeft;
    // AlignAbsolute stops Qt from mirroring left and right by the label's own layout direction, so
    // the side depends on the app's language alone.
    name->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    // The label takes all the spare width, while the value, without stretch, keeps to the width it
    // asks for.
    row->addWidget(name, 1);
    row->addWidget(value, 0, Qt::AlignVCenter);
}

// Only a truly empty value becomes a dash; one made of spaces is shown as it is. The row is
// returned without a parent and belongs to the caller until a layout adopts it, as happens in
// setReading.
QWidget* nanoTextRow(const QString& label, const QString& value)
{
    auto* text = plainTextLabel(value.isEmpty() ? u"-"_s : value, 13, 700, appColors().text);
    text->setObjectName(u"rowValue"_s);
    text->setLayoutDirection(Qt::LeftToRight);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    return new NanoInfoRow(label, text);
}

// The number and the lit blocks are both derived from the same text, once: there is no setter, so
// another signal needs another meter. A value of -58.4 is shown as "-58 dBm", while m_value keeps
// the fraction for valueColor.
NanoSignalMeter::NanoSignalMeter(const QString& signal, QWidget* parent)
    : QWidget(parent), m_value(firstNumberIn(signal)), m_lit(nanoMeterBlocks(signal))
{
    m_text = m_value ? QString::number(roundHalfAway(*m_value)) + u" dBm"_s : u"-"_s;
    setLayoutDirection(Qt::LeftToRight);
    repaintOnThemeChange(this);
}

// Judges the unrounded value: below -85 is the error colour, -75 and above is success, and the
// range between, with -85 itself, is amber. So -85.4 reads "-85 dBm" but already has the error
// colour.
QColor NanoSignalMeter::valueColor() const
{
    if (!m_value)
        return appColors().secondaryText;
    if (*m_value < -85)
        return appColors().error;
    if (*m_value >= -75)
        return appColors().success;
    return appColors().amber;
}

QSize NanoSignalMeter::sizeHint() const
{
    const QFontMetrics fm(appFont(13, 800));
    // Six blocks of 13, five gaps of 3, a gap of 8, the text, another gap of 8 and the dot's 10
    // make 119 px plus the text. paintEvent adds up the same sum with the same font, and the two
    // must change together.
    return {6 * 13 + 5 * 3 + 8 + fm.horizontalAdvance(m_text) + 8 + 10, std::max(18, fm.height())};
}

void NanoSignalMeter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal mid = height() / 2.0;
    // Laid out from the end side so that the row's value stays aligned to the end.
    const QFont font = appFont(13, 800);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(m_text);
    const qreal total = 6 * 13 + 5 * 3 + 8 + textWidth + 8 + 10;
    // With a width of 200 and a text of 50 px the total is 169, so drawing starts at 31. In a
    // widget narrower than the total this goes negative and the first blocks are clipped.
    qreal x = width() - total;
    for (int i = 0; i < 6; ++i) {
        QColor color = kMeterColors[i];
        // Unlit blocks are dimmed, not left out, so the scale keeps its full length: with four
        // lit, the blocks at 4 and 5 are faint.
        if (i >= m_lit)
            color.setAlphaF(0.18);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(x, mid - 4.5, 13, 9), 2.5, 2.5);
        x += 16;
    }
    // The loop has already stepped over a 3 px gap after the last block; 5 more make the 8 px that
    // the total counts.
    x += 5;
    p.setFont(font);
    p.setPen(valueColor());
    // "-58 dBm" reads left to right in both languages.
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute);
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    // The rectangle gets 1 px of slack against rounding, but x then moves on by the bare text
    // width, so the dot stays where the total puts it.
    p.drawText(QRectF(x, 0, textWidth + 1, height()), m_text, option);
    x += textWidth + 8;
    p.setPen(Qt::NoPen);
    const QColor green = appColors().success;
    p.setBrush(style::withAlpha(green, 0.25));
    // x is now 10 px short of the widget's right edge, so the halo of radius 5 around x + 5 ends
    // exactly there.
    p.drawEllipse(QPointF(x + 5, mid), 5, 5);
    p.setBrush(green);
    p.drawEllipse(QPointF(x + 5, mid), 3, 3);
}

NanoSsidLabel::NanoSsidLabel(const QString& ssid, const QString& apName, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Trailing alignment follows the label's direction, which is taken from the text itself: a
    // left-to-right name ends at the right edge, a right-to-left one at the left.
    const auto endAligned = [](QLabel* label, const QString& text) {
        const Qt::LayoutDirection direction = directionOfText(text);
        label->setLayoutDirection(direction);
        label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    };
    auto* name = wrappedTextLabel(ssid, 13, 800, appColors().accent);
    name->setObjectName(u"ssid"_s);
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 4 + 2);
    endAligned(name, ssid);
    column->addWidget(name);
    if (!apName.isEmpty() && apName != ssid) {
        auto* ap = wrappedTextLabel(apName, 11, 500, appColors().secondaryText);
        ap->setObjectName(u"apName"_s);
        ap->setMaximumHeight(QFontMetrics(ap->font()).lineSpacing() * 2 + 2);
        endAligned(ap, apName);
        column->addWidget(ap);
    }
}

// setReading uses the section, the badge and the rows host without checking them, so it has to
// come last here. The host stays in the section for good, and only the box inside it is exchanged.
NanoSignalCard::NanoSignalCard(const NanoReading& r, const QString& callerId, bool live, QWidget* parent)
    : QWidget(parent), m_badge(new NanoLiveBadge(live, r.age))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_rowsHost = new QWidget;
    auto* hostLayout = new QVBoxLayout(m_rowsHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    m_section = new NanoPanelSection(QString(), Icon::wifi, m_badge, m_rowsHost);
    column->addWidget(m_section);
    setReading(r, callerId, live);
}

void NanoSignalCard::setReading(const NanoReading& r, const QString& callerId, bool live)
{
    // Any status besides these three gets the offline title. The icon is chosen separately, by
    // isOnline().
    if (r.status == u"online"_s)
        m_section->setTitle(translate("online"));
    else if (r.status == u"auth_error"_s)
        m_section->setTitle(translate("nano_auth_failed"));
    else if (r.status == u"unsupported"_s)
        m_section->setTitle(translate("nano_unsupported"));
    else
        m_section->setTitle(translate("offline"));
    m_section->setIcon(r.isOnline() ? Icon::wifi : Icon::wifiOff);
    m_badge->setLive(live, r.age);

    // The rows are few and plain; they are laid out again for every reading.
    if (m_rowsBox) {
        // deleteLater keeps the old box alive until the event loop runs again. Hiding it first
        // takes it out of the layout at once, so old and new rows never show together.
        m_rowsBox->hide();
        m_rowsBox->deleteLater();
    }
    m_rows.clear();
    m_rowsBox = new QWidget;
    auto* rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Records the untranslated key along with the row, which keeps rowLabels() in display order
    // and independent of the language.
    const auto add = [&](const char* key, QWidget* row) {
        m_rows.append(QString::fromLatin1(key));
        rows->addWidget(row);
    };
    if (!r.ssid.isEmpty())
        add("nano_ssid", new NanoInfoRow(translate("nano_ssid"), new NanoSsidLabel(r.ssid, r.apName)));
    add("signal_strength", new NanoInfoRow(translate("signal_strength"), new NanoSignalMeter(r.signal)));
    add("noise_floor", nanoTextRow(translate("noise_floor"), formatNanoDbm(r.noiseFloor)));
    if (r.snrDb)
        add("snr", nanoTextRow(u"SNR"_s, QString::number(roundHalfAway(*r.snrDb)) + u" dB"_s));
    // The CCQ row is dropped only when its text is a dash and a capacity is known to take its
    // place. With "-" and no capacity the row stays.
    if (r.ccq.trimmed() != u"-"_s || !r.capacityMbps)
        add("transmit_ccq", nanoTextRow(translate("transmit_ccq"), formatNanoPercent(r.ccq)));
    if (r.capacityMbps)
        add("nano_capacity",
            nanoTextRow(translate("nano_capacity"), QString::number(roundHalfAway(*r.capacityMbps)) + u" Mbps"_s));
    add("tx_rx_rate",
        nanoTextRow(translate("tx_rx_rate"), formatNanoRate(r.txRate) + u" / "_s + formatNanoRate(r.rxRate)));
    add("eth", nanoTextRow(translate("eth"), nanoEtherText(r)));
    if (r.latency > 0)
        add("latency", nanoTextRow(translate("latency"), QString::number(r.latency) + u" ms"_s));
    const QString device = nanoDeviceText(r.model, r.firmware);
    if (!device.isEmpty())
        add("nano_device", nanoTextRow(translate("nano_device"), device));
    m_rowsHost->layout()->addWidget(m_rowsBox);

    if (m_warning) {
        m_warning->hide();
        m_warning->deleteLater();
        // Unlike the rows box, a new warning is not made on each call. Without this reset, a
        // reading whose MACs agree would leave the pointer on a widget about to be deleted, and
        // the next call would use it.
        m_warning = nullptr;
    }
    const auto mismatch = nanoMacMismatch(callerId, r.mac);
    m_macWarning = mismatch.has_value();
    if (mismatch) {
        m_warning = new NanoStatusBadge(Icon::warning, appColors().amber,
            translate("nano_mac_mismatch") + u"\n"_s + mismatch->first + u"\n"_s + mismatch->second);
        // layout() is the column made in the constructor, which already holds the section, so the
        // warning lands below it.
        layout()->addWidget(m_warning);
    }
}

NanoReadingSkeleton::NanoReadingSkeleton(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The same keys in the same order as setReading uses. Apart from the CCQ row, which it may
    // drop, it adds these rows for every reading, so little moves when the first one replaces the
    // bars.
    const std::pair<const char*, int> bars[]
        = {{"signal_strength", 120}, {"noise_floor", 56}, {"transmit_ccq", 44}, {"tx_rx_rate", 96}, {"eth", 64}};
    for (const auto& [key, width] : bars)
        rows->addWidget(new NanoInfoRow(translate(key), new SkeletonBar(width)));
    auto* spinner = new CircularSpinner(14, 1.8);
    column->addWidget(new NanoPanelSection(translate("nano_reading_now"), Icon::wifi, spinner, body));
}

} // namespace orvex
