/*
 * Draws the WhatsApp screens' buttons, cards, notes and QR panel, and turns a QR data URI into an
 * image or a shared file. The custom paint code works out colours and positions anew at each
 * paint, so setters mostly store a value and ask for a repaint. Positions are computed left to
 * right and then mirrored through QStyle::visualRect for right-to-left layouts. The QR widget and
 * the share function both start from the same data URI but decode it separately: one needs pixels,
 * the other the raw bytes.
 */
#include "app/data/ui/whatsapp_components.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/directional_icons.h"
#include "app/kit/gradient_button.h"
#include "app/kit/painters/paint_support.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/platform/sharing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

QColor whatsAppGreen()
{
    return QColor(0x25D366);
}

// The theme is looked up at each call, so a caller that stores the result keeps the shade of that
// moment. Light themes get the darker shade and dark themes the lighter one.
QColor waAmber()
{
    return appColors().light ? QColor(0xF59E0B) : QColor(0xFBBF24);
}

QColor waRed()
{
    return appColors().light ? QColor(0xEF4444) : QColor(0xF87171);
}

QColor waGrey()
{
    return appColors().light ? QColor(0x52525B) : QColor(0xA1A1AA);
}

// The look decides the starting height (48 filled, 36 otherwise) and the width policy: a filled
// button stretches across its row, the others keep to their size hint.
WaButton::WaButton(const QString& label, Look look, QColor color, std::optional<Icon> icon, QWidget* parent)
    : QAbstractButton(parent),
      m_look(look),
      m_color(std::move(color)),
      m_icon(icon),
      m_height(look == Look::filled ? 48 : 36)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(look == Look::filled ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void WaButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

// Height and size policy stay as the constructor's look set them; setButtonHeight changes the
// height on its own.
void WaButton::setLook(Look look)
{
    m_look = look;
    update();
}

void WaButton::setIconShown(bool shown)
{
    m_iconShown = shown;
    update();
}

// The height reaches the layout through sizeHint, so the layout has to be told to ask again; a
// repaint alone would not resize the button.
void WaButton::setButtonHeight(int height)
{
    m_height = height;
    updateGeometry();
}

// The spinner is created on the first busy call and reused afterwards, keeping the colour it got
// from the look and colour at that time. Busy does not disable the button, so blocking a second
// click is up to the caller.
void WaButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy && !m_spinner) {
        m_spinner = new CircularSpinner(18, 2.2, this);
        m_spinner->setColor(m_look == Look::filled ? QColor(Qt::white) : m_color);
    }
    if (m_spinner) {
        m_spinner->setVisible(busy);
        m_spinner->move((width() - 18) / 2, (height() - 18) / 2);
    }
    update();
}

// Icon room counts whenever an icon was given, even while setIconShown hides it, so toggling the
// icon does not change the width asked for. A label 80 wide with an icon asks for 80 + 26 + 36 =
// 142.
QSize WaButton::sizeHint() const
{
    const QFontMetrics fm(appFont(m_look == Look::filled ? 14 : 13, 700));
    const int iconRoom = m_icon ? 26 : 0;
    return {fm.horizontalAdvance(text()) + iconRoom + 36, m_height};
}

void WaButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool filled = m_look == Look::filled;
    const qreal opacity = isEnabled() ? 1.0 : 0.5;
    p.setOpacity(opacity);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? m_color.darker(112) : m_color);
        p.drawRoundedRect(box, style::kButtonRadius, style::kButtonRadius);
    } else if (m_look == Look::outlined) {
        // A 1.4 pen reaches 0.7 beyond its path. The second half-pixel inset below puts the path
        // 1.0 inside the widget, so the border is not clipped.
        p.setPen(QPen(m_color, 1.4));
        p.setBrush(isDown() || underMouse() ? style::withAlpha(m_color, 0.08) : QColor(Qt::transparent));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), style::kButtonRadius, style::kButtonRadius);
    } else if (isDown() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, 0.08));
        p.drawRoundedRect(box, style::kTextButtonRadius, style::kTextButtonRadius);
    }
    // The background is already drawn, and returning here leaves label and icon out under the
    // spinner. The spinner is centred again because the width may have changed since setBusy.
    if (m_busy) {
        if (m_spinner)
            m_spinner->move((width() - 18) / 2, (height() - 18) / 2);
        return;
    }
    const QColor ink = filled ? QColor(Qt::white) : m_color;
    p.setFont(appFont(filled ? 14 : 13, 700));
    const QFontMetrics fm = p.fontMetrics();
    const bool icon = m_icon && m_iconShown;
    const int iconRoom = icon ? 24 : 0;
    // The 2 extra pixels keep a label that fits from being elided; the cap shortens one that does
    // not. At width 142 with an icon and an 80 wide label, the text gets 82, the total is 106 and
    // left is 18. At width 100 the text is cut to 64, leaving 6 on each side.
    const int textWidth = std::min(fm.horizontalAdvance(text()) + 2, width() - iconRoom - 12);
    const int total = textWidth + iconRoom;
    const int left = (width() - total) / 2;
    const Qt::LayoutDirection dir = layoutDirection();
    if (icon) {
        // Mirroring happens within the whole button: at width 142, an icon box starting at 18
        // starts at 104 in a right-to-left layout, and the text box moves to its other side.
        const QRect iconBox = QStyle::visualRect(dir, rect(), QRect(left, (height() - 20) / 2, 20, 20));
        paintIconInDirection(p, iconBox, *m_icon, ink, 19, dir);
    }
    p.setPen(ink);
    const QRect textBox = QStyle::visualRect(dir, rect(), QRect(left + iconRoom, 0, textWidth, height()));
    p.drawText(textBox, Qt::AlignCenter, fm.elidedText(text(), Qt::ElideRight, textWidth));
}

