#pragma once

// The router id under which the backend keeps a SAS4 page's debts, prices and restores: "s4-",
// the owner, "-", the page's account key (its username "@" its panel host).

#include <QDateTime>
#include <QString>

namespace orvex {

struct SessionUser;

QString makeSas4RouterId(const QString& ownerId, const QString& accountKey);
// A collector's page is his manager's: the owner is the manager. Empty without a user or without
// a signed-in page.
QString sas4RouterIdOf(const SessionUser* user, const QString& username, const QString& panel);

// "yyyy-MM-dd HH:mm:ss" of the date-time's own fields, no zone conversion.
QString formatPanelDateTime(const QDateTime& at);

} // namespace orvex
