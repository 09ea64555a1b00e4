// The initials avatar: which letters a name gives, and that a name's colour pair is the same in
// every run (a hash over its UTF-16 units, untrimmed), never one seeded per process.

#include "app/kit/box_shadow.h"
#include "app/kit/initials_avatar.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

// Each data function feeds the slot of the same name without _data: QtTest runs that slot once per
// row, and QFETCH picks the columns by name and exact type, so a renamed column must change in
// both places.
class TestInitialsAvatar : public QObject
{
    Q_OBJECT

private slots:
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Null and blank names both end in the Arabic question mark, so an avatar is not left
        // without a sign.
        QTest::newRow("empty") << QString() << u"؟"_s;
        QTest::newRow("blank") << u" \t "_s << u"؟"_s;
        QTest::newRow("one letter") << u"a"_s << u"A"_s;
        QTest::newRow("two words, extra spaces") << u"  ali   hassan  "_s << u"AH"_s;
        QTest::newRow("first and second of three") << u"ali hassan kareem"_s << u"AH"_s;
        // A single word gives its first two letters, baghdadi to BA, while several words give the
        // first letter of the first two. A one-letter name therefore yields one letter.
        QTest::newRow("one long word") << u"baghdadi"_s << u"BA"_s;
        QTest::newRow("arabic") << u"علي حسن"_s << u"عح"_s;
        // A letter with its combining mark stays whole.
        QTest::newRow("grapheme") << u"e\u0301mile zola"_s << u"E\u0301Z"_s;
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(InitialsAvatar::initialsOf(name), initials);
    }

    void colourIndex_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        // "Ali": ((65 * 31 + 108) * 31 + 105) = 65918; 65918 mod 8 = 6.
        QTest::newRow("Ali") << u"Ali"_s << 6;
        // The trailing blank counts: 65918 * 31 + 32 = 2043490; mod 8 = 2.
        QTest::newRow("Ali with a blank") << u"Ali "_s << 2;
        QTest::newRow("empty") << QString() << 0;
        // Long names wrap at 2^31 and never go negative.
        QTest::newRow("long") << QString(200, u'ي') << int(([] {
            // h stays below 2^31, so h * 31 fits easily in 64 bits. Modulo 8 a step turns h into 2
            // - h (31 is -1 and 0x064A is 2), so the values alternate 2, 0, and 200 units end at
            // 0.
            qint64 h = 0;
            for (int i = 0; i < 200; ++i)
                h = (h * 31 + 0x064A) % (qint64(1) << 31);
            return h % 8;
        })());
    }
    void colourIndex()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(InitialsAvatar::colourIndexOf(name, 8), index);
        QCOMPARE(InitialsAvatar::colourPair(index), InitialsAvatar::colourPair(InitialsAvatar::colourIndexOf(name, 8)));
    }

    void pairsAreTheEightOfTheTable()
    {
        QCOMPARE(InitialsAvatar::colourPair(0), std::make_pair(QColor(0x8B5CF6), QColor(0x6D28D9)));
        QCOMPARE(InitialsAvatar::colourPair(7), std::make_pair(QColor(0x6366F1), QColor(0x4338CA)));
    }

    void castsAShadowOfItsFirstColour()
    {
        QWidget parent;
        parent.resize(200, 200);
        auto* avatar = new InitialsAvatar(u"Ali"_s, 44, &parent);
        avatar->move(60, 60);
        parent.show();
        ShadowCaster* shadow = avatar->shadow();
        QVERIFY(shadow);
        QColor expected = InitialsAvatar::colourPair(InitialsAvatar::colourIndexOf(u"Ali"_s, 8)).first;
        // The expected colour is built with the same float alpha the shadow should carry, since
        // QColor compares its stored alpha too.
        expected.setAlphaF(0.35f);
        QCOMPARE(shadow->shadows().size(), 1);
        QCOMPARE(shadow->shadows().first().color, expected);
        QCOMPARE(shadow->shadows().first().blurRadius, 12.0);
        // Behind the circle, spilling beyond it.
        QCOMPARE(shadow->parentWidget(), &parent);
        // A child is visible only once its parent has been shown, hence parent.show() above.
        QVERIFY(shadow->isVisible());
        QVERIFY(shadow->geometry().contains(avatar->geometry().adjusted(-10, -10, 10, 10)));
        // The order of a widget's children is their stacking order, so the lower index lies
        // behind.
        QVERIFY(parent.children().indexOf(shadow) < parent.children().indexOf(avatar));
    }
};

QTEST_MAIN(TestInitialsAvatar)
#include "tst_initials_avatar.moc"
