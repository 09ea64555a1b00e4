/*
 * Scrolls a long list with few widgets, by keeping a height and a top offset for each row and
 * building cards just around the viewport. New rows, new extras, scrolling, resizing and showing
 * lead to layoutCards, which builds and measures cards, corrects the offsets, places the cards and
 * reports the rows that entered or left. Heights start as estimates, and measured ones are
 * remembered by user name until the width changes. After a height changes the order is fixed:
 * offsets, then scroll range, then scroll value. While m_laying is set, scroll bar changes made
 * from inside do not start another layout.
 */
#include "app/subscribers/ui/subscriber_list_viewport.h"

#include "app/kit/app_theme.h"
#include "app/subscribers/ui/subscriber_card.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

SubscriberListViewport::SubscriberListViewport(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(u"QAbstractScrollArea{background:transparent;border:none;}"_s);
    verticalScrollBar()->setSingleStep(48);
    // One card ahead per idle turn of the event loop, so that scrolling finds them built.
    m_prefetch.setSingleShot(true);
    m_prefetch.setInterval(0);
    connect(&m_prefetch, &QTimer::timeout, this, [this] {
        // Lets this one layout build a single far card. layoutCards puts the budget back to 0 and
        // starts the timer again while rows ahead lack a card, so the chain ends by itself.
        m_prefetchBudget = 1;
        layoutCards();
    });
}

int SubscriberListViewport::contentWidth() const
{
    // A viewport 360 wide gives cards of 336; one 100 wide would give 76 and gets the floor of
    // 120.
    return qMax(120, viewport()->width() - 2 * kSidePadding);
}

void SubscriberListViewport::setRows(std::shared_ptr<const SubscriberView> view, QList<int> rows, Hold hold)
{
    // The first card in view and how far its top is from the viewport's top.
    std::optional<std::pair<QString, int>> anchor;
    // The anchor is read from the old view and rows, so this has to run before they are replaced.
    // It holds a user name and not a row number, because the same subscriber may sit at another
    // row after a reload.
    if (hold == Hold::position && !m_rows.isEmpty() && m_view) {
        const int top = verticalScrollBar()->value();
        const int first = rowAtOffset(top);
        if (first < m_rows.size())
            anchor = std::pair{m_view->users[m_rows[first]].username, m_offsets[first] - top};
    }
    m_view = std::move(view);
    // Without a view there are no rows either, so code that has a valid row can read m_view
    // without a null check.
    m_rows = m_view ? std::move(rows) : QList<int>();
    m_heights.resize(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        const Subscriber& s = m_view->users[m_rows[i]];
        m_heights[i] = m_measured.value(
            s.username, m_showNotes && !s.userNote.trimmed().isEmpty() ? m_estimateWithNote : m_estimate);
    }
    rebuildOffsets();
    syncScrollRange();
    // Stays 0 for Hold::top and when the anchored user is no longer listed.
    int target = 0;
    if (anchor) {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_view->users[m_rows[i]].username == anchor->first) {
                // With the old top at 500 and the scroll at 530, the anchor holds -30; if the new
                // top is 700, the target is 730 and the card does not move on screen.
                target = m_offsets[i] - anchor->second;
                break;
            }
    }
    // The guard keeps this scroll step from laying out by itself; the call below does it once, at
    // the final position.
    m_laying = true;
    verticalScrollBar()->setValue(target);
    m_laying = false;
    layoutCards();
}

void SubscriberListViewport::setCardExtras(bool showNotes, QHash<QString, QString> debtTexts)
{
    if (showNotes == m_showNotes && debtTexts == m_debts)
        return;
    const bool notesChanged = showNotes != m_showNotes;
    m_showNotes = showNotes;
    m_debts = std::move(debtTexts);
    // A card receives the extras in its constructor, so the built ones cannot be updated and are
    // replaced.
    dropAllCards();
    // New debt texts alone keep the known heights. The rebuilt cards are measured again in any
    // case, as a new Live entry starts with width 0.
    if (notesChanged) {
        m_measured.clear();
        for (int i = 0; i < m_rows.size(); ++i) {
            const Subscriber& s = m_view->users[m_rows[i]];
            m_heights[i] = m_showNotes && !s.userNote.trimmed().isEmpty() ? m_estimateWithNote : m_estimate;
        }
        rebuildOffsets();
        syncScrollRange();
    }
    layoutCards();
}

// Turns heights into running tops. Two rows of 128 give 8, 146 and an end of 306, which is 8 + 128
// + 10 + 128 + 32; an empty list has just the end, 40.
void SubscriberListViewport::rebuildOffsets()
{
    m_offsets.resize(m_rows.size() + 1);
    int y = kTopPadding;
    for (int i = 0; i < m_rows.size(); ++i) {
        m_offsets[i] = y;
        y += m_heights[i] + kSpacing;
    }
    m_offsets[m_rows.size()] = y - (m_rows.isEmpty() ? 0 : kSpacing) + kBottomPadding;
}

