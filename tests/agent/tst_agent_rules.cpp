// The agent tools' pure rules: the info reply's defaults and kinds, the 12-to-24-hour time, the
// speed tool's lock and upload rule, the outage times, tags, banner and dates body, the
// compensation amount, poll back-off and message dates, the request token and the backup name.

#include "app/agent/agent_records.h"
#include "app/agent/agent_rules.h"
#include "app/base/json_read.h"

#include <QRegularExpression>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Takes the same single-quoted fixtures as the API tests but insists on an object at the top,
// which is what AgentInfo::fromJson is given.
JsonObject object(const char* text)
{
    auto v = parseJson(QByteArray(text).replace('\'', '"'));
    // A list or a bare value would parse and still be useless here, so it stops the run as well.
    if (!v || !v->is_object())
        qFatal("bad fixture: %s", text);
    return v->get_object();
}

} // namespace

// The rules are plain functions of their arguments, with times passed in, so there is no server,
// clock or set-up, and the test functions do not depend on one another.
class TestAgentRules : public QObject
{
    Q_OBJECT

private slots:
    // An info reply without "speed" and "nano_settings" gives the defaults; values of other kinds
    // are read by their rules; a member of the wrong shape fails the whole reply.
    void agentInfoReadsDefaultsAndKinds()
    {
        const AgentInfo empty = AgentInfo::fromJson(object("{}"));
        QVERIFY(empty.speed.profiles.isEmpty());
        QCOMPARE(empty.speed.settings, SpeedSettings{});
        QCOMPARE(empty.speed.settings.percentage, 35);
        QCOMPARE(empty.speed.settings.nightEndTime, u"07:00"_s);
        QCOMPARE(empty.nano, (NanoCredentials{u""_s, u""_s, u"nano"_s}));

        // Each value has a kind other than the plain one, to show which are converted and which
        // fall back. The members "router" and "interfaces" have the right shape and do no harm.
        const AgentInfo info = AgentInfo::fromJson(object(
            "{'speed':{'settings':{'percentage':'40','day_burst_percentage':12.9,'night_burst_percentage':'7.5',"
            "'night_start_time':null},'profiles':[{'profile':'10M','found':1,'dl_rate':10},{'found':'1'},"
            "{'found':'true','ul_rate':null}]},'nano_settings':{'nano_username':'u','password':5,'nano_mode':'router'},"
            "'router':{'id':1},'interfaces':[]}"));
        // The text '40' is taken as a whole number.
        QCOMPARE(info.speed.settings.percentage, 40);
        // 12.9 loses its fraction and is not rounded to 13.
        QCOMPARE(info.speed.settings.dayBurstPercentage, 12);
        QCOMPARE(info.speed.settings.nightBurstPercentage, 5); // a decimal text keeps the default
        // A null counts as missing and gives the default.
        QCOMPARE(info.speed.settings.nightStartTime, u"00:30"_s);
        QCOMPARE(info.speed.profiles.size(), 3);
        QVERIFY(info.speed.profiles[0].found); // the number 1
        QCOMPARE(info.speed.profiles[0].dlRate, u"10"_s);
        QVERIFY(!info.speed.profiles[1].found); // the text "1"
        // The text 'true' is accepted although the text '1' is not.
        QVERIFY(info.speed.profiles[2].found);
        // A null upload rate reads as "Unlimited", while the missing download rate of the second
        // profile reads as "0".
        QCOMPARE(info.speed.profiles[2].ulRate, u"Unlimited"_s);
        QCOMPARE(info.speed.profiles[1].dlRate, u"0"_s);
        // The number 5 is kept as the text "5", so a password made of digits is not lost.
        QCOMPARE(info.nano, (NanoCredentials{u"u"_s, u"5"_s, u"router"_s}));

        // The wrong kind can sit at the member itself, one level deeper, or in a list's entry.
        // Members the tests above never read, such as "resource", are checked too.
        for (const char* bad : {"{'speed':[]}", "{'speed':{'settings':'x'}}", "{'speed':{'profiles':{}}}",
                 "{'speed':{'profiles':[1]}}", "{'nano_settings':'x'}", "{'router':'r'}", "{'resource':[1]}",
                 "{'interfaces':{}}", "{'interfaces':['eth']}"}) {
            bool threw = false;
            try {
                AgentInfo::fromJson(object(bad));
            } catch (const JsonFormatError&) {
                threw = true;
            }
            // The fixture is the failure's text, as the loop would otherwise not tell which one
            // was accepted.
            QVERIFY2(threw, bad);
        }
    }

