#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvex {

class LocalStore;
class PrefsStore;

namespace storekeys {
inline constexpr QLatin1StringView guidesSeen("guides_seen_v1");
} // namespace storekeys

// The pseudo tour that records that a user has closed the guides' intro notice.
inline constexpr QLatin1StringView kGuideIntroId("_intro");

// "guides_seen_v1:" and the user id: the key of that user's list of seen tours.
QString guidesSeenKey(const QString& userId);

// The tours each user has finished. A process-wide set answers first (an entry lands there before
// anything is written, so a check that runs meanwhile already sees it); the preference list keeps
// them across runs, one list per user, and only grows.
class GuideSeenStore {
public:
    explicit GuideSeenStore(std::shared_ptr<PrefsStore> prefs);
    explicit GuideSeenStore(const LocalStore& store);

    bool isGuideSeen(const QString& userId, const QString& tourId) const;
    // Adds the tour to the user's list unless it is there already.
    void markGuideSeen(const QString& userId, const QString& tourId);

    // The user's stored list, in the order the tours were finished; empty when he has none.
    QStringList storedTours(const QString& userId) const;
    // Whether this run has already marked the tour for the user.
    static bool isSeenInMemory(const QString& userId, const QString& tourId);

private:
    std::shared_ptr<PrefsStore> m_prefs;
};

} // namespace orvex
