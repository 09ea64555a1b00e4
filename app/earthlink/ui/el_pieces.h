#pragma once

// Small pieces of the EarthLink entry's screens: a text button, the notice box, the logo's glow.

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace orvex {

class AnimationActivity;

// A flat button of a text in a colour, with an optional icon before it; grey while disabled.
class ElTextButton final : public QAbstractButton
{
    Q_OBJECT
public:
    ElTextButton(const QString& text, std::function<QColor()> color, std::optional<Icon> icon = std::nullopt,
        QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> m_color;
    std::optional<Icon> m_icon;
};

// A rounded box tinted in a status colour (fill 12 %, border 40 %) with an icon and a text.
class ElNoticeBox final : public QWidget
{
    Q_OBJECT
public:
    ElNoticeBox(Icon icon, std::function<QColor()> color, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    void setColor(std::function<QColor()> color);
    void setIcon(Icon icon);
    // A button of the box, under the text at its end side; the box takes it.
    void addAction(QWidget* button);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshColors();

    std::function<QColor()> m_color;
    IconLabel* m_icon;
    QLabel* m_text;
    QWidget* m_actions;
};

// The logo with a glow behind it that pulses every 3.8 s, every 1.3 s while busy, on the shared
// decorative tick; still under reduced motion and while its page is covered or hidden.
class ElLogoGlow final : public QWidget
{
    Q_OBJECT
public:
    explicit ElLogoGlow(QWidget* parent = nullptr);
    // Another panel's logo (a resource path) under the same glow.
    ElLogoGlow(const QString& logo, const QString& accessibleName, QWidget* parent = nullptr);
    ~ElLogoGlow() override;
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Pulsing now, and the length of one pulse in milliseconds.
    bool isPulsing() const { return m_ticking; }
    qreal periodMs() const { return m_busy ? 1300.0 : 3800.0; }
    QSize sizeHint() const override { return {132, 132}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPixmap m_logo;
    AnimationActivity* m_activity;
    // 0..1 of the current pulse.
    qreal m_phase = 0.5;
    bool m_busy = false;
    bool m_ticking = false;
};

} // namespace orvex
