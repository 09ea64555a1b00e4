#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

class QWidget;

namespace orvex {

// A label of plain text that draws its text once a look and copies the picture after: a list of
// cards repaints hundreds of labels whose text did not change, and laying text out is most of a
// label's paint. Anything a plain picture cannot stand for (rich text, selection, a frame, a style
// sheet, margins) is painted as any label paints it.
class CachedTextLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label (a `CachedTextLabel`) in the app's font and a colour whose text is never read as markup: names, notes and
// messages come from the backend and from users.
QLabel* plainTextLabel(
    const QString& text, qreal pixelSize, int weight, const QColor& color, QWidget* parent = nullptr);
// Stands `label`'s text at the start side of the language's direction whatever its letters: Qt
// aligns plain text by its own script, so a Latin name or figure would drift to the far side in
// Arabic, and an Arabic one in English.
QLabel* alignToLanguageStart(QLabel* label);
// The same, wrapping at word boundaries.
QLabel* wrappedTextLabel(
    const QString& text, qreal pixelSize, int weight, const QColor& color, QWidget* parent = nullptr);

} // namespace orvex
