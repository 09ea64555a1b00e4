// Gallery pages of the screens shown when the device's saved data cannot be used.

#include "app/base/texts.h"
#include "app/shell/store_problem_screen.h"
#include "tests/gallery/gallery.h"

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

QWidget* problemPage(StoreProblem problem, const QString& detail)
{
    return new StoreProblemScreen(
        problem, LanguageScope::current().code(), detail, [] {}, [] {});
}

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
GalleryRegistrar inUse{{u"store-in-use"_s, [] { return problemPage(StoreProblem::inUse, {}); }, {420, 760}}};

} // namespace
