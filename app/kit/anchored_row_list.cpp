#include "app/kit/anchored_row_list.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
constexpr qreal kPullThreshold = 360;
} // namespace

AnchoredRowList::AnchoredRowList(QWidget* parent) : QScrollArea(parent), m_canvas(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_canvas);
    // The canvas paints the page's colour: an opaque canvas moves by copying what is drawn, so a
    // scroll step paints only the strip that comes into view.
    m_canvas->setAutoFillBackground(true);
    m_canvas->setBackgroundRole(QPalette::Window);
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
        layoutNow();
    });
}

AnchoredRowList::~AnchoredRowList()
{
    // The rows' widgets go with the canvas; the animations must not reach the rows meanwhile.
    m_rows.clear();
}

void AnchoredRowList::resetRows(const QStringList& keys)
{
    // Widgets of rows that stay serve them again; rows that leave, and their animations, go.
    QHash<QString, std::pair<QWidget*, int>> kept;
    // Rows no animation holds serve the new keys: a keystroke over thousands of rows allocates none.
    QList<RowPtr> reusable;
    reusable.reserve(m_rows.size());
    for (RowPtr& r : m_rows) {
        if (r->widget && !r->leaving && m_rebinder) {
            r->widget->setGraphicsEffect(nullptr);
            kept.insert(r->key, {r->widget, r->height});
            r->widget = nullptr;
        } else {
            drop(*r);
        }
        if (!r->leaving && r->factor >= 1 && r.use_count() == 1)
            reusable.append(std::move(r));
    }
    m_rows.clear();
    m_built.clear();
    m_anchorKey.clear();
    m_pending = 0;
    m_rows.reserve(keys.size());
    for (const QString& key : keys) {
        RowPtr r;
        if (reusable.isEmpty()) {
            r = std::make_shared<Row>();
        } else {
            r = std::move(reusable.last());
            reusable.removeLast();
            *r = Row{};
        }
        r->key = key;
        if (!kept.isEmpty()) {
            if (const auto it = kept.constFind(key); it != kept.cend()) {
                const auto [w, height] = *it;
                kept.erase(it);
                if (m_rebinder(w, key, int(m_rows.size()))) {
                    r->widget = w;
                    r->height = height;
                    m_built.insert(key, w);
                } else {
                    w->hide();
                    w->deleteLater();
                }
            }
        }
        m_rows.append(std::move(r));
    }
    for (const auto& [w, height] : std::as_const(kept))
        spare(w);
    m_laying = true;
    verticalScrollBar()->setValue(0);
    m_laying = false;
    layoutNow();
}

void AnchoredRowList::appendRow(const QString& key, bool animateIn)
{
    auto r = std::make_shared<Row>();
    r->key = key;
    r->factor = animateIn ? 0.0 : 1.0;
    m_rows.append(r);
    if (animateIn)
        animate(r, 0, 1, kInsertMs, false);
    requestLayout();
}

void AnchoredRowList::setSpacing(int sidePadding, int topPadding, int rowGap, int bottomSpace)
{
    m_sidePadding = sidePadding;
    m_topPadding = topPadding;
    m_rowGap = rowGap;
    m_bottomSpace = bottomSpace;
    requestLayout();
}

bool AnchoredRowList::removeRow(int index)
{
    rebuildOffsets();
    QList<RowPlace> laid;
    QList<int> shownRows; // shown index -> index into m_rows
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& r = *m_rows.at(i);
        if (r.leaving)
            continue;
        laid.append(RowPlace{qreal(m_offsets[i]), qreal(rowHeight(r))});
        shownRows.append(int(i));
    }
    if (index < 0 || index >= shownRows.size())
        return false;
    ++m_pending;
    const int scroll = verticalScrollBar()->value();
    const Anchor capture = m_anchorCapture ? m_anchorCapture(laid, scroll, index) : Anchor{};
    if (capture.anchorIndex) {
        m_anchorKey = m_rows.at(shownRows.at(*capture.anchorIndex))->key;
        m_anchorViewportOffset = capture.anchorOffset - scroll;
    }
    const RowPtr row = m_rows.at(shownRows.at(index));
    m_built.remove(row->key);
    row->leaving = true;
    row->key = u"gone:"_s + row->key;
    if (capture.aboveAnchor) {
        drop(*row);
        m_rows.removeAt(shownRows.at(index));
        layoutNow();
    } else {
        animate(row, 1, 0, kRemoveMs, true);
    }
    QTimer::singleShot(kSettleMs, this, [this] { releaseAnchor(); });
    return capture.aboveAnchor;
}

