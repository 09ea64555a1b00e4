#include "app/base/bidi_text.h"

namespace orvex {

namespace {
constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);
} // namespace

QString inOwnDirection(const QString& text)
{
    if (text.isEmpty())
        return text;
    return kFirstStrongIsolate + text + kPopDirectionalIsolate;
}

QString leftToRightIsolated(const QString& text)
{
    if (text.isEmpty())
        return text;
    return kLeftToRightIsolate + text + kPopDirectionalIsolate;
}

QString withoutIsolates(QString text)
{
    text.remove(kLeftToRightIsolate).remove(kFirstStrongIsolate).remove(kPopDirectionalIsolate);
    return text;
}

} // namespace orvex
