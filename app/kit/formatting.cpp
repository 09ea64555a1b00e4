#include "app/kit/formatting.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace orvex {

namespace {

// A non-negative finite double with `decimals` digits, rounded to nearest with exact ties away
// from zero. The rounding is done on the exact decimal expansion: printf and QString::number
// break exact ties to even or by the current rounding mode.
QString fixedHalfAwayFromZero(double v, int decimals)
{
    // From 1 up a double has at most 52 fractional binary digits, so 60 decimals are exact (the
    // callers pass whole numbers or values of 1 and more); 400 holds the largest double's digits.
    std::array<char, 400> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, 60);
    if (res.ec != std::errc())
        return QString::number(v, 'f', decimals);
    const auto point = std::size_t(std::find(buf.data(), res.ptr, '.') - buf.data());
    const std::size_t end = point + (decimals > 0 ? std::size_t(decimals) + 1 : 0);
    bool carry = buf[point + std::size_t(decimals) + 1] >= '5';
    for (std::size_t i = end; carry && i-- > 0;) {
        if (buf[i] == '.')
            continue;
        carry = buf[i] == '9';
        buf[i] = carry ? '0' : char(buf[i] + 1);
    }
    const QString digits = QString::fromLatin1(buf.data(), qsizetype(end));
    return carry ? u'1' + digits : digits;
}

QString groupDigits(QStringView digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

} // namespace

namespace formatting_detail {

QString formatThousandsMagnitude(bool negative, quint64 magnitude)
{
    const QString grouped = groupDigits(QString::number(magnitude));
    return negative ? u'-' + grouped : grouped;
}

} // namespace formatting_detail

QString twoDigits(qint64 n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QString formatThousands(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    const bool negative = std::signbit(value);
    // std::round rounds halves away from zero, exactly.
    const double rounded = std::round(std::fabs(value));
    const QString digits = fixedHalfAwayFromZero(rounded, 0);
    const QString grouped = groupDigits(digits);
    return negative ? u'-' + grouped : grouped;
}

QString formatBytes(qint64 bytes)
{
    static constexpr std::array<QStringView, 6> kUnits = {u"B", u"KB", u"MB", u"GB", u"TB", u"PB"};
    if (bytes < 1)
        return QStringLiteral("0 B");
    double v = double(bytes);
    std::size_t unit = 0;
    while (v >= 1000 && unit < kUnits.size() - 1) {
        v /= 1000;
        ++unit;
    }
    const int decimals = unit > 0 && v < 100 ? 1 : 0;
    return fixedHalfAwayFromZero(v, decimals) + u' ' + kUnits[unit];
}

QString chartTimeLabel(QStringView bucket, const QDateTime& time)
{
    if (bucket == u"hour")
        return twoDigits(time.time().hour()) + u":00";
    const QDate date = time.date();
    if (bucket == u"month")
        return QString::number(date.month()) + u'/' + QString::number(date.year());
    return QString::number(date.day()) + u'/' + QString::number(date.month());
}

QColor accentColor()
{
    if (AppPalette::offline)
        return AppPalette::light ? QColor(0xDC, 0x26, 0x26) : QColor(0xFF, 0x6B, 0x6B);
    return AppPalette::light ? QColor(0x8B, 0x5C, 0xF6) : QColor(0x3D, 0x9E, 0xFF);
}

} // namespace orvex
