#pragma once

#include "app/agent/agent_api.h"

namespace orvex {

// The night settings texts of the speed tool as typed.
struct NightSettingsTexts
{
    QString percentage;
    QString dayBurst;
    QString nightBurst;
    QString nightStart;
    QString nightEnd;
};

// The data fields of the tools' commands, in the order the backend reads them.
AgentFields nanoSettingsFields(const QString& username, const QString& password, const QString& mode);
AgentFields unifyTimeFields(const QString& targetTime);
AgentFields verifyPasswordFields(const QString& typedPassword);
AgentFields profileSpeedFields(const QString& password, const SpeedProfile& profile, const QString& download,
    const QString& upload, const NightSettingsTexts& night);
AgentFields nightSettingsFields(const QString& password, const NightSettingsTexts& night);
AgentFields routingSwitchFields(const QString& key, bool on);

} // namespace orvex
