#pragma once

#include "app/base/seen_tours.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvex {

class PrefsStore;

namespace storekeys {
inline constexpr QLatin1StringView guidesSeen("guides_seen_v1");
} // namespace storekeys

// "guides_seen_v1:" and the user id: the key of that user's list of seen tours.
QString guidesSeenKey(const QString& userId);

// The tours each user has finished. The run's own memory answers first; the preference list keeps
// them across runs, one list per user, and only grows.
class GuideSeenStore final : public SeenTours
{
public:
    explicit GuideSeenStore(std::shared_ptr<PrefsStore> prefs);

    bool isGuideSeen(const QString& userId, const QString& tourId) const override;
    void markGuideSeen(const QString& userId, const QString& tourId) override;

    // The user's stored list, in the order the tours were finished; empty when he has none.
    QStringList storedTours(const QString& userId) const;

private:
    std::shared_ptr<PrefsStore> m_prefs;
};

} // namespace orvex
