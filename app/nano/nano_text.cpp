/*
 * Turns the raw texts and numbers a radio reports into what the user reads, and compares MAC
 * addresses. The rate, percent and signal formatters share firstNumberIn and numberText, so a
 * value is written alike in all three. MAC text goes through normalizeMac before it is compared
 * and through withColons before it is shown. Functions with a language argument build both
 * wordings and let pickByLanguage choose. The only state kept is a few static patterns, built on
 * first use.
 */
#include "app/nano/nano_text.h"

#include "app/base/texts.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QRegularExpression& numberPattern()
{
    static const QRegularExpression re(u"-?\\d+(?:\\.\\d+)?"_s);
    return re;
}

// One decimal when the number has a fraction, none otherwise.
QString numberText(double value)
{
    // The 1e15 bound keeps the cast to qint64 in range; a larger whole number takes the branch
    // below and ends in ".0".
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    // Rounds half away from zero before printing: 72.25 gives "72.3", and 64.96 gives "65.0"
    // because the decimal is kept.
    return QString::number(std::round(value * 10) / 10, 'f', 1);
}

// Cuts the text into pairs, so "a1b2c3d4e5f6" becomes "a1:b2:c3:d4:e5:f6".
QString withColons(const QString& twelve)
{
    static const QRegularExpression pairs(u".{1,2}"_s);
    QStringList parts;
    for (auto it = pairs.globalMatch(twelve); it.hasNext();)
        parts.append(it.next().captured());
    return parts.join(u':');
}

} // namespace

qint64 roundHalfAway(double value)
{
    // Radios send what they like (1e300, nan): a double outside the 64-bit range has no integer,
    // and converting it is undefined, so it is clamped.
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9223372036854775808.0; // 2^63, exact as a double
    const double rounded = std::round(value);
    // The largest qint64, 2^63 - 1, has no exact double, so the upper test is >= against 2^63. The
    // smallest, -2^63, is exact and still converts, hence the plain < below.
    if (rounded >= limit)
        return std::numeric_limits<qint64>::max();
    if (rounded < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

// Later numbers are ignored: "-96 / -94" gives -96. A run of digits too long for a double fails
// the conversion and gives none.
std::optional<double> firstNumberIn(const QString& text)
{
    const QRegularExpressionMatch m = numberPattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = m.captured().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString formatNanoRate(const QString& text)
{
    static const QRegularExpression unit(u"mbps|mb/s"_s, QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u"-"_s)
        return u"-"_s;
    // Tested before the number is looked for; otherwise "130/72 Mbps" would be cut down to its
    // first number.
    if (unit.match(t).hasMatch())
        return t;
    const auto n = firstNumberIn(t);
    if (!n)
        return t;
    return numberText(*n) + u" Mbps"_s;
}

QString formatNanoPercent(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u"-"_s)
        return u"-"_s;
    if (t.contains(u'%'))
        return t;
    const auto n = firstNumberIn(t);
    if (!n)
        return t;
    return numberText(*n) + u"%"_s;
}

// Has no test for an existing unit: "-96 dBm" is taken apart and comes out the same. A lone "-"
// holds no number and is returned as it is.
QString formatNanoDbm(const QString& text)
{
    if (const auto n = firstNumberIn(text))
        return numberText(*n) + u" dBm"_s;
    if (!text.trimmed().isEmpty())
        return text;
    return u"-"_s;
}

// Checks no length, and keeps the letters a to f of ordinary words too ("cable" gives "cabe"), so
// callers must test for 12 digits themselves.
QString normalizeMac(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text.toLower())
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))
            out.append(c);
    return out;
}

QStringList macsIn(const QString& text)
{
    static const QRegularExpression separated(u"([0-9a-fA-F]{2}[:-]){5}[0-9a-fA-F]{2}"_s);
    static const QRegularExpression plain(u"[0-9a-fA-F]{12}"_s);
    QStringList macs;
    // Two passes over the whole text: MACs with separators come first in the list, then those
    // written as 12 plain digits, wherever they stand. Comparing the normalized form drops a MAC
    // that appears in both styles.
    for (const QRegularExpression* re : {&separated, &plain}) {
        for (auto it = re->globalMatch(text); it.hasNext();) {
            const QString mac = normalizeMac(it.next().captured());
            if (mac.size() == 12 && !macs.contains(mac))
                macs.append(mac);
        }
    }
    return macs;
}

std::optional<std::pair<QString, QString>> nanoMacMismatch(const QString& callerId, const QString& nanoMac)
{
    const QStringList list = macsIn(callerId);
    const QString nano = normalizeMac(nanoMac);
    // One match among several caller MACs is enough for no mismatch. None also covers "cannot
    // tell", so it does not prove that the two are equal.
    if (list.isEmpty() || nano.size() != 12 || list.contains(nano))
        return std::nullopt;
    return std::pair{withColons(list.first()), withColons(nano)};
}

// One character from U+0600 to U+06FF anywhere decides, even in a mostly Latin text; an empty text
// is left to right.
Qt::LayoutDirection directionOfText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return Qt::RightToLeft;
    return Qt::LeftToRight;
}

QString nanoMakeName(const QString& brand)
{
    if (brand == u"tplink"_s)
        return u"TP-Link"_s;
    if (brand == u"mikrotik"_s)
        return u"MikroTik"_s;
    if (brand == u"airos"_s)
        return u"Ubiquiti airOS"_s;
    return brand;
}

