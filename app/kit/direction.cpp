/*
 * Mirrors left-to-right geometry and alignments for right-to-left screens, and sets the layout
 * direction on labels, a root widget and the application.
 */
#include "app/kit/direction.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QWidget>

namespace orvex {

bool isRightToLeft(const QWidget* widget)
{
    return widget && widget->layoutDirection() == Qt::RightToLeft;
}

QRectF visualRect(Qt::LayoutDirection direction, const QRectF& frame, const QRectF& logical)
{
    if (direction != Qt::RightToLeft)
        return logical;
    // The distance from the frame's right edge becomes the distance from its left: in a frame 0 to
    // 100, a piece at 10 to 30 lands at 70 to 90.
    return QRectF(frame.left() + frame.right() - logical.right(), logical.top(), logical.width(), logical.height());
}

Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment)
{
    return QStyle::visualAlignment(direction, alignment) | Qt::AlignAbsolute;
}

Qt::Alignment startAlignment(Qt::LayoutDirection direction)
{
    return visualAlignment(direction, Qt::AlignLeading);
}

void readLeftToRight(QLabel* label, Qt::LayoutDirection screen)
{
    if (!label)
        return;
    label->setLayoutDirection(Qt::LeftToRight);
    // Only the vertical bits are kept, so a repeated call with another screen direction replaces
    // the old side.
    label->setAlignment((label->alignment() & Qt::AlignVertical_Mask) | startAlignment(screen));
}

void applyLayoutDirection(QWidget* root, Qt::LayoutDirection direction)
{
    QApplication::setLayoutDirection(direction);
    if (root)
        root->setLayoutDirection(direction);
}

} // namespace orvex
