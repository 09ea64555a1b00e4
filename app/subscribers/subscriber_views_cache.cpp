/*
 * Decodes one router's subscriber views from the stored cache map and prepares views to be merged
 * back into it. The reading side goes to the preferences itself, while the writing side only
 * produces members or new text and leaves the storing to its caller.
 */
#include "app/subscribers/subscriber_views_cache.h"

#include "app/store/prefs_store.h"

#include <exception>

namespace orvex {

QMap<QString, SubscriberView> readSubscriberViews(const PrefsStore& prefs, const QString& routerId)
{
    QMap<QString, SubscriberView> out;
    if (routerId.isEmpty())
        return out;
    const auto map = storedCacheMap(prefs.bytes(QString(storekeys::pppCache)));
    const JsonValue* entry = cacheEntryOf(map, routerId);
    if (!entry || !entry->is_object())
        return out;
    for (const auto& m : entry->get_object()) {
        if (!m.value().is_object())
            continue;
        // The catch sits inside the loop, so a view that fails to decode costs only itself.
        try {
            out.insert(toQString(m.key()), SubscriberView::fromJson(m.value().get_object()));
        } catch (const std::exception&) { }
    }
    return out;
}

CacheMembers subscriberViewMembers(const QMap<QString, SubscriberView>& views)
{
    CacheMembers members;
    // Each encoder holds its own copy of the view, so it can still run after `views` is gone.
    for (auto it = views.cbegin(); it != views.cend(); ++it)
        members.insert(it.key(), [view = it.value()] { return JsonValue(view.toJson()); });
    return members;
}

QString mergePppCache(const std::optional<QString>& stored, const QString& routerId, const JsonObject& views)
{
    const std::optional<QByteArray> bytes = stored ? std::optional(stored->toUtf8()) : std::nullopt;
    return QString::fromUtf8(withEntryMembersMerged(bytes, routerId, views));
}

} // namespace orvex