    void unifyTargetTimeIsTwentyFourHour_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("expected");
        // 12 is the special hour: with AM it becomes 00, with PM it stays 12. The other PM hours
        // get 12 added, so 11 PM is 23.
        QTest::newRow("12 AM") << 12 << u"00"_s << u"AM"_s << u"00:00"_s;
        QTest::newRow("12 PM") << 12 << u"30"_s << u"PM"_s << u"12:30"_s;
        QTest::newRow("1 PM") << 1 << u"00"_s << u"PM"_s << u"13:00"_s;
        // An hour of one digit is padded to two.
        QTest::newRow("9:45 AM") << 9 << u"45"_s << u"AM"_s << u"09:45"_s;
        QTest::newRow("11 PM") << 11 << u"15"_s << u"PM"_s << u"23:15"_s;
    }
    void unifyTargetTimeIsTwentyFourHour()
    {
        QFETCH(int, hour);
        QFETCH(QString, minute);
        QFETCH(QString, period);
        QFETCH(QString, expected);
        QCOMPARE(unifyTargetTime(hour, minute, period), expected);
    }

    // The lock holds strictly before its end; without a password it is locked whatever the time.
    void speedToolLockAndUploadRule()
    {
        const QDateTime until(QDate(2026, 12, 1), QTime(12, 15));
        // One millisecond before the end is still unlocked; at the end itself it is locked.
        QVERIFY(speedToolUnlockedAt(u"pw"_s, until, until.addMSecs(-1)));
        QVERIFY(!speedToolUnlockedAt(u"pw"_s, until, until));
        QVERIFY(!speedToolUnlockedAt(u""_s, until, until.addSecs(-60)));
        // A password without an end time does not unlock either.
        QVERIFY(!speedToolUnlockedAt(u"pw"_s, std::nullopt, until));

        // The comparison with "unlimited" ignores case and outer blanks but needs the whole text,
        // so "Unlimited 5" is left alone. Any other rate is sent untouched, its blanks included.
        const QList<std::pair<QString, QString>> rates{{u"unlimited"_s, u"0"_s}, {u"  UnLimited "_s, u"0"_s},
            {u"Unlimited 5"_s, u"Unlimited 5"_s}, {u" 10M "_s, u" 10M "_s}, {u""_s, u""_s}};
        for (const auto& [typed, sent] : rates)
            QCOMPARE(uploadRateToSend(typed), sent);
    }

    void outageTimesTagsAndBanner()
    {
        // Two digits, a colon and two digits are read and the seconds ignored; anything else gives
        // 06:00. The range is not checked, so "99:99" comes out as 99 and 99.
        const QList<std::pair<QString, TimeOfDay>> hm{{u"09:05"_s, {9, 5}}, {u"23:59:10"_s, {23, 59}},
            {u"7:30"_s, {6, 0}}, {u""_s, {6, 0}}, {u"ab:cd"_s, {6, 0}}, {u"99:99"_s, {99, 99}}};
        for (const auto& [text, time] : hm)
            QCOMPARE(parseHm(text), time);
        QCOMPARE(formatHm({7, 3}), u"07:03"_s);
        // The year is padded to four digits, which keeps the order of the texts the same as that
        // of the dates.
        QCOMPARE(formatYmd(QDate(999, 2, 3)), u"0999-02-03"_s);

        QCOMPARE(outageDateTag(u"2025-04-20"_s, u"2025-04-20"_s), OutageDateTag::today);
        QCOMPARE(outageDateTag(u"2025-04-01"_s, u"2025-04-20"_s), OutageDateTag::past);
        QCOMPARE(outageDateTag(u"2025-05-02"_s, u"2025-04-20"_s), OutageDateTag::none);

        // The arguments are the total, the disabled count and the enabled flag. Disabled at or
        // above the total wins over the flag, even at 4 of 3.
        QCOMPARE(outageBanner(3, 3, false), OutageBanner::pppoeOff);
        QCOMPARE(outageBanner(3, 4, true), OutageBanner::pppoeOff);
        // With a total of 0 the counts say nothing, although 0 of 0 is equal, so the flag alone
        // decides.
        QCOMPARE(outageBanner(0, 0, false), OutageBanner::inactive);
        QCOMPARE(outageBanner(3, 2, true), OutageBanner::active);
        QCOMPARE(outageBanner(0, 5, true), OutageBanner::active);

        QCOMPARE(weekdayName(u"2025-04-20"_s, u"en"_s), u"Sun"_s);
        QCOMPARE(weekdayName(u"2025-04-20"_s, u"ar"_s), u"الأحد"_s);
        QCOMPARE(weekdayName(u"2025-02-29"_s, u"en"_s), u"Sat"_s); // rolls over to 1 March
        // A text that lacks a part or has letters in one gives an empty name, not a guess.
        QCOMPARE(weekdayName(u"2025-04"_s, u"en"_s), QString());
        QCOMPARE(weekdayName(u"2025-ab-01"_s, u"en"_s), QString());
    }

    // The dates body is the JSON writer's: the same bytes as before for dates, and a quote in a
    // text the router sent stays inside its string.
    void outageDatesBodyIsWrittenAsJson()
    {
        QCOMPARE(outageDatesJson({}), u"[]"_s);
        QCOMPARE(outageDatesJson({u"2025-04-01"_s, u"2025-05-02"_s}), u"[\"2025-04-01\",\"2025-05-02\"]"_s);
        // The quote in the middle would end the string early if the texts were simply joined.
        // Reading the result back proves the escape without fixing how it is written.
        const QString odd = outageDatesJson({u"2025\"-01"_s});
        const auto back = parseJson(odd.toUtf8());
        QVERIFY(back && back->is_array());
        QCOMPARE(textOf(&back->get_array().at(0)), u"2025\"-01"_s);
    }

    void compensationAmountRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("valid");
        QTest::addColumn<QString>("clamped");
        // A valid amount of 0 means "refused"; the clamped text is what the input field shows.
        QTest::newRow("zero") << u"0"_s << u"days"_s << 0 << u"0"_s;
        QTest::newRow("empty") << u""_s << u"days"_s << 0 << u""_s;
        // The two rules differ on purpose: 8 days is refused as an amount, while the field is cut
        // to 7.
        QTest::newRow("8 days") << u"8"_s << u"days"_s << 0 << u"7"_s;
        QTest::newRow("7 days") << u"7"_s << u"days"_s << 7 << u"7"_s;
        QTest::newRow("169 hours") << u"169"_s << u"hours"_s << 0 << u"168"_s;
        QTest::newRow("168 hours") << u"168"_s << u"hours"_s << 168 << u"168"_s;
        // Blanks are ignored for the value, but a text within the limits is not rewritten, so the
        // field keeps them.
        QTest::newRow("blanks") << u" 3 "_s << u"days"_s << 3 << u" 3 "_s;
        // A negative amount is refused and not raised to the lower limit.
        QTest::newRow("sign") << u"-2"_s << u"days"_s << 0 << u"-2"_s;
    }
    void compensationAmountRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QFETCH(int, valid);
        QFETCH(QString, clamped);
        QCOMPARE(compensationValidAmount(text, unit), valid);
        QCOMPARE(compensationClampedAmount(text, unit), clamped);
    }

    void compensationPollBackOffAndDates()
    {
        using std::chrono::milliseconds;
        QCOMPARE(compensationPollDelay(0), milliseconds(1000));
        // One second more than the number of misses, up to 5 s: the first miss gives 2 s and the
        // fourth 5 s, where it stays.
        const QList<int> afterMisses{2000, 3000, 4000, 5000, 5000, 5000};
        for (int missed = 1; missed <= 6; ++missed)
            QCOMPARE(compensationPollDelay(missed).count(), afterMisses[missed - 1]);
        // With the second argument set, three misses give 2 s and not 4 s.
        QCOMPARE(compensationPollDelay(3, true), milliseconds(2000));

        // Midnight's hour 00 is written as 12 with the morning mark.
        QCOMPARE(formatEndForMessage(u"2024-06-01 00:30:00"_s), u"2024/06/01 12:30 ص"_s);
        // 13 becomes 1 without a leading zero; the minutes keep theirs.
        QCOMPARE(formatEndForMessage(u"2024-06-01 13:05"_s), u"2024/06/01 1:05 م"_s);
        // Noon stays 12 but takes the afternoon mark.
        QCOMPARE(formatEndForMessage(u"2024-06-01 12:00"_s), u"2024/06/01 12:00 م"_s);
        // A text without a time cannot be converted and is returned as it came, which shortEnd
        // does too.
        QCOMPARE(formatEndForMessage(u"2024-06-01"_s), u"2024-06-01"_s);
        QCOMPARE(shortEnd(u"2024-06-01 00:30:00"_s), u"2024-06-01 00:30"_s);
        QCOMPARE(shortEnd(u"soon"_s), u"soon"_s);
    }

    void requestTokenAndBackupName()
    {
        static const QRegularExpression kHex(u"^[0-9a-f]{24}$"_s);
        const QString a = newRequestToken();
        const QString b = newRequestToken();
        QVERIFY2(kHex.match(a).hasMatch(), qPrintable(a));
        // Two calls in a row must differ, since a token names one job.
        QVERIFY(a != b);

        // Separators and signs such as < > | ? are removed, then blanks and dots at the start:
        // "../../etc/passwd" shrinks to "etcpasswd". The dot inside "x.csv" and Arabic letters
        // stay, and a name with nothing left becomes "mikrotik_backup".
        const QList<std::pair<QString, QString>> names{{u"mikrotik_backup"_s, u"mikrotik_backup"_s},
            {u"../../etc/passwd"_s, u"etcpasswd"_s}, {u"C:\\Users\\x.csv"_s, u"CUsersx.csv"_s},
            {u" .hidden "_s, u"hidden"_s}, {u"a<b>|c?"_s, u"abc"_s}, {u"///"_s, u"mikrotik_backup"_s},
            {u"نسخة 1"_s, u"نسخة 1"_s}};
        for (const auto& [given, safe] : names)
            QCOMPARE(safeBackupFileName(given), safe);
    }
};

QTEST_GUILESS_MAIN(TestAgentRules)
#include "tst_agent_rules.moc"
