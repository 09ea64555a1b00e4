#include "app/kit/text_area.h"

#include <QTextBlock>
#include <QTextLayout>

namespace orvex {

TextArea::TextArea(QWidget* parent) : QTextEdit(parent)
{
    // Pasted or dropped text arrives without its fonts and colours.
    setAcceptRichText(false);
    setAutoFormatting(QTextEdit::AutoNone);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

int TextArea::visualLineCount() const
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return lines;
}

} // namespace orvex
