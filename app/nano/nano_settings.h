#pragma once

#include "app/base/providers.h"
#include "app/nano/nano_records.h"

#include <QObject>
#include <QString>

#include <optional>

namespace orvex {

// The settings as last loaded or saved in this run: none until first set. Every subscriber list
// reads it; the Nano panel and the login prompt replace it.
class NanoSettingsHolder final : public QObject
{
    Q_OBJECT
public:
    const std::optional<NanoSettings>& value() const { return m_value; }
    void set(const NanoSettings& settings);
    // Forgets the settings.
    void clear();
    // The settings belong to one signed-in user: another one (or none) finds them forgotten.
    void bindUser(const QString& userId);

signals:
    void changed();

private:
    std::optional<NanoSettings> m_value;
    QString m_userId;
};

inline const Provider<NanoSettingsHolder> nanoSettingsProvider{
    "nanoSettingsProvider", [](ProviderScope&) { return std::make_shared<NanoSettingsHolder>(); }};

// Whether the common login names a user (blanks alone do not).
inline bool hasNanoUsername(const NanoSettings& settings)
{
    return !settings.username.trimmed().isEmpty();
}

// Whether a text is a dotted IPv4 address, each part 0..255 (the whole text, nothing around it).
bool isValidNanoIp(const QString& text);
// The text for an address that is not a valid IPv4 one; with the hint to the search button where
// the screen has one.
QString nanoInvalidIpText(bool withSearchHint);

} // namespace orvex
