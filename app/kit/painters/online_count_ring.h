#pragma once

#include "app/kit/value_animation.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

namespace orvex {

class HeroRingPhase;

// The hero look chosen in the settings, for the rings outside the own dashboard (the panel
// dashboards'): the root sets it as it sets the theme.
class HeroLook final : public QObject
{
    Q_OBJECT
public:
    static HeroLook& instance();

    QString style() const { return m_style; }
    // Emits changed only when the look really changes.
    void setStyle(const QString& style);

signals:
    void changed();

private:
    HeroLook() = default;
    QString m_style = QStringLiteral("classic");
};

// The ring of online subscribers on the panel dashboards, in the hero look of the settings:
// online over total, animated over 700 ms from its previous value, with the online count, "Online"
// and "online / total" in its centre. The look's overlays stay inside the widget.
class OnlineCountRing final : public QWidget
{
    Q_OBJECT
public:
    explicit OnlineCountRing(std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setCounts(int online, int total);
    // online / total clamped to 0..1; 0 without a total.
    static qreal ratio(int online, int total);
    qreal shownValue() const { return m_value.value(); }
    QString countsLine() const;
    QString style() const { return m_style; }

    QSize sizeHint() const override { return {152, 152}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followLook();

    std::function<void()> m_onTap;
    int m_online = 0;
    int m_total = 0;
    ValueAnimation m_value;
    QString m_style;
    HeroRingPhase* m_phase;
};

} // namespace orvex
