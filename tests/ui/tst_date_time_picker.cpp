/*
 * Exercises the wheel and dial pickers for dates and times, both as bare widgets and through the
 * sheet that returns the pick. The sheet tests install an overlay host, start the collect
 * coroutine and click the picker found under the root, after which a shared Outcome holds a date
 * and time or nothing. The bare tests move wheels by index, key and drag, or check that the dial's
 * points and values agree. Language belongs to the whole process, so init sets English before each
 * test function.
 */
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/date_time_wheel_picker.h"
#include "app/kit/overlay_host.h"
#include "app/kit/time_dial_picker.h"
#include "app/kit/wheel_column.h"
#include "tests/support/scaled_clock.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;

namespace {

// An empty value alone could mean cancelled or not answered yet; done tells the two apart.
struct Outcome
{
    bool done = false;
    std::optional<QDateTime> value;
};

// Options and outcome are taken by value so that they live in the coroutine's frame while the
// sheet is open. The caller's own copy of the options may go first.
QCoro::Task<> collect(QWidget* context, DateTimePickerOptions options, std::shared_ptr<Outcome> out)
{
    out->value = co_await showDateTimePicker(context, std::move(options));
    out->done = true;
}

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

} // namespace

class TestDateTimePicker : public QObject
{
    Q_OBJECT

private slots:
    void init() { LanguageScope::current().setCode(QStringLiteral("en")); }
    void setAndCancelThroughTheSheet_data();
    void setAndCancelThroughTheSheet();
    void yearWheelRebuildsMonthAndDayWheels();
    void wheelSettlesAndReports();
    void wheelStartsAtItsLastValueWhenAskedBeyond();
    void reversedRangeStillOffersItsMonths();
    void clockFacePointsAndValues();
    void dialPicksHourThenMinute();
};

void TestDateTimePicker::setAndCancelThroughTheSheet_data()
{
    QTest::addColumn<bool>("pressSet");
    QTest::addColumn<bool>("dateMode");
    QTest::addColumn<QDateTime>("initial");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("time set unchanged") << true << false << at(2026, 5, 1, 0, 30) << at(2026, 5, 1, 0, 30);
    // Date mode returns the day at midnight, so the 13:45 it was opened with is dropped.
    QTest::newRow("date set unchanged") << true << true << at(2026, 5, 17, 13, 45) << at(2026, 5, 17);
    QTest::newRow("cancel") << false << true << at(2026, 5, 17) << QDateTime();
}

void TestDateTimePicker::setAndCancelThroughTheSheet()
{
    QFETCH(bool, pressSet);
    QFETCH(bool, dateMode);
    QFETCH(QDateTime, initial);
    QFETCH(QDateTime, expected);
    test::ScaledClock clock(50);
    QWidget root;
    root.resize(420, 760);
    OverlayHost::install(&root);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));

    auto out = std::make_shared<Outcome>();
    DateTimePickerOptions options;
    options.dateMode = dateMode;
    options.initial = initial;
    collect(&root, options, out);
    DateTimeWheelPicker* picker = nullptr;
    // The pointer is assigned inside the condition, so each retry looks again until the picker
    // exists and is visible. A click sent earlier could miss it.
    QTRY_VERIFY((picker = root.findChild<DateTimeWheelPicker*>()) && picker->isVisible());
    QCOMPARE(picker->wheels().size(), 3);
    QTest::mouseClick(pressSet ? picker->setButton() : picker->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(out->done);
    // Cancel gives no value at all, and the empty date in its row is never compared.
    QCOMPARE(out->value.has_value(), pressSet);
    if (pressSet)
        QCOMPARE(*out->value, expected);
}

