/*
 * Draws the small widgets that device cards and views are put together from: chips, the picture
 * with its status dot, the status line, the TX/RX panel, the icon buttons and the address link.
 * Setters store plain values and ask Qt for a repaint or a new layout, and the paint methods read
 * those values back. Much of the drawing goes through paintCached under a key string, so a value
 * that changes the look has to be part of the key, or an older picture would be shown for it.
 * Colours taken from appColors() follow the theme in force when they are read.
 */
#include "app/devices/ui/device_pieces.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/devices/device_models.h"
#include "app/devices/device_texts.h"
#include "app/devices/ui/device_picture.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/cached_paint.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_openers.h"
#include "app/kit/status_indicators.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace orvex {

// The type is lowered first, so "MikroTik" and "mikrotik" give the same colour, but the rest must
// match exactly: an empty or unlisted type ends in amber. Three of the results come from the
// theme, as does the amber, so a caller that keeps the colour holds on to the theme it was read
// under.
QColor deviceTypeColor(const QString& type)
{
    const AppColors& c = appColors();
    const QString t = type.toLower();
    if (t == u"mikrotik" || t == u"mimosa")
        return c.accent;
    if (t == u"ubnt")
        return c.success;
    if (t == u"ruijie")
        return c.error;
    if (t == u"tplink")
        return QColor(0x4A, 0xCB, 0xD6);
    if (t == u"cisco")
        return QColor(0x04, 0x9F, 0xD9);
    return c.amber;
}

// Groups the brands differently from deviceTypeColor: Mimosa shares its colour with MikroTik but
// its glyph with TP-Link. A new brand therefore needs an entry in both functions, or one of them
// gives its fallback.
Icon brandGlyphFor(const QString& type)
{
    const QString t = type.toLower();
    if (t == u"mikrotik")
        return Icon::router;
    if (t == u"ubnt")
        return Icon::settingsInputAntenna;
    if (t == u"mimosa" || t == u"tplink")
        return Icon::wifiTethering;
    if (t == u"ruijie" || t == u"cisco")
        return Icon::deviceHub;
    return Icon::cellTower;
}

// --- chip

