#pragma once

// The router id under which the backend keeps a reseller's EarthLink debts: "el-", the owner,
// "-", the EarthLink user name. The "el-" prefix is what makes the backend client name the system.

#include <QString>

namespace orvex {

struct SessionUser;

// `prefix` + owner + "-" + key, where each part keeps only letters, digits, "_" and "-" (anything
// else becomes "_"), lower-cased; one leading "user_" of the owner id is dropped. The panel
// accounts' router ids ("el-", "s4-") are all made so.
QString makePanelRouterId(const QString& prefix, const QString& ownerId, const QString& key);
// Each part keeps only letters, digits, "_" and "-" (anything else becomes "_"), lower-cased; one
// leading "user_" of the owner id is dropped.
QString makeEarthlinkRouterId(const QString& ownerId, const QString& earthlinkUsername);
// A collector's debts are his manager's: the owner id is the manager's. Empty without a user.
QString earthlinkRouterIdOf(const SessionUser* user, const QString& earthlinkUsername);

} // namespace orvex