void TestDateTimePicker::yearWheelRebuildsMonthAndDayWheels()
{
    DateTimePickerOptions options;
    options.initial = at(2026, 1, 31);
    // The range crosses a new year, so 2026 offers just January and February, and 2025 just
    // November and December. Wheel 0 holds days, 1 months and 2 years.
    options.first = QDate(2025, 11, 1);
    options.last = QDate(2026, 2, 15);
    DateTimeWheelPicker picker(options);
    QCOMPARE(picker.headerText(), QStringLiteral("31 / 01 / 2026"));
    QList<WheelColumn*> wheels = picker.wheels();
    QCOMPARE(wheels[1]->values(), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));

    // 2025 has no January to offer, so the month falls to the first one, November, and the 31st is
    // cut to the 30th, at index 29. Without animation the change can be read at once.
    wheels[2]->scrollToIndex(0, false); // 2025
    QCOMPARE(picker.headerText(), QStringLiteral("30 / 11 / 2025"));
    QCOMPARE(wheels[1]->values(), (QStringList{QStringLiteral("11"), QStringLiteral("12")}));
    QCOMPARE(wheels[1]->currentIndex(), 0);
    QCOMPARE(wheels[0]->values().size(), 30);
    QCOMPARE(wheels[0]->currentIndex(), 29);

    wheels[1]->scrollToIndex(1, false); // December keeps the 30th
    QCOMPARE(picker.headerText(), QStringLiteral("30 / 12 / 2025"));
    QCOMPARE(wheels[0]->values().size(), 31);

    QSignalSpy picked(&picker, &DateTimeWheelPicker::picked);
    QTest::mouseClick(picker.setButton(), Qt::LeftButton);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.first().first().toDateTime(), at(2025, 12, 30));
}

void TestDateTimePicker::wheelSettlesAndReports()
{
    test::ScaledClock clock(20);
    WheelColumn wheel(
        QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}, 0);
    wheel.resize(80, 216);
    wheel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wheel));
    QSignalSpy changed(&wheel, &WheelColumn::indexChanged);
    wheel.setFocus();
    QTest::keyClick(&wheel, Qt::Key_Down);
    // One key press must report once, when the wheel has settled, and not for each position on the
    // way.
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toInt(), 1);

    // A drag of two rows upwards and a release settles two values further.
    QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(40, 150));
    // Built by hand so that the move names no changed button but carries the left one as held,
    // which makes it part of the drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 150 - 2 * WheelColumn::kItemExtent),
        wheel.mapToGlobal(QPointF(40, 70)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&wheel, &move);
    // The 200 ms wait comes before the release, so the pointer rests first and the wheel settles
    // from where the drag left it.
    QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(40, int(150 - 2 * WheelColumn::kItemExtent)), 200);
    // From index 1, two rows further is 3, the last of the four values.
    QTRY_COMPARE(wheel.currentIndex(), 3);
    QCOMPARE(changed.last().first().toInt(), 3);
    QCOMPARE(wheel.position(), 3.0);
}

void TestDateTimePicker::wheelStartsAtItsLastValueWhenAskedBeyond()
{
    WheelColumn wheel(QStringList{QStringLiteral("x"), QStringLiteral("y")}, 7);
    // An index of 7 among two values is held at the last one, 1.
    QCOMPARE(wheel.currentIndex(), 1);
    wheel.reset({}, 3);
    // An empty wheel reports 0 and not -1, though no value stands there.
    QCOMPARE(wheel.currentIndex(), 0);
}

void TestDateTimePicker::reversedRangeStillOffersItsMonths()
{
    DateTimePickerOptions options;
    options.initial = at(2026, 3, 15);
    // The first day is later than the last. The picker still offers February to June, five months,
    // and the 15th of March is kept because it lies between the two.
    options.first = QDate(2026, 6, 30);
    options.last = QDate(2026, 2, 1);
    DateTimeWheelPicker picker(options);
    QCOMPARE(picker.wheels()[1]->values().size(), 5);
    QCOMPARE(picker.headerText(), QStringLiteral("15 / 03 / 2026"));
}

