/*
 * Describes the dashboard's guided tour as data: an id, the anchor key and a function that lists
 * the steps in the order they are given. Nothing is shown from here. Texts and colours are chosen
 * when buildSteps runs, not when the tour is created, so each run of it picks them afresh.
 */
#include "app/subscribers/ui/dashboard_tour.h"

#include "app/base/texts.h"
#include "app/kit/app_theme.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The light theme gets the deeper green and the other theme the paler one.
QColor tourGreen()
{
    return appColors().light ? QColor(0x22, 0xC5, 0x5E) : QColor(0x34, 0xD3, 0x99);
}

// Takes each text in Arabic and English and keeps the one pickByLanguage() returns. All four are
// plain QStrings, so swapping a pair compiles without complaint: the order is Arabic title,
// English title, Arabic body, English body. The key is read as Latin-1 and should stay plain
// ASCII.
GuideStep tourStep(const char* key, Icon icon, const QColor& color, bool circular, const QString& titleAr,
    const QString& titleEn, const QString& bodyAr, const QString& bodyEn)
{
    // The values are matched by position, so they must follow the order GuideStep expects, with
    // circular last.
    GuideStep s{QString::fromLatin1(key), icon, color, pickByLanguage(titleAr, titleEn), pickByLanguage(bodyAr, bodyEn),
        circular};
    // Every step built here gets the same padding, whether its highlight is circular or not.
    s.padding = 8;
    return s;
}

} // namespace

GuideTour dashboardTour()
{
    GuideTour tour;
    tour.id = u"orvex_dashboard"_s;
    // Only the ring is listed, although the steps name seven keys. The string must stay the same
    // as the first step's key, so rename both together.
    tour.anchorKeys = {u"dash.ring"_s};
    // The lambda captures nothing and ignores its widget argument, so the tour can be copied and
    // kept without depending on anything in this function.
    tour.buildSteps = [](QWidget*) {
        // Copied by value for the five steps that use the accent; the ring and the add button take
        // tourGreen() instead.
        const QColor accent = appColors().accent;
        return QList<GuideStep>{
            tourStep("dash.ring", Icon::donutLarge, tourGreen(), true, u"خصّص لوحة التحكم"_s,
                u"Make the dashboard yours"_s,
                u"اضغط على الدائرة لتختار شكلها وشكل الرسم البياني من أنماط متعددة. تُحفظ اختياراتك تلقائياً، "
                u"والدائرة نفسها تعرض نسبة المتصلين الآن."_s,
                u"Tap the ring to pick its look and the chart's from several styles. Your choice is saved; the ring "
                u"itself shows how many are online now."_s),
            tourStep("dash.chart", Icon::showChart, accent, false, u"السحب المباشر"_s, u"Live traffic"_s,
                u"سرعة التحميل والرفع لحظة بلحظة. اضغط على الرسم لاختيار واجهة الإنترنت الرئيسية، وأضف واجهات "
                u"فرعية لترى من أين يأتي الاستهلاك."_s,
                u"Download and upload as they happen. Tap the chart to choose the main internet interface, and add "
                u"feeder interfaces to see where the load comes from."_s),
            tourStep("dash.stats", Icon::people, accent, false, u"أرقام المشتركين"_s, u"Subscriber counts"_s,
                u"كل سطر يُضغط: يفتح قائمة المشتركين في تلك الحالة — الكل، الفعّالون، المتصلون، غير المتصلين، "
                u"والمنتهون."_s,
                u"Every row opens: it lists the subscribers in that state — all, active, online, offline and "
                u"expired."_s),
            tourStep("shell.add", Icon::personAdd, tourGreen(), true, u"إضافة مشترك"_s, u"Add a subscriber"_s,
                u"أضف مشتركاً جديداً إلى الراوتر مباشرة: الاسم والهاتف والباقة."_s,
                u"Add a new subscriber straight to the router: name, phone and package."_s),
            tourStep("shell.views", Icon::tune, accent, true, u"قوائم جاهزة"_s, u"Ready-made lists"_s,
                u"قوائم المشتركين حسب الحالة: ينتهون قريباً، منتهون حديثاً، المعطّلون، وغيرها."_s,
                u"Subscriber lists by state: expiring soon, recently expired, disabled and more."_s),
            tourStep("shell.menu", Icon::menu, accent, true, u"القائمة"_s, u"The menu"_s,
                u"إعداد الواتساب، وأدوات الوكيل، وسجل العمليات، والإشعارات، والتبديل بين الراوترات أو أنظمة "
                u"الإدارة."_s,
                u"WhatsApp setup, agent tools, the operations log, notifications, and switching routers or "
                u"management systems."_s),
            tourStep("shell.nav", Icon::dashboard, accent, false, u"التنقل بين الأقسام"_s, u"Moving around"_s,
                u"ثلاثة أقسام: الديون، ولوحة التحكم، ومراقب الأجهزة. يظهر على أيقونة الديون عدد المدينين. لكل "
                u"قسم دليله عند فتحه أول مرة."_s,
                u"Three sections: debts, the dashboard and the device monitor. The debts icon carries the number of "
                u"debtors. Each section has its own guide the first time you open it."_s),
        };
    };
    return tour;
}

} // namespace orvex
