// Gallery pages of the screens shown when the device's saved data cannot be used.

#include "app/base/texts.h"
#include "app/shell/store_problem_screen.h"
#include "tests/gallery/gallery.h"

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

// The two callbacks are empty, so pressing a button on these pages touches no data. `queued` stays
// 0 except on the page that shows a count.
QWidget* problemPage(StoreProblem problem, const QString& detail, int queued = 0)
{
    return new StoreProblemScreen(
        problem, LanguageScope::current().code(), detail, [] {}, [] {}, queued);
}

// Only text to display; nothing here opens the path. At namespace scope the captureless lambdas
// below can use it, and it is defined ahead of them.
const QString kPrefs = u"/home/ali/.local/share/Orvex/Orvex Pro/prefs.sqlite"_s;

// The detail is the path alone, whereas the pages for an unusable, full or locked store add a line
// break and the database's message.
GalleryRegistrar setAside{{u"store-damaged-set-aside"_s,
    [] {
        return problemPage(
            StoreProblem::setAside, u"/home/ali/.local/share/Orvex/Orvex Pro/prefs.sqlite.damaged-20261217-151200"_s);
    },
    {420, 760}}};
GalleryRegistrar unusable{{u"store-unusable"_s,
    [] {
        return problemPage(
            StoreProblem::unusable, u"/home/ali/.local/share/Orvex/Orvex Pro/prefs.sqlite\ndatabase or disk is full"_s);
    },
    {420, 760}}};
// Same problem and same detail text as the first page, so the two pictures differ only by the
// count of 3.
GalleryRegistrar setAsideQueued{{u"store-damaged-set-aside-queued"_s,
    [] { return problemPage(StoreProblem::setAside, kPrefs + u".damaged-20261217-151200"_s, 3); }, {420, 760}}};
GalleryRegistrar full{{u"store-full"_s,
    [] { return problemPage(StoreProblem::full, kPrefs + u"\ndatabase or disk is full"_s); }, {420, 760}}};
GalleryRegistrar locked{{u"store-locked"_s,
    [] { return problemPage(StoreProblem::locked, kPrefs + u"\ndatabase is locked"_s); }, {420, 760}}};
// The one page with an empty detail, which shows the screen with no path or message to print.
GalleryRegistrar inUse{{u"store-in-use"_s, [] { return problemPage(StoreProblem::inUse, {}); }, {420, 760}}};

} // namespace
