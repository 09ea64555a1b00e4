#include "app/shell/store_problem_screen.h"

#include "app/base/texts.h"
#include "app/kit/app_theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

// The screen shown when the saved data cannot be used: plain texts in the user's direction, the
// detail shown, the button doing its part.
class TestStoreProblem : public QObject
{
    Q_OBJECT

private slots:
    void screenSaysWhatHappened()
    {
        for (const QString& lang : {u"ar"_s, u"en"_s}) {
            int primary = 0;
            StoreProblemScreen screen(StoreProblem::setAside, lang, u"/x/prefs.sqlite.damaged-1"_s, [&] { ++primary; });
            screen.resize(420, 760);
            screen.show();
            QCOMPARE(screen.layoutDirection(), lang == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
            QStringList texts;
            for (QLabel* label : screen.findChildren<QLabel*>()) {
                QCOMPARE(label->textFormat(), Qt::PlainText);
                texts << label->text();
            }
            QVERIFY(texts.contains(u"/x/prefs.sqlite.damaged-1"_s));
            QVERIFY(texts.join(u' ').size() > 80);
            auto* button = screen.findChild<QAbstractButton*>(u"storeProblemPrimary"_s);
            QVERIFY(button);
            button->click();
            QCOMPARE(primary, 1);
        }
    }

    // A full disk and a held lock offer a retry and a way out; a file set aside with queued
    // operations still readable offers to send them or to go on without them.
    void buttonsFitTheProblem_data()
    {
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("queued");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("second"); // empty: none
        QTest::newRow("full") << int(StoreProblem::full) << 0 << u"retry"_s << u"close"_s;
        QTest::newRow("locked") << int(StoreProblem::locked) << 0 << u"retry"_s << u"close"_s;
        QTest::newRow("set aside") << int(StoreProblem::setAside) << 0 << u"store_continue"_s << QString();
        QTest::newRow("set aside, queued")
            << int(StoreProblem::setAside) << 3 << u"store_send_queued"_s << u"store_continue_without"_s;
    }
    void buttonsFitTheProblem()
    {
        QFETCH(int, problem);
        QFETCH(int, queued);
        QFETCH(QString, primary);
        QFETCH(QString, second);
        int primaries = 0, seconds = 0;
        StoreProblemScreen screen(
            StoreProblem(problem), u"en"_s, u"/x/prefs.sqlite"_s, [&] { ++primaries; }, [&] { ++seconds; }, queued);
        auto* first = screen.findChild<QAbstractButton*>(u"storeProblemPrimary"_s);
        QCOMPARE(first->text(), appText(u"en"_s, primary.toLatin1().constData()));
        auto* other = screen.findChild<QAbstractButton*>(u"storeProblemClose"_s);
        QCOMPARE(bool(other), !second.isEmpty());
        if (other) {
            QCOMPARE(other->text(), appText(u"en"_s, second.toLatin1().constData()));
            other->click();
        }
        first->click();
        QCOMPARE(primaries, 1);
        QCOMPARE(seconds, other ? 1 : 0);
        auto* count = screen.findChild<QLabel*>(u"storeProblemQueued"_s);
        QCOMPARE(bool(count), queued > 0);
        if (count)
            QVERIFY(count->text().contains(u"3"_s));
    }

    // Made while the theme was dark, the texts follow the light theme it turns to: the title is
    // the theme's text colour, not the dark theme's near-white on a light page.
    void textsFollowTheTheme()
    {
        AppTheme::instance().setLight(false);
        StoreProblemScreen screen(StoreProblem::setAside, u"en"_s, u"/x/prefs.sqlite.damaged-1"_s, {});
        AppTheme::instance().setLight(true);
        for (QLabel* label : screen.findChildren<QLabel*>()) {
            const QColor text = label->palette().color(QPalette::WindowText);
            QVERIFY(text == appColors().text || text == appColors().secondaryText);
        }
        QVERIFY(appColors().text.lightness() < 100);
    }
};

QTEST_MAIN(TestStoreProblem)
#include "tst_store_problem.moc"
