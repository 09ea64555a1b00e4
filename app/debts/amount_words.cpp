/*
 * Spells whole dinar amounts in English or Arabic by splitting off one scale after another, from
 * the largest down to the thousands, and then wording the last three digits. amountInWords settles
 * language and sign and passes a magnitude to one of the two spellers. English needs only a plural
 * "s" on the currency, while Arabic chooses the form of both scale and currency by the last two
 * digits of the count before it. Zero is answered up front, because the word tables hold an empty
 * text at index 0.
 */
#include "app/debts/amount_words.h"

#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The field stops at 12 digits; the scales above a billion only keep a qint64 from spelling
// nonsense.
struct EnglishScale
{
    quint64 value;
    const char16_t* word;
};
// Must stay in descending order, since each step passes its remainder on to the next. Every count
// then stays below 1000, even the first: the largest quint64 holds only 18 quintillions.
constexpr std::array<EnglishScale, 6> kEnglishScales{{
    {1'000'000'000'000'000'000ULL, u"quintillion"},
    {1'000'000'000'000'000ULL, u"quadrillion"},
    {1'000'000'000'000ULL, u"trillion"},
    {1'000'000'000ULL, u"billion"},
    {1'000'000ULL, u"million"},
    {1'000ULL, u"thousand"},
}};

constexpr std::array<const char16_t*, 20> kEnglishUnits{u"", u"one", u"two", u"three", u"four", u"five", u"six",
    u"seven", u"eight", u"nine", u"ten", u"eleven", u"twelve", u"thirteen", u"fourteen", u"fifteen", u"sixteen",
    u"seventeen", u"eighteen", u"nineteen"};
constexpr std::array<const char16_t*, 10> kEnglishTens{
    u"", u"", u"twenty", u"thirty", u"forty", u"fifty", u"sixty", u"seventy", u"eighty", u"ninety"};

// Expects 0 to 999, as a larger value would index past the units table. 342 gives "three hundred
// forty-two", and 0 gives an empty text, so callers skip it.
QString englishUnder1000(quint64 a)
{
    QStringList parts;
    if (a > 99)
        parts << QString::fromUtf16(kEnglishUnits[a / 100]) + u" hundred"_s;
    const quint64 r = a % 100;
    if (r > 0) {
        if (r < 20)
            parts << QString::fromUtf16(kEnglishUnits[r]);
        else if (r % 10 != 0)
            parts << QString::fromUtf16(kEnglishTens[r / 10]) + u'-' + QString::fromUtf16(kEnglishUnits[r % 10]);
        else
            parts << QString::fromUtf16(kEnglishTens[r / 10]);
    }
    return parts.join(u' ');
}

// Singular, dual, dual before a noun, plural of 3 to 10, accusative of 11 to 99.
struct ArabicScale
{
    quint64 value;
    std::array<const char16_t*, 5> forms;
};
constexpr std::array<ArabicScale, 6> kArabicScales{{
    {1'000'000'000'000'000'000ULL, {u"كوينتليون", u"كوينتليونان", u"كوينتليونا", u"كوينتليونات", u"كوينتليوناً"}},
    {1'000'000'000'000'000ULL, {u"كوادريليون", u"كوادريليونان", u"كوادريليونا", u"كوادريليونات", u"كوادريليوناً"}},
    {1'000'000'000'000ULL, {u"تريليون", u"تريليونان", u"تريليونا", u"تريليونات", u"تريليوناً"}},
    {1'000'000'000ULL, {u"مليار", u"ملياران", u"مليارا", u"مليارات", u"ملياراً"}},
    {1'000'000ULL, {u"مليون", u"مليونان", u"مليونا", u"ملايين", u"مليوناً"}},
    {1'000ULL, {u"ألف", u"ألفان", u"ألفا", u"آلاف", u"ألفاً"}},
}};

constexpr std::array<const char16_t*, 10> kArabicHundreds{
    u"", u"مئة", u"مئتان", u"ثلاثمئة", u"أربعمئة", u"خمسمئة", u"ستمئة", u"سبعمئة", u"ثمانمئة", u"تسعمئة"};
constexpr std::array<const char16_t*, 20> kArabicUnits{u"", u"واحد", u"اثنان", u"ثلاثة", u"أربعة", u"خمسة", u"ستة",
    u"سبعة", u"ثمانية", u"تسعة", u"عشرة", u"أحد عشر", u"اثنا عشر", u"ثلاثة عشر", u"أربعة عشر", u"خمسة عشر", u"ستة عشر",
    u"سبعة عشر", u"ثمانية عشر", u"تسعة عشر"};
constexpr std::array<const char16_t*, 10> kArabicTens{
    u"", u"", u"عشرون", u"ثلاثون", u"أربعون", u"خمسون", u"ستون", u"سبعون", u"ثمانون", u"تسعون"};

// A space and waw, written against the next word.
const QString kArabicAnd = u" و"_s;

// The flag matters only for exactly 200, whose dual loses its ending directly before a noun:
// "مئتا" instead of "مئتان". 205 is worded the same either way.
QString arabicUnder1000(quint64 a, bool beforeNoun = false)
{
    const quint64 h = a / 100;
    const quint64 r = a % 100;
    QStringList parts;
    if (h > 0)
        parts << (h == 2 && r == 0 && beforeNoun ? u"مئتا"_s : QString::fromUtf16(kArabicHundreds[h]));
    if (r > 0) {
        if (r < 20)
            parts << QString::fromUtf16(kArabicUnits[r]);
        else if (r % 10 != 0)
            parts << QString::fromUtf16(kArabicUnits[r % 10]) + kArabicAnd + QString::fromUtf16(kArabicTens[r / 10]);
        else
            parts << QString::fromUtf16(kArabicTens[r / 10]);
    }
    return parts.join(kArabicAnd);
}

// Takes a count of 1 to 999. isLast says that no lower digits follow, so the currency comes
// directly after the scale: 2,000 gives "ألفا دينار", but 2,500 gives "ألفان وخمسمئة دينار".
QString arabicScaleWords(quint64 count, const std::array<const char16_t*, 5>& forms, bool isLast)
{
    const auto form = [&forms](int i) { return QString::fromUtf16(forms[size_t(i)]); };
    const quint64 r = count % 100;
    if (count == 1)
        return form(0);
    if (count == 2)
        return isLast ? form(2) : form(1);
    if (count <= 10)
        return arabicUnder1000(count) + u' ' + form(3);
    // Above 99 the last two digits choose the form: 200 and 102 take the singular, 105 the plural.
    // The tests run in ascending order, so each may rely on the earlier ones having failed.
    if (count > 99 && r == 0)
        return arabicUnder1000(count, true) + u' ' + form(0);
    if (count > 99 && r <= 2)
        return arabicUnder1000(count) + u' ' + form(0);
    if (count > 99 && r <= 10)
        return arabicUnder1000(count) + u' ' + form(3);
    // What remains ends in 11 to 99. 25,000 keeps the bare "ألف" before the currency, while 25,500
    // uses "ألفاً".
    return arabicUnder1000(count) + u' ' + (isLast ? form(0) : form(4));
}

} // namespace

QString englishAmountInWords(quint64 amount)
{
    if (amount == 0)
        return u"zero dinars"_s;
    QStringList parts;
    quint64 n = amount;
    // 1,250,007 passes as 1 million, then 250 thousand, and leaves 7: "one million two hundred
    // fifty thousand seven dinars".
    for (const EnglishScale& scale : kEnglishScales) {
        const quint64 count = n / scale.value;
        if (count > 0)
            parts << englishUnder1000(count) + u' ' + QString::fromUtf16(scale.word);
        n %= scale.value;
    }
    if (n > 0)
        parts << englishUnder1000(n);
    return parts.join(u' ') + (amount == 1 ? u" dinar"_s : u" dinars"_s);
}

QString arabicAmountInWords(quint64 amount)
{
    if (amount == 0)
        return u"صفر دينار"_s;
    // For 1 the number follows the noun, and for 2 the dual noun says it alone, so neither fits
    // the number-then-noun pattern below.
    if (amount == 1)
        return u"دينار واحد"_s;
    if (amount == 2)
        return u"ديناران"_s;
    const quint64 last = amount % 1000;
    QStringList parts;
    quint64 n = amount;
    for (const ArabicScale& scale : kArabicScales) {
        const quint64 count = n / scale.value;
        const quint64 rest = n % scale.value;
        if (count != 0)
            parts << arabicScaleWords(count, scale.forms, rest == 0);
        n = rest;
    }
    // The lowest scale present was worded with isLast set, so it is already in the form that
    // stands before the currency.
    if (last == 0)
        return parts.join(kArabicAnd) + u" دينار"_s;
    parts << arabicUnder1000(last, true);
    const quint64 r = last % 100;
    // The last two digits choose the noun: 3,005 ends in 5 and gives "ثلاثة آلاف وخمسة دنانير",
    // 1,025 takes "ديناراً", and 1,100 takes "دينار".
    const QString noun = r <= 2 ? u"دينار"_s : r <= 10 ? u"دنانير"_s : u"ديناراً"_s;
    return parts.join(kArabicAnd) + u' ' + noun;
}

// The sign is removed in unsigned arithmetic, where wrapping is defined: -5 converts to 2^64 - 5,
// and zero minus that is 5 again.
QString amountInWords(qint64 amount, const QString& language)
{
    const bool arabic = language.trimmed().toLower().startsWith(u"ar"_s);
    // The magnitude of qint64's least value does not fit a qint64.
    const quint64 magnitude = amount < 0 ? quint64(0) - quint64(amount) : quint64(amount);
    const QString words = arabic ? arabicAmountInWords(magnitude) : englishAmountInWords(magnitude);
    if (amount >= 0)
        return words;
    return (arabic ? u"سالب "_s : u"minus "_s) + words;
}

} // namespace orvex