DeviceChip::DeviceChip(Icon icon, QString text, QColor color, Size size, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_text(std::move(text)), m_color(std::move(color)), m_size(size)
{
    // Maximum lets a layout squeeze the chip below its hint but not stretch it, so the tint stays
    // close around the text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void DeviceChip::setText(const QString& text)
{
    // The same text again costs neither a layout pass nor a repaint.
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void DeviceChip::setColor(const QColor& color)
{
    // The colour has no part in sizeHint(), so a repaint is enough here.
    m_color = color;
    update();
}

void DeviceChip::setGlyphShown(bool shown)
{
    m_glyph = shown;
    updateGeometry();
}

QSize DeviceChip::sizeHint() const
{
    // The width is the text, the glyph with its gap, and 14 for the sides. A mini chip with a
    // glyph and a text 30.2 wide gives 30.2 + 15 + 14 = 59.2, rounded up to 60, at height 20. The
    // font and the glyph step must stay equal to those in paintEvent, or the text would be cut or
    // float in spare room.
    const qreal px = m_size == Size::mini ? 10 : 11.5;
    const QFontMetricsF fm(appFont(px, 800));
    const qreal glyph = m_glyph ? px + 5 : 0;
    return {int(std::ceil(fm.horizontalAdvance(m_text) + glyph + 14)), m_size == Size::mini ? 20 : 24};
}

QSize DeviceChip::minimumSizeHint() const
{
    // Lets a long chip shrink to 44 px in a tight row, where paintEvent elides its text; a chip
    // already narrower than that keeps its full width.
    return {std::min(sizeHint().width(), 44), sizeHint().height()};
}

void DeviceChip::paintEvent(QPaintEvent*)
{
    // The same chip on many cards (a rate, a read method) is drawn once.
    QPainter painter(this);
    // The glyph's field stays empty when the glyph is hidden, so such chips share a picture
    // whatever icon they were built with.
    const QString key = u"chip|"_s + QString::number(m_color.rgba(), 16) + u'|' + QString::number(int(m_size)) + u'|'
        + (m_glyph ? QString::number(int(m_icon)) : QString()) + u'|' + m_text;
    paintCached(painter, QPointF(0, 0), size(), devicePixelRatioF(), key, [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(style::withAlpha(m_color, 0.3), 0.8));
        p.setBrush(style::withAlpha(m_color, 0.12));
        p.drawRoundedRect(box, 8, 8);
        const qreal px = m_size == Size::mini ? 10 : 11.5;
        // Left to right whatever the layout: rates, ports and names read that way.
        qreal x = 7;
        if (m_glyph) {
            paintIcon(p, QRectF(x, (height() - px - 2) / 2.0, px + 2, px + 2), m_icon, m_color, px + 1);
            // Matches the px + 5 that sizeHint() adds for the glyph. In the 60 px mini chip the
            // text starts at 22 and has 60 - 22 - 6 = 32 px, enough for its 30.2.
            x += px + 5;
        }
        p.setFont(appFont(px, 800));
        p.setPen(m_color);
        const QFontMetricsF fm(p.font());
        const QRectF textBox(x, 0, width() - x - 6, height());
        p.drawText(
            textBox, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(m_text, Qt::ElideRight, textBox.width() + 0.5));
    });
}

void DeviceChip::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap counts when the left button is let go over the chip, so sliding off before the release
    // cancels it. Without an action the event goes to QWidget, which ignores it, and Qt then
    // offers it to the parent, so a plain chip doesn't swallow a click meant for its card.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// --- avatar

DeviceAvatar::DeviceAvatar(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    // As a child widget the dot is painted after the avatar and so lies over the picture; this
    // widget owns it.
    m_dot = new StatusDot({}, false, this);
    repaintOnThemeChange(this);
}

void DeviceAvatar::setDevice(const MonitoredDevice& device, const DeviceStatus* status)
{
    // Resolutions are kept for the run: a known list draws at once.
    const ResolvedDeviceIcon icon = deviceIconResolver().resolve(deviceIconCandidates(device, status));
    // The picture is repainted for a new type or path alone. The dot below is told its status in
    // both cases, since the status changes far more often than the look; a null status gives it an
    // empty string and no instability.
    if (device.type != m_type || icon.path != m_picture) {
        m_type = device.type;
        m_picture = icon.path;
        m_pictureIsSvg = icon.isSvg;
        update();
    }
    m_dot->setStatus(status ? status->status : QString(), status && status->isUnstable());
}

void DeviceAvatar::setDevice(const QString& type, const DeviceStatus* status)
{
    // Dropping the path is what makes paintEvent fall back to the glyph. m_pictureIsSvg may keep
    // its old value, because it is read just when a path is set.
    if (type != m_type || m_picture) {
        m_type = type;
        m_picture.reset();
        update();
    }
    m_dot->setStatus(status ? status->status : QString(), status && status->isUnstable());
}

void DeviceAvatar::resizeEvent(QResizeEvent*)
{
    const QSize dot = m_dot->sizeHint();
    // Puts the dot 4 px in from the right and bottom edges, then mirrors it for right to left.
    // With an avatar of 84 and a dot of 14, x is 84 - 14 - 4 = 66, or 4 when mirrored.
    const QRect corner(width() - dot.width() - 4, height() - dot.height() - 4, dot.width(), dot.height());
    m_dot->setGeometry(QStyle::visualRect(layoutDirection(), rect(), corner));
}

void DeviceAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor color = deviceTypeColor(m_type);
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    // At the default size of 84 the tinted ground is 76 px wide and leaves a 60 px square for the
    // picture. A picture that can't be read comes back null and is treated like a missing one: the
    // glyph is drawn.
    const QRectF inner = box.adjusted(8, 8, -8, -8);
    const QPixmap picture = m_picture
        ? devicePicturePixmap(*m_picture, m_pictureIsSvg, inner.size().toSize(), devicePixelRatioF())
        : QPixmap();
    // The ground with its picture is drawn once a look: the status dot over it repaints often.
    const QString key = u"avatar|"_s + QString::number(color.rgba(), 16) + u'|'
        + (picture.isNull() ? u"glyph:"_s + m_type : QString::number(picture.cacheKey()));
    // The lambda holds the locals by reference, so it must run before this method returns.
    paintCached(painter, QPointF(0, 0), size(), devicePixelRatioF(), key, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(style::withAlpha(color, 0.25), 1));
        p.setBrush(style::withAlpha(color, 0.09));
        p.drawRoundedRect(box, 20, 20);
        if (!picture.isNull()) {
            // The size is in logical pixels, so the picture is centred correctly at a pixel ratio
            // of 2 as well.
            const QSizeF shown = picture.deviceIndependentSize();
            p.drawPixmap(
                QPointF(inner.center().x() - shown.width() / 2, inner.center().y() - shown.height() / 2), picture);
            return;
        }
        paintIcon(p, box, brandGlyphFor(m_type), color, box.height() * 0.5);
    });
}