void AnchoredRowList::releaseAnchor()
{
    if (--m_pending <= 0) {
        m_pending = 0;
        m_anchorKey.clear();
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

void AnchoredRowList::animate(const RowPtr& row, qreal from, qreal to, int ms, bool leaving)
{
    auto* anim = new QVariantAnimation(this);
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setDuration(ms);
    anim->setEasingCurve(QEasingCurve(QEasingCurve::OutCubic));
    row->factor = from;
    applyFade(*row);
    const std::weak_ptr<Row> weak = row;
    connect(anim, &QVariantAnimation::valueChanged, this, [this, weak](const QVariant& v) {
        if (const RowPtr r = weak.lock()) {
            r->factor = v.toReal();
            applyFade(*r);
            requestLayout();
        }
    });
    connect(anim, &QVariantAnimation::finished, this, [this, weak, leaving] {
        const RowPtr r = weak.lock();
        if (!r)
            return;
        if (leaving) {
            drop(*r);
            m_rows.removeOne(r);
        } else {
            r->factor = 1;
            applyFade(*r);
        }
        requestLayout();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

QStringList AnchoredRowList::keys() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const RowPtr& r : m_rows)
        if (!r->leaving)
            out.append(r->key);
    return out;
}

bool AnchoredRowList::hasRows() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const RowPtr& r) { return !r->leaving; });
}

QWidget* AnchoredRowList::row(const QString& key) const
{
    return m_built.value(key);
}

QList<QWidget*> AnchoredRowList::builtRows() const
{
    QList<QWidget*> out;
    for (const RowPtr& r : m_rows)
        if (r->widget && !r->leaving)
            out.append(r->widget);
    return out;
}

void AnchoredRowList::rebuildOffsets()
{
    m_offsets.resize(m_rows.size() + 1);
    qreal y = m_topPadding;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& r = *m_rows.at(i);
        m_offsets[i] = int(std::round(y));
        y += std::round(rowHeight(r) * r.factor) + m_rowGap * r.factor;
    }
    m_offsets[m_rows.size()] = int(std::ceil(y));
}

int AnchoredRowList::rowAtOffset(int y) const
{
    if (m_rows.isEmpty())
        return 0;
    const auto it = std::upper_bound(m_offsets.cbegin(), m_offsets.cend() - 1, y);
    return std::clamp(int(it - m_offsets.cbegin()) - 1, 0, int(m_rows.size()) - 1);
}

