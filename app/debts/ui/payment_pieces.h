#pragma once

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvex {

// A rounded box tinted with a colour (fill and border at their own opacities), drawn behind its
// children. The colour is asked for on every paint so that it follows the theme.
class TintedPanel : public QWidget
{
    Q_OBJECT
public:
    TintedPanel(
        std::function<QColor()> color, qreal radius, qreal fillOpacity, qreal borderOpacity, QWidget* parent = nullptr);
    QColor color() const { return m_color(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> m_color;
    qreal m_radius;
    qreal m_fill;
    qreal m_border;
};

// A small pill button tinted with a colour: an optional icon and a bold label.
class PillChip final : public QAbstractButton
{
    Q_OBJECT
public:
    PillChip(const QString& text, std::function<QColor()> color, std::optional<Icon> icon = std::nullopt,
        QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> m_color;
    std::optional<Icon> m_icon;
};

// The grey text button of the dialogs ("cancel").
class DialogTextButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DialogTextButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label of plain text (it may carry backend or user text) in a font and a colour role that
// follows the theme.
QLabel* plainLabel(const QString& text, qreal size, int weight, std::function<QColor()> color, QWidget* parent);
void recolorLabel(QLabel* label, const QColor& color);
// An icon of the icon font as a label whose colour follows the theme.
QLabel* iconLabel(Icon icon, qreal size, std::function<QColor()> color, QWidget* parent);

} // namespace orvex
