#include "app/earthlink/ui/el_subscriber_card.h"

#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_plans.h"
#include "app/earthlink/el_subscriber_texts.h"
#include "app/earthlink/ui/el_list_style.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/icons.h"
#include "app/kit/ui_style.h"
#include "app/subscribers/subscriber_format.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace orvex::elcard {

namespace {

constexpr int kOuterSide = 16;
constexpr int kInner = 14;
constexpr int kDot = 10;
constexpr int kOptions = 32;
constexpr int kBoxWidth = 140;
constexpr int kBoxWidthBesideNano = 128;
constexpr int kNanoWidth = 42;
constexpr int kNanoHeight = 40;

// Logical rectangles (laid out left to right) turned to the card's direction.
QRect mirrored(const QRect& r, const QRect& within, bool rightToLeft)
{
    return QStyle::visualRect(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, within, r);
}

// Fonts made once for the run: the list paints many cards a frame.
const QFont& cardFont(int which)
{
    static const QFont fonts[] = {appFont(15, 800), appFont(12, 500), appFont(11.5, 700), appFont(12.5, 800),
        appFont(11, 600), appFont(10.5, 900), appFont(10, 700)};
    return fonts[which];
}
enum FontRole { nameFont, idFont, chipFont, dateFont, timeFont, prefixFont, phraseFont };

void paintChip(QPainter& p, const QRect& r, const QString& text, const QColor& color)
{
    p.setPen(QPen(style::withAlpha(color, 0.35), 1));
    p.setBrush(style::withAlpha(color, 0.10));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2.0, r.height() / 2.0);
    p.setFont(cardFont(chipFont));
    p.setPen(color);
    // A chip short of room ends its text with an ellipsis rather than cutting both sides.
    const QRect inside = r.adjusted(8, 0, -8, 0);
    p.drawText(
        inside, Qt::AlignCenter, QFontMetrics(cardFont(chipFont)).elidedText(text, Qt::ElideRight, inside.width()));
}

int chipWidth(const QString& text, int room)
{
    return qMin(room, QFontMetrics(cardFont(chipFont)).horizontalAdvance(text) + 18);
}

} // namespace

QRect cardRect(const QRect& row)
{
    return row.adjusted(kOuterSide, 0, -kOuterSide, -kGap);
}

QRect optionsRect(const QRect& card, bool rightToLeft)
{
    const QRect logical(card.right() - kOptions - 6, card.top() + 6, kOptions, kOptions);
    return mirrored(logical, card, rightToLeft);
}

QRect nanoRect(const QRect& card, bool rightToLeft)
{
    const QRect logical(
        card.right() - kInner - kNanoWidth + 1, card.bottom() - 10 - kNanoHeight + 1, kNanoWidth, kNanoHeight);
    return mirrored(logical, card, rightToLeft);
}

