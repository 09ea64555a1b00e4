/*
 * Paints a payment row from top to bottom with one painter, each line placed relative to the one
 * above it. All positions are computed as if the text ran left to right, and each rectangle is
 * mirrored inside the card just before drawing, so the width arithmetic exists once for both
 * directions. Texts that may be too long are elided to the width left for them.
 */
#include "app/kit/invoice_row.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/icons.h"
#include "app/kit/ui_style.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace orvex::invoicerow {

namespace {

constexpr int kInvoicePadSide = 12;
constexpr int kInvoicePadTop = 10;

// Indexed by `InvoiceFont`, so the array and the enum must keep the same order. The fonts are
// built on the first call and then shared by all rows.
const QFont& invoiceFont(int which)
{
    static const QFont fonts[] = {appFont(14, 800), appFont(14, 900), appFont(11.5, 500), appFont(10.5, 800),
        appFont(10.5, 500), appFont(11, 500)};
    return fonts[which];
}
enum InvoiceFont { titleFont, priceFont, idFont, chipFont, periodFont, dateFont };

// Left to right returns `r` unchanged; otherwise its distance from the left edge of `within`
// becomes its distance from the right edge, so a text 12 px in from the left ends 12 px in from
// the right.
QRect turned(const QRect& r, const QRect& within, bool rightToLeft)
{
    return QStyle::visualRect(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, within, r);
}

} // namespace

QRect cardRect(const QRect& row)
{
    return row.adjusted(kSide, 0, -kSide, -kGap);
}

int tagChipWidth(const QString& label)
{
    // The 20 px exceed the 12 px that painting takes off for its side insets, so a chip of this
    // width shows its label without eliding.
    return QFontMetrics(invoiceFont(chipFont)).horizontalAdvance(label) + 20;
}

void paintTagChip(QPainter& p, const QRect& r, const QString& label, const QColor& color)
{
    p.setPen(QPen(style::withAlpha(color, 0.35), 0.6));
    p.setBrush(style::withAlpha(color, 0.14));
    // Insetting by half the pen width keeps the outline inside `r`.
    p.drawRoundedRect(QRectF(r).adjusted(0.3, 0.3, -0.3, -0.3), 6, 6);
    p.setFont(invoiceFont(chipFont));
    p.setPen(color);
    p.drawText(r.adjusted(6, 0, -6, 0), Qt::AlignCenter,
        QFontMetrics(invoiceFont(chipFont)).elidedText(label, Qt::ElideRight, r.width() - 12));
}

void paint(QPainter& p, const QRect& row, const InvoiceRowLook& d)
{
    const AppColors& c = appColors();
    const QRect card = cardRect(row);
    const bool rtl = d.rightToLeft;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = c.light ? QColor(255, 255, 255) : QColor(u"#1E2129"_s);
    if (d.pressed)
        fill = style::mixColors(fill, c.text, 0.06);
    p.setPen(QPen(c.border, 0.7));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(card).adjusted(0.35, 0.35, -0.35, -0.35), 14, 14);

    const QRect inner = card.adjusted(kInvoicePadSide, kInvoicePadTop, -kInvoicePadSide, -kInvoicePadTop);
    // `AlignAbsolute` stops Qt from swapping left and right by layout direction. The rectangles
    // are already mirrored, and the painter's direction changes partway through.
    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment end = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);

    // The name and, at the end, the price.
    const int priceWidth = QFontMetrics(invoiceFont(priceFont)).horizontalAdvance(d.price) + 2;
    const QRect priceRect(inner.right() - priceWidth, inner.top(), priceWidth, 22);
    p.setFont(invoiceFont(priceFont));
    p.setPen(c.text);
    p.drawText(turned(priceRect, card, rtl), end, d.price);
    // The price is measured first and keeps its full width; the title gets what remains and is
    // elided.
    const QRect titleRect(inner.left(), inner.top(), inner.width() - priceWidth - 8, 22);
    p.setFont(invoiceFont(titleFont));
    p.drawText(turned(titleRect, card, rtl), start,
        QFontMetrics(invoiceFont(titleFont)).elidedText(d.title, Qt::ElideRight, titleRect.width()));

    // The user id, left to right in every language.
    const QRect idRect(inner.left(), titleRect.bottom() + 3, inner.width(), 17);
    p.setFont(invoiceFont(idFont));
    p.setPen(c.secondaryText);
    // Latin ids, periods and dates read left to right in every language.
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(turned(idRect, card, rtl), start,
        QFontMetrics(invoiceFont(idFont)).elidedText(u"\u200E"_s + d.userId, Qt::ElideRight, idRect.width()));

    // The kind chip, the plan chip and the period at the end.
    const int chipsTop = idRect.bottom() + 7;
    int x = inner.left();
    // Capped at half the inner width, so a long kind label cannot crowd out the plan and period.
    const int kindWidth = qMin(tagChipWidth(d.kindLabel), inner.width() / 2);
    paintTagChip(p, turned(QRect(x, chipsTop, kindWidth, 20), card, rtl), d.kindLabel, d.kindColor);
    x += kindWidth;
    const int periodWidth = QFontMetrics(invoiceFont(periodFont)).horizontalAdvance(d.period) + 4;
    if (!d.plan.isEmpty()) {
        x += 5;
        // Reserves up to 150 px for the period. With the inside running from 28 to 331, a kind
        // chip of 80 and a period of 170, x is 113 and the plan gets at most 331 - 113 - 150 - 6 =
        // 62.
        const int planWidth = qMin(tagChipWidth(d.plan), qMax(0, inner.right() - x - qMin(periodWidth, 150) - 6));
        // Padding takes most of a chip this narrow, so the plan is left out and its room goes to
        // the period.
        if (planWidth > 24) {
            paintTagChip(p, turned(QRect(x, chipsTop, planWidth, 20), card, rtl), d.plan, d.planColor);
            x += planWidth;
        }
    }
    x += 6;
    const QRect periodRect(x, chipsTop, inner.right() - x, 20);
    p.setFont(invoiceFont(periodFont));
    // Eliding on the left keeps the end of the period readable when it does not fit.
    p.drawText(turned(periodRect, card, rtl), end,
        QFontMetrics(invoiceFont(periodFont)).elidedText(d.period, Qt::ElideLeft, periodRect.width()));

    // The date under a small clock.
    const QRect clockRect(inner.left(), chipsTop + 26, 12, 16);
    paintIcon(p, QRectF(turned(clockRect, card, rtl)), Icon::schedule, c.secondaryText, 12);
    const QRect dateRect(clockRect.right() + 4, clockRect.top(), inner.right() - clockRect.right() - 4, 16);
    p.setFont(invoiceFont(dateFont));
    p.drawText(turned(dateRect, card, rtl), start, u"\u200E"_s + d.dateText);
    p.restore();
}

} // namespace orvex::invoicerow
