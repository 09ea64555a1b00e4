#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class QPaintEvent;
class QVariantAnimation;

namespace orvex {

// Keyed rows in a scroll view. Only the rows in view and a margin around them are built (by the row
// factory), so thousands of rows cost what a screenful does; rows not built yet count with the
// height of the rows measured so far, and the rows are laid out once a turn of the event loop. A
// leaving row shrinks and fades, a new one grows in at the bottom; with an anchor capture the
// visible rows keep their place while rows above them leave (a leaving row above the first visible
// one goes at once).
class AnchoredRowList final : public QScrollArea
{
    Q_OBJECT
public:
    // The spacing the list is built with (`setSpacing` changes it).
    static constexpr int kRowGap = 10;
    static constexpr int kSidePadding = 16;
    static constexpr int kTopPadding = 4;
    static constexpr int kBottomSpace = 122;
    // Rows this far outside the view stay built; those in the near band are built at once, the
    // rest of the margin one by one while the list is idle.
    static constexpr int kBuiltMargin = 1000;
    static constexpr int kNearBand = 160;
    static constexpr int kInsertMs = 300;
    static constexpr int kRemoveMs = 320;
    static constexpr int kSettleMs = 380;
    // Widgets of rows gone out of view kept for the rows that come.
    static constexpr int kSpareRows = 24;

    // Builds the widget of a row; `index` is its place among the rows that stay.
    using RowFactory = std::function<QWidget*(const QString& key, int index)>;
    // A built row the list must keep even out of the margin (an open card, a running operation).
    using RowKeeper = std::function<bool(QWidget* row)>;
    // Makes a built row show the row of `key` at `index` as one just built for it would, or, with
    // an empty key, readies it to wait out of view; false when it cannot, and it is then deleted.
    // With it, rows that stay keep their widgets when the rows are put anew, and rows that leave
    // serve rows that come.
    using RowRebinder = std::function<bool(QWidget* row, const QString& key, int index)>;
    // Where a row that stays was laid out when another leaves, by its place among them.
    struct RowPlace
    {
        qreal offset = 0;
        qreal height = 0;
    };
    struct Anchor
    {
        bool aboveAnchor = false; // the leaving row goes at once, the view stays
        std::optional<int> anchorIndex; // the row that keeps its place in the view
        qreal anchorOffset = 0;
    };
    // Which row stays put while the row at `removed` leaves the view scrolled to `scroll`.
    using AnchorCapture = std::function<Anchor(const QList<RowPlace>& rows, qreal scroll, int removed)>;

    explicit AnchoredRowList(QWidget* parent = nullptr);
    ~AnchoredRowList() override;

    void setRowFactory(RowFactory factory) { m_factory = std::move(factory); }
    void setRowKeeper(RowKeeper keeper) { m_keeper = std::move(keeper); }
    void setRowRebinder(RowRebinder rebinder) { m_rebinder = std::move(rebinder); }
    void setAnchorCapture(AnchorCapture capture) { m_anchorCapture = std::move(capture); }
    // The part of a row its own paint covers with opaque pixels, in its coordinates: the canvas
    // leaves the page's ground out there (rows put anew repaint whole, and the ground filled under
    // them was painted over at once).
    using RowCover = std::function<QRegion(const QWidget* row)>;
    void setRowCover(RowCover cover) { m_cover = std::move(cover); }
    void setSpacing(int sidePadding, int topPadding, int rowGap, int bottomSpace);

