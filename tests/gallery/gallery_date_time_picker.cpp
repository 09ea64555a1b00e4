// Gallery pages of the date and time wheel picker, opened as a sheet over a screen.

#include "app/base/texts.h"
#include "app/kit/date_time_wheel_picker.h"
#include "tests/gallery/gallery.h"

#include <QTimer>

using namespace orvex;
using namespace orvex::gallery;

namespace {

// Opens the wheel picker over a stand-by screen in three modes: date, time and month. pickerPage
// returns the screen at once and leaves the opening of the sheet to the event loop. The coroutine
// takes its options by value, so they live in its own frame for as long as the picker is awaited.
QCoro::Task<> open(QWidget* root, DateTimePickerOptions options)
{
    co_await showDateTimePicker(root, std::move(options));
}

QWidget* pickerPage(DateTimePickerOptions options)
{
    QWidget* root = makeScreenRoot(pickByLanguage(QStringLiteral("سجل الديون"), QStringLiteral("Debts log")));
    // A delay of 0 runs this after the page has been returned. With root as the context, the call
    // is dropped if root is destroyed first.
    QTimer::singleShot(0, root, [root, options] { open(root, options); });
    return root;
}

GalleryRegistrar date{{QStringLiteral("date-picker"),
    [] {
        DateTimePickerOptions o;
        // The 31st is a day that neighbouring months lack, and the allowed range crosses a year
        // end.
        o.initial = QDateTime(QDate(2026, 3, 31), QTime(0, 0));
        o.first = QDate(2025, 10, 1);
        o.last = QDate(2026, 6, 30);
        return pickerPage(o);
    },
    {420, 720}}};
GalleryRegistrar time{{QStringLiteral("time-picker"),
    [] {
        DateTimePickerOptions o;
        o.dateMode = false;
        o.initial = QDateTime(QDate(2026, 5, 1), QTime(21, 35));
        return pickerPage(o);
    },
    {420, 720}}};
GalleryRegistrar month{{QStringLiteral("month-picker"),
    [] {
        DateTimePickerOptions o;
        // The range covers whole years, 36 months from January 2024 to December 2026.
        o.monthOnly = true;
        o.initial = QDateTime(QDate(2026, 7, 12), QTime(0, 0));
        o.first = QDate(2024, 1, 1);
        o.last = QDate(2026, 12, 31);
        return pickerPage(o);
    },
    {420, 720}}};

} // namespace
