#pragma once

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class InteractionDebouncer;

// The card decoration of the sector tools: the card colour with a faint border, or a tint at 7 %
// with its 35 % border.
void paintSectorSurface(QPainter& painter, const QRectF& box, std::optional<QColor> tint = std::nullopt,
    std::optional<QColor> border = std::nullopt);

// A health ring: the track, the arc of the value in its health colour from the top, the value (or
// "—") in the middle.
class ScoreRing final : public QWidget
{
    Q_OBJECT
public:
    ScoreRing(std::optional<qint64> value, int size, qreal stroke, QWidget* parent = nullptr);
    void setValue(std::optional<qint64> value);
    std::optional<qint64> value() const { return m_value; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qint64> m_value;
    int m_size;
    qreal m_stroke;
};

// A pill as wide as its content: the colour at 12 % behind, 35 % as its border, an optional icon.
class SectorBadge final : public QWidget
{
    Q_OBJECT
public:
    SectorBadge(const QString& label, const QColor& color, std::optional<Icon> icon = std::nullopt,
        bool leftToRight = false, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QColor m_color;
    std::optional<Icon> m_icon;
};

// A centred message for an empty or failed state: a large icon, the text, and "Try again" when a
// retry is given.
QWidget* sectorMessageState(
    Icon icon, const QString& message, const QColor& color, const QString& language, std::function<void()> retry = {});

// What a sector screen shares with its state: `shown` hears whether the page can be seen on top
// (now and at each change), `start` runs once after the first frame, `restyle` after a change of
// language or theme.
void followSectorScreen(
    QWidget* screen, std::function<void(bool)> shown, std::function<void()> start, std::function<void()> restyle);

// The top bar of a sector screen in `column`: the back button at its start; the caller adds the rest
// to the row it returns.
QHBoxLayout* sectorTopBar(QVBoxLayout* column, int endMargin);

// The scrolled list of a sector screen, `top` pixels under the bar. Every scroll of the user's goes
// to the state's hold-back (`debouncer`), those the screen makes while `restoring` answers true do
// not; `scrolled` hears every position with the bar's maximum.
struct SectorScrollList
{
    QScrollArea* scroll;
    QWidget* content;
    QVBoxLayout* list;
};
SectorScrollList sectorScrollList(const QString& name, int top, InteractionDebouncer& debouncer,
    std::function<bool()> restoring, std::function<void(int value, int maximum)> scrolled);

} // namespace orvex
