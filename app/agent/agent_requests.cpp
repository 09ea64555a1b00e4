/*
 * Builds the name and value pairs that the agent tools send along with a command. The functions
 * keep no state, send nothing and check no ranges, so a caller has to settle bad input first and
 * then hand the list to the code that runs the action.
 */
#include "app/agent/agent_requests.h"

#include "app/agent/agent_rules.h"

using namespace Qt::StringLiterals;

namespace orvex {

AgentFields nanoSettingsFields(const QString& username, const QString& password, const QString& mode)
{
    // Blanks around the login are cut here, while inner ones and the mode go out as given.
    return {{u"nano_username"_s, username.trimmed()}, {u"nano_password"_s, password.trimmed()}, {u"nano_mode"_s, mode}};
}

AgentFields unifyTimeFields(const QString& targetTime)
{
    return {{u"target_time"_s, targetTime}};
}

AgentFields verifyPasswordFields(const QString& typedPassword)
{
    return {{u"mikrotik_password"_s, typedPassword}};
}

AgentFields profileSpeedFields(const QString& password, const SpeedProfile& profile, const QString& download,
    const QString& upload, const NightSettingsTexts& night)
{
    // The queue ids are the ones the backend reported with the profile. The upload passes through
    // uploadRateToSend(), so "Unlimited" leaves as "0", whereas the download goes as typed.
    return {{u"mikrotik_password"_s, password}, {u"profile_name"_s, profile.profile}, {u"dl_queue_id"_s, profile.dlId},
        {u"ul_queue_id"_s, profile.ulId}, {u"rate"_s, download}, {u"upload_rate"_s, uploadRateToSend(upload)},
        {u"percentage"_s, night.percentage}, {u"day_burst_percentage"_s, night.dayBurst},
        {u"night_burst_percentage"_s, night.nightBurst}};
}

AgentFields nightSettingsFields(const QString& password, const NightSettingsTexts& night)
{
    return {{u"mikrotik_password"_s, password}, {u"percentage"_s, night.percentage},
        {u"day_burst_percentage"_s, night.dayBurst}, {u"night_burst_percentage"_s, night.nightBurst},
        {u"night_start_time"_s, night.nightStart}, {u"night_end_time"_s, night.nightEnd}};
}

AgentFields routingSwitchFields(const QString& key, bool on)
{
    return {{u"key"_s, key}, {u"on"_s, on ? u"1"_s : u"0"_s}};
}

} // namespace orvex