int AnchoredRowList::anchorRowIndex() const
{
    if (m_anchorKey.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (!m_rows.at(i)->leaving && m_rows.at(i)->key == m_anchorKey)
            return int(i);
    return -1;
}

void AnchoredRowList::build(int index, int width)
{
    Row& r = *m_rows.at(index);
    int shown = index;
    for (int i = 0; i < index; ++i)
        shown -= m_rows.at(i)->leaving ? 1 : 0;
    QWidget* w = takeSpare(r.key, shown);
    if (!w && m_factory)
        w = m_factory(r.key, shown);
    if (!w)
        w = new QWidget;
    w->hide();
    w->setParent(m_canvas);
    // Measured at the width it is shown at: the first measure is the one that counts.
    w->setGeometry(m_sidePadding, m_offsets[index], width, rowHeight(r));
    r.widget = w;
    m_built.insert(r.key, w);
    applyFade(r);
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

void AnchoredRowList::drop(Row& r)
{
    if (!r.widget)
        return;
    if (!r.leaving && m_built.value(r.key) == r.widget)
        m_built.remove(r.key);
    QWidget* w = r.widget;
    r.widget = nullptr;
    if (r.leaving) {
        // A row may be the one whose signal led here; it goes once its event is done.
        w->hide();
        w->deleteLater();
    } else {
        spare(w);
    }
}

void AnchoredRowList::spare(QWidget* w)
{
    w->hide();
    w->setGraphicsEffect(nullptr);
    w->clearMask();
    m_spares.removeAll(nullptr);
    if (m_rebinder && m_spares.size() < kSpareRows && m_rebinder(w, QString(), -1)) {
        m_spares.append(w);
        return;
    }
    w->deleteLater();
}

QWidget* AnchoredRowList::takeSpare(const QString& key, int index)
{
    while (!m_spares.isEmpty()) {
        QWidget* w = m_spares.takeLast();
        if (!w)
            continue;
        if (m_rebinder(w, key, index))
            return w;
        w->deleteLater();
    }
    return nullptr;
}

void AnchoredRowList::requestLayout()
{
    if (m_layoutQueued)
        return;
    m_layoutQueued = true;
    QMetaObject::invokeMethod(this, &AnchoredRowList::layoutNow, Qt::QueuedConnection);
}

void AnchoredRowList::layoutNow()
{
    if (m_laying)
        return;
    m_laying = true;
    m_layoutQueued = false;
    QScrollBar* bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    const int width = std::max(1, viewport()->width() - 2 * m_sidePadding);
    if (width != m_width) {
        m_width = width;
        for (const RowPtr& r : std::as_const(m_rows))
            r->height = -1;
        m_estimateMeasured = false;
    }
    const auto setScroll = [&](int value) {
        bar->setRange(0, std::max(0, m_offsets.last() + m_bottomSpace - viewHeight));
        bar->setValue(value);
    };
    // Where the view should stand: the anchor row where it was recorded, else the first row in
    // view where it is while the heights measured above it settle.
    int top = bar->value();
    rebuildOffsets();
    const int anchored = anchorRowIndex();
    if (anchored >= 0)
        top = int(std::round(m_offsets[anchored] - m_anchorViewportOffset));
    const int firstRow = rowAtOffset(top);
    const int firstShift = m_rows.isEmpty() ? 0 : m_offsets[firstRow] - top;
    int budget = std::exchange(m_prefetchBudget, 0);
    bool missing = false;
    for (int pass = 0; pass < 3; ++pass) {
        bool changed = false;
        missing = false;
        const int farEnd = top + viewHeight + kBuiltMargin;
        for (int i = rowAtOffset(std::max(0, top - kBuiltMargin)); i < m_rows.size() && m_offsets[i] < farEnd; ++i) {
            Row& r = *m_rows.at(i);
            if (!r.widget) {
                if (r.leaving)
                    continue;
                const bool near
                    = m_offsets[i] + rowHeight(r) > top - kNearBand && m_offsets[i] < top + viewHeight + kNearBand;
                if (!near && budget <= 0) {
                    missing = true;
                    continue;
                }
                if (!near)
                    --budget;
                build(i, width);
            }
            const int h = measuredHeight(r.widget, width);
            if (h != r.height) {
                r.height = h;
                changed = true;
                if (!m_estimateMeasured) {
                    m_estimate = h;
                    m_estimateMeasured = true;
                }
            }
        }
        if (!changed)
            break;
        rebuildOffsets();
        top = anchored >= 0 ? int(std::round(m_offsets[anchored] - m_anchorViewportOffset))
                            : m_offsets[firstRow] - firstShift;
    }

    // Rows far out of view go, unless their owner keeps them.
    const int keepFrom = top - kBuiltMargin - kNearBand;
    const int keepTo = top + viewHeight + kBuiltMargin + kNearBand;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row& r = *m_rows.at(i);
        if (!r.widget)
            continue;
        const bool out = m_offsets[i + 1] < keepFrom || m_offsets[i] > keepTo;
        if (out && !r.leaving && !(m_keeper && m_keeper(r.widget))) {
            drop(r);
            continue;
        }
        const int full = rowHeight(r);
        const int shownHeight = int(std::round(full * r.factor));
        const QRect place(m_sidePadding, m_offsets[i], width, full);
        if (r.widget->geometry() != place)
            r.widget->setGeometry(place);
        // A growing or shrinking row shows only its own share of the height.
        if (r.factor < 1)
            r.widget->setMask(QRegion(0, 0, width, std::max(1, shownHeight)));
        else if (!r.widget->mask().isEmpty())
            r.widget->clearMask();
        r.widget->setVisible(r.factor > 0.01);
    }
    m_canvas->resize(viewport()->width(), m_offsets.last() + m_bottomSpace);
    setScroll(std::max(0, top));
    m_laying = false;
    if (missing)
        m_prefetch.start();
}

bool AnchoredRowList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_canvas && event->type() == QEvent::LayoutRequest) {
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
    layoutNow();
}

void AnchoredRowList::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    layoutNow();
}

} // namespace orvex
