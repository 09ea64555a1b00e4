#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvex {

// The one application-wide 40 ms tick of the decorative dashboard animations. It runs only while a
// step is registered and the application is in the foreground; each step advances its owner's own
// value by a fixed amount per tick.
class SharedTicker final : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<void()>;
    static constexpr std::chrono::milliseconds kPeriod{40};

    static SharedTicker& instance();

    // Registers `owner`'s step; a second registration of the same owner and key keeps one entry.
    // The entry goes when the owner is destroyed.
    void add(QObject* owner, Step step, int key = 0);
    // Removes `owner`'s step with that key; nothing when it is not registered.
    void remove(QObject* owner, int key = 0);
    // Brings the timer in line with the wish to run.
    void update();

    bool isRunning() const { return m_timer != nullptr; }
    int stepCount() const { return int(m_steps.size()); }

private:
    SharedTicker();
    void tick();

    struct Entry
    {
        QPointer<QObject> owner;
        const QObject* identity;
        int key;
        Step step;
    };
    QList<Entry> m_steps;
    QHash<const QObject*, QMetaObject::Connection> m_watched;
    std::unique_ptr<QTimer> m_timer;
};

} // namespace orvex
