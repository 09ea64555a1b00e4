/*
 * Keeps the list preferences in EarthLink's format and decides whether, and to which tab, the
 * shell returns.
 */
#include "app/sas4/s4_list_prefs.h"

#include "app/base/json.h"
#include "app/sas4/s4_enums.h"

namespace orvex {

namespace {

bool g_sas4TabRestored = false;

} // namespace

std::optional<Sas4ListPrefs> readSas4ListPrefs(const QString& text)
{
    // Checked here so that text which is not a JSON object answers none instead of reaching
    // readElListPrefs.
    const std::optional<JsonValue> json = parseJson(text.toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    return readElListPrefs(text);
}

QString writeSas4ListPrefs(const Sas4ListPrefs& prefs)
{
    return writeElListPrefs(prefs);
}

std::optional<S4Tab> sas4TabToRestore(const std::optional<QString>& stored)
{
    if (!stored)
        return std::nullopt;
    for (const S4Tab tab : {S4Tab::devices, S4Tab::dashboard, S4Tab::debts})
        if (*stored == enumName(tab))
            return tab;
    return std::nullopt;
}

bool takeSas4TabRestore()
{
    // The exchange returns the old flag while setting it, so only the first call sees false.
    return !std::exchange(g_sas4TabRestored, true);
}

void resetSas4TabRestoreForTests()
{
    g_sas4TabRestored = false;
}

} // namespace orvex
