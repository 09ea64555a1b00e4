#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <utility>

namespace orvex {

// Work that a screen's first frame would otherwise do itself (loading font engines, shaping,
// drawing glyphs), done ahead in small slices while the program is idle: one slice a tick (or as
// many as fit in the tick's budget), none while the user acts or the program is in the background.
// Qt keeps its font caches per thread, so the slices run on the UI thread.
class IdleWarmUp final : public QObject
{
    Q_OBJECT
public:
    using Slice = std::function<void()>;
    // Logical time between slices, and how long after the user's last input the slices wait.
    static constexpr std::chrono::milliseconds kTick{40};
    static constexpr std::chrono::milliseconds kQuiet{700};

    explicit IdleWarmUp(QObject* parent = nullptr);
    ~IdleWarmUp() override;

    void add(QList<Slice> slices);
    // Real time a tick may spend: slices run one after another until it is spent, the first always
    // (zero, the default: one a tick). For many slices of well under a millisecond each.
    void setTickBudget(std::chrono::microseconds budget) { m_budget = budget; }
    // Drops the slices not run yet (what a look change made stale).
    void clear();
    // Starts the ticks (after the first frame); slices added later run too.
    void start();
    qsizetype pending() const { return m_slices.size() - m_next; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();
    void finish();

    QList<Slice> m_slices;
    qsizetype m_next = 0;
    bool m_started = false;
    bool m_watching = false;
    qint64 m_lastInputMs = 0; // logical; 0: none yet
    std::chrono::microseconds m_budget{0};
    QTimer m_timer;
};

// Slices that load each font for Arabic and Latin letters and digits, shape them and draw them
// once, so that a first frame in these fonts finds them ready.
QList<IdleWarmUp::Slice> fontWarmUpSlices(const QList<QFont>& fonts);

// A line that holds each character of `characters` in every form a text gives it: an Arabic letter
// alone and at a word's start, middle and end (beside a tatweel), with the lam-alef ligatures of
// the alefs given; a letter with a case in both cases; any other character as it is. Spaces and
// invisible marks are left out.
QString joinedFormsText(QStringView characters);

// Slices that draw `text` in each font at each place within a pixel that Qt keeps a glyph's picture
// for (a quarter of a device pixel across; down, glyphs stand on whole pixels), at the pixel ratio
// `dpr` of the screen: a first drawing then finds every glyph of the text rasterised. Each slice
// shapes a line of at most `lineLength` characters (words are not cut) once and draws it at each
// place: well under a millisecond once the glyphs are drawn, about 30 us a glyph new to the cache
// and place before. For a warm-up with a tick budget.
QList<IdleWarmUp::Slice> glyphWarmUpSlices(
    const QList<QFont>& fonts, const QString& text, qreal dpr, qsizetype lineLength = 40);

} // namespace orvex
