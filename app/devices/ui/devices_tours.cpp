/*
 * Builds the two guided tours of the devices tab as plain data: one for its sections and controls,
 * one for a single device card. Each function fills a GuideTour with an id, anchor keys and a
 * callback that makes the steps. Nothing is shown here, and no widget is looked up, since both
 * callbacks ignore the widget they are given. The tours are linked by id alone, the second naming
 * the first as its prerequisite.
 */
#include "app/devices/ui/devices_tours.h"

#include "app/base/texts.h"
#include "app/kit/app_theme.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Resolves both text pairs to one language at the moment of the call, so a finished step holds a
// single title and body. The Arabic text comes before the English one in each pair, and all four
// have the same type, so a swapped pair would compile and show the wrong language. The key goes
// through fromLatin1 and must stay plain ASCII.
GuideStep deviceStep(const char* key, Icon icon, const QColor& color, bool circular, const QString& titleAr,
    const QString& titleEn, const QString& bodyAr, const QString& bodyEn)
{
    return GuideStep{QString::fromLatin1(key), icon, color, pickByLanguage(titleAr, titleEn),
        pickByLanguage(bodyAr, bodyEn), circular, 8};
}

} // namespace

GuideTour devicesTour()
{
    GuideTour tour;
    tour.id = u"devices"_s;
    // Only the first step's key is listed here; the other five keys appear in the steps alone.
    tour.anchorKeys = {u"dev.tabs"_s};
    // Colours and language are read when this callback runs, not when the tour is created. A tour
    // object kept across a theme or language change therefore gives steps in the new look the next
    // time it is built. Moving the palette lookup or the texts out of the lambda would freeze
    // them.
    tour.buildSteps = [](QWidget*) {
        const AppColors& c = appColors();
        return QList<GuideStep>{
            deviceStep("dev.tabs", Icon::category, c.accent, false, u"أقسام الأجهزة"_s, u"Device sections"_s,
                u"أجهزة البث، والروابط (نقطة لنقطة)، والسويتشات. بجانب كل قسم عدد الأجهزة الشغّالة والمتوقفة."_s,
                u"Broadcast devices, links (point to point) and switches. Each section shows how many are up and "
                u"down."_s),
            deviceStep("dev.add", Icon::add, c.success, true, u"إضافة جهاز"_s, u"Add a device"_s,
                u"يضيف إلى القسم المفتوح: جهاز بث، أو رابطاً بطرفيه، أو سويتش."_s,
                u"Adds to the open section: a broadcast device, a link with both ends, or a switch."_s),
            deviceStep("dev.search", Icon::search, c.accent, true, u"البحث والتصفية"_s, u"Search and filter"_s,
                u"ابحث بالاسم أو العنوان، واعرض المتوقفة أو غير المستقرة فقط."_s,
                u"Search by name or address, and show only the devices that are down or unstable."_s),
            deviceStep("dev.sectorfix", Icon::tune, c.accent, false, u"إصلاح السكترات"_s, u"Sector fixer"_s,
                u"كل سكاتر مايكروتك وUBNT في أبراجك بقراءة مباشرة: يصلح إعداداتها الخاطئة ويختار أنظف تردد، مع سجل "
                u"لكل تغيير وإمكانية التراجع عنه."_s,
                u"All the MikroTik and UBNT sectors of your towers, read live: it fixes their wrong settings and picks "
                u"the cleanest frequency, with a log of every change and an undo."_s),
            deviceStep("dev.towers", Icon::cellTower, c.amber, true, u"الأبراج"_s, u"Towers"_s,
                u"نظّم أجهزتك حسب الأبراج، ثم تنقّل بينها من الشريط أعلى القائمة."_s,
                u"Group your devices by tower, then switch between towers from the strip above the list."_s),
            deviceStep("dev.bell", Icon::notificationsActive, c.error, true, u"تنبيهات الانقطاع"_s, u"Down alerts"_s,
                u"فعّل إشعارات انقطاع الأجهزة وحدد المدة قبل التنبيه. لون الجرس يبيّن إن كانت التنبيهات مفعّلة."_s,
                u"Turn on alerts for devices going down and set how long before one is sent. The bell's colour shows "
                u"whether alerts are on."_s),
        };
    };
    return tour;
}

GuideTour devicesCardTour()
{
    GuideTour tour;
    tour.id = u"devices_card"_s;
    tour.anchorKeys = {u"dev.card"_s};
    // Must equal the id set in devicesTour(). It is a bare string, so renaming one without the
    // other still compiles and breaks the link between the tours.
    tour.prerequisite = u"devices"_s;
    tour.buildSteps = [](QWidget*) {
        const AppColors& c = appColors();
        // The list order runs from the whole card to the details on it. All four steps pass false
        // for the circular flag, unlike the round controls of the first tour.
        return QList<GuideStep>{
            deviceStep("dev.card", Icon::touchApp, c.accent, false, u"بطاقة الجهاز"_s, u"A device card"_s,
                u"اضغط على البطاقة لتظهر حركة البيانات الحية للجهاز (الرفع والتحميل). اضغط عليها مطولاً لتفتح: سجل "
                u"الجهاز وانقطاعاته، والتشخيص، وكتم تنبيهاته لمدة تختارها."_s,
                u"Tap the card to show the device's live traffic (upload and download). Long-press it for: the "
                u"device's history and outages, diagnostics, and muting its alerts for a while."_s),
            deviceStep("dev.edit", Icon::edit, c.accent, false, u"التعديل والحذف"_s, u"Edit and delete"_s,
                u"عدّل اسم الجهاز وعنوانه وبيانات الدخول إليه، أو احذفه من المراقبة."_s,
                u"Change the device's name, address and login, or remove it from the monitor."_s),
            deviceStep("dev.clients", Icon::people, c.accent, false, u"العملاء المتصلون"_s, u"Connected clients"_s,
                u"عدد العملاء المتصلين بالجهاز الآن. اضغط عليه لترى قائمتهم وإشارة كل واحد."_s,
                u"How many clients are on the device now. Tap it for the list and each one's signal."_s),
            deviceStep("dev.via", Icon::info, c.success, false, u"API أو PING"_s, u"API or PING"_s,
                u"كيف يُقرأ الجهاز: API تعني بيانات كاملة (الموديل والعملاء والسرعات)، وPING تعني مراقبة الاتصال فقط."_s,
                u"How the device is read: API means full data (model, clients, speeds); PING means the connection "
                u"alone is watched."_s),
        };
    };
    return tour;
}

} // namespace orvex
