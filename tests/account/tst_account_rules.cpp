/*
 * Runs the account forms' rule functions on plain values and compares the text keys and parsed
 * results they return, with no window, controller or backend. Where a rule has many cases, a
 * function ending in _data fills a table and Qt Test calls its partner once per row, fetching the
 * columns by name. The other tests call the functions directly, and the merge test builds two
 * SessionUser values to see which one wins field by field.
 */
#include "app/account/account_forms.h"
#include "app/net/session_user.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

// The local rules of the account forms: what the user is told before anything is sent.
class TestAccountRules : public QObject
{
    Q_OBJECT
private slots:
    void usernameRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("four characters") << u"ab12"_s << u"username_min_5_chars"_s << false;
        // Seven typed characters trim to five, which is exactly the shortest accepted length.
        QTest::newRow("spaces trimmed") << u" abc12 "_s << u"username_valid"_s << true;
        QTest::newRow("no digit") << u"abcde"_s << u"username_one_number"_s << false;
        QTest::newRow("underscore") << u"ali_1"_s << u"username_english_only"_s << false;
        QTest::newRow("arabic letters") << u"علييي1"_s << u"username_english_only"_s << false;
        QTest::newRow("space inside") << u"ali 12"_s << u"username_english_only"_s << false;
        QTest::newRow("upper case") << u"ALI12"_s << u"username_valid"_s << true;
        // An empty name also lacks a digit, so this row fixes that the length is reported first.
        QTest::newRow("empty") << QString() << u"username_min_5_chars"_s << false;
        // QChar::isDigit() accepts an Arabic-Indic digit, so a digit check built on it would count
        // this one. The name must still be refused, and for its alphabet rather than for a missing
        // number.
        QTest::newRow("arabic digits") << u"alice١"_s << u"username_english_only"_s << false;
    }
    void usernameRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(bool, valid);
        const UsernameCheck check = validateUsername(typed);
        // The key is converted so that QCOMPARE compares the text and prints it on failure.
        QCOMPARE(QString::fromLatin1(check.key), key);
        QCOMPARE(check.valid, valid);
    }

    void formErrors()
    {
        // No error becomes a null QString, so the accepted cases below compare with QString().
        auto key = [](std::optional<const char*> error) { return error ? QString::fromLatin1(*error) : QString(); };
        // Registration: an empty or blank name, then the mismatch before the length.
        QCOMPARE(key(registrationFormError(u"  "_s, true, u"secret1"_s, u"secret1"_s)), u"all_fields_required"_s);
        // All three texts are filled in here, so the false flag alone brings the refusal.
        QCOMPARE(key(registrationFormError(u"Ali"_s, false, u"secret1"_s, u"secret1"_s)), u"all_fields_required"_s);
        QCOMPARE(key(registrationFormError(u"Ali"_s, true, u"12345"_s, u"12345"_s)), u"password_too_short"_s);
        // Both faults are present, three characters and a difference in the last one, and only the
        // mismatch is reported.
        QCOMPARE(key(registrationFormError(u"Ali"_s, true, u"123"_s, u"124"_s)), u"passwords_do_not_match"_s);
        // Passwords are compared untrimmed: a trailing space makes them differ, unlike in a
        // username.
        QCOMPARE(key(registrationFormError(u"Ali"_s, true, u"secret1 "_s, u"secret1"_s)), u"passwords_do_not_match"_s);
        QCOMPARE(key(registrationFormError(u"Ali"_s, true, u"secret1"_s, u"secret1"_s)), QString());
        // Setup: an empty key is refused, a key of spaces goes to the backend.
        QCOMPARE(
            key(setupFormError(u"Ali"_s, u"ali12"_s, u"secret1"_s, u"secret1"_s, QString())), u"all_fields_required"_s);
        QCOMPARE(key(setupFormError(u"Ali"_s, u"ali12"_s, u"secret1"_s, u"secret1"_s, u"   "_s)), QString());
        QCOMPARE(key(setupFormError(u" "_s, u"ali12"_s, u"secret1"_s, u"secret1"_s, u"k"_s)), u"all_fields_required"_s);
        QCOMPARE(key(setupFormError(u"Ali"_s, u"ali12"_s, u"abc"_s, u"abd"_s, u"k"_s)), u"passwords_do_not_match"_s);
        // Profile: an empty new password keeps the old one whatever the confirmation holds.
        QCOMPARE(key(profileFormError(u"  "_s, QString(), QString())), u"display_name_username_required"_s);
        QCOMPARE(key(profileFormError(u"Ali"_s, QString(), u"zzz"_s)), QString());
        QCOMPARE(key(profileFormError(u"Ali"_s, u"new"_s, QString())), u"passwords_mismatch"_s);
        QCOMPARE(key(profileFormError(u"Ali"_s, u"new"_s, u"new"_s)), QString());
    }

    void profileLanguage()
    {
        // Spaces and case are ignored before the comparison. Whatever is then neither language,
        // such as "fa" or nothing at all, falls back to Arabic.
        QCOMPARE(normalizeProfileLanguage(u" EN "_s), u"en"_s);
        QCOMPARE(normalizeProfileLanguage(u"ar"_s), u"ar"_s);
        QCOMPARE(normalizeProfileLanguage(u"fa"_s), u"ar"_s);
        QCOMPARE(normalizeProfileLanguage(QString()), u"ar"_s);
    }

    void backupTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("ampm");
        QTest::newRow("morning") << u"7:15"_s << 7 << 15 << u"AM"_s;
        QTest::newRow("noon") << u"12:30"_s << 12 << 30 << u"PM"_s;
        // The hour is turned to the 12-hour clock: 0 becomes 12 AM, 12 stays 12 PM, and 19 becomes
        // 7 PM.
        QTest::newRow("after midnight") << u"0:45"_s << 12 << 45 << u"AM"_s;
        QTest::newRow("evening with seconds") << u"19:00:00"_s << 7 << 0 << u"PM"_s;
    }
    void backupTime()
    {
        QFETCH(QString, text);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, ampm);
        const std::optional<BackupTime> time = parseBackupTime(text);
        // A failed QVERIFY leaves the function, so the empty optional is not dereferenced below.
        QVERIFY(time);
        QCOMPARE(time->hour, hour);
        QCOMPARE(time->minute, minute);
        QCOMPARE(time->ampm, ampm);
    }
    void malformedBackupTime()
    {
        QVERIFY(!parseBackupTime(QString()));
        QVERIFY(!parseBackupTime(u"7.15"_s));
        // A valid time inside other text is not picked out; the text has to begin with it.
        QVERIFY(!parseBackupTime(u"at 7:15"_s));
    }

    void mergeKeepsWhatTheProfileLeavesOut()
    {
        SessionUser held;
        held.id = u"15"_s;
        held.username = u"old"_s;
        held.collectorsEnabled = true;
        held.collectorsLimit = 4;
        held.ownerId = u"2"_s;
        held.ownerName = u"Owner"_s;
        held.permissions.insert(u"view_devices"_s, true);
        SessionUser fetched;
        fetched.id = u"15"_s;
        fetched.username = u"new"_s;
        fetched.email = u"a@b.example"_s;

        const SessionUser merged = mergeProfile(fetched, held);
        QCOMPARE(merged.username, u"new"_s);
        QCOMPARE(merged.email, u"a@b.example"_s);
        // The fetched profile never set these fields, so they must come from the held user, while
        // the username and email above come from the fetched one.
        QVERIFY(merged.collectorsEnabled);
        QCOMPARE(merged.collectorsLimit, 4);
        QCOMPARE(merged.ownerId, u"2"_s);
        QCOMPARE(merged.ownerName, u"Owner"_s);
        QCOMPARE(merged.permissions, held.permissions);

        fetched.collectorsLimit = 9;
        // Permissions are replaced whole, not united: the result holds add_payment and no longer
        // view_devices.
        fetched.permissions.insert(u"add_payment"_s, true);
        QCOMPARE(mergeProfile(fetched, held).collectorsLimit, 9);
        QCOMPARE(mergeProfile(fetched, held).permissions, fetched.permissions);

        // Another user, or none held: the fetched one whole.
        SessionUser other = held;
        other.id = u"16"_s;
        QCOMPARE(mergeProfile(fetched, other), fetched);
        QCOMPARE(mergeProfile(fetched, std::nullopt), fetched);
    }
};

// Starts a QCoreApplication only, so a test added here cannot create widgets.
QTEST_GUILESS_MAIN(TestAccountRules)
#include "tst_account_rules.moc"