QString nanoCheckMessage(QStringView language, const NanoReading& reading)
{
    const auto pick = [language](const QString& arabic, const QString& english) {
        return pickByLanguage(language, arabic, english);
    };
    // The reason is tested before the status because it names a more exact cause. One that is not
    // listed here falls through to the status texts.
    const QString& reason = reading.reason;
    if (reason == u"api_closed"_s)
        return pick(u"خدمة API في المايكروتك مغلقة أو محجوبة — فعّلها من IP › Services (المنفذ 8728)."_s,
            u"The MikroTik's API service is off or blocked — enable it in IP › Services (port 8728)."_s);
    if (reason == u"tp_busy"_s)
        return pick(u"جهاز TP-Link مشغول بجلسة إدارة أخرى (صفحته مفتوحة في مكان آخر) — حاول بعد قليل."_s,
            u"The TP-Link is busy with another admin session (its page is open elsewhere) — try again shortly."_s);
    if (reason == u"tp_locked"_s)
        return pick(u"أقفل جهاز TP-Link الدخول مؤقتاً بعد محاولات خاطئة — انتظر ثم تأكد من معلومات الدخول."_s,
            u"The TP-Link locked sign-in for a while after wrong tries — wait, then check the login."_s);
    if (reason == u"tp_change_pass"_s)
        return pick(u"الجهاز ما زال بكلمة المرور الافتراضية ويطلب تغييرها — غيّرها من صفحته أولاً."_s,
            u"The device still has its default password and asks for a new one — change it on its page first."_s);
    const QString& status = reading.status;
    if (status == u"online"_s)
        return {};
    if (status == u"no_login"_s)
        return pick(u"اكتب أولاً معلومات الدخول الموحدة لنانوات مشتركيك (من إعدادات النانو)."_s,
            u"First type the one login you use for your subscribers' Nanos (in the Nano settings)."_s);
    if (status == u"auth_error"_s)
        return pick(u"رفض الجهاز معلومات الدخول الموحدة — هذا النانو بيوزر أو باسورد مختلف."_s,
            u"The device refused your Nano login — this one has a different user or password."_s);
    if (status == u"unsupported"_s) {
        const QString make = nanoMakeName(reading.brand);
        return pick(u"العنوان يجيب، لكن ليس كجهاز "_s + make + u" — غالباً راوتر المشترك أو نوع آخر."_s,
            u"The address answers, but not as a "_s + make
                + u" device — usually the subscriber's own router, or another make."_s);
    }
    if (status == u"no_address"_s)
        return pick(u"لا عنوان للنانو الآن — المشترك غير متصل، أو لم يُكتب آيبي النانو."_s,
            u"No Nano address now — the subscriber is offline, or no Nano IP was typed."_s);
    // Reached by each status not handled above, so a new status value reads as "nothing answers"
    // until it gets its own branch.
    return pick(u"لا يجيب على هذا العنوان."_s, u"Nothing answers at this address."_s);
}

QString nanoDeviceText(const QString& model, const QString& firmware)
{
    // The "v" stands outside the captured group, so "XW.v6.3.11" and "6.3.11" both give "v6.3.11"
    // and not a doubled "v".
    static const QRegularExpression version(u"v?(\\d+\\.\\d+(?:\\.\\d+)?)"_s);
    QStringList parts;
    if (!model.isEmpty())
        parts.append(model);
    if (const auto m = version.match(firmware); m.hasMatch())
        parts.append(u"v"_s + m.captured(1));
    return parts.join(u" · "_s);
}

int nanoMeterBlocks(const QString& signal)
{
    const auto value = firstNumberIn(signal);
    if (!value)
        return 0;
    const double limited = std::clamp(*value, -95.0, -50.0);
    // Spreads -95 ... -50 over six blocks, 7.5 dBm each: -65 gives 30 / 45 * 6 = 4, while -110 is
    // first limited to -95 and gives 0.
    return int(std::clamp<qint64>(roundHalfAway((limited + 95) / 45 * 6), 0, 6));
}

QString nanoEtherText(const NanoReading& r)
{
    // An unknown etherMbps is an empty optional and differs from 0, so the duplex is still added;
    // only a known 0 leaves it out. A duplex other than "full" is written as "Half".
    if (!r.etherDuplex.isEmpty() && r.etherMbps != qint64(0))
        return r.etherSpeed + u' ' + (r.etherDuplex == u"full"_s ? u"Full"_s : u"Half"_s);
    return r.etherSpeed;
}

QString nanoAgeText(QStringView language, qint64 seconds)
{
    // A time slightly in the future, as when clocks differ, counts as 0 seconds.
    seconds = std::max<qint64>(0, seconds);
    QString number;
    QString arabicUnit;
    QString englishUnit;
    if (seconds < 60) {
        number = QString::number(seconds);
        arabicUnit = u" ث"_s;
        englishUnit = u"s ago"_s;
    } else if (seconds < 3600) {
        // Whole units only, rounded down: 119 seconds give "1m ago". Hours are the largest unit,
        // so two days read "48h ago".
        number = QString::number(seconds / 60);
        arabicUnit = u" د"_s;
        englishUnit = u"m ago"_s;
    } else {
        number = QString::number(seconds / 3600);
        arabicUnit = u" س"_s;
        englishUnit = u"h ago"_s;
    }
    return pickByLanguage(language, u"قبل "_s + number + arabicUnit, number + englishUnit);
}

} // namespace orvex
