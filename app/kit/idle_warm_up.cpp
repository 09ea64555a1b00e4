/*
 * Runs queued closures from a timer, and builds closures that draw text into throwaway images so
 * that Qt's font caches fill before a real paint. add() queues, and start() arms the timer and an
 * application event filter; the filter notes the time of user input, which tick() checks before
 * running slices. When the queue is used up, finish() stops the timer and removes the filter, and
 * a later add() starts both again. joinedFormsText() can supply the text that glyphWarmUpSlices()
 * cuts into lines.
 */
#include "app/kit/idle_warm_up.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"
#include "app/kit/number_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStringTokenizer>
#include <QTextLayout>

#include <cmath>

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

// Leaves m_started as it was, so slices added after a clear run without another start().
void IdleWarmUp::clear()
{
    const bool started = m_started;
    finish();
    m_started = started;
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
    // Zero means no input seen yet, so there is nothing to wait for; otherwise slices hold off
    // until 700 ms after the last input.
    if (m_lastInputMs != 0 && nowMs() - m_lastInputMs < kQuiet.count())
        return;
    QElapsedTimer spent;
    spent.start();
    // With a zero budget the body runs once. With 2000 microseconds, another slice starts while
    // under 2,000,000 ns are spent; a running slice is not interrupted, so a tick can overrun.
    do {
        if (pending() <= 0)
            break;
        // Taken out first: a slice may add slices, or clear them.
        const Slice slice = std::exchange(m_slices[m_next], {});
        // Moved on before the call: if the slice calls clear(), m_next goes back to 0, and adding
        // one afterwards would make pending() negative on the empty list.
        ++m_next;
        if (slice)
            slice();
    } while (m_budget.count() > 0 && spent.nsecsElapsed() < m_budget.count() * 1000);
    if (pending() <= 0)
        finish();
}

void IdleWarmUp::finish()
{
    m_timer.stop();
    // Slices already run stay in the list as empty functions until here, so m_next keeps its
    // meaning while others are appended.
    m_slices.clear();
    m_next = 0;
    if (m_watching && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_watching = false;
}

QList<IdleWarmUp::Slice> fontWarmUpSlices(const QList<QFont>& fonts)
{
    // Every Arabic letter in its joined forms, Latin letters and digits: the engines of both faces
    // are matched, the scripts' shape plans made and the glyphs drawn once. A script a slice: a
    // font's first use costs a few milliseconds a face.
    static const QString texts[] = {
        u"ابتثجحخدذرزسشصضطظعغفقكلمنهويءآأؤإئةى لا لأ بيت محمد علي حسين"_s,
        u"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 ,.-:/()"_s,
    };
    QList<IdleWarmUp::Slice> slices;
    slices.reserve(fonts.size() * std::size(texts));
    for (const QFont& font : fonts) {
        for (const QString& text : texts) {
            slices.append([font, text] {
                const QFontMetricsF metrics(font);
                // Wide enough that no glyph falls outside and is skipped.
                QImage image(int(metrics.horizontalAdvance(text)) + 4, int(metrics.height()) + 4,
                    QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter p(&image);
                p.setFont(font);
                p.drawText(QPointF(2, 2 + metrics.ascent()), text);
            });
        }
    }
    return slices;
}

QString joinedFormsText(QStringView characters)
{
    constexpr char32_t tatweel = 0x0640;
    constexpr char32_t lam = 0x0644;
    QList<char32_t> chars;
    QSet<char32_t> seen;
    const auto note = [&](char32_t c) {
        if (!seen.contains(c)) {
            seen.insert(c);
            chars.append(c);
        }
    };
    for (const char32_t c : characters.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (QChar::isSpace(c) || category == QChar::Other_Format || category == QChar::Other_Control)
            continue;
        // The order of first sight is kept and repeats are dropped: "aA" notes a, then A, and the
        // second character adds nothing.
        note(c);
        note(QChar::toUpper(c));
        note(QChar::toLower(c));
    }
    QString out;
    const auto word = [&out](std::initializer_list<char32_t> letters) {
        if (!out.isEmpty())
            out += u' ';
        for (const char32_t c : letters)
            out += QString::fromUcs4(&c, 1);
    };
    for (const char32_t c : std::as_const(chars)) {
        switch (QChar::joiningType(c)) {
        case QChar::Joining_Dual:
            word({c, tatweel, c, tatweel, tatweel, c}); // alone, at the start, in the middle, at the end
            // The word above joins c at the start, middle and end through the tatweels; this one,
            // with no neighbour, gives the form that stands alone.
            word({c});
            break;
        case QChar::Joining_Right:
            // Such a letter joins only to what comes before it: the first c stands alone, the
            // second takes its end form.
            word({c, tatweel, c});
            break;
        default:
            word({c});
            break;
        }
    }
    // The first lam-alef pair stands alone; the tatweel before the second joins to its lam and
    // gives the ligature's end form.
    if (seen.contains(lam))
        for (const char32_t alef : {char32_t(0x0627), char32_t(0x0623), char32_t(0x0625), char32_t(0x0622)})
            if (seen.contains(alef))
                word({lam, alef, tatweel, lam, alef});
    return out;
}

QList<IdleWarmUp::Slice> glyphWarmUpSlices(
    const QList<QFont>& fonts, const QString& text, qreal dpr, qsizetype lineLength)
{
    // Lines of a few dozen characters, cut between words.
    QStringList lines;
    QString line;
    for (const QStringView word : QStringTokenizer(text, u' ', Qt::SkipEmptyParts)) {
        // A word longer than lineLength is not cut; it gets a line to itself.
        if (!line.isEmpty() && line.size() + word.size() > lineLength) {
            lines.append(line);
            line.clear();
        }
        if (!line.isEmpty())
            line += u' ';
        line += word;
    }
    if (!line.isEmpty())
        lines.append(line);
    // The glyph cache keeps four places a pixel across and none down: a line is shaped once and
    // drawn at each.
    constexpr int kPlaces = 4;
    QList<IdleWarmUp::Slice> slices;
    slices.reserve(fonts.size() * lines.size());
    for (const QFont& font : fonts)
        for (const QString& text : std::as_const(lines))
            slices.append([font, text, dpr] {
                QTextLayout layout(text, font);
                const QTextLine line = layOutOneLine(layout);
                if (!line.isValid())
                    return;
                // Wide enough that no glyph falls outside and is skipped.
                const QSizeF size(line.naturalTextWidth() + 8, line.height() + 4);
                QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(dpr);
                image.fill(Qt::transparent);
                QPainter p(&image);
                // Steps of a quarter device pixel: at dpr 2 the offsets are 0, 0.125, 0.25 and
                // 0.375 logical pixels.
                for (int place = 0; place < kPlaces; ++place)
                    line.draw(&p, QPointF(2 + place / (kPlaces * dpr), 2));
            });
    return slices;
}

} // namespace orvex
