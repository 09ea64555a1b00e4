#include "app/kit/shell_page_stack.h"

#include "app/kit/animation_switch.h"

#include <QTimer>

#include <utility>

namespace orvex {

ShellPageStack::ShellPageStack(QWidget* parent) : QWidget(parent), m_slide(this, 1)
{
    // Pages are moved, not clipped by a scroll view: children outside the stack are cut at its edge.
    connect(&m_slide, &ValueAnimation::valueChanged, this, [this](qreal t) {
        m_position = m_from + (m_to - m_from) * easingCurve(Curve::shellSlide).valueForProgress(t);
        layoutPages();
        emit positionChanged(m_position);
    });
}

const ShellPageStack::Entry* ShellPageStack::entryOf(int tab) const
{
    for (const Entry& e : m_entries) {
        if (e.tab == tab)
            return &e;
    }
    return nullptr;
}

QWidget* ShellPageStack::page(int tab) const
{
    const Entry* e = entryOf(tab);
    return e ? e->page.data() : nullptr;
}

void ShellPageStack::addPage(int tab, qreal position, QWidget* page)
{
    if (!page || entryOf(tab))
        return;
    page->setParent(this);
    m_entries.append(Entry{tab, position, page});
    if (m_entries.size() == 1) {
        m_current = tab;
        m_position = m_from = m_to = position;
    }
    layoutPages();
}

void ShellPageStack::setCurrent(int tab)
{
    const Entry* e = entryOf(tab);
    if (!e)
        return;
    m_current = tab;
    if (e->position == m_to)
        return;
    const bool fromRest = !m_slide.isRunning();
    QWidget* leaving = nullptr;
    for (const Entry& entry : std::as_const(m_entries))
        if (entry.page && entry.position == m_position && entry.page->isVisible())
            leaving = entry.page;
    m_from = m_position;
    m_to = e->position;
    ++m_slideStarts;
    m_slide.setValue(0);
    m_slide.animateTo(1, kSlideDuration);
    if (!fromRest || !leaving || !m_slide.isRunning())
        return;
    // After this turn of the event loop: the work that chose the tab (building its page) and the
    // first frame are two stalls, not one.
    QTimer::singleShot(0, this, [this, slide = m_slideStarts, leaving = QPointer<QWidget>(leaving)] {
        if (slide != m_slideStarts || !leaving || !m_slide.isRunning() || m_slide.value() != 0)
            return;
        m_held = leaving;
        m_slide.skipTo(qreal(kFirstFrame.count()) / qreal(kSlideDuration.count()));
    });
}

void ShellPageStack::layoutPages()
{
    // The page held for a slide's first frame stays put for that one layout.
    QWidget* const held = std::exchange(m_held, nullptr);
    const qreal w = width();
    for (const Entry& e : std::as_const(m_entries)) {
        if (!e.page)
            continue;
        const qreal dx = (e.position - m_position) * w;
        const bool visible = w > 0 ? std::abs(dx) < w : e.tab == m_current;
        if (e.page == held)
            continue;
        if (visible)
            e.page->setGeometry(QRect(qRound(dx), 0, width(), height()));
        // A page out of view is neither drawn nor hit, and its animations and pollers pause.
        setSubtreeAnimationsEnabled(e.page, visible);
        e.page->setVisible(visible);
        // Over the held page where they meet.
        if (held && visible)
            e.page->raise();
    }
}

void ShellPageStack::resizeEvent(QResizeEvent*)
{
    layoutPages();
}

} // namespace orvex
