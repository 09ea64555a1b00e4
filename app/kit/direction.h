#pragma once

#include <QRectF>
#include <Qt>

class QLabel;
class QWidget;

namespace orvex {

// Right to left in one place. Pieces are placed as for left to right and mirrored here, and the
// alignments given out are absolute, so that no label, painter or text layout turns them round a
// second time.

bool isRightToLeft(const QWidget* widget);

// `logical`, placed inside `frame` as for left to right, mirrored about the frame's middle for
// right to left.
QRectF visualRect(Qt::LayoutDirection direction, const QRectF& frame, const QRectF& logical);

// The side that the horizontal part of `alignment` means in `direction` (AlignLeading and AlignLeft
// are the start, AlignTrailing and AlignRight the end, unless AlignAbsolute), made absolute.
Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment);
// The start side (right in right to left), absolute.
Qt::Alignment startAlignment(Qt::LayoutDirection direction);

// A value that reads left to right whatever the language (an address, a user name, a phone number)
// on a screen laid out in `screen`: the label is turned left to right and aligned, absolutely, to
// the screen's start side, so that it stands under or beside its caption instead of at the far left
// of a right-to-left screen. The vertical alignment is kept.
void readLeftToRight(QLabel* label, Qt::LayoutDirection screen);

// Turns the whole application and `root` to `direction`. A painter lays text out in the
// application's direction, not its widget's, and widgets made without a parent (overlays, dialogs
// built before they are shown) start from it too: both must follow the language on show.
void applyLayoutDirection(QWidget* root, Qt::LayoutDirection direction);

} // namespace orvex