int SubscriberListViewport::rowAtOffset(int y) const
{
    // The last row whose top is at or above y, or the one that holds it.
    if (m_rows.isEmpty())
        return 0;
    // Finds the first top below y and steps back one row; the end entry is left out of the search.
    // With tops 8 and 146, y = 140 lies in the gap and gives row 0, while y = 0 gives -1, which is
    // clamped to 0.
    const auto it = std::upper_bound(m_offsets.cbegin(), m_offsets.cend() - 1, y);
    const int at = int(it - m_offsets.cbegin()) - 1;
    return std::clamp(at, 0, int(m_rows.size()) - 1);
}

void SubscriberListViewport::syncScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    const int total = m_offsets.isEmpty() ? 0 : m_offsets.last();
    // Content of 1000 in a viewport of 600 scrolls from 0 to 400; content that fits gives a range
    // of 0.
    bar->setRange(0, qMax(0, total - viewport()->height()));
    bar->setPageStep(viewport()->height());
}

SubscriberCard* SubscriberListViewport::makeCard(const Subscriber& s)
{
    std::optional<QString> debt;
    if (const auto it = m_debts.constFind(s.username); it != m_debts.cend())
        debt = *it;
    // As a child of the viewport the card is clipped by it and moves along when it scrolls.
    auto* card = new SubscriberCard(s, m_showNotes, debt, viewport());
    const QString username = s.username;
    connect(card, &SubscriberCard::tapped, this, [this, card] { emit cardTapped(card->subscriber()); });
    connect(card, &SubscriberCard::optionsRequested, this, [this, card] { emit optionsRequested(card->subscriber()); });
    connect(card, &SubscriberCard::nanoTapped, this, [this, card] { emit nanoTapped(card->subscriber()); });
    if (m_binder)
        m_binder(card);
    return card;
}

void SubscriberListViewport::setCardBinder(CardBinder binder)
{
    m_binder = std::move(binder);
    rebindCards();
}

void SubscriberListViewport::rebindCards()
{
    // Clearing the binder leaves the cards already built as they were bound. The binder must not
    // lead to a layout or a drop of cards, since the loop below walks m_live.
    if (!m_binder)
        return;
    for (const Live& live : std::as_const(m_live))
        m_binder(live.card);
}

void SubscriberListViewport::dropAllCards()
{
    for (const Live& live : std::as_const(m_live)) {
        // A card may be the one whose signal led here; it goes once its event is done.
        live.card->hide();
        live.card->deleteLater();
    }
    // Emptied at once, so the next layout builds new cards while the old ones still wait to be
    // deleted.
    m_live.clear();
}

