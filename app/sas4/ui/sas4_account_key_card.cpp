/*
 * Paints a SAS4 account key as a bordered box with one or two labelled rows. setKey splits the key
 * into two stored parts; sizeHint derives the height from them and paintEvent draws from them, so
 * both agree on the row count only while the parts change through setKey. No child widgets are
 * used, so mirroring for right-to-left layouts is worked out by hand in paintEvent.
 */
#include "app/sas4/ui/sas4_account_key_card.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/icons.h"
#include "app/sas4/s4_collector_access.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr int kKeyCardPadding = 12;
constexpr int kKeyCardRow = 28;
constexpr int kKeyCardIcon = 18;

} // namespace

Sas4AccountKeyCard::Sas4AccountKeyCard(const QString& key, QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
    setKey(key);
}

void Sas4AccountKeyCard::setKey(const QString& key)
{
    // The split comes first because the new geometry depends on whether a panel part was found.
    std::tie(m_username, m_panel) = splitSas4AccountKey(key);
    updateGeometry();
    update();
}

QSize Sas4AccountKeyCard::sizeHint() const
{
    // One row gives 2 * 12 + 28 = 52 pixels, two rows give 80.
    const int rows = m_panel.isEmpty() ? 1 : 2;
    return {300, kKeyCardPadding * 2 + rows * kKeyCardRow};
}

void Sas4AccountKeyCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.inputFill);
    // The half-pixel inset keeps the one-pixel border inside the widget instead of straddling its
    // edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFont labelFont = appFont(12, 600);
    const auto row = [&](int index, Icon icon, const QString& label, const QString& value, int weight) {
        const int top = kKeyCardPadding + index * kKeyCardRow;
        const int inner = width() - 2 * kKeyCardPadding;
        const QRect line(kKeyCardPadding, top, inner, kKeyCardRow);
        const QRect iconRect(rtl ? line.right() - kKeyCardIcon : line.left(), top + (kKeyCardRow - kKeyCardIcon) / 2,
            kKeyCardIcon, kKeyCardIcon);
        paintIcon(p, QRectF(iconRect), icon, c.accent, kKeyCardIcon);
        const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(label) + 2;
        const QRect labelRect(
            rtl ? iconRect.left() - 8 - labelWidth : iconRect.right() + 9, top, labelWidth, kKeyCardRow);
        p.setFont(labelFont);
        p.setPen(c.secondaryText);
        p.drawText(labelRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), label);
        // The value takes the rest of the line at the end side, left to right.
        const QFont valueFont = appFont(13, weight);
        // At a width of 300, inner is 276, which leaves 238 minus the label's width; qMax guards
        // against a negative result in a narrow box.
        const int room = inner - kKeyCardIcon - 8 - labelWidth - 12;
        const QString shown = QFontMetrics(valueFont).elidedText(value, Qt::ElideRight, qMax(0, room));
        const QRect valueRect(rtl ? line.left() : labelRect.right() + 12, top, qMax(0, room), kKeyCardRow);
        p.setFont(valueFont);
        p.setPen(c.text);
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(valueRect, Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight), shown);
        // Restored so the next row's label does not inherit the value's direction.
        p.setLayoutDirection(layoutDirection());
    };
    row(0, Icon::person, pickByLanguage(u"اسم المستخدم"_s, u"Username"_s), m_username, 800);
    if (!m_panel.isEmpty())
        row(1, Icon::language, pickByLanguage(u"اللوحة"_s, u"Panel"_s), m_panel, 700);
}

} // namespace orvex
