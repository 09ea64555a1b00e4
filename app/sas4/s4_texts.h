#pragma once

// The language of the SAS4 texts made where no screen is at hand (the client's and the session's
// failures, the "language" sent at sign-in). The SAS4 gate sets it as it builds.

#include <QString>

namespace orvex {

QString sas4Language();
void setSas4Language(const QString& code);
// `arabic` when the SAS4 language is "ar", else `english`.
QString sas4Text(const QString& arabic, const QString& english);

} // namespace orvex