// --- status line

DeviceStatusLine::DeviceStatusLine(bool centred, QWidget* parent) : QWidget(parent), m_centred(centred)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Turns a reading into text, colour and icon. A missing or pending status is tested first, so its
// other fields aren't read; after that anything but "offline" counts as online. The loss is filled
// for an unstable online device and stays empty otherwise, which also clears one left by an
// earlier reading.
void DeviceStatusLine::setStatus(
    const DeviceStatus* status, const QString& type, const QString& language, qint64 nowSecs)
{
    const AppColors& c = appColors();
    QString main;
    QString loss;
    if (!status || status->isPending()) {
        main = appText(language, "dm_checking");
        m_color = c.accent;
        m_icon = Icon::hourglassEmpty;
    } else if (status->status == u"offline") {
        m_color = c.error;
        m_icon = Icon::cloudOff;
        // The duration needs a start that is set and lies before now; with a zero or future start
        // the plain offline text is used. Both times are in seconds: since 1000 and now 8200 give
        // 7200 / 60 = 120 minutes to put into words.
        if (status->since > 0 && status->since < nowSecs)
            main = appText(language, "dm_offline_since")
                       .replace(u"%s"_s, formatMinutesAsWords((nowSecs - status->since) / 60, language == u"ar"));
        else
            main = appText(language, "dm_offline");
    } else {
        m_color = c.success;
        m_icon = type.toLower() == u"mimosa" ? Icon::wifiTethering : Icon::checkCircle;
        main = uptimeText(*status, language);
        if (status->isUnstable())
            loss = appText(language, "dm_loss").replace(u"%s"_s, QString::number(status->loss));
    }
    // Taken before the members are overwritten, as is the comparison below; moving the assignments
    // up would make each reading look unchanged.
    const bool wasShown = !m_main.isEmpty() || !m_loss.isEmpty();
    // A reading that says the same repaints nothing.
    const bool same = main == m_main && loss == m_loss && m_color == m_shownColor && m_icon == m_shownIcon;
    m_main = main;
    m_loss = loss;
    m_shownColor = m_color;
    m_shownIcon = m_icon;
    const bool shown = !m_main.isEmpty() || !m_loss.isEmpty();
    // The second test also corrects a hidden flag that disagrees with the text although the text's
    // presence didn't change.
    if (shown != wasShown || isHidden() == shown)
        setVisible(shown);
    if (!same)
        update();
}

QSize DeviceStatusLine::sizeHint() const
{
    // A constant hint keeps the layout still when the wording changes; a longer text is elided in
    // paintLine instead of widening the line.
    return {160, 18};
}

void DeviceStatusLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Many cards say the same ("online for a day"): each saying is laid out and drawn once.
    const QString key = u"statusLine|"_s + m_main + u'|' + m_loss + u'|' + QString::number(m_color.rgba(), 16) + u'|'
        + QString::number(int(m_icon)) + u'|' + QString::number(appColors().amber.rgba(), 16)
        + (rtl ? u"|r"_s : u"|l"_s) + (m_centred ? u"c"_s : u""_s);
    paintCached(
        painter, QPointF(0, 0), size(), devicePixelRatioF(), key, [this, rtl](QPainter& p) { paintLine(p, rtl); });
}

