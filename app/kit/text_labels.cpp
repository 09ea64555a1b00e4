#include "app/kit/text_labels.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"

#include <QLabel>
#include <QPalette>

namespace orvex {

QLabel* plainTextLabel(const QString& text, qreal pixelSize, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(pixelSize, weight));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QLabel* alignToLanguageStart(QLabel* label)
{
    const Qt::Alignment side = textDirectionOf() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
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
