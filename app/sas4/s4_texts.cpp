/*
 * Holds one program-wide language code for the SAS4 texts, "ar" until it is set; any code other
 * than "ar" gives English.
 */
#include "app/sas4/s4_texts.h"

namespace orvex {

namespace {
QString& sas4LanguageCode()
{
    static QString code = QStringLiteral("ar");
    return code;
}
} // namespace

QString sas4Language()
{
    return sas4LanguageCode();
}

void setSas4Language(const QString& code)
{
    sas4LanguageCode() = code;
}

QString sas4Text(const QString& arabic, const QString& english)
{
    return sas4LanguageCode() == u"ar" ? arabic : english;
}

} // namespace orvex
