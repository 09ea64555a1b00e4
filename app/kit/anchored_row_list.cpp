#include "app/kit/anchored_row_list.h"

#include "app/kit/app_style.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVarLengthArray>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
constexpr qreal kPullThreshold = 360;
constexpr qsizetype kOffsetsClean = std::numeric_limits<qsizetype>::max();
// A parked spare stands this far left of the canvas: clipped away whole, out of every pointer's reach.
constexpr int kParkGap = 64;

bool isParked(const QWidget* w)
{
    return w->x() < 0 && !w->isHidden();
}

// std::round for the non-negative offsets, without the call into the maths library.
int roundOffset(qreal y)
{
    return int(y + 0.5);
}

// The widgets that stand over `view` in Qt's order of painting (later siblings of it or of a
// widget it lies in, up to its window), where they cover it; nullopt when one of them cannot be
// lifted off it for a move: a mask, an effect or a window of its own.
std::optional<QList<QWidget*>> widgetsOver(const QWidget* view)
{
    QList<QWidget*> over;
    const QWidget* window = view->window();
    const QRect viewInWindow(view->mapTo(window, QPoint()), view->size());
    for (const QWidget* w = view; w != window && w->parentWidget(); w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            auto* sibling = qobject_cast<QWidget*>(siblings.at(i));
            if (!sibling || sibling->isWindow() || !sibling->isVisible())
                continue;
            const QRect inWindow(sibling->mapTo(window, QPoint()), sibling->size());
            if (!inWindow.intersects(viewInWindow))
                continue;
            if (!sibling->mask().isEmpty() || sibling->graphicsEffect() || sibling->testAttribute(Qt::WA_NativeWindow))
                return std::nullopt;
            over.append(sibling);
        }
    }
    return over;
}
} // namespace

AnchoredRowList::AnchoredRowList(QWidget* parent) : QScrollArea(parent), m_canvas(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBar(new ThumbScrollBar(Qt::Vertical));
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_canvas);
    m_tops.append(qreal(m_topPadding)); // no rows: the end is where the first would stand
    // The canvas paints the page's colour: an opaque canvas moves by copying what is drawn, so a
    // scroll step paints only the strip that comes into view (and, `scrollContentsBy`, what stands
    // under a widget over the list).
    m_canvas->setAutoFillBackground(true);
    m_canvas->setBackgroundRole(QPalette::Window);
    // It puts that ground down itself, leaving out what the rows cover (`paintGround`).
    m_canvas->setAttribute(Qt::WA_OpaquePaintEvent);
    // Its look does not hang on its height: a new height repaints only what it uncovers, not the
    // whole view (each search's keystroke gives it one, and the floating bar over the list's foot
    // was painted again with it).
    m_canvas->setAttribute(Qt::WA_StaticContents);
    viewport()->setAutoFillBackground(false);
    viewport()->installEventFilter(this);
    m_canvas->installEventFilter(this);
    // Rows coming into view are built before the frame that shows them.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_laying)
            layoutNow();
    });
    m_prefetch.setSingleShot(true);
    m_prefetch.setInterval(0);
    connect(&m_prefetch, &QTimer::timeout, this, [this] {
        m_prefetchBudget = 2;
        m_idleLayout = true;
        layoutNow();
        m_idleLayout = false;
    });
    // Keyboard focus never rests in a parked spare: it still shows the row it served.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (const Spare& s : std::as_const(m_spares))
            if (s.widget && now && (s.widget == now || s.widget->isAncestorOf(now)) && isParked(s.widget))
                s.widget->hide();
    });
}

AnchoredRowList::~AnchoredRowList()
{
    // The rows' widgets go with the canvas; the animations, children deleted after the rows are
    // gone, must not reach them.
    for (QVariantAnimation* anim : findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly)) {
        anim->disconnect(this);
        delete anim;
    }
}

void AnchoredRowList::resetRows(const QStringList& keys)
{
    resetRows(keys.size(), [keys](qsizetype index) { return keys.at(index); });
}

