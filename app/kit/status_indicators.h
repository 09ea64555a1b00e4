#pragma once

#include "app/base/enums.h"
#include "app/kit/box_shadow.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>

class QAbstractScrollArea;

namespace orvex {

class AnimationActivity;
class ValueAnimation;

// Sizes of the status pill.
ORVEX_ENUM(StatusPillSize, "StatusPillSize", full, compact, small, micro)

// Short age of a cached reading: "59s ago", "1m ago", "25h ago"; Arabic "قبل 59 ث" and so on.
QString formatAgeShort(const QString& language, qint64 seconds);
QString formatAgeShort(qint64 seconds);

// Colour of a device's status dot: green online, amber online but unstable, red offline, the
// accent for anything else.
QColor statusDotColor(const QString& status, bool unstable);

// Glow of a status dot: alpha and blur of a shadow in the dot's colour.
struct StatusDotGlow
{
    qreal alpha = 0;
    qreal blur = 0;
    bool operator==(const StatusDotGlow&) const = default;
};
// Online dots pulse between a soft and a strong glow; the others glow steadily.
StatusDotGlow statusDotGlow(const QString& status, qreal pulse);

// One 40 ms step of the pulse, bouncing between 0 and 1 (3.2 s a full cycle).
void stepStatusPulse(qreal& pulse, bool& rising);

// Opacity of typing dot `index` (0..2) at phase `t` (0..1) of the 900 ms cycle.
qreal typingDotOpacity(qreal t, int index);

// The round status light on a device's picture. While online and on screen it pulses on the
// shared ticker; during a fast fling of the list around it, it drops the glow.
class StatusDot final : public QWidget
{
    Q_OBJECT
public:
    explicit StatusDot(const QString& status = {}, bool unstable = false, QWidget* parent = nullptr);
    ~StatusDot() override;

    void setStatus(const QString& status, bool unstable);
    QString status() const { return m_status; }
    bool isUnstable() const { return m_unstable; }

    qreal pulse() const { return m_pulse; }
    bool isTicking() const { return m_ticking; }
    bool glowDeferred() const { return m_deferGlow; }
    QList<BoxShadow> shadows() const;

    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateTicking();
    void tick();
    void refreshGlow();
    void watchScrolling();
    void noteScroll(int value);

    QString m_status;
    bool m_unstable = false;
    qreal m_pulse = 0;
    bool m_rising = true;
    bool m_ticking = false;
    bool m_animationsEnabled = true;
    bool m_deferGlow = false;
    AnimationActivity* m_activity = nullptr;
    QPointer<ShadowCaster> m_caster;
    QPointer<QAbstractScrollArea> m_scrollArea;
    QMetaObject::Connection m_scrollConnection;
    QElapsedTimer m_scrollClock;
    int m_lastScrollValue = 0;
    QTimer* m_settle = nullptr;
};

// Whether a Nano reading is live or cached, and how old the cached one is. The live dot pulses and
// the cached row's spinner turns on the shared ticker, each repainting only its own small square,
// and only while the badge is on screen.
class NanoLiveBadge final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPulseLeg{1100};
    static constexpr std::chrono::milliseconds kSpinCycle{1400};

    explicit NanoLiveBadge(bool live = true, qint64 ageSeconds = 0, QWidget* parent = nullptr);
    ~NanoLiveBadge() override;

    void setLive(bool live, qint64 ageSeconds);
    bool isLive() const { return m_live; }
    // 1 while the live row shows, 0 for the cached row, between while cross-fading.
    qreal liveShare() const;
    QString ageText() const;
    // The live dot's opacity now (0.35..1).
    qreal dotOpacity() const { return 0.35 + 0.65 * m_pulse; }
    bool isTicking() const { return m_ticking; }
    // Where the dot and the spinner are drawn (the only parts a tick repaints).
    QRect dotRect() const;
    QRect spinnerRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Geometry
    {
        QRectF dot, liveText, age, spinner;
    };
    Geometry geometry() const;
    void updateTicking();
    void tick();

    bool m_live;
    qint64 m_age;
    ValueAnimation* m_fade;
    AnimationActivity* m_activity;
    qreal m_pulse = 1; // 0..1 of the dot's way from faint to full
    bool m_rising = false;
    qreal m_spin = 0; // 0..1 of the spinner's cycle
    bool m_ticking = false;
};

// Three dots lighting up in turn while the other side types.
class TypingDots final : public QWidget
{
    Q_OBJECT
public:
    explicit TypingDots(const QColor& color = {}, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QSize sizeHint() const override { return {27, 9}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QVariantAnimation m_cycle;
};

} // namespace orvex
