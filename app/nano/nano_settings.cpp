#include "app/nano/nano_settings.h"

#include "app/base/texts.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

void NanoSettingsHolder::set(const NanoSettings& settings)
{
    if (m_value == settings)
        return;
    m_value = settings;
    emit changed();
}

void NanoSettingsHolder::clear()
{
    if (!m_value)
        return;
    m_value.reset();
    emit changed();
}

void NanoSettingsHolder::bindUser(const QString& userId)
{
    if (userId == m_userId)
        return;
    m_userId = userId;
    clear();
}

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
    return pickByLanguage(
        u"اكتب آيبي النانو صحيحاً (مثل 192.168.1.20)."_s, u"Type a valid Nano IP (like 192.168.1.20)."_s);
}

} // namespace orvex
