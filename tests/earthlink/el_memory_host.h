#pragma once

// The EarthLink session's keys in memory, for tests and the gallery.

#include "app/earthlink/el_session.h"

#include <QHash>

namespace orvex::test {

class MemoryElHost final : public ElSessionHost
{
public:
    std::optional<QString> storedText(const QString& key) const override
    {
        return keys.contains(key) ? std::optional<QString>(keys.value(key)) : std::nullopt;
    }
    void storeText(const QString& key, const QString& value) override { keys.insert(key, value); }
    void removeText(const QString& key) override { keys.remove(key); }
    QHash<QString, QString> keys;
};

} // namespace orvex::test
