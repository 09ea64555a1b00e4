/*
 * Builds the pieces a VPN sheet is put together from: its heading, a tinted card, the card's head
 * and rows of label and value. The heading goes straight into the column given, while the head and
 * the rows are returned for the caller to place. Tone, text and the choice between spinner and
 * icon are fixed when a piece is built, so a changed state needs new pieces.
 */
#include "app/earthlink/ui/vpn_sheet_pieces.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/elided_label.h"
#include "app/kit/painters/small_icons.h"
#include "app/kit/sheet_handle.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

// The colour is a plain public field, so changing it on a visible card needs an update() from the
// caller. The half-pixel inset puts the 1 wide border wholly inside the widget.
void VpnToneCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(shape, style::withAlpha(color, 0.08));
    p.setPen(QPen(style::withAlpha(color, 0.30), 1));
    p.drawPath(shape);
}

void addVpnSheetHeading(
    QVBoxLayout* column, QWidget* parent, const QString& title, const QString& intro, const QString& note)
{
    const AppColors& c = appColors();
    column->addWidget(new SheetHandle(14, 4, parent));
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new VpnEmblem(26, false, parent));
    // The stretch gives the title all the width beside the emblem, where it wraps.
    heading->addWidget(alignToLanguageStart(wrappedTextLabel(title, 17, 900, c.text, parent)), 1);
    column->addLayout(heading);
    column->addWidget(alignToLanguageStart(wrappedTextLabel(intro, 13, 500, c.text, parent)));
    column->addWidget(alignToLanguageStart(wrappedTextLabel(note, 11.5, 500, c.secondaryText, parent)));
}

// The widgets belong to the card, but the layout returned has no parent until the caller adds it
// to one. Top alignment keeps the spinner or icon at the first line when the title wraps.
QHBoxLayout* vpnCardHead(QWidget* card, bool spinning, Icon icon, const QColor& tone, const QString& title)
{
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    if (spinning) {
        auto* spinner = new CircularSpinner(20, 2.2, card);
        spinner->setColor(tone);
        head->addWidget(spinner, 0, Qt::AlignTop);
    } else {
        auto* glyph = new IconLabel(icon, 20, card);
        glyph->setColor(tone);
        head->addWidget(glyph, 0, Qt::AlignTop);
    }
    QLabel* label = alignToLanguageStart(wrappedTextLabel(title, 14, 800, tone, card));
    label->setObjectName(u"vpnStatusTitle"_s);
    head->addWidget(label, 1);
    return head;
}

QWidget* vpnInfoRow(
    const QString& label, const QString& value, bool leftToRight, QWidget* parent, VpnInfoRowStyle style)
{
    const AppColors& c = appColors();
    auto* row = new QWidget(parent);
    row->setObjectName(u"vpnInfoRow"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(plainTextLabel(label, 12, 600, c.secondaryText, row), 0, Qt::AlignTop);
    // The value takes the rest of the row and aligns to its end: an elided label beside a stretch
    // would be left no width at all.
    auto* shown = new ElidedLabel(value, style.maxLines, row);
    shown->setObjectName(u"vpnInfoValue"_s);
    shown->setFont(appFont(13, 800));
    shown->setColor(c.text);
    // The direction is read from the parent once, so it must be set before the row is built.
    const bool rtl = parent->layoutDirection() == Qt::RightToLeft;
    if (leftToRight) {
        // Read left to right, standing where the row puts it in the language's direction.
        shown->setLayoutDirection(Qt::LeftToRight);
        // Left and right are absolute here because the label itself now reads left to right. For a
        // value at the end, English gives false != true, so right, and Arabic true != true, so
        // left; beside the label the two sides swap.
        shown->setAlignment(rtl != style.valueAtEnd ? Qt::AlignRight : Qt::AlignLeft);
    } else if (style.valueAtEnd) {
        // Trailing follows the row's own direction, so no test for right to left is needed.
        shown->setAlignment(Qt::AlignTrailing);
    }
    layout->addWidget(shown, 1);
    return row;
}

} // namespace orvex
