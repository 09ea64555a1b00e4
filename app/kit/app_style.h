#pragma once

#include <QProxyStyle>
#include <QScrollBar>

#include <optional>

class QLineEdit;
class QTextEdit;

namespace orvex {

// The application's style: the platform's own, with the stock scroll bars drawn in the theme's
// colours. A style instead of an application style sheet: a sheet on the application makes every
// widget run through the style sheet engine, and each widget added to a page restyles its whole
// new subtree (about half of the work before the first frame).
class AppStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    static constexpr int kScrollBarThickness = 10;
    static constexpr int kScrollBarThumbMinimum = 42;

    explicit AppStyle(QStyle* base = nullptr);

    // Installs the style on the application once; later calls keep it.
    static void install();

    int pixelMetric(
        PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
        const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};

// A scroll bar that repaints at a change of its range or value only when what it draws changes:
// a list whose rows are put anew (a search's keystroke) changes its range while the thumb, at its
// shortest at the top of thousands of rows, stays where it is.
class ThumbScrollBar final : public QScrollBar
{
    Q_OBJECT
public:
    explicit ThumbScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look
    {
        QRect thumb;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

    std::optional<Look> m_painted;
};

// An editor inside a field that draws its own box: no frame, no padding, a clear background and
// bullets for a password.
void makeBoxlessEditor(QLineEdit* edit);
void makeBoxlessEditor(QTextEdit* edit);
// The same without a style sheet, for an editor repainted with each keystroke (a search): the style
// draws no panel for it, and its palette has a clear base, the text in `text` and the placeholder in
// it at half its opacity, as the sheet's colour gave them. The style sheet engine worked out its
// rules anew at every paint. Not for an editor under a widget with a style sheet, whose engine
// paints the editor's base itself.
void makeSheetlessBoxlessEditor(QLineEdit* edit, const QColor& text);

// The scroll bar thumb's colour: the secondary text at 55 %, the accent at 85 % while hovered and
// the accent while dragged.
QColor scrollBarThumbColor(bool hovered, bool pressed);

} // namespace orvex
