#pragma once

#include "app/devices/device_records.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace orvex {

// Which model a device is, from what the backend reports (the status's model texts) and what the
// user typed (name and notes), and which picture of the compiled assets it gets: the model's
// picture, else its brand's, else none (the card draws the brand glyph). Detection is a set of
// rule tables in a fixed order of precedence; all of it works on compact texts, so spaces,
// hyphens, plus signs and dots never matter.

// The text lower-cased with every character outside a-z and 0-9 removed.
QString compactModelText(const QString& text);

// The slug of a TP-Link model in a compact text, or none.
std::optional<QString> matchTplinkModel(const QString& compact);
// The slug of a Cisco switch in a compact text, or none.
std::optional<QString> matchCiscoModel(const QString& compact);
// The slug of what the backend reported: TP-Link, then the model rules, then the MikroTik codes.
std::optional<QString> matchModelTexts(const QString& model, const QString& modelLong);
// The device's model slug: the backend's model texts win over the user's name and notes.
std::optional<QString> detectDeviceModel(const MonitoredDevice& device, const DeviceStatus* status);

// One row of the MikroTik code table: a compact product code and its slug.
struct ModelCodeRow
{
    const char* code;
    const char* slug;
};
// The table in its search order: longest code first.
std::span<const ModelCodeRow> mikrotikModelCodes();

// The picture names to try for a device, best first: the slug's ".png", ".webp" and ".svg", then
// the lower-cased type's ".svg" and ".png". Memoised per device id, type, name, notes and status
// model texts; the memo is emptied whole when it holds more than 2000 entries and a new key comes.
QStringList deviceIconCandidates(const MonitoredDevice& device, const DeviceStatus* status);
qsizetype deviceIconMemoSize();
inline constexpr qsizetype kDeviceIconMemoLimit = 2000;

// The picture a candidate list resolved to: its resource path, none when no candidate exists.
struct ResolvedDeviceIcon
{
    std::optional<QString> path;
    bool isSvg = false;
    bool operator==(const ResolvedDeviceIcon&) const = default;
};

// Resolves candidate lists against one resource folder, once per distinct list for the life of
// the process. The pictures are compiled resources, so a lookup is an in-memory test and finishes
// at once: a card rebuilt with a known list draws its picture in its first frame.
class DeviceIconResolver
{
public:
    explicit DeviceIconResolver(QString folder) : m_folder(std::move(folder)) { }

    const QString& folder() const { return m_folder; }
    ResolvedDeviceIcon resolve(const QStringList& candidates);
    // What a list resolved to before, without resolving it.
    std::optional<ResolvedDeviceIcon> cached(const QStringList& candidates) const;
    // The first candidate whose picture exists, without the caches (the diagnostics' own lookup).
    std::optional<QString> firstExisting(const QStringList& candidates) const;
    qsizetype resolutions() const { return m_resolved.size(); }

private:
    QString m_folder;
    QHash<QString, ResolvedDeviceIcon> m_resolved;
};

// The process-wide resolver over the application's pictures, ":/assets/images/devices/".
DeviceIconResolver& deviceIconResolver();

} // namespace orvex
