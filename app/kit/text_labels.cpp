/*
 * Paints plain text labels from cached drawings and makes labels set up for that path. The
 * factories set the text format, font and colour that paintEvent() later reads; a label with
 * features the cached path does not reproduce is left to QLabel.
 */
#include "app/kit/text_labels.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"

#include "app/kit/cached_paint.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace orvex {

void CachedTextLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = text();
    // The format must be PlainText explicitly: QLabel's default, AutoText, fails this test. So do
    // a frame, a margin, a positive indent, a buddy, a style sheet, and selectable or editable
    // text.
    const bool plain = textFormat() == Qt::PlainText && !shown.isEmpty() && frameShape() == QFrame::NoFrame
        && margin() == 0 && indent() <= 0 && !buddy() && !testAttribute(Qt::WA_StyleSheet)
        && !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable));
    if (!plain) {
        QLabel::paintEvent(event);
        return;
    }
    // As a label lays plain text out: aligned by the text's own direction, tabs expanded.
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    // The direction comes from the letters, not the widget, so Arabic text in a left-aligned label
    // stands at the right unless AlignAbsolute is set.
    const int flags = int(QStyle::visualAlignment(direction, alignment())) | Qt::TextExpandTabs
        | (wordWrap() ? Qt::TextWordWrap : 0)
        | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    const QRect box = contentsRect();
    // The palette as the widget's state reads it (active, inactive or disabled).
    const QPalette colours = palette();
    const QColor ink = colours.color(foregroundRole());
    // Whatever alters the drawing must be part of this key, or a label would show an outdated
    // picture. The text goes last, so a '|' inside it cannot shift a later field.
    const QString key = u"label|"_s + font().key() + u'|' + QString::number(ink.rgba(), 16) + u'|'
        + QString::number(flags, 16) + u'|' + QString::number(box.x()) + u',' + QString::number(box.y()) + u','
        + QString::number(box.width()) + u',' + QString::number(box.height()) + u'|' + QString::number(int(isEnabled()))
        + QString::number(int(layoutDirection())) + u'|' + shown;
    QPainter painter(this);
    paintCached(painter, QPointF(0, 0), size(), devicePixelRatioF(), key, [&](QPainter& p) {
        // Font and direction are set here because the drawing goes to the painter handed in, not
        // to the one opened on the label.
        p.setFont(font());
        p.setLayoutDirection(layoutDirection());
        style()->drawItemText(&p, box, flags, colours, isEnabled(), shown, foregroundRole());
    });
}

QLabel* plainTextLabel(const QString& text, qreal pixelSize, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new CachedTextLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(pixelSize, weight));
    QPalette pal = label->palette();
    // Sets the colour for the active, inactive and disabled states alike, so a disabled label
    // keeps the same ink.
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QLabel* alignToLanguageStart(QLabel* label)
{
    const Qt::Alignment side = textDirectionOf() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute stops the side from being mirrored again for right-to-left text when painting.
    // Only the horizontal part is replaced: a top-aligned label in Arabic becomes right and top.
    // The direction is read once, so a language change needs another call.
    label->setAlignment(Qt::AlignAbsolute | side | (label->alignment() & Qt::AlignVertical_Mask));
    return label;
}

QLabel* wrappedTextLabel(const QString& text, qreal pixelSize, int weight, const QColor& color, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, pixelSize, weight, color, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace orvex
