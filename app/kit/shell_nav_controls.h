#pragma once

#include "app/kit/icons.h"
#include "app/kit/value_animation.h"

#include <QAbstractButton>
#include <QPointer>

#include <optional>

class QPainter;

namespace orvex {

class ShadowCaster;

// The text of a count badge: the number up to 99, else "99+".
QString navBadgeText(int count);

// Paints the red count pill with its top-end corner at `topEnd` (mirrored: the top-left corner in
// right-to-left layouts). With `glow`, a soft red halo under it.
void paintCountBadge(QPainter& painter, QPointF topEnd, int count, bool glow, Qt::LayoutDirection direction);
// The size of the pill for `count`.
QSizeF countBadgeSize(int count);

// The red count badge of the own system's tabs, as a widget.
class NavCountBadge final : public QWidget
{
    Q_OBJECT
public:
    explicit NavCountBadge(int count = 1, QWidget* parent = nullptr);
    void setCount(int count);
    int count() const { return m_count; }
    QSize sizeHint() const override;
    // What its look depends on.
    struct Look
    {
        int count = 0;
        bool light = false;
        QRgb red = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
};

// One tab of a shell's bottom bar: a capsule that shows only the icon, and opens to show its label
// when it becomes the current tab. A press spreads an ink ripple from the press point inside the
// capsule, which fades once the press ends.
class BottomTabItem final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAnimation{280};
    static constexpr std::chrono::milliseconds kInkGrow{300};
    static constexpr std::chrono::milliseconds kInkFade{250};
    static constexpr int kHeight = 44;

    // `ownShell`: the own system's look (glow under the selected capsule, glowing badge).
    BottomTabItem(Icon icon, Icon selectedIcon, const QString& label, bool ownShell = false, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setCount(int count);
    int count() const { return m_count; }
    void setLabel(const QString& label);
    QString label() const { return m_label; }
    // 0 while not selected, 1 when selected; runs between the two over 280 ms.
    qreal selection() const { return m_selection.value(); }
    // The visible share of the label's width (0 closed, 1 open).
    qreal labelFactor() const { return m_selection.value(); }

    // The ink: where it started, its share of the full radius (0..1) and its opacity (0 gone).
    QPointF inkOrigin() const { return m_inkOrigin; }
    qreal inkSpread() const { return m_inkSpread.value(); }
    qreal inkOpacity() const { return m_inkOpacity.value(); }
    // The own shell's badge widget (nullptr in the panel shells, which paint theirs inline).
    NavCountBadge* badge() const { return m_badge; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // What its look depends on while it rests; none while it opens, closes or shows its ink.
    struct Look
    {
        QString label;
        Icon icon = Icon::info;
        bool open = false;
        bool selected = false;
        bool ownShell = false;
        bool light = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QRgb accent = 0;
        int count = 0;
        bool inlineBadge = false;
        bool operator==(const Look&) const = default;
    };
    std::optional<Look> settledLook() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintFace(QPainter& p);
    void refreshShadow();
    void placeBadge();
    void startInk();
    qreal labelWidth() const;
    QRectF iconRect() const;

    Icon m_icon;
    Icon m_selectedIcon;
    QString m_label;
    mutable qreal m_labelWidth = -1; // measured once per label: the bar lays out on every state change
    bool m_ownShell;
    bool m_selected = false;
    int m_count = 0;
    ValueAnimation m_selection;
    QPointer<ShadowCaster> m_shadow;
    NavCountBadge* m_badge = nullptr;
    std::optional<QPointF> m_pressPoint;
    QPointF m_inkOrigin;
    ValueAnimation m_inkSpread;
    ValueAnimation m_inkOpacity;
};

// The light/dark switch of the shells' app bars. Its tooltip names the mode a tap switches to.
class ThemeModeButton final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Variant { ownShell, panelShell };
    static constexpr std::chrono::milliseconds kSwitchDuration{260};

    explicit ThemeModeButton(bool lightTheme, Variant variant = Variant::panelShell, QWidget* parent = nullptr);

    void setLightTheme(bool lightTheme);
    bool lightTheme() const { return m_light; }
    QColor tint() const;
    Icon currentIcon() const;

    QSize sizeHint() const override { return {38, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintLook(QPainter& p) const;
    void refresh();

    bool m_light;
    Variant m_variant;
    ValueAnimation m_switch;
    QPointer<ShadowCaster> m_shadow;
};

// The square menu button of the shells' app bars, with an optional red dot at its top-end corner.
class ShellIconButton final : public QAbstractButton
{
    Q_OBJECT
public:
    ShellIconButton(Icon icon, const QString& tooltip, QWidget* parent = nullptr);

    void setIconColor(const QColor& color);
    void setShowDot(bool show);
    bool showDot() const { return m_showDot; }

    QSize sizeHint() const override { return {38, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Icon m_glyph;
    QColor m_color;
    bool m_showDot = false;
    QPointer<ShadowCaster> m_shadow;
    QPointer<QWidget> m_dot;
};

} // namespace orvex
