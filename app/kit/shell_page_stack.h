#pragma once

#include "app/kit/value_animation.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace orvex {

// The pages of a shell's bottom tabs side by side on a horizontal strip. Switching tabs slides the
// strip to the new page in 260 ms; pages out of view are hidden with their animations off but keep
// their state. A tab is any enumeration of the shell, passed as its integer value.
// A slide from rest shows its first frame after the turn of the event loop that chose it, without
// waiting for the animation's first tick:
// the pages coming in where the slide stands a frame in, over the page being left, which stays
// where it was drawn for that frame (its picture on screen serves, instead of drawing it again).
class ShellPageStack final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSlideDuration{260};
    // How far into the slide its first frame stands.
    static constexpr std::chrono::milliseconds kFirstFrame{16};

    explicit ShellPageStack(QWidget* parent = nullptr);

    // Adds the page of `tab` at strip `position` (in pages); the first page added is current.
    void addPage(int tab, qreal position, QWidget* page);
    // Slides to `tab`; a running slide continues from where it is. The same tab changes nothing.
    void setCurrent(int tab);

    int current() const { return m_current; }
    // The strip position in pages.
    qreal position() const { return m_position; }
    QWidget* page(int tab) const;
    bool isSliding() const { return m_slide.isRunning(); }

signals:
    void positionChanged(qreal position);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry
    {
        int tab;
        qreal position;
        QPointer<QWidget> page;
    };
    const Entry* entryOf(int tab) const;
    void layoutPages();

    QList<Entry> m_entries;
    // The page being left, kept in place for the slide's first frame.
    QPointer<QWidget> m_held;
    quint64 m_slideStarts = 0;
    int m_current = 0;
    qreal m_position = 0;
    qreal m_from = 0;
    qreal m_to = 0;
    ValueAnimation m_slide;
};

} // namespace orvex