    // The key of the row at a place among `count` rows, asked only for the rows that need it.
    using KeySource = std::function<QString(qsizetype index)>;
    // Puts the rows of `keys` in place at once, without animation, at the top. A built row whose
    // key stays keeps its widget and its measured height.
    void resetRows(const QStringList& keys);
    // The same for `count` rows whose keys `source` gives: thousands of rows copy no key.
    void resetRows(qsizetype count, KeySource source);
    void appendRow(const QString& key, bool animate);
    // Answers whether the row went at once (it lay above the first visible row).
    bool removeRow(int index);
    QStringList keys() const; // the rows that stay, in order
    // What `keys()` reads, to be read later and on any thread, so that thousands of keys are not
    // copied on the UI thread: only for a key source that may be called there.
    struct KeyReader
    {
        KeySource source;
        qsizetype sourceCount = 0;
        QStringList appended;
        QList<int> keyIndexes; // of the rows that stay
        QStringList keys() const;
    };
    KeyReader keyReader() const;
    bool hasRows() const; // any row that stays
    // The built widget of a row that stays; nullptr while it is out of view.
    QWidget* row(const QString& key) const;
    QList<QWidget*> builtRows() const;
    int builtRowCount() const { return int(m_built.size()); }
    int spareRowCount() const { return int(m_spares.size()); }
    int pendingRemovals() const { return m_pending; }
    bool hasAnchor() const { return !m_anchorKey.isEmpty(); }
    // Lays the rows out once, in the next turn of the event loop, however often it is asked.
    void requestLayout();
    // Lays out now (scrolling, tests).
    void layoutNow();

signals:
    void pulledToRefresh();
    // The rows that were leaving are gone and none is left to go.
    void removalsSettled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // One row, held in place in one array: a keystroke over thousands of rows allocates nothing per
    // row, and a walk over them reads memory in order.
    struct Row
    {
        int keyIndex = -1; // its key's place in the key source, then among the appended keys
        int height = -1; // measured at the current width; -1: the estimate
        qreal factor = 1; // 0..1 of its height while it grows or shrinks
        QPointer<QWidget> widget;
        quint32 id = 0; // names the row to its animation (and a leaving row's key); 0: none
        bool leaving = false;
    };
    // The rows in order, in room kept from one reset to the next: the rows past the last keep what
    // they hold, so a search that finds fewer rows, and the next that finds more again, neither let
    // go of nor make thousands of rows. Room is made with each row's own place's key.
    class Rows
    {
    public:
        qsizetype size() const { return m_size; }
        bool isEmpty() const { return m_size == 0; }
        const Row& at(qsizetype i) const { return m_room[size_t(i)]; }
        Row& operator[](qsizetype i) { return m_room[size_t(i)]; }
        Row* data() { return m_room.data(); }
        const Row* constData() const { return m_room.data(); }
        Row* begin() { return m_room.data(); }
        Row* end() { return m_room.data() + m_size; }
        const Row* begin() const { return m_room.data(); }
        const Row* end() const { return m_room.data() + m_size; }
        // How many rows the room holds, those past the last included.
        qsizetype room() const { return qsizetype(m_room.size()); }
        void resize(qsizetype count)
        {
            makeRoom(count);
            m_size = count;
        }
        void append(const Row& row)
        {
            makeRoom(m_size + 1);
            m_room[size_t(m_size++)] = row;
        }
        // The rows after it move up; the place the last one left is as room is made.
        void removeAt(qsizetype index);

