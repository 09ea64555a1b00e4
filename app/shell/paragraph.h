#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

namespace orvex {

// A wrapped block of text with a fixed line height, an optional line limit (the last line shown is
// cut with an ellipsis) and an alignment in the text's own direction. Laid out for one width at a
// time; painting needs no further layout.
class ParagraphLayout
{
public:
    struct Options
    {
        QFont font;
        qreal lineHeight = 0; // as a factor of the font's pixel size; 0: the font's own spacing
        int maxLines = 0; // 0: no limit
        Qt::LayoutDirection direction = Qt::LeftToRight;
        Qt::Alignment alignment = Qt::AlignLeading; // leading, centre or trailing in the direction
    };

    ParagraphLayout() = default;
    ParagraphLayout(const QString& text, const Options& options, qreal width);

    qreal height() const { return m_height; }
    qreal width() const { return m_width; }
    int lineCount() const { return int(m_lines.size()); }
    bool isElided() const { return m_elided; }
    // The widest line drawn.
    qreal naturalWidth() const { return m_natural; }

    void paint(QPainter& painter, const QPointF& topLeft, const QColor& color, bool underline = false) const;

private:
    struct Line
    {
        QString text;
        qreal width = 0;
    };
    Options m_options;
    QList<Line> m_lines;
    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_lineBox = 0;
    qreal m_natural = 0;
    bool m_elided = false;
};

// A widget that shows one paragraph and asks its layout for the height of its width.
class Paragraph final : public QWidget
{
    Q_OBJECT
public:
    explicit Paragraph(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setFont(const QFont& font);
    void setColor(const QColor& color);
    void setLineHeight(qreal factor);
    void setMaxLines(int lines);
    void setAlignment(Qt::Alignment alignment);
    void setUnderline(bool underline);
    // The paragraph's own direction; by default the widget's layout direction.
    void setTextDirection(Qt::LayoutDirection direction);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ParagraphLayout::Options options() const;
    void changed();

    QString m_text;
    QFont m_font;
    QColor m_color;
    qreal m_lineHeight = 0;
    int m_maxLines = 0;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    bool m_underline = false;
    std::optional<Qt::LayoutDirection> m_direction;
};

} // namespace orvex
