#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace orvex {

class AnimationActivity;

// The application logo that slowly floats up and down and breathes in size (one rise takes 2.9 s,
// the way back the same). The animation pauses while the logo is out of view.
class FloatingLogo final : public QWidget
{
    Q_OBJECT
public:
    explicit FloatingLogo(qreal size, QWidget* parent = nullptr);

    // The current phase of the float: 0 at the low point, 1 at the high point.
    qreal phase() const { return m_phase; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateRunning(bool active);
    void step();

    qreal m_size;
    qreal m_phase = 0;
    QPixmap m_logo;
    QPixmap m_scaled;
    // The float's clock: time run before the last pause, and when it last resumed.
    qint64 m_runMs = 0;
    qint64 m_resumedAtMs = 0;
    bool m_running = false;
    AnimationActivity* m_activity;
};

// Decodes the splash picture for `devicePixelRatio` in a worker, so that the first frame finds it
// ready instead of reading it (and looking for the image plug-ins) on the UI thread.
void preloadSplashPicture(qreal devicePixelRatio);

// Hands over from the host's start-up splash to the first screen: covers its parent with the
// splash picture (the splash icon on a navy field) and, after the first frame has been drawn,
// fades it out while it grows slightly, then deletes itself. It never takes pointer input.
class SplashFadeOverlay final : public QWidget
{
    Q_OBJECT
public:
    explicit SplashFadeOverlay(QWidget* parent);

    // Starts the fade; the overlay does so itself after its first frame. Later calls do nothing.
    void start();
    bool isFading() const { return m_fade.state() == QAbstractAnimation::Running; }

    static QColor fieldColor() { return QColor(0x0F, 0x17, 0x2A); }
    static constexpr int kSplashIconSide = 220;

signals:
    // The first frame, the splash alone, is out; what it covered shows from now on.
    void fadeStarting();
    void done();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_icon;
    QVariantAnimation m_fade;
    qreal m_t = 0;
    bool m_started = false;
};

} // namespace orvex