// Lays out the main part and the loss from left to right, then mirrors each piece for right to
// left. With a width of 160 and parts of 80 and 44, the total with the 6 px gap is 130, so a
// centred line starts at 15: main covers 15 to 95, loss 101 to 145. Mirrored, main covers 65 to
// 145 and loss 15 to 59.
void DeviceStatusLine::paintLine(QPainter& p, bool rtl) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = appFont(10.5, 700);
    const QFontMetricsF fm(font);
    // The 14 is the 12 px icon and a 2 px gap, and returns as the inset of textBox.
    const qreal mainW = m_main.isEmpty() ? 0 : 14 + fm.horizontalAdvance(m_main);
    const qreal lossW = m_loss.isEmpty() ? 0 : 14 + fm.horizontalAdvance(m_loss);
    const qreal gap = mainW > 0 && lossW > 0 ? 6 : 0;
    const qreal total = std::min<qreal>(width(), mainW + gap + lossW);
    qreal x = m_centred ? (width() - total) / 2 : 0;
    p.setFont(font);
    const auto part = [&](Icon icon, const QString& text, const QColor& color, qreal w) {
        // The main part takes its room first, so in a narrow line the loss is the first to be
        // shortened.
        const qreal fitted = std::min<qreal>(w, width() - x);
        const QRectF piece(x, 0, fitted, height());
        const QRectF shown = rtl ? QRectF(width() - piece.right(), 0, piece.width(), height()) : piece;
        const QRectF iconBox = rtl ? QRectF(shown.right() - 12, (height() - 12) / 2.0, 12, 12)
                                   : QRectF(shown.left(), (height() - 12) / 2.0, 12, 12);
        const QRectF textBox = rtl ? shown.adjusted(0, 0, -14, 0) : shown.adjusted(14, 0, 0, 0);
        paintIcon(p, iconBox, icon, color, 12);
        p.setPen(color);
        // The text box is just as wide as the measured text, so the extra half pixel keeps a
        // rounding error from eliding a text that fits.
        p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
            fm.elidedText(text, Qt::ElideRight, textBox.width() + 0.5));
        x += fitted;
    };
    if (mainW > 0)
        part(m_icon, m_main, m_color, mainW);
    x += gap;
    if (lossW > 0)
        part(Icon::warning, m_loss, appColors().amber, lossW);
}

// --- TX/RX panel

TxRxPanel::TxRxPanel(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(62);
    auto* spinner = new CircularSpinner(18, 2.2, this);
    m_spinner = spinner;
    m_spinner->hide();
    repaintOnThemeChange(this);
}

void TxRxPanel::setReading(const DeviceStatus* status, bool loading)
{
    // The spinner stands for a first load; once a status exists, a refresh leaves the old rates in
    // view. With neither a status nor a load under way, both rates show the dash.
    m_spinning = loading && !status;
    m_tx = status && !status->tx.isEmpty() ? status->tx : u"—"_s;
    m_rx = status && !status->rx.isEmpty() ? status->rx : u"—"_s;
    m_spinner->setVisible(m_spinning);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    update();
}

void TxRxPanel::paintEvent(QPaintEvent*)
{
    if (m_spinning) {
        // The panel may have been resized since setReading placed the spinner, so it is centred
        // again. The return leaves out the frame and the rates while it turns.
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
        return;
    }
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 4.5, -0.5, -0.5);
    p.setPen(QPen(c.border, 0.8));
    p.setBrush(c.pageBackground);
    p.drawRoundedRect(box, 12, 12);
    p.drawLine(QPointF(box.center().x(), box.top() + 8), QPointF(box.center().x(), box.bottom() - 8));
    // Splits a half into label and value. In the 62 px panel the box runs from 4.5 to 61.5: the
    // label is centred between 10.5 and 33, the value between 29 and 57.5. The value starts 4 px
    // above the middle to give its larger font room, and is elided when wider than the half less 8
    // px.
    const auto cell = [&](QRectF area, const QString& label, const QString& value, const QColor& color) {
        p.setFont(appFont(10, 700));
        p.setPen(c.secondaryText);
        p.drawText(area.adjusted(0, 6, 0, -area.height() / 2), Qt::AlignCenter, label);
        p.setFont(appFont(15, 900));
        p.setPen(color);
        const QFontMetricsF fm(p.font());
        p.drawText(area.adjusted(4, area.height() / 2 - 4, -4, -4), Qt::AlignCenter,
            fm.elidedText(value, Qt::ElideRight, area.width() - 8));
    };
    QRectF left(box.left(), box.top(), box.width() / 2, box.height());
    QRectF right(box.center().x(), box.top(), box.width() / 2, box.height());
    // TX stands at the start: the right half in a right-to-left layout.
    if (layoutDirection() == Qt::RightToLeft)
        std::swap(left, right);
    cell(left, u"TX ↑"_s, m_tx, c.amber);
    cell(right, u"RX ↓"_s, m_rx, c.success);
}

// --- icon button

