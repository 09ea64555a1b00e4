#pragma once

#include <QMargins>
#include <QString>

class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

// Empties a layout that a screen rebuilds: each widget leaves the tree at once (hidden, without a
// parent, so lookups no longer find it) and is deleted on the next turn, since the control whose
// click led here may be inside; nested layouts are emptied the same way.
void discardLayoutItems(QLayout* layout);

// A vertical scroll area with no frame and no sideways scrolling, the page background showing
// through.
QScrollArea* makePlainScroll();

// A page's vertical scrolling column in a plain scroll area.
struct ScrollColumn
{
    QScrollArea* scroll = nullptr;
    QVBoxLayout* column = nullptr;
};
ScrollColumn makeScrollColumn(const QString& objectName, const QMargins& margins, int spacing);

} // namespace orvex