void AnchoredRowList::resetRows(qsizetype count, KeySource source)
{
    // Widgets of rows that stay serve them again; rows that leave, and their animations, go.
    QHash<QString, std::pair<QWidget*, int>> kept;
    int keptByOwner = 0; // kept widgets their owner holds wherever their row goes
    for (const int i : std::exchange(m_builtRows, {})) {
        Row& r = m_rows[i];
        if (r.widget && !r.leaving && m_rebinder) {
            r.widget->setGraphicsEffect(nullptr);
            kept.insert(keyOf(r), {r.widget, r.height});
            keptByOwner += m_keeper && m_keeper(r.widget) ? 1 : 0;
            r.widget = nullptr;
        } else {
            drop(i);
        }
    }
    m_builtRows.clear();
    m_built.clear();
    m_leavingKeys.clear();
    m_anchorKey.clear();
    m_pending = 0;
    m_leaving = 0;
    m_keySource = std::move(source);
    m_sourceCount = count;
    m_appendedKeys.clear();
    // The rows of the last resets make room for these: no row is allocated or let go on its own.
    // Those they left untouched, past the last row too, are already as these need them.
    const qsizetype rewritten = std::min(m_pristineFrom, m_rows.room());
    m_rows.resize(count);
    Row* rows = m_rows.data();
    // No row holds a widget any more (each built one's was taken or let go above): its guarded
    // pointer, whose assignment costs more than the rest of a row, is only read.
    for (qsizetype i = 0; i < rewritten; ++i) {
        Row& r = rows[i];
        if (Q_UNLIKELY(!r.widget.isNull()))
            r.widget.clear();
        r.keyIndex = int(i);
        r.height = -1;
        r.factor = 1;
        r.id = 0;
        r.leaving = false;
    }
    m_plainFrom = 0;
    m_pristineFrom = 0;
    // The view goes to the top: only the rows in view and its near band are built now, so a widget
    // kept for a row past them would wait while those rows lacked one (a card made anew costs ten
    // rebound). It waits among the spares instead, where its row finds it again when built.
    const int reach = m_topPadding + viewport()->height() + 2 * kNearBand;
    qint64 y = m_topPadding;
    for (qsizetype i = 0; i < count && !kept.isEmpty() && (y < reach || keptByOwner > 0); ++i) {
        const QString key = m_keySource(i);
        if (const auto it = kept.constFind(key); it != kept.cend()) {
            const auto [w, height] = *it;
            const bool owned = m_keeper && m_keeper(w);
            if (y >= reach && !owned) {
                y += rowHeight(m_rows.at(i)) + m_rowGap;
                continue;
            }
            kept.erase(it);
            keptByOwner -= owned ? 1 : 0;
            if (m_rebinder(w, key, int(i))) {
                m_rows[i].widget = w;
                m_rows[i].height = height;
                shaped(i);
                m_built.insert(key, w);
                m_builtRows.append(int(i));
            } else {
                w->hide();
                w->deleteLater();
            }
        }
        y += rowHeight(m_rows.at(i)) + m_rowGap;
    }
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        spare(it->first, it.key());
    offsetsChangedFrom(0);
    m_laying = true;
    verticalScrollBar()->setValue(0);
    m_laying = false;
    layoutNow();
}

QString AnchoredRowList::keyOf(const Row& r) const
{
    if (r.keyIndex < 0)
        return m_leavingKeys.value(r.id);
    if (r.keyIndex < m_sourceCount)
        return m_keySource(r.keyIndex);
    return m_appendedKeys.at(r.keyIndex - m_sourceCount);
}

void AnchoredRowList::appendRow(const QString& key, bool animateIn)
{
    Row r;
    r.keyIndex = int(m_sourceCount + m_appendedKeys.size());
    m_appendedKeys.append(key);
    r.factor = animateIn ? 0.0 : 1.0;
    offsetsChangedFrom(m_rows.size());
    m_rows.append(r);
    touched(m_rows.size() - 1);
    if (animateIn)
        shaped(m_rows.size() - 1);
    if (animateIn)
        animate(int(m_rows.size() - 1), 0, 1, kInsertMs, false);
    requestLayout();
}

