/*
 * Keeps one process-wide table of child widgets whose look a parent has already painted: filled by
 * the parent, consumed by the child's paint and swept per parent afterwards. The pointers are only
 * compared, never followed.
 */
#include "app/kit/covered_paint.h"

#include <QHash>
#include <QWidget>

#include <iterator>

namespace orvex {

namespace {

struct CoverMark
{
    const QWidget* parent = nullptr;
    const QPaintDevice* device = nullptr;
};

QHash<const QWidget*, CoverMark>& coverMarks()
{
    static QHash<const QWidget*, CoverMark> marks;
    return marks;
}

} // namespace

void markPaintCovered(const QWidget* child, const QWidget* parent, const QPaintDevice* device)
{
    coverMarks().insert(child, CoverMark{parent, device});
}

bool takePaintCover(const QWidget* child, const QPaintDevice* device)
{
    QHash<const QWidget*, CoverMark>& marks = coverMarks();
    if (marks.isEmpty())
        return false;
    const auto it = marks.constFind(child);
    if (it == marks.cend())
        return false;
    // Read before the erase invalidates the iterator. The mark goes even when the devices differ,
    // so it never answers twice.
    const bool sameDevice = it->device == device;
    marks.erase(it);
    return sameDevice;
}

void dropPaintCovers(const QWidget* parent)
{
    QHash<const QWidget*, CoverMark>& marks = coverMarks();
    if (marks.isEmpty())
        return;
    for (auto it = marks.begin(); it != marks.end();)
        it = it->parent == parent ? marks.erase(it) : std::next(it);
}

} // namespace orvex
