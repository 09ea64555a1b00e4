#pragma once

#include "app/kit/icons.h"
#include "app/kit/painters/chart_painters.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

namespace orvex {

class HeroRingPhase;
class TrafficChart;
class ValueAnimation;

// One look of the ring or the chart with its names and descriptions in both languages.
struct LookLabel
{
    QString id;
    QString nameEn;
    QString descriptionEn;
    QString nameAr;
    QString descriptionAr;
};

// The eight ring looks and the eight chart looks, in tile order.
const QList<LookLabel>& heroStyleLabels();
const QList<LookLabel>& chartStyleLabels();
// The name and the description of the look `id` of `labels` in the current language; "" when unknown.
QString styleLabelName(const QList<LookLabel>& labels, const QString& id);
QString styleLabelDescription(const QList<LookLabel>& labels, const QString& id);

// The fixed samples of the chart previews (Mbps, oldest first) and their scale.
const ChartSeries& chartPreviewRx();
const ChartSeries& chartPreviewTx();
qreal chartPreviewScale();

// The head of a section of the look sheet: a tinted icon tile, the title and, at the row's end, a
// pill with the chosen look's name.
class LookSectionHead final : public QWidget
{
    Q_OBJECT
public:
    LookSectionHead(Icon icon, const QColor& color, const QString& title, const QString& chosen,
        bool mirrorIcon = false, QWidget* parent = nullptr);

    void setChosen(const QString& chosen);
    void setColor(const QColor& color);
    QString chosen() const { return m_chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_color;
    QString m_title;
    QString m_chosen;
    bool m_mirrorIcon;
};

// The selectable frame of a preview tile: a card that turns accent-tinted with a check mark when
// selected (animated over 220 ms) and calls its tap action when pressed anywhere.
class LookPreviewTileFrame : public QWidget
{
    Q_OBJECT
public:
    explicit LookPreviewTileFrame(QString id, QWidget* parent = nullptr);

    QString id() const { return m_id; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // 0 unselected .. 1 selected, while the change animates.
    qreal selection() const;
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The tile's content that stays until the tile's size, selection, theme or language changes: kept
    // with the frame as one picture.
    virtual void paintStill(QPainter& painter);
    // The content that moves, drawn over the kept picture on every paint.
    virtual void paintMoving(QPainter& painter);

private:
    QString m_id;
    QPixmap m_still;
    QString m_stillKey;
    bool m_selected = false;
    ValueAnimation* m_selection;
    std::function<void()> m_onTap;
};

// A ring look's tile: a live ring at 0.68 in green with "68" over "Online", scaled into a 58 box,
// and the look's name below.
class RingStyleTile final : public LookPreviewTileFrame
{
    Q_OBJECT
public:
    explicit RingStyleTile(const QString& id, QWidget* parent = nullptr);

    const HeroRingPhase& phase() const { return *m_phase; }
    // The square the ring is drawn into.
    QRectF ringSquare() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintStill(QPainter& painter) override;
    void paintMoving(QPainter& painter) override;

private:
    void paintRing(QPainter& painter) const;

    HeroRingPhase* m_phase;
};

// A chart look's tile: the chart of the preview samples in a rounded box, the look's name and its
// description below.
class ChartStyleTile final : public LookPreviewTileFrame
{
    Q_OBJECT
public:
    explicit ChartStyleTile(const QString& id, QWidget* parent = nullptr);

    TrafficChart* chart() const { return m_chart; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintStill(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TrafficChart* m_chart;
};

} // namespace orvex
