#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <concepts>
#include <type_traits>

namespace orvex {

// The app-wide palette flags that the accent and the painters read. The app root sets them on every
// build (light: the theme mode is "light"; offline: the application is offline).
struct AppPalette
{
    static inline bool light = false;
    static inline bool offline = false;
};

// Decimal text of n left-padded with "0" to two characters; longer texts stay as they are.
QString twoDigits(qint64 n);

// Grouped with "," in threes and without decimals, the same in every UI language: reals round
// half away from zero, a negative that rounds to zero keeps its "-", "NaN" and "∞" for the
// special reals.
QString formatThousands(double value);

namespace formatting_detail {
QString formatThousandsMagnitude(bool negative, quint64 magnitude);
}

template <std::integral T> QString formatThousands(T value)
{
    if constexpr (std::is_signed_v<T>) {
        const bool negative = value < 0;
        // Through unsigned arithmetic so that the smallest value has a magnitude too.
        const quint64 magnitude = negative ? quint64(0) - quint64(qint64(value)) : quint64(value);
        return formatting_detail::formatThousandsMagnitude(negative, magnitude);
    } else {
        return formatting_detail::formatThousandsMagnitude(false, quint64(value));
    }
}

// A byte count in decimal units ("B" to "PB", steps of 1000): one decimal below 100 of any unit
// above bytes, none otherwise; "0 B" for zero and negative counts.
QString formatBytes(qint64 bytes);

// The axis label of a time for a series bucket: "07:00" for "hour", "3/2025" for "month", "14/3"
// for "day" and anything else (the bucket is compared case-sensitively).
QString chartTimeLabel(QStringView bucket, const QDateTime& time);

template <class Series>
requires requires(const Series& s)
{
    QStringView(s.bucket);
}
QString chartTimeLabel(const Series& series, const QDateTime& time)
{
    return chartTimeLabel(QStringView(series.bucket), time);
}

// The accent of the current palette: red while offline, else violet (light) or blue (dark).
QColor accentColor();

} // namespace orvex
