#include "app/kit/idle_warm_up.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvex {

IdleWarmUp::IdleWarmUp(QObject* parent) : QObject(parent)
{
    setTimerInterval(m_timer, kTick);
    connect(&m_timer, &QTimer::timeout, this, &IdleWarmUp::tick);
}

IdleWarmUp::~IdleWarmUp()
{
    finish();
}

void IdleWarmUp::add(QList<Slice> slices)
{
    m_slices.append(std::move(slices));
    if (m_started && pending() > 0)
        start();
}

void IdleWarmUp::start()
{
    m_started = true;
    if (pending() <= 0 || m_timer.isActive())
        return;
    if (!m_watching && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_watching = true;
    }
    m_timer.start();
}

bool IdleWarmUp::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        m_lastInputMs = nowMs();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void IdleWarmUp::tick()
{
    if (!AppForeground::instance().value())
        return;
    if (m_lastInputMs != 0 && nowMs() - m_lastInputMs < kQuiet.count())
        return;
    if (pending() > 0) {
        // Taken out first: a slice may add slices.
        const Slice slice = std::exchange(m_slices[m_next], {});
        ++m_next;
        if (slice)
            slice();
    }
    if (pending() <= 0)
        finish();
}

void IdleWarmUp::finish()
{
    m_timer.stop();
    m_slices.clear();
    m_next = 0;
    if (m_watching && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_watching = false;
}

QList<IdleWarmUp::Slice> fontWarmUpSlices(const QList<QFont>& fonts)
{
    QList<IdleWarmUp::Slice> slices;
    slices.reserve(fonts.size());
    for (const QFont& font : fonts) {
        slices.append([font] {
            // Every Arabic letter in its joined forms, Latin letters and digits: the engines of
            // both faces are matched, the scripts' shape plans made and the glyphs drawn once.
            static const QString texts[] = {
                u"ابتثجحخدذرزسشصضطظعغفقكلمنهويءآأؤإئةى لا لأ بيت محمد علي حسين"_s,
                u"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 ,.-:/()"_s,
            };
            const QFontMetricsF metrics(font);
            for (const QString& text : texts) {
                // Wide enough that no glyph falls outside and is skipped.
                QImage image(int(metrics.horizontalAdvance(text)) + 4, int(metrics.height()) + 4,
                    QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter p(&image);
                p.setFont(font);
                p.drawText(QPointF(2, 2 + metrics.ascent()), text);
            }
        });
    }
    return slices;
}

} // namespace orvex
