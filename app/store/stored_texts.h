#pragma once

#include <QString>

#include <optional>

namespace orvex {

// The program's store as an area keeps its own keys in it: the store decides which go to the keychain.
class StoredTexts
{
public:
    virtual ~StoredTexts() = default;
    virtual std::optional<QString> storedText(const QString& key) const = 0;
    virtual void storeText(const QString& key, const QString& value) = 0;
    virtual void removeText(const QString& key) = 0;
};

} // namespace orvex
