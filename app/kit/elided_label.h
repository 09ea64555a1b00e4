#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

namespace orvex {

// `text` broken into lines of `width` (at word boundaries, inside a word too long for a line), at
// most `maxLines` of them, the last taking the rest of the text cut with an ellipsis; each trimmed.
QStringList wrapElided(
    const QString& text, const QFont& font, qreal width, int maxLines, Qt::LayoutDirection direction);

// Plain text on at most `maxLines` lines, the last one cut with an ellipsis; aligned to the
// start of the reading direction. Outside texts are never interpreted as markup here.
class ElidedLabel final : public QWidget
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setMaxLines(int lines);
    // Invalid: the primary text colour of the palette.
    void setColor(const QColor& color);
    void setLineHeight(qreal factor);
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }
    // The lines as shown at the current width (the last may end with "…").
    QStringList shownLines() const { return shownLines(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList shownLines(int width) const;
    qreal lineStep() const;

    QString m_text;
    int m_maxLines;
    QColor m_color;
    qreal m_lineHeight = 0;
    Qt::Alignment m_alignment = Qt::AlignLeading;
};

} // namespace orvex
