/*
 * Builds the two guide tours of the debts screen and hands them to installScreenTours. Each tour
 * pairs an id with the keys of its anchors and a buildSteps function that makes the steps when it
 * is called, so their colours and texts follow the theme and language of that moment. The second
 * tour names the first as its prerequisite, and the first holds back through its condition while
 * the debts are loading.
 */
#include "app/debts/ui/debts_tours.h"

#include "app/base/texts.h"
#include "app/debts/debts_notifier.h"
#include "app/kit/app_theme.h"
#include "app/routers/ui/screen_tours.h"
#include "app/session/app_controller.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Takes eight arguments, with the title in both languages; the overload below takes seven, with
// one title key. The key goes through fromLatin1, so keys must stay within Latin-1.
GuideStep step(const char* key, Icon icon, const QColor& color, bool circular, const QString& titleAr,
    const QString& titleEn, const QString& bodyAr, const QString& bodyEn)
{
    // circular is the fourth argument here but the last field of GuideStep, so the two orders must
    // not be mixed up when a field is added.
    return GuideStep{QString::fromLatin1(key), icon, color, pickByLanguage(titleAr, titleEn),
        pickByLanguage(bodyAr, bodyEn), circular};
}

// A step whose title is a key of the text table.
GuideStep step(const char* key, Icon icon, const QColor& color, bool circular, const char* titleKey,
    const QString& bodyAr, const QString& bodyEn)
{
    // The title comes whole from translate(), while the body is still picked from the two texts
    // passed in.
    return GuideStep{
        QString::fromLatin1(key), icon, color, translate(titleKey), pickByLanguage(bodyAr, bodyEn), circular};
}

// A deeper red on the light theme and a paler one on the dark, chosen again on each call.
QColor red()
{
    return appColors().light ? QColor(0xEF, 0x44, 0x44) : QColor(0xF8, 0x71, 0x71);
}

// Holds the same two values as debts_style::payGreen(); a change to one does not reach the other.
QColor debtsGreen()
{
    return appColors().light ? QColor(0x22, 0xC5, 0x5E) : QColor(0x34, 0xD3, 0x99);
}

} // namespace

GuideTour debtsTour(AppController* controller)
{
    GuideTour tour;
    tour.id = u"debts"_s;
    // The same key as the tour's first step; the two strings have to be renamed together.
    tour.anchorKeys = {u"debts.total"_s};
    QPointer<AppController> guard(controller);
    // The tour's functions can be called after the controller is gone, hence the QPointer. It is
    // tested first, so registry() is not reached through a null pointer; a lost controller and
    // debts still loading both answer false.
    tour.condition = [guard] { return guard && !debtsOf(guard->registry()).state().loading; };
    tour.buildSteps = [](QWidget*) {
        // Read inside the function and not captured, so steps built after a theme change get the
        // new accent.
        const QColor accent = appColors().accent;
        return QList<GuideStep>{
            step("debts.total", Icon::accountBalanceWallet, accent, false, "total_debts",
                u"ما يدين به مشتركوك وعدد المدينين. أثناء البحث يعرض مجموع النتائج فقط."_s,
                u"What your subscribers owe and how many owe it. While you search it shows the total of the results "
                u"only."_s),
            step("debts.inventory", Icon::inventory_2, accent, false, "monthly_inventory",
                u"كل تفعيلات الشهر بأسعار الباقات والخصومات. منها تأتي الديون الشهرية، ومنها يُغيَّر السعر."_s,
                u"Every activation of the month with package prices and discounts. Monthly debts come from it, and "
                u"it is where a price is changed."_s),
            step("debts.log", Icon::history, accent, false, "debts_log_title",
                u"كل تسديد أو إضافة أو إلغاء، مع وقته ومن قام به."_s,
                u"Every payment, addition or cancellation, with when and by whom."_s),
            step("debts.map", Icon::locationOn, red(), false, u"خريطة المدينين"_s, u"Debtors map"_s,
                u"أماكن المدينين على الخريطة، لتخطط جولة التحصيل."_s,
                u"Where your debtors are on the map, to plan a collection round."_s),
            step("debts.add", Icon::addCircle, debtsGreen(), false, u"دين خاص"_s, u"Special debt"_s,
                u"أضف ديناً ليس شهراً — جهاز أو كيبل أو أي مبلغ آخر — لأي مشترك."_s,
                u"Add a debt that is not a month — a device, a cable, any other amount — to any subscriber."_s),
            step("debts.whatsapp", Icon::chat, QColor(0x25, 0xD3, 0x66), true, u"رسائل الواتساب"_s,
                u"WhatsApp messages"_s, u"اضبط تذكير الديون ورسالة الشكر التي تُرسل عند التسديد."_s,
                u"Set the debt reminders and the thank-you message sent on payment."_s),
            step("debts.search", Icon::search, accent, false, u"البحث والترتيب"_s, u"Search and sort"_s,
                u"ابحث بالاسم أو الهاتف أو الملاحظة، ورتّب حسب المبلغ أو الاسم أو الملاحظات."_s,
                u"Search by name, phone or note, and sort by amount, name or notes."_s),
        };
    };
    return tour;
}

GuideTour debtsCardTour()
{
    GuideTour tour;
    tour.id = u"debts_card"_s;
    tour.anchorKeys = {u"debts.avatar"_s, u"debts.card"_s};
    // Must equal the id that debtsTour() sets, as the link between the two tours is this string
    // alone.
    tour.prerequisite = u"debts"_s;
    tour.buildSteps = [](QWidget*) {
        const QColor accent = appColors().accent;
        return QList<GuideStep>{
            step("debts.avatar", Icon::person, accent, true, u"صورة المشترك"_s, u"The subscriber's picture"_s,
                u"اضغط على صورة المشترك لخياراته: مكانه على الخريطة، واتصال مباشر، ومحادثة واتساب، وتشغيله أو "
                u"إيقافه."_s,
                u"Tap the subscriber's picture for their options: their place on the map, a direct call, a WhatsApp "
                u"chat, and switching them on or off."_s),
            step("debts.card", Icon::calendarToday, accent, false, u"الأشهر والديون"_s, u"Months and debts"_s,
                u"اضغط على البطاقة لتعرض الأشهر غير المسددة والديون الخاصة، وسدّد كلاً منها وحده بعلامة ✓. اضغط "
                u"مطولاً على دين خاص لتعديله أو حذفه."_s,
                u"Tap the card to show the unpaid months and special debts, and settle each one on its own with the "
                u"✓. Long-press a special debt to edit or delete it."_s),
            step("debts.actions", Icon::payments, debtsGreen(), false, u"التسديد"_s, u"Taking a payment"_s,
                u"دفعة جزئية بالمبلغ الذي تكتبه، أو الرصيد كله مرة واحدة. بعد التسديد تبقى بطاقة تراجع بضع ثوانٍ "
                u"لتصحيح أي خطأ."_s,
                u"A part payment of the amount you enter, or the whole balance at once. After paying, an undo card "
                u"stays up for a few seconds in case of a mistake."_s),
        };
    };
    return tour;
}

void installDebtsTours(QWidget* screen, AppController* controller)
{
    // The controller serves twice: for installScreenTours itself and for the loading condition
    // inside the first tour.
    installScreenTours(screen, controller, {debtsTour(controller), debtsCardTour()});
}

} // namespace orvex