    private:
        void makeRoom(qsizetype count);
        std::vector<Row> m_room;
        qsizetype m_size = 0;
    };
    int rowHeight(const Row& row) const { return row.height >= 0 ? row.height : m_estimate; }
    // `foreseeBar`: at the width the view takes once the area shows or hides its bar for these rows.
    void layOut(bool foreseeBar);
    // The view's width once the area shows or hides its vertical bar for a content this high.
    int foreseenViewWidth(int contentHeight, int viewHeight) const;
    QString keyOf(const Row& row) const;
    // Brings the offsets up to date from the first row that changed, up to the plain rows.
    void rebuildOffsets();
    void offsetsChangedFrom(qsizetype index) { m_dirtyFrom = std::min(m_dirtyFrom, index); }
    // The row at `index` has a height or a share of its own: its offset is no longer the estimate's.
    void shaped(qsizetype index)
    {
        m_plainFrom = std::max(m_plainFrom, index + 1);
        touched(index);
    }
    // The row at `index` is no longer as a reset left it.
    void touched(qsizetype index) { m_pristineFrom = std::max(m_pristineFrom, index + 1); }
    // Where a row's top is laid out (rounded), and the end of the last row at `m_rows.size()`.
    int offsetAt(qsizetype index) const;
    int endOffset() const { return offsetAt(m_rows.size()); }
    int rowAtOffset(int y) const;
    // Builds the row's widget; its height when it was measured on the way.
    std::optional<int> build(int index, int width);
    static int measuredHeight(QWidget* row, int width);
    void drop(int index);
    // Takes a row out of the array; the built rows' places after it move up.
    void eraseRow(int index);
    int indexOfId(quint32 id) const;
    // Keeps a widget of a row that goes (it showed `key`) for a row that comes, or deletes it.
    void spare(QWidget* widget, const QString& key);
    // Puts the spares no row took in the layout just made out of the canvas, where nothing of them
    // is seen or reached, or, with `hide`, hides them.
    void parkSpares(bool hide);
    // A spare for the row of `key`: one that showed `key` (it shows that row again without being
    // bound anew), else one standing at `at` (bound anew where it stands, it moves nothing), else any.
    QWidget* takeSpare(const QString& key, int index, QPoint at);
    void animate(int index, qreal from, qreal to, int ms, bool leaving);
    void releaseAnchor();
    static void applyFade(Row& row);
    // The canvas's paint: the page's ground where no row covers it.
    void paintGround(const QPaintEvent* event);
    int anchorRowIndex() const;

    RowFactory m_factory;
    RowKeeper m_keeper;
    RowRebinder m_rebinder;
    AnchorCapture m_anchorCapture;
    RowCover m_cover;
    int m_sidePadding = kSidePadding;
    int m_topPadding = kTopPadding;
    int m_rowGap = kRowGap;
    int m_bottomSpace = kBottomSpace;
    struct Spare
    {
        QPointer<QWidget> widget;
        QString key; // the row it showed
    };
    QList<Spare> m_spares;
    QWidget* m_canvas;
    Rows m_rows;
    KeySource m_keySource; // the keys of the last reset
    qsizetype m_sourceCount = 0;
    QStringList m_appendedKeys; // keys of rows appended since
    // Rows from `m_plainFrom` on were never measured and stand whole: each takes the estimate, so
    // their offsets follow from the first one's, and a new search over thousands of rows works
    // out only those before them.
    qsizetype m_plainFrom = 0;
    // Rows of the room from here on, past the last row too, are as a reset left them (their own
    // place's key, nothing else of their own): the next reset writes only the rows before them, not
    // thousands a keystroke.
    qsizetype m_pristineFrom = 0;
    QList<int> m_offsets; // top of each row before the plain ones
    QList<qreal> m_tops; // the same before rounding, then the first plain row's (or the end)
    qsizetype m_dirtyFrom = 0; // rows from here on have offsets to work out again
    QHash<QString, QWidget*> m_built; // key of a built row -> its widget
    QList<int> m_builtRows; // places of the rows that hold a widget, leaving ones included
    QHash<quint32, QString> m_leavingKeys; // by row id
    quint32 m_nextId = 0;
    int m_leaving = 0; // rows in m_rows that are leaving
    QString m_anchorKey;
    qreal m_anchorViewportOffset = 0;
    int m_pending = 0;
    int m_estimate = 140;
    bool m_estimateMeasured = false;
    int m_width = -1;
    QSize m_laidView; // the view the last layout was made for
    bool m_laying = false;
    bool m_layoutQueued = false;
    int m_prefetchBudget = 0; // rows beyond the near band the next layout may build
    bool m_idleLayout = false; // the layout runs from the idle timer
    QTimer m_prefetch;
    qreal m_pull = 0;
};

} // namespace orvex
