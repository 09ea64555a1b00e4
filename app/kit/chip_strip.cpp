/*
 * Hosts one widget in a scroll area whose hidden horizontal bar still holds the offset the wheel
 * changes.
 */
#include "app/kit/chip_strip.h"

#include <QScrollBar>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace orvex {

ChipStrip::ChipStrip(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    setWidget(content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Measured once, so chips added to the content later do not change this height.
    setFixedHeight(content->sizeHint().height() + 4);
    setStyleSheet(u"QScrollArea{background:transparent;border:none;}"_s);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}

void ChipStrip::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = horizontalScrollBar();
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // The bar clamps this to its range; a delta of -120 at 30 asks for 150.
    bar->setValue(bar->value() - delta);
    // Accepted even at either end, so the turn does not go on to a parent.
    event->accept();
}

} // namespace orvex