WhatsAppSettingsHeader::WhatsAppSettingsHeader(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(84);
    repaintOnThemeChange(this);
}

void WhatsAppSettingsHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString lang = languageCodeOf();
    // The bottom gives up 6 pixels against 2 elsewhere, which leaves room for the shadow, the same
    // shape drawn 3 lower. It has to be painted before the gradient card, which covers all but its
    // lower edge.
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -6);
    QLinearGradient gradient(card.topLeft(), card.topRight());
    gradient.setColorAt(0, QColor(0x25D366));
    gradient.setColorAt(1, QColor(0x128C7E));
    const QColor shadow = style::withAlpha(appColors().accent, 0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(card.translated(0, 3), style::kCardRadius, style::kCardRadius);
    p.setBrush(gradient);
    p.drawRoundedRect(card, style::kCardRadius, style::kCardRadius);
    const Qt::LayoutDirection dir = layoutDirection();
    const QRect iconSquare = QStyle::visualRect(dir, rect(), QRect(18, int(card.center().y()) - 22, 44, 44));
    p.setBrush(QColor(255, 255, 255, 46));
    p.drawRoundedRect(iconSquare, 12, 12);
    paintIcon(p, iconSquare, Icon::chat, Qt::white, 24);
    const int textX = 18 + 44 + 14;
    const int textWidth = width() - textX - 18;
    p.setPen(Qt::white);
    p.setFont(appFont(18, 700));
    const int mid = int(card.center().y());
    p.drawText(QStyle::visualRect(dir, rect(), QRect(textX, mid - 24, textWidth, 24)),
        Qt::AlignLeading | Qt::AlignVCenter, appText(lang, "whatsapp_settings"));
    p.setPen(QColor(255, 255, 255, 178));
    p.setFont(appFont(12, 500));
    p.drawText(QStyle::visualRect(dir, rect(), QRect(textX, mid + 2, textWidth, 20)),
        Qt::AlignLeading | Qt::AlignVCenter, appText(lang, "whatsapp_templates_bulk"));
}

// Texts and colours are set once here, as the card has no paint code of its own. The layouts take
// over the widgets created without a parent, so they are deleted with the card.
BulkReminderCard::BulkReminderCard(std::function<void()> onPressed, QWidget* parent) : QWidget(parent)
{
    const QString lang = languageCodeOf();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard;
    card->setPadding(style::kCardPadding);
    outer->addWidget(card);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* icon = new IconLabel(Icon::campaign, 22);
    icon->setColor(waAmber());
    row->addWidget(icon);
    row->addWidget(plainTextLabel(appText(lang, "send_reminder_all_debtors"), 14, 700, appColors().text), 1);
    card->contentLayout()->addLayout(row);
    card->contentLayout()->addSpacing(10);
    auto* button = new GradientButton(appText(lang, "send_bulk_now"));
    button->setObjectName(u"sendBulkNow"_s);
    button->setColors(QList<QColor>{QColor(0xF59E0B), QColor(0xD97706)});
    button->setIconGlyph(Icon::send);
    button->setButtonHeight(50);
    // The lambda holds its own copy of the callback, and using the card as context ends the
    // connection with it. The check matters because calling an empty std::function throws.
    connect(button, &QAbstractButton::clicked, this, [onPressed] {
        if (onPressed)
            onPressed();
    });
    card->contentLayout()->addWidget(button);
    m_button = button;
}

WaSectionTitle::WaSectionTitle(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text))
{
    setFixedHeight(34);
    repaintOnThemeChange(this);
}

