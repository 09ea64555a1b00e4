/*
 * Remembers seen tours in one process-wide set of joined user and tour ids. RunOnlySeenTours has
 * no state of its own, so its instances and the free functions share that set.
 */
#include "app/base/seen_tours.h"

#include <QSet>

namespace orvex {

namespace {

QSet<QString>& seenInMemory()
{
    static QSet<QString> seen; // lives for the whole run
    return seen;
}

QString memoryEntry(const QString& userId, const QString& tourId)
{
    // User "7" and tour "_intro" give "7/_intro".
    return userId + u'/' + tourId;
}

class RunOnlySeenTours final : public SeenTours
{
public:
    bool isGuideSeen(const QString& userId, const QString& tourId) const override
    {
        return isTourSeenThisRun(userId, tourId);
    }
    void markGuideSeen(const QString& userId, const QString& tourId) override { markTourSeenThisRun(userId, tourId); }
};

} // namespace

bool isTourSeenThisRun(const QString& userId, const QString& tourId)
{
    return seenInMemory().contains(memoryEntry(userId, tourId));
}

void markTourSeenThisRun(const QString& userId, const QString& tourId)
{
    // Marking a tour twice leaves one entry.
    seenInMemory().insert(memoryEntry(userId, tourId));
}

std::shared_ptr<SeenTours> runOnlySeenTours()
{
    return std::make_shared<RunOnlySeenTours>();
}

} // namespace orvex
