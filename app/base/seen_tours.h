#pragma once

#include <QLatin1StringView>
#include <QString>

#include <memory>

namespace orvex {

// The pseudo tour that records that a user has closed the guides' intro notice.
inline constexpr QLatin1StringView kGuideIntroId("_intro");

// Where the guided tours each user has finished are remembered. The kit's tour runner asks it; the
// store layer keeps the lists across runs (GuideSeenStore).
class SeenTours
{
public:
    virtual ~SeenTours() = default;
    virtual bool isGuideSeen(const QString& userId, const QString& tourId) const = 0;
    // Adds the tour to the user's list unless it is there already.
    virtual void markGuideSeen(const QString& userId, const QString& tourId) = 0;
};

// The run's own memory, shared by every SeenTours: an entry lands there before anything is
// written, so a check that runs meanwhile already sees it. Never cleared.
bool isTourSeenThisRun(const QString& userId, const QString& tourId);
void markTourSeenThisRun(const QString& userId, const QString& tourId);

// A SeenTours that only this run remembers.
std::shared_ptr<SeenTours> runOnlySeenTours();

} // namespace orvex
