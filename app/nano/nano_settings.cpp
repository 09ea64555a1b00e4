/*
 * Checks typed Nano addresses and words the message shown for a wrong one.
 */
#include "app/nano/nano_settings.h"

#include "app/base/texts.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

bool isValidNanoIp(const QString& text)
{
    // Anchored at both ends: "$" alone would let a trailing line break through.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"(25[0-5]|2[0-4]\\d|1?\\d?\\d)(\\.(25[0-5]|2[0-4]\\d|1?\\d?\\d)){3}"_s));
    return pattern.match(text).hasMatch();
}

QString nanoInvalidIpText(bool withSearchHint)
{
    if (withSearchHint)
        return pickByLanguage(u"اكتب آيبي النانو صحيحاً (مثل 192.168.1.20) أو اضغط «ابحث عن آيبي النانو»."_s,
            u"Type a valid Nano IP (like 192.168.1.20), or tap «Find the Nano's IP»."_s);
    return translate("nano_ip_invalid");
}

} // namespace orvex