void AnchoredRowList::setSpacing(int sidePadding, int topPadding, int rowGap, int bottomSpace)
{
    m_sidePadding = sidePadding;
    m_topPadding = topPadding;
    m_rowGap = rowGap;
    m_bottomSpace = bottomSpace;
    offsetsChangedFrom(0);
    requestLayout();
}

bool AnchoredRowList::removeRow(int index)
{
    rebuildOffsets();
    QList<RowPlace> laid;
    QList<int> shownRows; // shown index -> index into m_rows
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows.at(i);
        if (r.leaving)
            continue;
        laid.append(RowPlace{qreal(offsetAt(i)), qreal(rowHeight(r))});
        shownRows.append(int(i));
    }
    if (index < 0 || index >= shownRows.size())
        return false;
    ++m_pending;
    const int scroll = verticalScrollBar()->value();
    const Anchor capture = m_anchorCapture ? m_anchorCapture(laid, scroll, index) : Anchor{};
    if (capture.anchorIndex) {
        m_anchorKey = keyOf(m_rows.at(shownRows.at(*capture.anchorIndex)));
        m_anchorViewportOffset = capture.anchorOffset - scroll;
    }
    const int at = shownRows.at(index);
    Row& row = m_rows[at];
    const QString key = keyOf(row);
    m_built.remove(key);
    touched(at);
    row.leaving = true;
    ++m_leaving;
    if (!row.id)
        row.id = ++m_nextId;
    m_leavingKeys.insert(row.id, u"gone:"_s + key);
    row.keyIndex = -1;
    if (capture.aboveAnchor) {
        drop(at);
        m_leavingKeys.remove(m_rows.at(at).id);
        eraseRow(at);
        --m_leaving;
        offsetsChangedFrom(at);
        layoutNow();
    } else {
        animate(at, 1, 0, kRemoveMs, true);
    }
    QTimer::singleShot(kSettleMs, this, [this] { releaseAnchor(); });
    return capture.aboveAnchor;
}

void AnchoredRowList::releaseAnchor()
{
    const bool settling = m_pending > 0;
    if (--m_pending <= 0) {
        m_pending = 0;
        m_anchorKey.clear();
        if (settling)
            emit removalsSettled();
    }
}

