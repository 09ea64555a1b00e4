#include "app/base/bidi_text.h"

#include <optional>

namespace orvex {

namespace {
constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);
constexpr QChar kLeftToRightMark(0x200E);
constexpr QChar kRightToLeftMark(0x200F);

QString isolatedIn(QChar opening, const QString& text)
{
    if (text.isEmpty())
        return text;
    return opening + text + kPopDirectionalIsolate;
}
} // namespace

QString inOwnDirection(const QString& text)
{
    return isolatedIn(kFirstStrongIsolate, text);
}

QString leftToRightIsolated(const QString& text)
{
    return isolatedIn(kLeftToRightIsolate, text);
}

QString isolatedName(QStringView name)
{
    if (name.isEmpty())
        return {};
    QString inside;
    inside.reserve(name.size());
    std::optional<bool> rightToLeft; // of the first strong character
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Embeddings, overrides and isolates of the name's own would reverse it or what follows.
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            continue;
        const bool breaks = c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029;
        inside += breaks ? QChar(u' ') : c;
        if (!rightToLeft && !breaks) {
            const QChar::Direction d = c.direction();
            if (d == QChar::DirL)
                rightToLeft = false;
            else if (d == QChar::DirR || d == QChar::DirAL)
                rightToLeft = true;
        }
    }
    // The mark outside the isolate gives a label that holds the name alone the name's direction,
    // as the bare name did; the isolate keeps the name from reordering what stands around it.
    QString out = inOwnDirection(inside);
    if (rightToLeft)
        out.prepend(*rightToLeft ? kRightToLeftMark : kLeftToRightMark);
    return out;
}

QString withoutIsolates(QString text)
{
    // The mark `isolatedName` sets before its isolate goes with it; marks of the text's own stay.
    for (qsizetype i = text.indexOf(kFirstStrongIsolate); i > 0; i = text.indexOf(kFirstStrongIsolate, i + 1)) {
        if (text[i - 1] == kLeftToRightMark || text[i - 1] == kRightToLeftMark)
            text.remove(--i, 1);
    }
    text.remove(kLeftToRightIsolate).remove(kFirstStrongIsolate).remove(kPopDirectionalIsolate);
    return text;
}

} // namespace orvex