void WaSectionTitle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont font = appFont(12.5, 700);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    p.setFont(font);
    p.setPen(appColors().secondaryText);
    // Of the 34 pixels of height the upper 12 stay empty, setting the heading apart from what
    // stands above it.
    p.drawText(QStyle::visualRect(layoutDirection(), rect(), QRect(4, 12, width() - 8, height() - 12)),
        Qt::AlignLeading | Qt::AlignVCenter, m_text);
}

// The column is created with the panel as parent, which installs it as the panel's layout; widgets
// added through column() therefore become the panel's children.
OutlinedPanel::OutlinedPanel(int innerSpace, QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(innerSpace, innerSpace, innerSpace, innerSpace);
    m_column->setSpacing(12);
    repaintOnThemeChange(this);
}

void OutlinedPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint::strokedBox(p, rect(), appColors().card, appColors().border);
}

WarningNote::WarningNote(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    auto* icon = new IconLabel(Icon::warning, 18);
    icon->setColor(waAmber());
    // Top alignment keeps the icon beside the first line when the text wraps over several.
    row->addWidget(icon, 0, Qt::AlignTop);
    m_label = wrappedTextLabel(text, 12.5, 700, waAmber());
    row->addWidget(m_label, 1);
    repaintOnThemeChange(this);
}

QString WarningNote::text() const
{
    return m_label->text();
}

void WarningNote::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style::withAlpha(waAmber(), 0.35), 1));
    p.setBrush(style::withAlpha(waAmber(), 0.10));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

QImage decodeQrDataUri(const QString& dataUri)
{
    // The payload starts 7 characters after the match, the length of the marker: in
    // "data:image/png;base64,AAAA" the match is at 15 and the payload at 22.
    const qsizetype at = dataUri.indexOf(u"base64,"_s);
    if (at < 0)
        return {};
    // Aborting on errors rejects a damaged payload as a whole, where the default would skip bad
    // characters and decode the rest. Surrounding whitespace is trimmed first because it would
    // count as an error too.
    const auto decoded = QByteArray::fromBase64Encoding(
        dataUri.mid(at + 7).trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return QImage::fromData(decoded.decoded, "PNG");
}

WhatsAppQrImage::WhatsAppQrImage(const QString& dataUri, QWidget* parent) : QWidget(parent)
{
    setFixedSize(234, 234);
    setDataUri(dataUri);
}

void WhatsAppQrImage::setDataUri(const QString& dataUri)
{
    // An unchanged URI is not decoded again. The null test lets the first call through even for an
    // empty string, since Qt treats null and empty strings as equal.
    if (dataUri == m_dataUri && !m_dataUri.isNull())
        return;
    m_dataUri = dataUri;
    m_image = decodeQrDataUri(dataUri);
    update();
}

void WhatsAppQrImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
    // The 210 square sits centred in the fixed 234, leaving a 12 pixel white rim in light and dark
    // themes alike.
    const QRect inner((width() - 210) / 2, (height() - 210) / 2, 210, 210);
    if (m_image.isNull()) {
        paintIcon(p, inner, Icon::qrCode, QColor(0xA1A1AA), 96);
        return;
    }
    // Without smoothing, scaling keeps the edges of the QR modules hard; interpolation would blur
    // them into grey.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(inner, m_image);
}

// Passes on the decoded bytes as they are, without loading them as an image. A missing marker, bad
// or empty base64, or no registered sharing service ends the call silently.
void shareWhatsAppQr(QWidget* context, const QString& dataUri)
{
    const qsizetype at = dataUri.indexOf(u"base64,"_s);
    if (at < 0)
        return;
    const auto decoded = QByteArray::fromBase64Encoding(
        dataUri.mid(at + 7).trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    Sharing* sharing = pluginRegistry().find<Sharing>();
    if (!decoded || decoded.decoded.isEmpty() || !sharing)
        return;
    const QString caption = appText(languageCodeOf(), "wa_share_qr_caption");
    // The millisecond time stamp gives shares made at different moments different file names.
    const QString name = u"whatsapp_qr_%1.png"_s.arg(appClock().now().toMSecsSinceEpoch());
    QPointer<QWidget> guard(context);
    // The coroutine takes everything as parameters, which are copied into its frame. Captures
    // would live in the lambda object, which is gone once this function returns, possibly while
    // the share is still waiting. The context is checked only at the start: if it is null by then,
    // nothing is shared.
    auto share = [](Sharing* service, SharedFile file, QString subject, QPointer<QWidget> shown) -> QCoro::Task<> {
        if (!shown)
            co_return;
        auto sharing = service->shareFile(std::move(file), std::move(subject));
        co_await sharing;
    };
    detach(share(sharing, SharedFile{decoded.decoded, name, u"image/png"_s}, caption, guard));
}

} // namespace orvex