CardIconButton::CardIconButton(
    Icon icon, QColor color, QString tooltip, std::function<void()> onTap, int box, int glyph, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(std::move(color)), m_onTap(std::move(onTap)), m_box(box), m_glyph(glyph)
{
    setFixedSize(box, box);
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
}

void CardIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The box size isn't in the key because size() is handed to paintCached beside it.
    const QString key = u"cardButton|"_s + QString::number(m_color.rgba(), 16) + u'|' + QString::number(int(m_icon))
        + u'|' + QString::number(m_glyph);
    paintCached(painter, QPointF(0, 0), size(), devicePixelRatioF(), key, [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(style::withAlpha(m_color, 0.25), 0.9));
        p.setBrush(style::withAlpha(m_color, 0.10));
        p.drawRoundedRect(box, 7, 7);
        paintIcon(p, box, m_icon, m_color, m_glyph);
    });
}

void CardIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Unlike DeviceChip, this accepts a left click even without an action, so a click on the
    // button isn't passed on to the card beneath.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        if (m_onTap)
            m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// --- address

namespace {

// A label that is either a link or an inert dash. The choice is made in the constructor and rests
// on m_address, which doesn't change afterwards, so a new address needs a new label.
class AddressLink final : public CachedTextLabel
{
public:
    explicit AddressLink(const QString& address, QWidget* parent) : CachedTextLabel(parent), m_address(address)
    {
        // Plain text keeps characters such as "<" in an address from being read as markup, and the
        // fixed direction keeps its parts in order in a right-to-left layout.
        setTextFormat(Qt::PlainText);
        setLayoutDirection(Qt::LeftToRight);
        QFont font = appFont(11, 700);
        font.setFamily(u"monospace"_s);
        if (address.isEmpty()) {
            setText(u"—"_s);
            setFont(font);
            setInk(appColors().secondaryText);
            return;
        }
        font.setUnderline(true);
        setFont(font);
        setText(address);
        setInk(appColors().accent);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_address.isEmpty() || event->button() != Qt::LeftButton) {
            QLabel::mouseReleaseEvent(event);
            return;
        }
        event->accept();
        detach(openExternalPage(this, u"http://"_s + m_address));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // QLabel would let the press of a plain text go on to the parent, so a click on the link
        // would also press the card around it. Accepting it here stops that; the empty dash lets
        // it pass.
        if (m_address.isEmpty())
            QLabel::mousePressEvent(event);
        else
            event->accept();
    }

private:
    // Through the palette rather than a style sheet, which would paint it as a styled label each time.
    void setInk(const QColor& color)
    {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, color);
        setPalette(pal);
    }

    QString m_address;
};

} // namespace

// The label belongs to the parent; with a null parent the caller has to delete it.
QLabel* deviceAddressLink(const QString& address, QWidget* parent)
{
    return new AddressLink(address, parent);
}

} // namespace orvex

namespace orvex {

QFont deviceMonoFont(qreal pixelSize, int weight)
{
    QFont f(u"monospace"_s);
    // The hint lets Qt choose another fixed-width face where the system knows no family of that
    // name.
    f.setStyleHint(QFont::Monospace);
    // Qt refuses a pixel size of zero or less, so a tiny value such as 0.4, which rounds to 0, is
    // raised to 1; 11.5 becomes 12.
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

DeviceCloseButton::DeviceCloseButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
    setToolTip(translate("close"));
}

void DeviceCloseButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    // The disc marks hover and press alike; the cross is drawn over it in either state.
    if (isDown() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.secondaryText, 0.12));
        p.drawEllipse(QRectF(rect()));
    }
    paintIcon(p, QRectF(rect()), Icon::close, c.secondaryText, 20);
}

// Queues the work behind the events already posted, so the new rows have been handled when it
// runs. The content is the call's context object and is held by a QPointer as well, so nothing
// happens if it is destroyed first.
void relayoutRouteLater(QWidget* content)
{
    QMetaObject::invokeMethod(
        content,
        [guard = QPointer<QWidget>(content)] {
            if (!guard)
                return;
            // The cached size hint must be dropped before the route measures its content, or it
            // would place itself by the old height. Content outside a modal route gets no more
            // than this.
            guard->updateGeometry();
            if (ModalRoute* route = ModalRoute::of(guard))
                route->relayoutContent();
        },
        Qt::QueuedConnection);
}

} // namespace orvex
