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
// drawing glyphs), done ahead in small slices while the program is idle: one slice a tick, none
// while the user acts or the program is in the background. Qt keeps its font caches per thread,
// so the slices run on the UI thread.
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
    QTimer m_timer;
};

// Slices that load each font for Arabic and Latin letters and digits, shape them and draw them
// once, so that a first frame in these fonts finds them ready.
QList<IdleWarmUp::Slice> fontWarmUpSlices(const QList<QFont>& fonts);

} // namespace orvex