// Works in up to three measuring passes, then drops the cards no row claimed, places the rest and
// emits the changes in view. A pass moves the cards it uses from m_live to kept and then puts them
// back, so what is in m_live but not in kept at the end is out of range.
void SubscriberListViewport::layoutCards()
{
    // Cards are built for the size and look they are shown at: a hidden list (still being put
    // together, or behind another page) builds none, and shows them all at once when it appears.
    if (m_laying || !isVisible())
        return;
    m_laying = true;
    m_cardsPalette = palette();
    m_cardsDirection = layoutDirection();
    const int width = contentWidth();
    // Remembered heights hold for one width only. The old values in m_heights serve as estimates
    // until the cards are measured again.
    if (width != m_width) {
        m_width = width;
        m_measured.clear();
    }
    QHash<QString, Live> kept;
    QStringList inView;
    bool missingAhead = false;
    // Measuring may change heights above and within the view: place again until nothing moves.
    for (int pass = 0; pass < 3; ++pass) {
        kept.clear();
        inView.clear();
        bool changed = false;
        const int top = verticalScrollBar()->value();
        const int bottom = top + viewport()->height();
        // The first card in view stays where it is while the heights above it settle.
        const int anchorRow = rowAtOffset(top);
        // Negative when the row starts above the viewport: a top of 500 at scroll 530 gives -30.
        const int anchorShift = m_rows.isEmpty() ? 0 : m_offsets[anchorRow] - top;
        missingAhead = false;
        for (int i = rowAtOffset(qMax(0, top - kPrefetch)); i < m_rows.size() && m_offsets[i] < bottom + kPrefetch;
             ++i) {
            const Subscriber& s = m_view->users[m_rows[i]];
            // A user name that comes up twice in a pass gets its row number added to the key, so
            // the second row does not take over the first one's card.
            QString key = s.username;
            if (kept.contains(key))
                key += u'\x01' + QString::number(i);
            Live live = m_live.take(key);
            // The record behind this name has changed. Resetting the entry also resets its width
            // to 0, which makes the new card get measured below.
            if (live.card && !(live.card->subscriber() == s)) {
                live.card->hide();
                live.card->deleteLater();
                live = {};
            }
            if (!live.card) {
                // Cards near the view are built now; those further off while the list is idle.
                const bool near = m_offsets[i] + m_heights[i] > top - kOverscan && m_offsets[i] < bottom + kOverscan;
                // For a viewport of 600 at scroll 1000, rows touching 880 to 1720 are built now,
                // and those further out, down to 2080, wait for the budget. A skipped row keeps
                // its current height and asks for another idle turn.
                if (!near && m_prefetchBudget <= 0) {
                    missingAhead = true;
                    continue;
                }
                if (!near)
                    --m_prefetchBudget;
                live.card = makeCard(s);
            }
            // True for a new card and after a width change; a card that is merely scrolled is not
            // measured again.
            if (live.width != width) {
                live.width = width;
                live.height = live.card->hasHeightForWidth() ? live.card->heightForWidth(width)
                                                             : live.card->sizeHint().height();
                m_measured.insert(s.username, live.height);
            }
            if (m_heights[i] != live.height) {
                m_heights[i] = live.height;
                changed = true;
            }
            kept.insert(key, live);
            // Both comparisons are strict, so a row that just touches the edge of the viewport, or
            // sits in the margins, does not count as in view.
            if (m_offsets[i] + m_heights[i] > top && m_offsets[i] < bottom)
                inView.append(s.username);
        }
        // Cards left behind may come back on the next pass.
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            m_live.insert(it.key(), it.value());
        if (!changed)
            break;
        // The range has to grow before the value is set, because the scroll bar clamps the value
        // to its range.
        rebuildOffsets();
        syncScrollRange();
        // If cards above grew by 44, the anchor's top goes from 500 to 544 and the scroll from 530
        // to 574, so the reader sees no jump.
        verticalScrollBar()->setValue(m_offsets[anchorRow] - anchorShift);
    }
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        it->card->hide();
        it->card->deleteLater();
        it = m_live.erase(it);
    }
    // Read again, since the passes may have moved the scroll bar.
    const int top = verticalScrollBar()->value();
    const int end = top + viewport()->height() + kPrefetch;
    for (int i = rowAtOffset(qMax(0, top - kPrefetch)); i < m_rows.size() && m_offsets[i] < end; ++i) {
        const Subscriber& s = m_view->users[m_rows[i]];
        QString key = s.username;
        auto it = m_live.find(key);
        if (it == m_live.end() || it->card->subscriber().username != s.username)
            it = m_live.find(key + u'\x01' + QString::number(i));
        // This row is still waiting for its idle turn.
        if (it == m_live.end())
            continue;
        const QRect place(kSidePadding, m_offsets[i] - top, width, m_heights[i]);
        // After a plain scroll the viewport has already moved the card, so the place often matches
        // and no geometry event is needed.
        if (it->card->geometry() != place)
            it->card->setGeometry(place);
        if (it->card->isHidden())
            it->card->show();
    }
    // Cleared before the signals below, so that a handler may scroll or set rows and get a real
    // layout.
    m_laying = false;
    m_prefetchBudget = 0;
    if (missingAhead)
        m_prefetch.start();

    if (inView != m_inView) {
        const QSet<QString> before(m_inView.cbegin(), m_inView.cend());
        const QSet<QString> after(inView.cbegin(), inView.cend());
        QStringList entered;
        QStringList left;
        for (const QString& u : inView)
            if (!before.contains(u))
                entered.append(u);
        for (const QString& u : std::as_const(m_inView))
            if (!after.contains(u))
                left.append(u);
        // Stored before emitting, so usernamesInView already answers with the new rows inside the
        // handlers. Going from a, b, c to b, c, d reports a as left first, then d as entered; a
        // mere change of order emits nothing.
        m_inView = inView;
        if (!left.isEmpty())
            emit rowsLeft(left);
        if (!entered.isEmpty())
            emit rowsEntered(entered);
    }
}

QStringList SubscriberListViewport::usernamesInView() const
{
    return m_inView;
}

// Rows in the margins around the viewport can have a card too, so a result does not prove that the
// row is visible.
SubscriberCard* SubscriberListViewport::cardAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    const QString& username = m_view->users[m_rows[row]].username;
    const auto it = m_live.constFind(username);
    if (it != m_live.cend())
        return it->card;
    const auto dup = m_live.constFind(username + u'\x01' + QString::number(row));
    return dup == m_live.cend() ? nullptr : dup->card;
}

void SubscriberListViewport::scrollToRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    verticalScrollBar()->setValue(m_offsets[row]);
    // Needed when the value does not change, as the scroll bar then reports no step and nothing
    // else would lay out.
    layoutCards();
}

void SubscriberListViewport::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range depends on the viewport's height; a new width is noticed by layoutCards itself.
    syncScrollRange();
    layoutCards();
}

void SubscriberListViewport::scrollContentsBy(int dx, int dy)
{
    // Moves the cards and the pixels already drawn; only the strip that comes into view is painted.
    if (!m_laying)
        viewport()->scroll(dx, dy);
    // Returns at once when the step came from inside a layout, which places the cards itself;
    // scrolled() is emitted in both cases.
    layoutCards();
    emit scrolled();
}

void SubscriberListViewport::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    layoutCards();
}

void SubscriberListViewport::changeEvent(QEvent* event)
{
    // Cards draw their colours when built: a new palette or direction builds them again. Moving
    // into a window sends these events too, with nothing changed.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange) && !m_live.isEmpty()
        && (palette() != m_cardsPalette || layoutDirection() != m_cardsDirection)) {
        dropAllCards();
        layoutCards();
    }
    QAbstractScrollArea::changeEvent(event);
}

} // namespace orvex
