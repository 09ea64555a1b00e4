/*
 * Turns a ticket's status and category into colours and icons, and draws the status chip from
 * them. Each lookup first passes the raw string through a shared normalizing function, then tests
 * two codes and leaves the rest to a default. The chip keeps only the raw status and works out its
 * text and colour when painted, so a repaint after a theme change shows the new colours.
 */
#include "app/support/ui/support_pieces.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/support/support_records.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

QColor supportStatusColor(const QString& status)
{
    const QString shown = shownSupportStatus(status);
    if (shown == u"open")
        return appColors().accent;
    if (shown == u"in_progress")
        return appColors().amber;
    return appColors().success;
}

Icon supportStatusIcon(const QString& status)
{
    const QString shown = shownSupportStatus(status);
    if (shown == u"open")
        return Icon::chat;
    if (shown == u"in_progress")
        return Icon::hourglassEmpty;
    return Icon::checkCircle;
}

Icon supportCategoryIcon(const QString& category)
{
    const QString code = normalizedSupportCategory(category);
    if (code == u"system_issue")
        return Icon::settings;
    if (code == u"server_issue")
        return Icon::storage;
    return Icon::helpOutline;
}

QColor supportCategoryColor(const QString& category)
{
    const QString code = normalizedSupportCategory(category);
    if (code == u"system_issue")
        return appColors().success;
    if (code == u"server_issue")
        return appColors().amber;
    return appColors().accent;
}

SupportStatusChip::SupportStatusChip(const QString& status, QWidget* parent) : QWidget(parent), m_status(status)
{
    setObjectName(u"supportStatusChip"_s);
    // With a fixed policy the layout gives the chip exactly its sizeHint, which the drawing counts
    // on.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

QString SupportStatusChip::text() const
{
    return translate(supportStatusTextKey(m_status));
}

QSize SupportStatusChip::sizeHint() const
{
    const qreal label = QFontMetricsF(appFont(11, 800)).horizontalAdvance(text());
    // 14 for the icon, 4 for the gap and 9 on each side. A label of 40.3 gives 76.3, rounded up to
    // 77; paintEvent then leaves 77 - 27 - 9 = 41 for the text, so it fits. These numbers must
    // change together with those in paintEvent.
    return {int(std::ceil(label + 14 + 4 + 18)), 24};
}

void SupportStatusChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = supportStatusColor(m_status);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(colour, 0.14));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // Positions are given for left to right and mirrored by visualRect: in a chip 77 wide the icon
    // at 9 moves to 77 - 9 - 14 = 54.
    const QRectF icon = QStyle::visualRect(layoutDirection(), rect(), QRect(9, (height() - 14) / 2, 14, 14));
    paintIcon(p, icon, supportStatusIcon(m_status), colour, 14);
    p.setFont(appFont(11, 800));
    p.setPen(colour);
    const QRect label = QStyle::visualRect(layoutDirection(), rect(), QRect(27, 0, width() - 27 - 9, height()));
    p.drawText(label, Qt::AlignLeading | Qt::AlignVCenter, text());
}

QLabel* supportTimeLabel(const QString& createdAt, qreal pixelSize, const QColor& color)
{
    // A left-to-right mark first: the Arabic day half at the end would turn the line round.
    QLabel* label = plainTextLabel(u"\u200E"_s + formatSupportTime(languageCodeOf(), createdAt), pixelSize, 600, color);
    label->setObjectName(u"supportTime"_s);
    label->setLayoutDirection(Qt::LeftToRight);
    return label;
}

} // namespace orvex
