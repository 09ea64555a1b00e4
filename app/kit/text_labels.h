#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace orvex {

// A label in the app's font and a colour whose text is never read as markup: names, notes and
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
