// The WhatsApp texts' two written forms (canonical for the backend, Arabic aliases in an Arabic
// interface), insertion of a placeholder at the cursor and the alert preview.

#include "app/data/whatsapp_placeholders.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

// Works on plain functions from text to text, with no server or widgets. The backend form is the
// fixed point: localizedPlaceholders() leads away from it for Arabic only, and
// canonicalPlaceholders() leads back from either form.
class TestWhatsAppPlaceholders : public QObject
{
    Q_OBJECT

private slots:
    void convertsBetweenForms_data()
    {
        QTest::addColumn<QString>("arabic"); // as an Arabic editor shows it
        QTest::addColumn<QString>("canonical"); // as stored
        QTest::newRow("name twice") << u"مرحباً {الاسم} ({الاسم})"_s << u"مرحباً {name} ({name})"_s;
        // {paid} is the start of {paid_total} up to the brace, so tokens must be matched with
        // their closing brace; otherwise the longer one would be torn apart.
        QTest::newRow("paid beside paid_total") << u"{المبلغ الواصل} من {مجموع المدفوع}، المتبقي {المتبقي}"_s
                                                << u"{paid} من {paid_total}، المتبقي {remaining}"_s;
        QTest::newRow("alias with a space") << u"{كلمة المرور} {تاريخ الانتهاء} {وقت الانتهاء}"_s
                                            << u"{password} {expiration_date} {expiration_time}"_s;
        // Braces that hold no known name, or nothing, are the user's own text and stay in both
        // directions.
        QTest::newRow("unknown braces stay") << u"{الاسم} {foo} {}"_s << u"{name} {foo} {}"_s;
        QTest::newRow("no placeholders") << u"شكراً"_s << u"شكراً"_s;
    }
    void convertsBetweenForms()
    {
        QFETCH(QString, arabic);
        QFETCH(QString, canonical);
        QCOMPARE(canonicalPlaceholders(arabic), canonical);
        // Each row is run both ways, so the Arabic column must use the exact alias that the table
        // gives back.
        QCOMPARE(localizedPlaceholders(canonical, u"ar"_s), arabic);
        QCOMPARE(localizedPlaceholders(canonical, u"en"_s), canonical);
        // Converting a text that is already canonical changes nothing, so it does no harm to run
        // the conversion twice.
        QCOMPARE(canonicalPlaceholders(canonical), canonical);
    }

    // Every placeholder has one alias that comes back to it, and no alias is another's part.
    void everyPlaceholderRoundTrips()
    {
        const QList<PlaceholderAlias>& table = placeholderAliases();
        // The size is pinned, so a new placeholder fails here until the count is raised on
        // purpose.
        QCOMPARE(table.size(), 15);
        for (const PlaceholderAlias& row : table) {
            // The table holds zero-terminated UTF-16 text; fromUtf16() without a length reads up
            // to that zero.
            const QString placeholder = QString::fromUtf16(row.placeholder);
            QCOMPARE(placeholderToken(placeholder, u"ar"_s), QString::fromUtf16(row.alias));
            QCOMPARE(placeholderToken(placeholder, u"en"_s), placeholder);
            QCOMPARE(canonicalPlaceholders(localizedPlaceholders(placeholder, u"ar"_s)), placeholder);
        }
    }

