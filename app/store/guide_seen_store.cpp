#include "app/store/guide_seen_store.h"

#include "app/base/json.h"
#include "app/store/prefs_store.h"

namespace orvex {

namespace {

// A value that is not a list of texts counts as no list: the next mark writes a fresh one.
QStringList decodeList(const std::optional<QString>& text)
{
    QStringList out;
    if (!text)
        return out;
    const auto value = parseJson(text->toUtf8());
    if (!value || !value->is_array())
        return out;
    for (const JsonValue& e : value->get_array()) {
        if (e.is_string())
            out.append(toQString(e.get_string()));
    }
    return out;
}

QString encodeList(const QStringList& tours)
{
    JsonArray list;
    for (const QString& t : tours)
        list.emplace_back(jsonString(t));
    return writeJsonText(JsonValue(std::move(list)));
}

} // namespace

QString guidesSeenKey(const QString& userId)
{
    return QString(storekeys::guidesSeen) + u':' + userId;
}

GuideSeenStore::GuideSeenStore(std::shared_ptr<PrefsStore> prefs) : m_prefs(std::move(prefs)) { }

QStringList GuideSeenStore::storedTours(const QString& userId) const
{
    return m_prefs ? decodeList(m_prefs->value(guidesSeenKey(userId))) : QStringList();
}

bool GuideSeenStore::isGuideSeen(const QString& userId, const QString& tourId) const
{
    if (isTourSeenThisRun(userId, tourId))
        return true;
    // A hit in the stored list is not copied into the run's set.
    return storedTours(userId).contains(tourId);
}

void GuideSeenStore::markGuideSeen(const QString& userId, const QString& tourId)
{
    markTourSeenThisRun(userId, tourId);
    if (!m_prefs)
        return;
    // Two tours finished close together must both stay in the list.
    m_prefs->update(guidesSeenKey(userId), [&tourId](const std::optional<QString>& stored) {
        QStringList tours = decodeList(stored);
        if (tours.contains(tourId))
            return PrefsStore::Change::keep();
        tours.append(tourId);
        return PrefsStore::Change::set(encodeList(tours));
    });
}

} // namespace orvex
