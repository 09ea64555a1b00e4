// The kit's keyed row list: what it builds, where it puts rows without a height for their width,
// and that rows put anew while one grows in all end at full height.

#include "app/kit/anchored_row_list.h"

#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

QStringList rowKeys(int count, const QString& prefix = u"r"_s)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(prefix + QString::number(i));
    return keys;
}

// A list of plain rows of 50 px (no layout: their least height is their minimum) in a 400 x 300 view.
struct ListFixture
{
    AnchoredRowList list;
    int built = 0;

    ListFixture()
    {
        list.setSpacing(0, 2, 10, 20);
        list.setRowFactory([this](const QString& key, int) {
            auto* row = new QWidget;
            row->setObjectName(key);
            row->setMinimumHeight(50);
            ++built;
            return row;
        });
        list.resize(400, 300);
        list.show();
        if (!QTest::qWaitForWindowExposed(&list))
            qFatal("list not shown");
    }
};

} // namespace

class TestAnchoredRowList : public QObject
{
    Q_OBJECT

private slots:
    // A thousand rows build a screenful and a margin; rows stand one under the other at their
    // least height, and scrolling to the end builds the last rows and lets the first go.
    void buildsOnlyTheRowsNearTheView()
    {
        ListFixture f;
        const QStringList keys = rowKeys(1000);
        f.list.resetRows(keys);
        QVERIFY2(f.list.builtRowCount() < 60, qPrintable(QString::number(f.list.builtRowCount())));
        QWidget* third = f.list.row(keys.at(2));
        QVERIFY(third);
        QCOMPARE(third->geometry(), QRect(0, 2 + 2 * 60, f.list.viewport()->width(), 50));

        QScrollBar* bar = f.list.verticalScrollBar();
        QTRY_VERIFY((bar->setValue(bar->maximum()), f.list.row(keys.last()) != nullptr));
        QVERIFY(!f.list.row(keys.first()));
        QVERIFY(f.list.builtRowCount() < 60);
        QCOMPARE(f.list.row(keys.last())->y(), 2 + 999 * 60);
        QVERIFY(f.built < 200);
    }

    // Rows put anew while one grows in: that row's animation reaches none of the rows that
    // replace it, so each ends shown whole.
    void rowsPutAnewWhileOneGrowsInEndWhole()
    {
        ListFixture f;
        f.list.resetRows(rowKeys(3));
        f.list.appendRow(u"new"_s, true);
        QVERIFY(QTest::qWaitFor([&] {
            QWidget* grown = f.list.row(u"new"_s);
            return grown && grown->isVisible(); // under way
        }));
        const QStringList keys = rowKeys(5, u"s"_s);
        f.list.resetRows(keys);
        QStringList cut;
        QVERIFY(QTest::qWaitFor([&] {
            f.list.layoutNow();
            for (const QString& key : keys) {
                const QWidget* row = f.list.row(key);
                if (!row || !row->isVisible() || !row->mask().isEmpty() || row->height() != 50)
                    cut.append(key);
            }
            return f.list.findChildren<QVariantAnimation*>().isEmpty();
        }));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u' ')));
        QCOMPARE(f.list.keys(), keys);
    }
};

QTEST_MAIN(TestAnchoredRowList)
#include "tst_anchored_row_list.moc"
