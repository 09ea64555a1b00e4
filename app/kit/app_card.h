#pragma once

#include "app/kit/box_shadow.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

namespace orvex {

// The rounded container in which nearly every screen groups its content: a filled, bordered
// rounded rectangle and, unless plain, a soft glow under it that follows the palette by itself.
class AppCard : public QWidget
{
    Q_OBJECT
public:
    explicit AppCard(QWidget* child = nullptr, QWidget* parent = nullptr);
    ~AppCard() override;

    // The content: `setChild` replaces it; `contentLayout` takes several widgets instead.
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    QVBoxLayout* contentLayout() const { return m_layout; }

    void setRadius(qreal radius);
    void setBackground(std::optional<QColor> color);
    void setBorderColor(std::optional<QColor> color);
    void setGlowColor(std::optional<QColor> color);
    // Size of the glow; 0 or less draws none.
    void setGlow(qreal glow);
    void setPadding(const QMargins& padding);
    void setPadding(int all) { setPadding(QMargins(all, all, all, all)); }
    // A plain card draws no glow and does not listen to palette changes.
    void setPlain(bool plain);

    qreal radius() const { return m_radius; }
    qreal glow() const { return m_glow; }
    bool isPlain() const { return m_plain; }

    QColor fillColor() const;
    QColor strokeColor() const;
    // The shadows the card casts now (none when plain or without glow).
    QList<BoxShadow> shadows() const;
    // Shadows for a palette; exposed for painting cards inside other painters.
    static QList<BoxShadow> glowShadows(qreal glow, std::optional<QColor> glowColor, bool light, bool offline);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshShadows();

    QVBoxLayout* m_layout;
    QPointer<QWidget> m_child;
    QPointer<ShadowCaster> m_caster;
    QMetaObject::Connection m_themeConnection;
    qreal m_radius = 18;
    std::optional<QColor> m_background;
    std::optional<QColor> m_border;
    std::optional<QColor> m_glowColor;
    qreal m_glow = 6;
    bool m_plain = false;
};

} // namespace orvex
