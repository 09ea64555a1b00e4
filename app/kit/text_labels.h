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
// The same, wrapping at word boundaries.
QLabel* wrappedTextLabel(
    const QString& text, qreal pixelSize, int weight, const QColor& color, QWidget* parent = nullptr);

} // namespace orvex
