#pragma once

#include <QTextEdit>

namespace orvex {

// A multi-line plain-text field. QPlainTextEdit aligns every paragraph to the left whatever its
// script, so a wrapped Arabic paragraph ends on the wrong side; here each paragraph runs in the
// direction of its own letters and stands at the side it starts from.
class TextArea : public QTextEdit
{
    Q_OBJECT
public:
    explicit TextArea(QWidget* parent = nullptr);
    // Lines as laid out at the current width, at least one per paragraph.
    int visualLineCount() const;
};

} // namespace orvex