void AnchoredRowList::applyFade(Row& r)
{
    if (!r.widget)
        return;
    if (r.factor >= 1) {
        r.widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(r.widget->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(r.widget);
        r.widget->setGraphicsEffect(fade);
    }
    fade->setOpacity(r.factor);
}

void AnchoredRowList::animate(int index, qreal from, qreal to, int ms, bool leaving)
{
    auto* anim = new QVariantAnimation(this);
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setDuration(ms);
    anim->setEasingCurve(QEasingCurve(QEasingCurve::OutCubic));
    Row& row = m_rows[index];
    if (!row.id)
        row.id = ++m_nextId;
    row.factor = from;
    shaped(index);
    applyFade(row);
    // The row is found again by its id: rows before it may come and go meanwhile, and a reset
    // ends the animation's hold on it.
    const quint32 id = row.id;
    connect(anim, &QVariantAnimation::valueChanged, this, [this, id](const QVariant& v) {
        if (const int i = indexOfId(id); i >= 0) {
            m_rows[i].factor = v.toReal();
            applyFade(m_rows[i]);
            offsetsChangedFrom(i);
            requestLayout();
        }
    });
    connect(anim, &QVariantAnimation::finished, this, [this, id, leaving] {
        const int i = indexOfId(id);
        if (i < 0)
            return;
        if (leaving) {
            drop(i);
            m_leavingKeys.remove(id);
            eraseRow(i);
            --m_leaving;
        } else {
            m_rows[i].factor = 1;
            applyFade(m_rows[i]);
        }
        offsetsChangedFrom(i);
        requestLayout();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

int AnchoredRowList::indexOfId(quint32 id) const
{
    // A row that animates is mostly built: its place is known without a walk through every row.
    for (const int i : m_builtRows)
        if (m_rows.at(i).id == id)
            return i;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return int(i);
    return -1;
}

void AnchoredRowList::eraseRow(int index)
{
    m_builtRows.removeAll(index);
    for (int& i : m_builtRows)
        i -= i > index ? 1 : 0;
    m_rows.removeAt(index);
    if (index < m_plainFrom)
        --m_plainFrom;
    // The rows after it stand a place before their key's.
    m_pristineFrom = std::max(m_pristineFrom, m_rows.size());
}

void AnchoredRowList::Rows::makeRoom(qsizetype count)
{
    const size_t had = m_room.size();
    if (size_t(count) <= had)
        return;
    // Appended rows take room by steps, not one row at a time.
    if (size_t(count) > m_room.capacity())
        m_room.reserve(std::max(size_t(count), m_room.capacity() + m_room.capacity() / 8 + 16));
    m_room.resize(size_t(count));
    for (size_t i = had; i < size_t(count); ++i)
        m_room[i].keyIndex = int(i);
}

void AnchoredRowList::Rows::removeAt(qsizetype index)
{
    std::move(begin() + index + 1, end(), begin() + index);
    --m_size;
    Row& vacated = m_room[size_t(m_size)];
    vacated = Row{};
    vacated.keyIndex = int(m_size);
}

QStringList AnchoredRowList::keys() const
{
    return keyReader().keys();
}

AnchoredRowList::KeyReader AnchoredRowList::keyReader() const
{
    KeyReader reader{m_keySource, m_sourceCount, m_appendedKeys, {}};
    reader.keyIndexes.reserve(m_rows.size());
    for (const Row& r : m_rows)
        if (!r.leaving)
            reader.keyIndexes.append(r.keyIndex);
    return reader;
}

QStringList AnchoredRowList::KeyReader::keys() const
{
    QStringList out;
    out.reserve(keyIndexes.size());
    for (const int i : keyIndexes)
        out.append(i < sourceCount ? source(i) : appended.at(i - sourceCount));
    return out;
}

bool AnchoredRowList::hasRows() const
{
    return m_leaving < m_rows.size();
}

QWidget* AnchoredRowList::row(const QString& key) const
{
    return m_built.value(key);
}

QList<QWidget*> AnchoredRowList::builtRows() const
{
    // From the built rows' places, not a walk over thousands of rows (a payment's reload asks).
    QVarLengthArray<int, 64> places(m_builtRows.cbegin(), m_builtRows.cend());
    std::sort(places.begin(), places.end());
    QList<QWidget*> out;
    out.reserve(places.size());
    for (const int i : places)
        if (const Row& r = m_rows.at(i); r.widget && !r.leaving)
            out.append(r.widget);
    return out;
}

void AnchoredRowList::rebuildOffsets()
{
    const qsizetype plain = std::min(m_plainFrom, m_rows.size());
    // The places before the first change stand, as far as they were worked out.
    qsizetype from = std::min(m_dirtyFrom, std::max<qsizetype>(0, m_tops.size() - 1));
    if (from > plain)
        from = plain;
    if (m_dirtyFrom == kOffsetsClean && m_tops.size() == plain + 1)
        return;
    m_offsets.resize(plain);
    m_tops.resize(plain + 1);
    qreal y = from == 0 ? qreal(m_topPadding) : m_tops[from];
    const Row* rows = m_rows.constData();
    qreal* tops = m_tops.data();
    int* offsets = m_offsets.data();
    for (qsizetype i = from; i < plain; ++i) {
        const Row& r = rows[i];
        tops[i] = y;
        offsets[i] = roundOffset(y);
        if (r.factor >= 1)
            y += rowHeight(r) + m_rowGap;
        else
            y += std::round(rowHeight(r) * r.factor) + m_rowGap * r.factor;
    }
    tops[plain] = y;
    m_dirtyFrom = kOffsetsClean;
}

int AnchoredRowList::offsetAt(qsizetype index) const
{
    const qsizetype plain = m_tops.size() - 1;
    if (index < plain)
        return m_offsets[index];
    // Each plain row takes the estimate and the gap: the same sum, row by row, as the others'.
    const qreal y = m_tops[plain] + qreal(index - plain) * (m_estimate + m_rowGap);
    return index < m_rows.size() ? roundOffset(y) : int(std::ceil(y));
}

int AnchoredRowList::rowAtOffset(int y) const
{
    const qsizetype n = m_rows.size();
    if (n == 0)
        return 0;
    const qsizetype plain = std::min(m_tops.size() - 1, n);
    const int step = m_estimate + m_rowGap;
    if (plain < n && y >= offsetAt(plain)) {
        // Among the plain rows: found by the step, then settled on the rounded offsets.
        qsizetype k
            = step > 0 ? std::clamp(qsizetype((y - m_tops[plain]) / step), qsizetype(0), n - 1 - plain) : n - 1 - plain;
        while (k > 0 && offsetAt(plain + k) > y)
            --k;
        while (plain + k + 1 < n && offsetAt(plain + k + 1) <= y)
            ++k;
        return int(plain + k);
    }
    const auto it = std::upper_bound(m_offsets.cbegin(), m_offsets.cbegin() + plain, y);
    return std::clamp(int(it - m_offsets.cbegin()) - 1, 0, int(n) - 1);
}

int AnchoredRowList::anchorRowIndex() const
{
    if (m_anchorKey.isEmpty())
        return -1;
    // The anchor is a row in view, so built: its place is known without a walk through every row.
    for (const int i : m_builtRows)
        if (!m_rows.at(i).leaving && keyOf(m_rows.at(i)) == m_anchorKey)
            return i;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (!m_rows.at(i).leaving && keyOf(m_rows.at(i)) == m_anchorKey)
            return int(i);
    return -1;
}

std::optional<int> AnchoredRowList::build(int index, int width)
{
    int shown = index;
    for (int i = 0; m_leaving > 0 && i < index; ++i)
        shown -= m_rows.at(i).leaving ? 1 : 0;
    const QString key = keyOf(m_rows.at(index));
    QWidget* w = takeSpare(key, shown, QPoint(m_sidePadding, offsetAt(index)));
    if (!w && m_factory)
        w = m_factory(key, shown);
    if (!w)
        w = new QWidget;
    // A new widget is hidden by taking its parent; a spare is shown or hidden by the layout.
    if (w->parentWidget() != m_canvas)
        w->setParent(m_canvas);
    // A widget already of the rows' width (a spare) is measured before it is placed, so it is
    // resized once, to its own height; a new one is measured at the width it is shown at.
    std::optional<int> measured;
    if (w->width() == width)
        measured = measuredHeight(w, width);
    // Read after the factory ran: what it did may have moved the rows.
    Row& r = m_rows[index];
    w->setGeometry(m_sidePadding, offsetAt(index), width, measured.value_or(rowHeight(r)));
    r.widget = w;
    touched(index);
    m_built.insert(key, w);
    m_builtRows.append(index);
    applyFade(r);
    return measured;
}

int AnchoredRowList::measuredHeight(QWidget* w, int width)
{
    const int forWidth = w->heightForWidth(width);
    if (forWidth >= 0)
        return forWidth;
    // Without a height for its width a row takes the least height its layout allows, as it would
    // in a scrolled column of rows taller than the view.
    const QSize least = w->minimumSizeHint();
    return std::max({0, least.isValid() ? least.height() : w->sizeHint().height(), w->minimumHeight()});
}

void AnchoredRowList::drop(int index)
{
    Row& r = m_rows[index];
    if (!r.widget)
        return;
    if (!r.leaving) {
        const QString key = keyOf(r);
        if (m_built.value(key) == r.widget)
            m_built.remove(key);
    }
    QWidget* w = r.widget;
    r.widget = nullptr;
    m_builtRows.removeAll(index);
    if (r.leaving) {
        // A row may be the one whose signal led here; it goes once its event is done.
        w->hide();
        w->deleteLater();
    } else {
        spare(w, keyOf(r));
    }
}

void AnchoredRowList::spare(QWidget* w, const QString& key)
{
    w->setGraphicsEffect(nullptr);
    w->clearMask();
    m_spares.removeIf([](const Spare& s) { return !s.widget; });
    // A spare stays where it is until the layout in progress is done: a row that comes takes it
    // over without hiding and showing it again (a card's children and layout with it).
    if (m_rebinder && m_spares.size() < kSpareRows && m_rebinder(w, QString(), -1)) {
        m_spares.append(Spare{w, key});
        return;
    }
    w->hide();
    w->deleteLater();
}

void AnchoredRowList::parkSpares(bool hide)
{
    // Hiding a card and showing it again for the next rows costs more than the rest of a new
    // search's step: the spares wait shown, out of the canvas, while rows are still to be built,
    // and are hidden once the list is idle with every row near the view built. One that holds the
    // focus is hidden at once, so the focus moves on.
    QWidget* focus = QApplication::focusWidget();
    for (const Spare& s : std::as_const(m_spares)) {
        QWidget* w = s.widget;
        if (!w || w->isHidden())
            continue;
        if (hide || (focus && (w == focus || w->isAncestorOf(focus))))
            w->hide();
        else if (w->x() >= 0)
            w->move(-w->width() - kParkGap, w->y());
    }
}

QWidget* AnchoredRowList::takeSpare(const QString& key, int index, QPoint at)
{
    const auto take = [this](const auto& matches) -> QWidget* {
        for (qsizetype i = m_spares.size() - 1; i >= 0; --i)
            if (m_spares.at(i).widget && matches(m_spares.at(i)))
                return m_spares.takeAt(i).widget;
        return nullptr;
    };
    // A spare that cannot serve the row is let go.
    const auto serves = [&](QWidget* w) {
        if (m_rebinder(w, key, index))
            return true;
        w->hide();
        w->deleteLater();
        return false;
    };
    // A search taken back shows rows it showed before: their cards serve them as they were.
    if (QWidget* w = take([&](const Spare& s) { return s.key == key; }); w && serves(w))
        return w;
    // A new search's rows mostly stand where the last one's did: a spare bound anew in its place
    // repaints what its new row changes in it, where one moved in repaints whole.
    if (QWidget* w = take([&](const Spare& s) { return !s.widget->isHidden() && s.widget->pos() == at; });
        w && serves(w))
        return w;
    while (QWidget* w = take([](const Spare&) { return true; }))
        if (serves(w))
            return w;
    return nullptr;
}

void AnchoredRowList::requestLayout()
{
    // A row built or bound while the rows are laid out is measured by that layout.
    if (m_layoutQueued || m_laying)
        return;
    m_layoutQueued = true;
    // A layout that runs before it (a reset, a scroll step) answers the request.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_layoutQueued)
                layoutNow();
        },
        Qt::QueuedConnection);
}

int AnchoredRowList::foreseenViewWidth(int contentHeight, int viewHeight) const
{
    const int now = viewport()->width();
    const QScrollBar* bar = verticalScrollBar();
    const QWidget* strip = bar->parentWidget(); // the area's holder of the bar
    if (verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded || !strip || strip == this
        || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar))
        return now;
    const bool shown = !strip->isHidden();
    const int extent = bar->sizeHint().width();
    // Only where the view is what the area leaves beside its bar, nothing else taken off.
    if (contentsRect().width() - (shown ? extent : 0) != now)
        return now;
    const bool needed = contentHeight > viewHeight;
    return needed == shown ? now : (needed ? now - extent : now + extent);
}

void AnchoredRowList::layoutNow()
{
    layOut(true);
}

void AnchoredRowList::layOut(bool foreseeBar)
{
    if (m_laying)
        return;
    m_laying = true;
    m_layoutQueued = false;
    QScrollBar* bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    // The area shows or hides its bar in a later event, narrowing or widening the view, and every
    // row built at the old width would be laid out again before the frame (a search that brings the
    // bar or takes it): the rows are laid out at the width the view is about to have, as far as the
    // heights known so far tell whether they overflow it.
    int viewWidth = viewport()->width();
    if (foreseeBar) {
        rebuildOffsets();
        viewWidth = foreseenViewWidth(endOffset() + m_bottomSpace, viewHeight);
    }
    const int width = std::max(1, viewWidth - 2 * m_sidePadding);
    if (width != m_width) {
        m_width = width;
        for (Row& r : m_rows)
            r.height = -1;
        m_estimateMeasured = false;
        offsetsChangedFrom(0);
    }
    const auto setScroll = [&](int value) {
        bar->setRange(0, std::max(0, endOffset() + m_bottomSpace - viewHeight));
        bar->setValue(value);
    };
    // Where the view should stand: the anchor row where it was recorded, else the first row in
    // view where it is while the heights measured above it settle.
    int top = bar->value();
    rebuildOffsets();
    const int anchored = anchorRowIndex();
    if (anchored >= 0)
        top = int(std::round(offsetAt(anchored) - m_anchorViewportOffset));
    const int firstRow = rowAtOffset(top);
    const int firstShift = m_rows.isEmpty() ? 0 : offsetAt(firstRow) - top;
    int budget = std::exchange(m_prefetchBudget, 0);
    bool missing = false;
    // Each row is measured once a layout: a later pass measures only the rows the heights found
    // before brought into reach (places, in order).
    QVarLengthArray<int, 64> measured;
    for (int pass = 0; pass < 3; ++pass) {
        bool changed = false;
        missing = false;
        const qsizetype measuredBefore = measured.size();
        const int farEnd = top + viewHeight + kBuiltMargin;
        for (int i = rowAtOffset(std::max(0, top - kBuiltMargin)); i < m_rows.size() && offsetAt(i) < farEnd; ++i) {
            std::optional<int> built;
            if (!m_rows.at(i).widget) {
                if (m_rows.at(i).leaving)
                    continue;
                const bool near = offsetAt(i) + rowHeight(m_rows.at(i)) > top - kNearBand
                    && offsetAt(i) < top + viewHeight + kNearBand;
                if (!near && budget <= 0) {
                    missing = true;
                    continue;
                }
                if (!near)
                    --budget;
                built = build(i, width);
            } else if (measuredBefore > 0
                && std::binary_search(measured.cbegin(), measured.cbegin() + measuredBefore, i)) {
                continue;
            }
            measured.append(i);
            Row& r = m_rows[i];
            const int h = built ? *built : measuredHeight(r.widget, width);
            if (h != r.height) {
                r.height = h;
                shaped(i);
                changed = true;
                offsetsChangedFrom(i);
                if (!m_estimateMeasured) {
                    m_estimate = h;
                    m_estimateMeasured = true;
                }
            }
        }
        if (!changed)
            break;
        std::sort(measured.begin(), measured.end());
        rebuildOffsets();
        top = anchored >= 0 ? int(std::round(offsetAt(anchored) - m_anchorViewportOffset))
                            : offsetAt(firstRow) - firstShift;
    }

    // Rows far out of view go, unless their owner keeps them.
    const int keepFrom = top - kBuiltMargin - kNearBand;
    const int keepTo = top + viewHeight + kBuiltMargin + kNearBand;
    // Only built rows hold a widget to place or let go; a copy, as letting go edits the list.
    const QList<int> built = m_builtRows;
    for (const int i : built) {
        Row& r = m_rows[i];
        if (!r.widget) {
            m_builtRows.removeOne(i);
            continue;
        }
        const bool out = offsetAt(i + 1) < keepFrom || offsetAt(i) > keepTo;
        if (out && !r.leaving && !(m_keeper && m_keeper(r.widget))) {
            drop(i);
            continue;
        }
        const int full = rowHeight(r);
        const int shownHeight = int(std::round(full * r.factor));
        const QRect place(m_sidePadding, offsetAt(i), width, full);
        if (r.widget->geometry() != place)
            r.widget->setGeometry(place);
        // A growing or shrinking row shows only its own share of the height.
        if (r.factor < 1)
            r.widget->setMask(QRegion(0, 0, width, std::max(1, shownHeight)));
        else if (!r.widget->mask().isEmpty())
            r.widget->clearMask();
        r.widget->setVisible(r.factor > 0.01);
    }
    // Parked spares are hidden from the idle timer once nothing near the view is left to build.
    parkSpares(!missing && m_idleLayout);
    m_canvas->resize(viewWidth, endOffset() + m_bottomSpace);
    setScroll(std::max(0, top));
    m_laidView = QSize(viewWidth, viewHeight);
    // What the rows asked of their parent while they were built, bound, measured and placed is
    // done: no second layout follows.
    QCoreApplication::removePostedEvents(m_canvas, QEvent::LayoutRequest);
    m_laying = false;
    // The measured rows did not bear out what the bar was foreseen to do: the view keeps its width.
    if (viewWidth != viewport()->width() && (bar->maximum() > bar->minimum()) == !bar->parentWidget()->isHidden()) {
        layOut(false);
        return;
    }
    const bool parked = std::any_of(
        m_spares.cbegin(), m_spares.cend(), [](const Spare& s) { return s.widget && isParked(s.widget); });
    if (missing || parked)
        m_prefetch.start();
}

void AnchoredRowList::paintGround(const QPaintEvent* event)
{
    const QBrush ground = m_canvas->palette().brush(m_canvas->backgroundRole());
    QRegion bare = event->region();
    // Only rows Qt paints whole over the ground in this pass: shown, unmasked, not fading.
    const bool covered = m_cover && ground.style() == Qt::SolidPattern;
    for (qsizetype k = 0; covered && k < m_builtRows.size(); ++k) {
        const Row& r = m_rows.at(m_builtRows.at(k));
        const QWidget* w = r.widget;
        if (!w || r.leaving || r.factor < 1 || w->isHidden() || !w->updatesEnabled() || w->graphicsEffect()
            || !w->mask().isEmpty())
            continue;
        const QRect place = w->geometry();
        if (bare.intersects(place))
            bare -= m_cover(w).translated(place.topLeft()) & place;
    }
    QPainter p(m_canvas);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Dozens of small pieces a keystroke: a plain colour takes the painter's quick way for each.
    if (ground.style() == Qt::SolidPattern) {
        const QColor colour = ground.color();
        for (const QRect& rect : bare)
            p.fillRect(rect, colour);
    } else {
        for (const QRect& rect : bare)
            p.fillRect(rect, ground);
    }
}

void AnchoredRowList::scrollContentsBy(int dx, int dy)
{
    // Qt moves the canvas by copying its pixels only where no widget stands over the view; the
    // shell's floating bar does, and each step painted the whole view. For the move each widget
    // over it is masked to a pixel outside the view, so that the copy is made; then that widget,
    // with what it lets through, and the band where the copy took its pixels are painted anew.
    const std::optional<QList<QWidget*>> over = widgetsOver(viewport());
    if (!over || over->isEmpty() || !viewport()->isVisible()) {
        QScrollArea::scrollContentsBy(dx, dy);
        return;
    }
    const QWidget* window = this->window();
    const QPoint viewAt = viewport()->mapTo(window, QPoint());
    QRegion repaint;
    for (QWidget* w : *over) {
        const QPoint at = w->mapTo(window, QPoint()) - viewAt; // in the view
        w->setMask(QRegion(-at.x() - 1, -at.y() - 1, 1, 1)); // just above and before the view's corner
        const QRect inView(at, w->size());
        repaint += QRegion(inView.translated(dx, dy)) - inView;
    }
    QScrollArea::scrollContentsBy(dx, dy);
    for (QWidget* w : *over) {
        w->clearMask();
        w->update();
    }
    // On the canvas: Qt leaves out of the view's own repaint what an opaque child covers.
    m_canvas->update((repaint & viewport()->rect()).translated(-m_canvas->pos()));
}

bool AnchoredRowList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_canvas && event->type() == QEvent::Paint) {
        paintGround(static_cast<QPaintEvent*>(event));
    } else if (watched == m_canvas && event->type() == QEvent::LayoutRequest) {
        requestLayout();
    } else if (watched == viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (verticalScrollBar()->value() == 0 && wheel->angleDelta().y() > 0) {
            m_pull += wheel->angleDelta().y();
            if (m_pull >= kPullThreshold) {
                m_pull = 0;
                emit pulledToRefresh();
            }
        } else {
            m_pull = 0;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void AnchoredRowList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The view took the size the last layout foresaw (the area showed or hid its bar): the rows
    // already stand for it.
    if (viewport()->size() == m_laidView && m_canvas->width() == m_laidView.width())
        return;
    layoutNow();
}

void AnchoredRowList::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    layoutNow();
}

} // namespace orvex