// Every value sits where a touch gives it back, the rings part halfway between them, and a touch
// just before the top still reads as the top.
void TestDateTimePicker::clockFacePointsAndValues()
{
    const qreal outer = 100;
    for (int h = 0; h < 24; ++h)
        QCOMPARE(time_dial::hourAt(time_dial::hourPoint(h, outer, true), outer, true), h);
    for (int h = 1; h <= 12; ++h)
        QCOMPARE(time_dial::hourAt(time_dial::hourPoint(h, outer, false), outer, false), h);
    for (int m = 0; m < 60; ++m)
        QCOMPARE(time_dial::minuteAt(time_dial::minutePoint(m, outer)), m);
    // The radius halfway between the outer ring and the inner one. A pixel outside it at the top
    // reads as 12, a pixel inside as 0.
    const qreal parting = outer * (1 + time_dial::kInnerRing) / 2;
    // Offsets are from the centre with y growing downwards, so a negative y points to the top of
    // the face.
    const struct
    {
        QPointF offset;
        bool twentyFourHour;
        int hour;
    } cases[] = {
        {{0, -(parting + 1)}, true, 12},
        {{0, -(parting - 1)}, true, 0},
        {{-3, -outer}, true, 12}, // a hair left of the top
        {{outer, 0}, true, 3},
        {{outer * 0.5, 0}, true, 15},
        {{0, outer * 0.3}, true, 18},
        {{0, outer * 0.3}, false, 6}, // one ring only
        {{-outer, 0}, false, 9},
    };
    for (const auto& c : cases)
        QCOMPARE(time_dial::hourAt(c.offset, outer, c.twentyFourHour), c.hour);
    // Two px left of the top is about -0.2 of a minute, which has to round to 0 and not to 60.
    QCOMPARE(time_dial::minuteAt({-2, -outer}), 0);
    QCOMPARE(time_dial::minuteAt({-outer, 0}), 45);
}

// Through the dialog, in Arabic too: the face turns clockwise from the top whatever the language,
// a pick sets the hour and turns to the minutes, and "set" gives the day it was opened with.
void TestDateTimePicker::dialPicksHourThenMinute()
{
    test::ScaledClock clock(50);
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        LanguageScope::current().setCode(language);
        QWidget root;
        root.setLayoutDirection(textDirectionOf(language));
        root.resize(420, 760);
        OverlayHost::install(&root);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        auto out = std::make_shared<Outcome>();
        DateTimePickerOptions options;
        options.dateMode = false;
        options.twentyFourHour = true;
        options.dial = true;
        options.initial = at(2026, 5, 1, 7, 30);
        collect(&root, options, out);
        TimeDialPicker* picker = nullptr;
        QTRY_VERIFY((picker = root.findChild<TimeDialPicker*>()) && picker->isVisible());
        QCOMPARE(picker->hourBox()->text(), QStringLiteral("07"));
        QCOMPARE(picker->mode(), TimeDialPicker::Mode::hour);
        // 3 lies right of the centre in Arabic as well, so the face is not mirrored with the
        // layout.
        QVERIFY(picker->facePointOf(3).x() > picker->face()->width() / 2);

        QTest::mouseClick(picker->face(), Qt::LeftButton, {}, picker->facePointOf(18));
        // Picking an hour keeps the minutes: 7:30 becomes 18:30.
        QCOMPARE(picker->time(), QTime(18, 30));
        QCOMPARE(picker->mode(), TimeDialPicker::Mode::minute);
        // The dial shows minutes by now, so 45 is looked up among the minutes and not the hours.
        QTest::mouseClick(picker->face(), Qt::LeftButton, {}, picker->facePointOf(45));
        QCOMPARE(picker->minuteBox()->text(), QStringLiteral("45"));
        QTest::mouseClick(picker->hourBox(), Qt::LeftButton);
        QCOMPARE(picker->mode(), TimeDialPicker::Mode::hour);
        // Midnight sits on the inner ring, and picking it keeps the 45 chosen before.
        QTest::mouseClick(picker->face(), Qt::LeftButton, {}, picker->facePointOf(0));
        QCOMPARE(picker->time(), QTime(0, 45));
        QTest::mouseClick(picker->setButton(), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QCOMPARE(out->value, std::optional<QDateTime>(at(2026, 5, 1, 0, 45)));
    }

    // On a 12-hour face the period stays as chosen beside it.
    TimeDialPicker twelve(QTime(21, 5), false);
    QCOMPARE(twelve.hourBox()->text(), QStringLiteral("09"));
    QVERIFY(twelve.periodButton(true)->isChecked());
    // With the afternoon chosen, 2 on the face means 14; the morning button then takes off twelve
    // hours and leaves the minutes at 5.
    QTest::mouseClick(twelve.face(), Qt::LeftButton, {}, twelve.facePointOf(2));
    QCOMPARE(twelve.time(), QTime(14, 5));
    QTest::mouseClick(twelve.periodButton(false), Qt::LeftButton);
    QCOMPARE(twelve.time(), QTime(2, 5));
    LanguageScope::current().setCode(QStringLiteral("en"));
}

QTEST_MAIN(TestDateTimePicker)
#include "tst_date_time_picker.moc"
