#pragma once

#include <QString>

namespace orvex {

// Whole Iraqi dinars spelled out under the digits of an amount field. Arabic when the language code
// begins with "ar" (after trimming, any case), else English; a negative amount is "minus" followed by
// its absolute value. Every qint64 has words, qint64's least value included.
QString amountInWords(qint64 amount, const QString& language);
QString englishAmountInWords(quint64 amount);
QString arabicAmountInWords(quint64 amount);

} // namespace orvex
