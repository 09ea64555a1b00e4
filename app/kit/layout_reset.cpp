/*
 * Empties layouts for refilling and builds frameless, vertically scrolling columns. The scroll
 * areas are created without a parent, so the caller must place or delete them.
 */
#include "app/kit/layout_reset.h"

#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace orvex {

void discardLayoutItems(QLayout* layout)
{
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            // Deletion waits for the event loop, so a widget may trigger the reset from its own
            // signal; hiding and unparenting take it out of the window at once.
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            discardLayoutItems(inner);
        }
        // For a nested layout the item is the layout itself, so it must be emptied before this;
        // `layout` itself survives.
        delete item;
    }
}

QScrollArea* makePlainScroll()
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

ScrollColumn makeScrollColumn(const QString& objectName, const QMargins& margins, int spacing)
{
    ScrollColumn out;
    out.scroll = makePlainScroll();
    out.scroll->setObjectName(objectName);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    out.column = new QVBoxLayout(inner);
    out.column->setContentsMargins(margins);
    out.column->setSpacing(spacing);
    // Passed in after its layout is set, as `QScrollArea` requires; the scroll area then owns
    // `inner`.
    out.scroll->setWidget(inner);
    return out;
}

} // namespace orvex
