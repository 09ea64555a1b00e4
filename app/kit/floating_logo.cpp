#include "app/kit/floating_logo.h"

#include "app/base/clock.h"
#include "app/base/data_workers.h"
#include "app/kit/animation_switch.h"
#include "app/kit/easing.h"
#include "app/kit/shared_ticker.h"

#include <QEvent>
#include <QFuture>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

constexpr auto kFloatHalfPeriod = 2900ms;
constexpr auto kSplashFade = 380ms;

// The picture of the screen's density, scaled once to the size it is drawn at: a frame of the
// fade then draws it without resampling the full-size asset.
QImage decodeSplashPicture(qreal dpr)
{
    const QString path = dpr > 1.0 ? u":/assets/images/splash_icon@2x.png"_s : u":/assets/images/splash_icon.png"_s;
    const QImage image(path);
    const int side = qRound(SplashFadeOverlay::kSplashIconSide * dpr);
    return image.width() == side ? image : image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

struct PreloadedSplash
{
    qreal dpr = 0;
    QFuture<QImage> picture;
};

PreloadedSplash& preloadedSplash()
{
    static PreloadedSplash preloaded;
    return preloaded;
}

QImage splashPicture(qreal dpr)
{
    PreloadedSplash& preloaded = preloadedSplash();
    if (preloaded.picture.isValid() && qFuzzyCompare(preloaded.dpr, dpr)) {
        const QImage image = preloaded.picture.result();
        preloaded = {};
        return image;
    }
    return decodeSplashPicture(dpr);
}

} // namespace

void preloadSplashPicture(qreal devicePixelRatio)
{
    preloadedSplash() = {devicePixelRatio,
        QtConcurrent::run(&dataWorkers(), [devicePixelRatio] { return decodeSplashPicture(devicePixelRatio); })};
}

FloatingLogo::FloatingLogo(qreal size, QWidget* parent)
    : QWidget(parent),
      m_size(size),
      m_logo(u":/assets/images/clean_logo.png"_s),
      m_activity(new AnimationActivity(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int box = qCeil(size * 1.05) + 8; // room for the breath and the lift
    setFixedSize(box, box);
    connect(m_activity, &AnimationActivity::activeChanged, this, &FloatingLogo::updateRunning);
}

QSize FloatingLogo::sizeHint() const
{
    return size();
}

void FloatingLogo::updateRunning(bool active)
{
    if (active == m_running)
        return;
    m_running = active;
    // On the decorative animations' shared tick: the float is slow, a display-rate clock would
    // only repaint the logo and what lies under it more often.
    if (active) {
        m_resumedAtMs = nowMs();
        SharedTicker::instance().add(this, [this] { step(); });
    } else {
        m_runMs += nowMs() - m_resumedAtMs;
        SharedTicker::instance().remove(this);
    }
}

void FloatingLogo::step()
{
    // Runs 0..2 and back to 0 forever: the first half rises, the second falls.
    const qreal half = qreal(std::chrono::milliseconds(kFloatHalfPeriod).count());
    const qreal t = std::fmod(qreal(m_runMs + nowMs() - m_resumedAtMs) / half, 2.0);
    m_phase = easingCurve(Curve::easeInOut).valueForProgress(t <= 1 ? t : 2 - t);
    update();
}

void FloatingLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Smooth sampling without antialiased edges (the logo's own edge is in its pixels): edges
    // would cut every row into several spans, and so many make the raster engine wake its
    // pooled threads on every frame.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal scale = 1.0 + 0.05 * m_phase;
    const qreal lift = 2.0 + (-3.0 - 2.0) * m_phase; // positive is down
    const QPointF centre = QRectF(rect()).center();
    p.translate(centre.x(), centre.y() + lift);
    p.scale(scale, scale);
    const QRectF target(-m_size / 2, -m_size / 2, m_size, m_size);
    if (m_logo.isNull())
        return;
    // Scaled down once to the largest size it is drawn at: a frame then scales a picture of its
    // own size, not the full-size asset.
    const qreal dpr = devicePixelRatioF();
    const int side = qCeil(m_size * 1.05 * dpr);
    if (m_scaled.isNull() || m_scaled.width() != side) {
        m_scaled = m_logo.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(dpr);
    }
    p.drawPixmap(target, m_scaled, QRectF(m_scaled.rect()));
}

SplashFadeOverlay::SplashFadeOverlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Until the fade starts the overlay covers everything: what lies under it is not painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    raise();
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_t = v.toReal();
        update();
    });
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        hide();
        emit done();
        deleteLater();
    });
}

void SplashFadeOverlay::start()
{
    if (m_started)
        return;
    m_started = true;
    raise();
    // Starts after the frame in progress, so the first frame shows the splash picture whole.
    QTimer::singleShot(0, this, [this] {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        emit fadeStarting();
        const auto real = appClock().realDuration(kSplashFade);
        if (real.count() <= 0) {
            m_fade.setDuration(1);
        } else {
            m_fade.setDuration(int(real.count()));
        }
        m_fade.start();
    });
}

bool SplashFadeOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { raise(); });
    }
    return QWidget::eventFilter(watched, event);
}

void SplashFadeOverlay::paintEvent(QPaintEvent*)
{
    // The overlay is drawn last in a frame: once it has been, the first frame is on screen.
    if (!m_started)
        start();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal opacity = 1.0 - easingCurve(Curve::easeInOut).valueForProgress(m_t);
    const qreal scale = 1.0 + 0.06 * easingCurve(Curve::easeOut).valueForProgress(m_t);
    p.setOpacity(opacity);
    const QPointF centre = QRectF(rect()).center();
    p.translate(centre);
    p.scale(scale, scale);
    p.translate(-centre);
    p.fillRect(rect(), fieldColor());
    const qreal dpr = devicePixelRatioF();
    if (m_icon.isNull() || !qFuzzyCompare(m_icon.devicePixelRatioF(), dpr)) {
        m_icon = QPixmap::fromImage(splashPicture(dpr));
        m_icon.setDevicePixelRatio(dpr);
    }
    if (!m_icon.isNull()) {
        QRectF target(QPointF(), m_icon.deviceIndependentSize());
        target.moveCenter(centre);
        p.drawPixmap(target.topLeft(), m_icon);
    }
}

} // namespace orvex
