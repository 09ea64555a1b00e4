#pragma once

// Pieces the EarthLink support pages share: an outlined pill button, the empty-state block of an
// icon over a text, and the card row of the help centre's lists.

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;

namespace orvex {

class InkRipple;

// An outlined button with fully rounded ends: a thin border and a bold label in `color`.
class ElOutlineButton final : public QAbstractButton
{
    Q_OBJECT
public:
    ElOutlineButton(const QString& text, std::function<QColor()> color, std::optional<Icon> icon = std::nullopt,
        QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> m_color;
    std::optional<Icon> m_icon;
};

// The empty or failed state of a list: the icon (46 px, grey), a 10 px gap and the text, centred and
// grey, with 48 px above and below.
class ElEmptyState final : public QWidget
{
    Q_OBJECT
public:
    ElEmptyState(Icon icon, const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* m_text;
};

// One tappable row: a 38 px tinted square with the icon, the title in bold, an optional subtitle
// (grey, at most 4 lines) and a forward chevron, on a bordered card.
class ElCardRow final : public QAbstractButton
{
    Q_OBJECT
public:
    ElCardRow(Icon icon, std::function<QColor()> color, const QString& title, const QString& subtitle,
        QWidget* parent = nullptr);
    QString subtitle() const { return m_subtitleText; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::function<QColor()> m_color;
    QString m_subtitleText;
    IconLabel* m_chevron;
    InkRipple* m_ink;
};

} // namespace orvex