    void insertsAtTheCursor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("cursor");
        QTest::newRow("never focused: appended") << u"Hi "_s << -1 << -1 << u"Hi {name}"_s << 9;
        // An unknown end counts as the end of the text: from 1 to 3 in "Hi " is replaced, which
        // leaves "H{name}" and the cursor at 1 + 6 = 7. With both ends unknown the range is 3 to
        // 3, an append.
        QTest::newRow("one end unknown") << u"Hi "_s << 1 << -1 << u"H{name}"_s << 7;
        QTest::newRow("collapsed cursor") << u"Hi !"_s << 3 << 3 << u"Hi {name}!"_s << 9;
        QTest::newRow("range replaced") << u"Hi you!"_s << 3 << 6 << u"Hi {name}!"_s << 9;
        // A selection dragged backwards has its start after its end; the two are put in order
        // before the replacement.
        QTest::newRow("backward range") << u"Hi you!"_s << 6 << 3 << u"Hi {name}!"_s << 9;
        // 40 is cut down to the length 2, so the token lands at the end and the cursor at 2 + 6 =
        // 8.
        QTest::newRow("beyond the end clamped") << u"Hi"_s << 2 << 40 << u"Hi{name}"_s << 8;
        QTest::newRow("empty field") << QString() << 0 << 0 << u"{name}"_s << 6;
    }
    void insertsAtTheCursor()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, result);
        QFETCH(int, cursor);
        const TemplateEdit out = insertAtCursor({text, start, end}, u"{name}"_s);
        QCOMPARE(out.text, result);
        // Both ends meet just behind the inserted token, so typing goes on there and replaces
        // nothing.
        QCOMPARE(out.selectionStart, cursor);
        QCOMPARE(out.selectionEnd, cursor);
    }

    void offersTheChipsOfEachKind()
    {
        const auto tokens = [](WhatsAppTemplateKind kind) {
            QStringList list;
            for (const PlaceholderChip& chip : placeholderChipsOf(kind))
                list.append(chip.token);
            return list;
        };
        QCOMPARE(tokens(WhatsAppTemplateKind::reminder), reminderPlaceholders());
        QCOMPARE(tokens(WhatsAppTemplateKind::partial),
            (QStringList{u"{name}"_s, u"{username}"_s, u"{paid}"_s, u"{remaining}"_s, u"{paid_total}"_s, u"{total}"_s,
                u"{details}"_s, u"{date}"_s, u"{currency}"_s}));
        QCOMPARE(tokens(WhatsAppTemplateKind::clear), (QStringList{u"{name}"_s, u"{username}"_s}));
        QVERIFY(!activationAlertPlaceholders(false).contains(u"{password}"_s));
        // The password is offered only on request, and then as the third chip, so its place in the
        // row is part of the check.
        QCOMPARE(activationAlertPlaceholders(true).indexOf(u"{password}"_s), 2);
    }

    void fillsTheAlertPreview_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<QString>("preview");
        // The sample expiry is 30 days after the given day: 2026-03-10 plus 30 days is 2026/04/09.
        // The spaces around the whole text are trimmed.
        QTest::newRow("English") << u"en"_s << u"  Hi {name}, {profile} ends {expiration_date} {expiration_time}  "_s
                                 << u"Hi Ahmed Ali, Plus ends 2026/04/09 10:30 PM"_s;
        // Aliases are filled like canonical names, and the password appears as dots, not as a
        // sample value.
        QTest::newRow("Arabic aliases") << u"ar"_s << u"{الاسم} {كلمة المرور} {السعر} {وقت الانتهاء}"_s
                                        << u"أحمد علي •••••• 35,000 10:30 م"_s;
        // An alert has no values for the debt placeholders, so they stay readable in the preview
        // and are not blanked.
        QTest::newRow("debt placeholders stay")
            << u"en"_s << u"{username} owes {total} {currency}"_s << u"ahmed.ali owes {total} {currency}"_s;
        QTest::newRow("empty") << u"en"_s << QString() << QString();
    }
    void fillsTheAlertPreview()
    {
        QFETCH(QString, language);
        QFETCH(QString, tmpl);
        QFETCH(QString, preview);
        // The day is passed in, so the expected date does not depend on when the test runs.
        QCOMPARE(fillAlertPreview(language, tmpl, QDate(2026, 3, 10)), preview);
    }

    void previewsArabicRightToLeft()
    {
        // The Latin start does not decide: Arabic letters further on, here inside the alias, are
        // enough.
        QVERIFY(previewIsRightToLeft(u"Hi {الاسم}"_s));
        QVERIFY(!previewIsRightToLeft(u"Hi {name} 10:30"_s));
        QVERIFY(!previewIsRightToLeft(QString()));
    }
};

// No application object is created, so code tested here must not need an event loop or widgets.
QTEST_APPLESS_MAIN(TestWhatsAppPlaceholders)
#include "tst_whatsapp_placeholders.moc"
