#pragma once

#include "app/kit/value_animation.h"

#include <QAbstractButton>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;

namespace orvex {

class ElidedLabel;
class SawtoothLoop;

// The countdown of the intro notice's button, in logical time.
inline constexpr std::chrono::milliseconds kGuideIntroCountdown{8000};

// The button's label at a countdown value (0..1): "Read the notice… (n)" with the whole seconds
// left, rounded up, until the end, then "Got it, let's start".
QString guideIntroButtonLabel(qreal countdown);

// The button of the notice: disabled while the countdown runs, its fill growing from the reading
// start side as the seconds pass.
class GuideIntroButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit GuideIntroButton(QWidget* parent = nullptr);

    void setCountdown(qreal value);
    qreal countdown() const { return m_countdown; }
    bool isReady() const { return m_countdown >= 1; }

    QSize sizeHint() const override { return {240, 52}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_countdown = 0;
    qreal m_shownCountdown = 0; // what the fill was last drawn to
};

// The notice shown once per user before his first guided tour. Its only way out is its button,
// which stays disabled for the first eight seconds.
class GuideIntroNotice final : public QWidget
{
    Q_OBJECT
public:
    explicit GuideIntroNotice(QWidget* parent = nullptr);

    GuideIntroButton* button() const { return m_button; }
    qreal ripple() const;
    bool isReady() const { return m_button->isReady(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restyle();

    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    ElidedLabel* m_body = nullptr;
    QWidget* m_warning = nullptr;
    ElidedLabel* m_warningText = nullptr;
    GuideIntroButton* m_button = nullptr;
    ValueAnimation m_countdown;
    SawtoothLoop* m_ripple = nullptr;
    bool m_started = false;
};

// Shows the notice as a modal dialog over the window of `context` (tapping outside and the back
// action do nothing) and completes when its button closed it.
QCoro::Task<> showGuideIntro(QWidget* context);

} // namespace orvex
