/*
 * Supplies the traffic screens with their colours, the double arrow icon and a Cancel and Save
 * row. The colours are looked up in the current palette at each call, so a caller that stores one
 * must fetch it again after a theme change.
 */
#include "app/traffic/ui/traffic_look.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/icons.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace orvex {

namespace {

// Takes plain 0xRRGGBB values: QColor::fromRgb() ignores alpha, so the result is opaque. This is
// why trafficNeutralBorder(), with its translucent dark colour, builds its own QColor.
QColor byTheme(QRgb light, QRgb dark)
{
    return QColor::fromRgb(appColors().light ? light : dark);
}

} // namespace

QColor trafficGreen()
{
    return byTheme(0x22C55E, 0x34D399);
}

QColor trafficRed()
{
    return byTheme(0xEF4444, 0xF87171);
}

QColor trafficAmber()
{
    return byTheme(0xF59E0B, 0xFBBF24);
}

QColor trafficGrey()
{
    return byTheme(0x52525B, 0xA1A1AA);
}

QColor trafficNeutralBorder()
{
    return appColors().light ? QColor(0xE2, 0xE4, 0xEA) : QColor(255, 255, 255, 0x1F);
}

QColor trafficSheetColour()
{
    return byTheme(0xFFFFFF, 0x1B1E27);
}

QColor trafficReceiveColour()
{
    if (appColors().offline)
        return byTheme(0xEF4444, 0xFF9B9B);
    return byTheme(0xA78BFA, 0x7AB9FF);
}

void paintTrafficMonitorIcon(QPainter& painter, QPointF topLeft, qreal size)
{
    paintIcon(painter, QRectF(topLeft, QSizeF(size, size)), Icon::arrowDownward, trafficGreen(), size);
    paintIcon(painter, QRectF(topLeft + QPointF(0.42 * size, 0), QSizeF(size, size)), Icon::arrowUpward,
        appColors().accent, size);
}

std::pair<QPushButton*, QPushButton*> addCancelSaveRow(
    QBoxLayout* column, const QString& cancelName, const QString& saveName)
{
    auto* buttons = new QHBoxLayout;
    // The stretch comes first and pushes both buttons to the row's end. Nothing is connected here;
    // the caller wires up the returned pair.
    buttons->addStretch(1);
    auto* cancel = new QPushButton(translate("cancel"));
    cancel->setObjectName(cancelName);
    auto* save = new QPushButton(translate("save"));
    save->setObjectName(saveName);
    for (QPushButton* b : {cancel, save}) {
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFont(appFont(13, 800));
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    return {cancel, save};
}

} // namespace orvex
