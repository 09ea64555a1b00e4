#include "app/shell/store_problem_screen.h"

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
};

QTEST_MAIN(TestStoreProblem)
#include "tst_store_problem.moc"
