#pragma once

#include "app/kit/value_animation.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace orvex {

// The pages of a shell's bottom tabs side by side on a horizontal strip. Switching tabs slides the
// strip to the new page in 260 ms; pages out of view are hidden with their animations off but keep
// their state. A tab is any enumeration of the shell, passed as its integer value.
class ShellPageStack final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSlideDuration{260};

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
    int m_current = 0;
    qreal m_position = 0;
    qreal m_from = 0;
    qreal m_to = 0;
    ValueAnimation m_slide;
};

} // namespace orvex
