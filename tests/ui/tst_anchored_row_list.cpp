// The kit's keyed row list: what it builds, where it puts rows without a height for their width,
// where rows stand after rows leave and come, and that rows put anew while one grows in all end at
// full height.

#include "app/kit/anchored_row_list.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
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

// Counts the events of one type that the objects it watches receive.
struct EventCount : QObject
{
    explicit EventCount(QEvent::Type type) : type(type) { }
    QEvent::Type type;
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == type ? 1 : 0;
        return false;
    }
};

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
        QCoreApplication::sendPostedEvents(); // the area shows its bar
        QCOMPARE(third->geometry(), QRect(0, 2 + 2 * 60, f.list.viewport()->width(), 50));
        // Rows not built yet count at the height measured: the scroll reaches past them all.
        QScrollBar* bar = f.list.verticalScrollBar();
        QCOMPARE(bar->maximum(), 2 + 1000 * 60 + 20 - f.list.viewport()->height());

        QTRY_VERIFY((bar->setValue(bar->maximum()), f.list.row(keys.last()) != nullptr));
        QVERIFY(!f.list.row(keys.first()));
        QVERIFY(f.list.builtRowCount() < 60);
        QCOMPARE(f.list.row(keys.last())->y(), 2 + 999 * 60);
        QVERIFY(f.built < 200);
    }

    // Rows put from a key source: the list asks only for the keys of the rows it builds, and once
    // scrolled, once a row among the built ones has left and once another is appended, every built
    // row shows its own key and stands right under the one before it, at that row's height; rows of
    // one height stand where their place puts them.
    void rowsFromAKeySourceStayInPlaceThroughChanges_data()
    {
        QTest::addColumn<bool>("varied");
        QTest::newRow("heights of three kinds") << true;
        QTest::newRow("one height") << false;
    }
    void rowsFromAKeySourceStayInPlaceThroughChanges()
    {
        QFETCH(bool, varied);
        ListFixture f;
        f.list.setRowFactory([&f, varied](const QString& key, int) {
            auto* row = new QWidget;
            row->setObjectName(key);
            row->setMinimumHeight(varied ? 40 + key.mid(1).toInt() % 3 * 15 : 50);
            ++f.built;
            return row;
        });
        QStringList keys = rowKeys(20000);
        int asked = 0;
        f.list.resetRows(keys.size(), [&asked, keys](qsizetype i) {
            ++asked;
            return keys.at(i);
        });
        QVERIFY2(asked < 200, qPrintable(QString::number(asked)));
        // The first row out of place, or nothing.
        const auto misplaced = [&f, varied]() -> QString {
            f.list.layoutNow();
            const QStringList now = f.list.keys();
            int checked = 0;
            for (qsizetype i = 1; i < now.size(); ++i) {
                const QWidget* above = f.list.row(now.at(i - 1));
                const QWidget* row = f.list.row(now.at(i));
                if (row && row->objectName() != now.at(i))
                    return now.at(i) + u" shows "_s + row->objectName();
                if (row && !varied && row->y() != 2 + i * 60)
                    return now.at(i) + u" at "_s + QString::number(row->y());
                if (!row || !above)
                    continue;
                if (row->y() != above->y() + above->height() + 10)
                    return now.at(i) + u" at "_s + QString::number(row->y());
                ++checked;
            }
            return checked > 5 ? QString() : u"too few rows built"_s;
        };
        QScrollBar* bar = f.list.verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QCOMPARE(misplaced(), QString());

        const QList<QWidget*> built = f.list.builtRows();
        const qsizetype leaving = keys.indexOf(built.at(built.size() / 2)->objectName());
        f.list.removeRow(int(leaving));
        QTRY_VERIFY(f.list.findChildren<QVariantAnimation*>().isEmpty());
        keys.removeAt(leaving);
        QCOMPARE(misplaced(), QString());
        QCOMPARE(f.list.keys(), keys);

        f.list.appendRow(u"new"_s, false);
        bar->setValue(bar->maximum());
        QCOMPARE(misplaced(), QString());
        QCOMPARE(f.list.keys().last(), u"new"_s);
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

    // Rows put anew with a rebinder take over the widgets of the rows that went without hiding
    // and showing them again, and no spare is left in sight: what stands on the canvas is the built
    // rows', and once the list is idle the spares are hidden.
    void rowsPutAnewReuseShownWidgetsAndHideTheRest()
    {
        ListFixture f;
        f.list.setRowRebinder([](QWidget* row, const QString& key, int) {
            if (!key.isEmpty())
                row->setObjectName(key);
            return true;
        });
        f.list.resetRows(rowKeys(40, u"a"_s));
        EventCount hides(QEvent::Hide);
        QList<QPointer<QWidget>> inView;
        for (QWidget* row : f.list.builtRows())
            if (row->geometry().intersects(QRect(0, 0, 400, 300))) {
                row->installEventFilter(&hides);
                inView.append(row);
            }
        QVERIFY(inView.size() >= 4);
        const int made = f.built;
        // The shown widgets standing on the canvas, and those shown anywhere.
        const auto shown = [&f](bool onCanvas) {
            QSet<QWidget*> out;
            for (QWidget* w : f.list.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!w->isHidden() && (!onCanvas || w->geometry().intersects(f.list.widget()->rect())))
                    out.insert(w);
            return out;
        };
        const auto builtSet = [&f] {
            const QList<QWidget*> built = f.list.builtRows();
            return QSet<QWidget*>(built.cbegin(), built.cend());
        };
        for (const int count : {40, 3}) {
            f.list.resetRows(rowKeys(count, u"b"_s));
            QCOMPARE(shown(true), builtSet());
            for (QWidget* row : f.list.builtRows())
                QVERIFY(row->objectName().startsWith(u'b'));
            // Forty other rows: the widgets in view serve them as they are.
            if (count == 40)
                QCOMPARE(hides.count, 0);
            QTRY_COMPARE(shown(false), builtSet());
        }
        QCOMPARE(f.built, made);
    }

    // Spares waiting for rows are out of reach: no point of the view reaches one, the keyboard's
    // focus does not rest in one, and a search narrowed and widened again shows every row, each in
    // a widget of its own (the rows shown before take their own widgets back).
    void parkedSparesAreOutOfReachAndServeTheirRowsAgain()
    {
        ListFixture f;
        f.list.setRowFactory([&f](const QString& key, int) {
            auto* row = new QPushButton(key);
            row->setObjectName(key);
            row->setMinimumHeight(50);
            ++f.built;
            return row;
        });
        int movedToAnotherRow = 0;
        f.list.setRowRebinder([&movedToAnotherRow](QWidget* row, const QString& key, int) {
            if (!key.isEmpty() && row->objectName() != key) {
                ++movedToAnotherRow;
                row->setObjectName(key);
                static_cast<QPushButton*>(row)->setText(key);
            }
            return true;
        });
        const QStringList all = rowKeys(40, u"a"_s);
        f.list.resetRows(all);
        QTRY_VERIFY(f.list.builtRowCount() > 12); // the margin built while idle
        f.list.resetRows(QStringList{u"a0"_s, u"a4"_s});
        const QList<QWidget*> builtRows = f.list.builtRows();
        const QSet<QWidget*> built(builtRows.cbegin(), builtRows.cend());
        QVERIFY(f.list.spareRowCount() > 0);
        QWidget* canvas = f.list.widget();
        for (int y = 0; y < f.list.viewport()->height(); y += 7)
            for (int x = 0; x < f.list.viewport()->width(); x += 11) {
                QWidget* hit = f.list.viewport()->childAt(x, y);
                QVERIFY2(!hit || hit == canvas || built.contains(hit), qPrintable(hit ? hit->objectName() : QString()));
            }
        f.list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.list));
        f.list.row(u"a0"_s)->setFocus();
        for (int i = 0; i < 60; ++i) {
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(!focus || focus->parentWidget() != canvas || built.contains(focus),
                qPrintable(focus ? focus->objectName() : QString()));
        }

        movedToAnotherRow = 0;
        f.list.resetRows(all);
        QCOMPARE(f.list.keys(), all);
        QSet<QWidget*> widgets;
        for (const QString& key : all) {
            QWidget* row = f.list.row(key);
            if (!row)
                continue;
            QCOMPARE(row->objectName(), key);
            QVERIFY(!row->isHidden() && row->x() >= 0);
            QVERIFY(!widgets.contains(row));
            widgets.insert(row);
        }
        QVERIFY(widgets.size() >= 5);
        QCOMPARE(movedToAnotherRow, 0);
    }

    // Rows put anew after one left read their own keys: the rows after it had moved up a place.
    void rowsPutAnewAfterARowLeftReadTheirOwnKeys()
    {
        ListFixture f;
        f.list.resetRows(rowKeys(200));
        f.list.removeRow(0);
        QTRY_VERIFY(f.list.findChildren<QVariantAnimation*>().isEmpty());
        QCOMPARE(f.list.keys(), rowKeys(200).mid(1));
        const QStringList keys = rowKeys(200, u"s"_s);
        f.list.resetRows(keys);
        QCOMPARE(f.list.keys(), keys);
    }

    // Rows put anew over the room longer lists left, narrowed with a row gone and widened again:
    // from the reset on, every built row reads its own key and stands right under the one before
    // it at the height its widget has for that key; a row that grows afterwards is laid out again.
    void rowsPutAnewOverTheRoomOfLongerListsStandAtTheirOwnHeights()
    {
        ListFixture f;
        const auto heightOf = [](const QString& key) { return 40 + key.mid(1).toInt() % 3 * 15; };
        f.list.setRowFactory([&heightOf](const QString& key, int) {
            auto* row = new QWidget;
            row->setObjectName(key);
            row->setMinimumHeight(heightOf(key));
            return row;
        });
        f.list.setRowRebinder([&heightOf](QWidget* row, const QString& key, int) {
            if (!key.isEmpty()) {
                row->setObjectName(key);
                row->setMinimumHeight(heightOf(key));
            }
            return true;
        });
        // The first built row out of place, or nothing; no event is handled first.
        const auto misplaced = [&f]() -> QString {
            const QStringList now = f.list.keys();
            int checked = 0;
            for (qsizetype i = 0; i < now.size(); ++i) {
                const QWidget* row = f.list.row(now.at(i));
                if (!row)
                    continue;
                if (row->objectName() != now.at(i))
                    return now.at(i) + u" shows "_s + row->objectName();
                if (row->height() != row->minimumHeight())
                    return now.at(i) + u" of "_s + QString::number(row->height());
                const QWidget* above = i > 0 ? f.list.row(now.at(i - 1)) : nullptr;
                if (above && row->y() != above->y() + above->height() + 10)
                    return now.at(i) + u" at "_s + QString::number(row->y());
                ++checked;
            }
            return checked > 3 ? QString() : u"too few rows built"_s;
        };
        QScrollBar* bar = f.list.verticalScrollBar();
        f.list.resetRows(rowKeys(3000, u"a"_s));
        bar->setValue(bar->maximum() / 2); // rows deep in the list built and measured
        QCOMPARE(misplaced(), QString());
        f.list.resetRows(rowKeys(6, u"b"_s));
        QCOMPARE(misplaced(), QString());
        f.list.removeRow(2);
        QTRY_VERIFY(f.list.findChildren<QVariantAnimation*>().isEmpty());
        const QStringList keys = rowKeys(3000, u"c"_s);
        f.list.resetRows(keys);
        QCOMPARE(f.list.keys(), keys);
        QCOMPARE(misplaced(), QString());
        bar->setValue(bar->maximum() / 2);
        QCOMPARE(misplaced(), QString());

        QWidget* grows = f.list.builtRows().at(f.list.builtRowCount() / 2);
        grows->setMinimumHeight(120); // which resizes it at once, the rows under it left in place
        QTRY_COMPARE(misplaced(), QString());
    }

    // A row that leaves while it still grows in goes all the same, its widget with it, and the
    // rows after it move up to close its place; a list deleted with animations under way goes
    // cleanly.
    void aRowLeavingWhileItGrowsInGoes()
    {
        ListFixture f;
        f.list.resetRows(rowKeys(3));
        f.list.appendRow(u"new"_s, true);
        f.list.appendRow(u"last"_s, true);
        QVERIFY(QTest::qWaitFor([&] { return f.list.row(u"new"_s) && f.list.row(u"new"_s)->isVisible(); }));
        QPointer<QWidget> leaving = f.list.row(u"new"_s);
        f.list.removeRow(3);
        QVERIFY(QTest::qWaitFor([&] {
            f.list.layoutNow();
            return f.list.findChildren<QVariantAnimation*>().isEmpty() && !leaving;
        }));
        QCOMPARE(f.list.keys(), (QStringList{u"r0"_s, u"r1"_s, u"r2"_s, u"last"_s}));
        QCOMPARE(f.list.row(u"last"_s)->y(), 2 + 3 * 60);
        auto* gone = new AnchoredRowList;
        gone->resize(400, 300);
        gone->resetRows(rowKeys(3));
        gone->appendRow(u"new"_s, true);
        gone->removeRow(0);
        delete gone;
    }

    // Rows put anew that bring the scroll bar, or take it, are laid out once, at the width the view
    // then has: built at it, not at the old width and narrowed or widened with the view after (a
    // search's keystroke laid every card out twice). Rows whose heights belie the estimate, so that
    // the bar foreseen does not come, end at the view's width all the same.
    void rowsPutAnewStandAtTheWidthTheScrollBarLeaves()
    {
        ListFixture f;
        struct Resizes : QObject
        {
            QHash<QObject*, int> count;
            bool eventFilter(QObject* watched, QEvent* e) override
            {
                count[watched] += e->type() == QEvent::Resize ? 1 : 0;
                return false;
            }
        } resizes;
        f.list.setRowFactory([&resizes](const QString& key, int) {
            auto* row = new QWidget;
            row->setObjectName(key);
            row->setMinimumHeight(key.startsWith(u's') ? 20 : 50);
            row->installEventFilter(&resizes);
            return row;
        });
        QScrollBar* bar = f.list.verticalScrollBar();
        // The first built row not at the view's width, or resized more than `most` times.
        const auto misfit = [&](int most) -> QString {
            QCoreApplication::sendPostedEvents();
            if (f.list.builtRowCount() == 0)
                return u"no rows built"_s;
            for (QWidget* row : f.list.builtRows()) {
                if (row->width() != f.list.viewport()->width())
                    return row->objectName() + u" of "_s + QString::number(row->width());
                if (resizes.count.value(row) > most)
                    return row->objectName() + u" resized "_s + QString::number(resizes.count.value(row));
            }
            return {};
        };
        f.list.resetRows(rowKeys(2)); // under the first estimate of a row's height they overflow
        QCOMPARE(misfit(2), QString());
        QVERIFY(!bar->isVisibleTo(&f.list));
        f.list.resetRows(rowKeys(40, u"b"_s));
        QCOMPARE(misfit(1), QString());
        QVERIFY(bar->isVisibleTo(&f.list));
        f.list.resetRows(rowKeys(2, u"c"_s));
        QCOMPARE(misfit(1), QString());
        QVERIFY(!bar->isVisibleTo(&f.list));
        f.list.resetRows(rowKeys(40, u"d"_s));
        QCOMPARE(misfit(1), QString());
        // Five rows of 50 px would overflow the view; of 20 px they fit.
        f.list.resetRows(rowKeys(5, u"s"_s));
        QCOMPARE(misfit(2), QString());
        QVERIFY(!bar->isVisibleTo(&f.list));
    }

    // Rows that cover themselves have the ground left out under them only where and while Qt paints
    // them whole: on the window as shown, a row's see-through band shows the ground, not the row
    // that stood there before, and so does a row that fades or a place rows left.
    void groundShowsWhereNoRowCoversIt()
    {
        ListFixture f;
        // A row that paints `colour` but for a see-through band at its top, and says so.
        class BandedRow : public QWidget
        {
        public:
            QColor colour;
            int band = 0;
            QRect body() const { return rect().adjusted(0, band, 0, 0); }
            void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(body(), colour); }
        };
        const auto factory = [](QColor colour, int band) {
            return [colour, band](const QString& key, int) -> QWidget* {
                auto* row = new BandedRow;
                row->colour = colour;
                row->band = band;
                row->setObjectName(key);
                row->setMinimumHeight(50);
                return row;
            };
        };
        f.list.setRowCover([](const QWidget* row) { return QRegion(static_cast<const BandedRow*>(row)->body()); });
        const auto shown = [&f](QPoint inView) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            const QPoint at = f.list.viewport()->mapTo(f.list.window(), inView);
            return f.list.screen()->grabWindow(f.list.winId()).toImage().pixelColor(at);
        };
        const QColor ground = f.list.widget()->palette().color(QPalette::Window);
        const QPoint band(100, 2 + 60 + 3); // the second row's band
        const QPoint body(100, 2 + 60 + 30);
        f.list.setRowFactory(factory(Qt::red, 0));
        f.list.resetRows(rowKeys(3, u"a"_s));
        QTRY_COMPARE(shown(band), QColor(Qt::red));
        f.list.setRowFactory(factory(Qt::green, 6));
        f.list.resetRows(rowKeys(3, u"b"_s)); // new widgets: the red ones wait among the spares
        QCOMPARE(shown(body), QColor(Qt::green));
        QCOMPARE(shown(band), ground);

        // A row that fades lets the ground through, not what stood under it.
        auto* fade = new QGraphicsOpacityEffect;
        fade->setOpacity(0.5);
        f.list.row(u"b1"_s)->setGraphicsEffect(fade);
        const QColor half = shown(body);
        QVERIFY2(
            std::abs(half.green() - (255 + ground.green()) / 2) <= 2 && std::abs(half.red() - ground.red() / 2) <= 2,
            qPrintable(half.name()));

        // Where rows went, the ground.
        f.list.resetRows(rowKeys(1, u"c"_s));
        QCOMPARE(shown(body), ground);
    }

    // Rows put anew repaint what changed on the screen, not more: the scroll bar paints again only
    // when its thumb moves or changes length, and rows that go leave the page's ground where they
    // stood, on the window as it is shown (its backing store), not only in a fresh rendering.
    void rowsPutAnewRepaintWhatChanged()
    {
        ListFixture f;
        f.list.setRowFactory([](const QString& key, int) {
            auto* row = new QWidget;
            row->setObjectName(key);
            row->setMinimumHeight(50);
            row->setAutoFillBackground(true);
            QPalette red = row->palette();
            red.setColor(QPalette::Window, Qt::red);
            row->setPalette(red);
            return row;
        });
        EventCount barPaints(QEvent::Paint);
        QScrollBar* bar = f.list.verticalScrollBar();
        bar->installEventFilter(&barPaints);
        const auto settle = [] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        };
        // What the window shows: the screen's copy of it (offscreen, its backing store).
        const auto shownImage = [&f] { return f.list.screen()->grabWindow(f.list.winId()).toImage(); };
        // Thousands of rows: the thumb at its shortest, at the top.
        f.list.resetRows(rowKeys(2000));
        QTRY_VERIFY(bar->isVisible() && barPaints.count > 0);
        settle();
        barPaints.count = 0;
        f.list.resetRows(rowKeys(1500, u"b"_s));
        settle();
        QCOMPARE(barPaints.count, 0);
        // A few screens of rows: a longer thumb.
        f.list.resetRows(rowKeys(12, u"c"_s));
        QTRY_VERIFY(barPaints.count > 0);
        // Scrolled to the end, the thumb moves.
        settle();
        barPaints.count = 0;
        bar->setValue(bar->maximum());
        QTRY_VERIFY(barPaints.count > 0);

        // Three rows under a view full of them: below the third the ground shows again.
        bar->setValue(0);
        settle();
        const QPoint below = f.list.viewport()->mapTo(f.list.window(), QPoint(200, 2 + 3 * 60 + 80));
        QTRY_COMPARE(shownImage().pixelColor(below), QColor(Qt::red));
        f.list.resetRows(rowKeys(3, u"d"_s));
        settle();
        const QColor ground = f.list.widget()->palette().color(QPalette::Window);
        QTRY_COMPARE(shownImage().pixelColor(below), ground);
    }

    // A scroll step under a widget standing over the list (the shell's floating bar) copies what
    // stays in view: it paints the strip that comes in and what lies under that widget, and the
    // window as shown (its backing store) looks at every step as a fresh rendering of it does.
    void scrollingUnderAWidgetOverTheListShowsRightAndPaintsLittle()
    {
        QWidget window;
        window.resize(400, 300);
        auto* list = new AnchoredRowList(&window);
        list->setGeometry(window.rect());
        list->setSpacing(0, 2, 10, 20);
        // Rows of their own colour with a dark line at their top: one put at a wrong place shows.
        class ColourRow : public QWidget
        {
        public:
            QColor colour;
            void paintEvent(QPaintEvent*) override
            {
                QPainter p(this);
                p.fillRect(rect(), colour);
                p.fillRect(0, 0, width(), 2, Qt::black);
            }
        };
        list->setRowFactory([](const QString& key, int index) -> QWidget* {
            auto* row = new ColourRow;
            row->colour = QColor::fromHsv((index * 47) % 360, 180, 230);
            row->setObjectName(key);
            row->setMinimumHeight(50);
            return row;
        });
        // A see-through bar over the list's foot, a half-clear pill in it.
        class FloatingBar : public QWidget
        {
        public:
            using QWidget::QWidget;
            void paintEvent(QPaintEvent*) override
            {
                QPainter p(this);
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(QColor(20, 20, 90, 150));
                p.setPen(Qt::NoPen);
                p.drawRoundedRect(QRectF(rect()).adjusted(40, 10, -40, -10), 20, 20);
            }
        };
        auto* bar = new FloatingBar(&window);
        bar->setGeometry(0, 230, 400, 70);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        list->resetRows(rowKeys(300));
        const auto settle = [] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        };
        settle();
        struct PaintedArea : QObject
        {
            qint64 area = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                        area += qint64(r.width()) * r.height();
                return false;
            }
        } painted;
        list->widget()->installEventFilter(&painted);
        const auto shown = [&window] {
            return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        QScrollBar* scroll = list->verticalScrollBar();
        const int viewWidth = list->viewport()->width();
        for (const int step : {24, 24, 7, 60, -13, -24, 24, 400, -1000, 5000, -24}) {
            painted.area = 0;
            scroll->setValue(scroll->value() + step);
            settle();
            // The strip that came in, what lies under the bar and the band its pixels went to.
            if (std::abs(step) < 100)
                QVERIFY2(painted.area <= qint64(viewWidth) * (70 + 2 * std::abs(step)),
                    qPrintable(u"step %1 painted %2 px"_s.arg(step).arg(painted.area)));
            QCOMPARE(shown(), window.grab().toImage().convertToFormat(QImage::Format_RGB32));
        }
        // The pointer over the bar stays on it while the list moves under it (the mask is the move's only).
        EventCount leaves(QEvent::Leave);
        QTest::mouseMove(&window, QPoint(200, 265));
        settle();
        QVERIFY(bar->underMouse());
        bar->installEventFilter(&leaves);
        for (int i = 0; i < 5; ++i) {
            scroll->setValue(scroll->value() + 24);
            settle();
        }
        QVERIFY(bar->underMouse());
        QCOMPARE(leaves.count, 0);
        QCOMPARE(QApplication::widgetAt(window.mapToGlobal(QPoint(200, 265))), bar);
        // Without the bar nothing changes the copy Qt makes.
        bar->hide();
        settle();
        painted.area = 0;
        scroll->setValue(scroll->value() + 24);
        settle();
        QVERIFY2(painted.area <= qint64(viewWidth) * 24, qPrintable(QString::number(painted.area)));
        QCOMPARE(shown(), window.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
};

QTEST_MAIN(TestAnchoredRowList)
#include "tst_anchored_row_list.moc"
