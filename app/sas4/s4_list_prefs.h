#pragma once

// What the SAS4 screens keep of their own between runs: the sort and filter of the subscriber
// list (the same JSON as EarthLink's list keeps) and the shell's last tab.

#include "app/base/enums.h"
#include "app/earthlink/el_classify.h"
#include "app/sas4/s4_enums.h"

#include <QString>

#include <optional>

namespace orvex {

// {"exp": "none" | "asc" | "desc", "plan": bool, "debtors": bool}.
using Sas4ListPrefs = ElListPrefs;

namespace s4keys {
inline const QString listPrefs = QStringLiteral("s4_users_prefs_v1");
inline const QString lastTab = QStringLiteral("s4_last_tab_v1");
} // namespace s4keys

// An unknown "exp" reads as none; "plan" and "debtors" only as the JSON value true. Unreadable
// text: none (the list stays as it was).
std::optional<Sas4ListPrefs> readSas4ListPrefs(const QString& text);
QString writeSas4ListPrefs(const Sas4ListPrefs& prefs);

// The tab to open again from the stored name: devices, dashboard or debts; never admin.
std::optional<S4Tab> sas4TabToRestore(const std::optional<QString>& stored);

// The restore runs once a run: the first call answers true, every later one false.
bool takeSas4TabRestore();
// Tests start a new run.
void resetSas4TabRestoreForTests();

} // namespace orvex