void paint(QPainter& p, const QRect& row, const ElSubscriberCardData& d)
{
    if (!d.subscriber)
        return;
    const ElSubscriber& s = *d.subscriber;
    const AppColors& c = appColors();
    const bool light = c.light;
    const QRect card = cardRect(row);
    const bool rtl = d.rightToLeft;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // The card: a disabled subscriber's is tinted red.
    const bool disabled = d.standing == ElStanding::disabled;
    QColor fill = c.card;
    QColor border = c.border;
    if (disabled) {
        fill = style::mixColors(c.card, c.error, light ? 0.08 : 0.12);
        border = style::withAlpha(c.error, 0.45);
    }
    if (d.pressed)
        fill = style::mixColors(fill, c.text, 0.05);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);

    const QRect inner = card.adjusted(kInner, 12, -kInner, -12);
    const bool expired = d.standing == ElStanding::expired;
    const bool pastExpiry = s.expiresAt && *s.expiresAt < d.now;
    const QColor expiryColor = !s.expiresAt ? c.secondaryText : expired || pastExpiry ? c.error : c.success;
    const QColor planColor = expired ? c.error : planTierColor(s.accountName, !light, c.accent);

    // First line: the dot and the name, leaving room for the options button.
    const ElDot dot = elCardDot(d.standing, d.conn);
    const QRect dotRect = mirrored(QRect(inner.left(), inner.top() + 6, kDot, kDot), card, rtl);
    p.setBrush(elDotColor(dot));
    p.setPen(dot == ElDot::nearBlack ? QPen(QColor(255, 255, 255, 150), 1) : Qt::NoPen);
    p.drawEllipse(QRectF(dotRect).adjusted(0.5, 0.5, -0.5, -0.5));

    const int textStart = inner.left() + kDot + 8;
    const QString name = s.displayName.isEmpty() ? s.userId : s.displayName;
    const QRect nameRect(textStart, inner.top(), inner.right() - kOptions - textStart, 22);
    p.setFont(cardFont(nameFont));
    p.setPen(c.text);
    // Absolute: a user id read left to right must still stand at the start side.
    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    p.drawText(mirrored(nameRect, card, rtl), start,
        QFontMetrics(cardFont(nameFont)).elidedText(name, Qt::ElideRight, nameRect.width()));

    // Second line: the user id, left to right whatever the language.
    // Room after the box for the Nano badge.
    const int boxRight = d.nano ? inner.right() - kNanoWidth - 6 : inner.right();
    const int boxLeft = boxRight - (d.nano ? kBoxWidthBesideNano : kBoxWidth);
    const QRect idRect(textStart, nameRect.bottom() + 4, boxLeft - 8 - textStart, 18);
    p.setFont(cardFont(idFont));
    p.setPen(c.secondaryText);
    p.drawText(mirrored(idRect, card, rtl), start,
        QFontMetrics(cardFont(idFont)).elidedText(u"\u200E"_s + s.userId, Qt::ElideRight, idRect.width()));

    // Third line: the plan chip and, when he owes, the debt chip.
    const int chipsTop = idRect.bottom() + 8;
    const int room = boxLeft - 8 - textStart;
    const QString plan = s.accountName.isEmpty() ? u"—"_s : s.accountName;
    const int planWidth = chipWidth(plan, room);
    paintChip(p, mirrored(QRect(textStart, chipsTop, planWidth, 24), card, rtl), plan, planColor);
    if (!d.debtText.isEmpty()) {
        const QString debt = (d.language == u"ar" ? u"عليه "_s : u"Owes "_s) + d.debtText;
        const int left = textStart + planWidth + 6;
        const int width = chipWidth(debt, boxLeft - 8 - left);
        if (width > 30)
            paintChip(p, mirrored(QRect(left, chipsTop, width, 24), card, rtl), debt, c.error);
    }

    // The expiry box at the end of the second and third lines.
    const QRect box = mirrored(QRect(boxLeft, idRect.top() - 2, boxRight - boxLeft, 52), card, rtl);
    p.setPen(QPen(style::withAlpha(expiryColor, 0.28), 1));
    p.setBrush(style::withAlpha(expiryColor, 0.07));
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const ElExpiryTexts texts = elExpiryTexts(s, d.language);
    const QRect top = box.adjusted(6, 4, -6, -26);
    {
        const QFontMetrics dm(cardFont(dateFont));
        const QFontMetrics tm(cardFont(timeFont));
        const QString date = texts.date.isEmpty() ? u"-"_s : texts.date;
        const int dateW = dm.horizontalAdvance(date);
        const int timeW = texts.time.isEmpty() ? 0 : tm.horizontalAdvance(texts.time) + 11;
        const int total = dateW + timeW;
        // Time, divider, date read left to right in both languages: it is a date. Scaled down to fit.
        const qreal scale = total > top.width() ? qreal(top.width()) / total : 1.0;
        p.save();
        p.translate(top.center().x() - total * scale / 2, top.top());
        p.scale(scale, scale);
        int x = 0;
        if (!texts.time.isEmpty()) {
            p.setFont(cardFont(timeFont));
            p.setPen(c.secondaryText);
            p.drawText(QRect(x, 0, timeW - 11, top.height()), Qt::AlignCenter, texts.time);
            x += timeW - 11 + 5;
            p.setPen(QPen(style::withAlpha(c.secondaryText, 0.5), 1));
            p.drawLine(QPointF(x + 0.5, 4), QPointF(x + 0.5, top.height() - 3));
            x += 6;
        }
        p.setFont(cardFont(dateFont));
        p.setPen(c.text);
        p.drawText(QRect(x, 0, dateW + 2, top.height()), Qt::AlignCenter, date);
        p.restore();
    }
    if (s.expiresAt) {
        // The countdown: the prefix in the colour, then the phrase, its digits emphasised.
        const ExpiryCountdown cd = expiryCountdownFor(d.language, *s.expiresAt, d.now);
        const QRect bottom = box.adjusted(4, 26, -4, -5);
        const QString prefix = cd.prefix + u' ';
        const QFontMetrics pm(cardFont(prefixFont));
        const QFontMetrics fm(cardFont(phraseFont));
        QList<CountdownSpan> spans = countdownSpans(cd.text);
        int total = pm.horizontalAdvance(prefix);
        for (const CountdownSpan& span : spans)
            total += fm.horizontalAdvance(span.text);
        const qreal scale = total > bottom.width() ? qreal(bottom.width()) / total : 1.0;
        p.save();
        p.translate(bottom.center().x(), bottom.center().y());
        p.scale(scale, scale);
        // Runs in reading order: from the end side in right to left.
        int x = -total / 2;
        const auto run = [&](const QString& text, const QFont& font, const QColor& color, int width) {
            p.setFont(font);
            p.setPen(color);
            const QRect r(rtl ? -x - width : x, -9, width, 18);
            p.drawText(r, Qt::AlignCenter, text);
            x += width;
        };
        run(prefix, cardFont(prefixFont), expiryColor, pm.horizontalAdvance(prefix));
        for (const CountdownSpan& span : spans)
            run(span.text, cardFont(phraseFont), span.emphasised ? expiryColor : c.secondaryText,
                fm.horizontalAdvance(span.text));
        p.restore();
    }

    // The options button in the top end corner, the Nano badge in the bottom one.
    const QRect options = optionsRect(card, rtl);
    paintIcon(p, options, Icon::tune, c.secondaryText, 20);
    if (d.nano) {
        p.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        paintNanoTile(p, QRectF(nanoRect(card, rtl)), *d.nano);
    }
    p.restore();
}

} // namespace orvex::elcard
