/*
 * Holds the fixed content with which the app presents its management systems, in Arabic and
 * English side by side. One table, built once and handed out by reference, carries the short
 * presentation: names, taglines, logo and colours. The longer explanation texts are assembled
 * afresh on each request, by one builder function per system that the switch at the end selects.
 * The two lookups treat an unmatched system differently: the table lookup falls back to the first
 * entry, while the explanation lookup returns nothing. A system therefore needs both a table entry
 * and a switch case to be fully presented.
 */
#include "app/shell/system_entries.h"

#include "app/base/deployment.h"
#include "app/base/texts.h"

using namespace Qt::StringLiterals;

namespace orvex {

// The language is chosen at each call rather than stored in the entry, so the shared table never
// has to be rebuilt for another language. A caller that keeps the returned string keeps the
// language of that moment.
QString SystemEntry::name() const
{
    return pickByLanguage(nameAr, nameEn);
}

QString SystemEntry::tagline() const
{
    // The Arabic text is passed first, as in name(); swapped arguments would still compile, since
    // both are plain strings.
    return pickByLanguage(taglineAr, taglineEn);
}

const QList<SystemEntry>& systemEntries()
{
    // Built on the first call and kept until the program ends, so references to the list and its
    // entries stay valid. The values are matched to the members of SystemEntry by position:
    // reordering the struct's strings would compile and silently show the wrong text. A colour
    // such as 0x43B649 reads as red 0x43, green 0xB6, blue 0x49, and QColor makes it opaque. The
    // order of the entries matters twice: it is the order of display, and the first one is the
    // fallback of systemEntryFor().
    static const QList<SystemEntry> entries = {
        SystemEntry{
            ManagementSystem::orvex,
            u"إدارة Orvex"_s,
            u"Orvex management"_s,
            u":/assets/images/systems/orvex.png"_s,
            QColor(0x43B649),
            u"لأصحاب سيرفرات المايكروتك"_s,
            u"For MikroTik server owners"_s,
            false,
            0.13,
            {{0.0, QColor(36, 36, 36)}, {0.6, QColor(10, 10, 10)}, {1.0, QColor(0, 0, 0)}},
        },
        SystemEntry{
            ManagementSystem::earthlink,
            u"إدارة إيرثلنك"_s,
            u"Earthlink management"_s,
            u":/assets/images/systems/earthlink.png"_s,
            QColor(0x3FA9E5),
            u"لوكلاء إيرثلنك"_s,
            u"For Earthlink resellers"_s,
            true,
            0,
            {},
        },
        SystemEntry{
            ManagementSystem::sas4,
            u"إدارة SAS4"_s,
            u"SAS4 management"_s,
            u":/assets/images/systems/sas.png"_s,
            QColor(0xFF7A45),
            u"لوكلاء لوحات ساس"_s,
            u"For SAS panel resellers"_s,
            false,
            0.1,
            {},
        },
    };
    return entries;
}

// Walks the table in order and returns a reference into it, so the result is not a copy and may be
// held for as long as the program runs.
const SystemEntry& systemEntryFor(ManagementSystem system)
{
    for (const SystemEntry& entry : systemEntries())
        if (entry.system == system)
            return entry;
    // Reached only when no entry matches; the caller then gets the first entry, with its name,
    // logo and accent, and no sign that the lookup missed. The table must not be empty, because
    // constFirst() requires an element.
    return systemEntries().constFirst();
}

namespace {

// EarthLink and SAS4 describe their subscriber list with the same words.
SystemFeature subscribersOnOneScreen()
{
    // The four strings fill SystemFeature by position: Arabic title, English title, Arabic body,
    // English body. A change here shows in both explanations that include it.
    return {u"مشتركوك في شاشة واحدة"_s, u"All your subscribers on one screen"_s,
        u"المتصلون والمنتهون وقريبو الانتهاء، مع بحث سريع."_s,
        u"Who is online, expired or expiring soon, with quick search."_s};
}

SystemExplanationText ownSystemExplanation()
{
    SystemExplanationText t;
    t.introAr
        = u"نظام إدارة يعمل من داخل سيرفر المايكروتك نفسه: لا سيرفر خارجي ولا راديوس بينك وبين مشتركيك، فيبقى مشتركوك متصلين حتى لو توقف أي سيرفر."_s;
    t.introEn
        = u"A management system that runs inside your MikroTik server itself: no outside server and no RADIUS between you and your subscribers, so they stay connected even if any server goes down."_s;
    t.features = {
        {u"تقنية جديدة لتوزيع الباند"_s, u"A new way to share bandwidth"_s,
            u"توزيع السرعات حسب باقاتك من المايكروتك مباشرة."_s,
            u"Speeds shared out by your plans, right from the MikroTik."_s},
        {u"يُثبَّت مباشرة على المايكروتك"_s, u"Installed right on your MikroTik"_s,
            u"معلومات مشتركيك كلها في المايكروتك الخاص بك."_s,
            u"All your subscribers' details live on your own MikroTik."_s},
        {u"بدون راديوس أو سيرفر خارجي"_s, u"No RADIUS, no outside server"_s,
            u"المايكروتك يتحقق من المشتركين بنفسه، فلا سيرفر وسيط يتعطل ويقطع الخدمة كما في أنظمة الراديوس."_s,
            u"The MikroTik checks subscribers itself: no middle server to fail and cut the service, as with RADIUS."_s},
        {u"عدد مشتركين غير محدود"_s, u"Unlimited subscribers"_s, u"أضف ما تشاء من المشتركين بسعر اشتراك ثابت."_s,
            u"Add as many subscribers as you like at one fixed price."_s},
        {u"إدارة من أي مكان بدون VPN"_s, u"Manage from anywhere, no VPN"_s,
            u"تحكّم بأجهزتك وأجهزة مشتركيك من أي مكان بالعالم."_s,
            u"Control your devices and your subscribers' from anywhere in the world."_s},
        {u"مراقب أجهزة البث واللنكات والسويجات"_s, u"Monitor for sectors, links and switches"_s,
            u"حالة الأجهزة لحظياً مع إشعار عند الانقطاع والعودة."_s,
            u"Live device states, with a notification when one goes down or comes back."_s},
    };
    // Trimming turns an address made only of spaces into an empty string, which means no site
    // link; " a.b " would become "a.b". The setting is read anew each time the explanation is
    // built.
    t.siteAddress = deploymentSettings().siteAddress.trimmed();
    return t;
}

SystemExplanationText earthlinkExplanation()
{
    SystemExplanationText t;
    t.introAr = u"إدارة حسابك كوكيل في إيرثلنك من تطبيق واحد سريع، دون فتح لوحة إيرثلنك في المتصفح."_s;
    t.introEn
        = u"Run your Earthlink reseller account from one fast app, as easily as Orvex, without opening the Earthlink panel in a browser."_s;
    // The features are listed in the order written here, with the shared one first. siteAddress is
    // left untouched, so it stays empty and this explanation carries no link.
    t.features = {
        subscribersOnOneScreen(),
        {u"تفعيل وتجديد بلمسة"_s, u"Activate and renew in a tap"_s,
            u"فعّل اشتراك المشترك أو جدّده مباشرة من حسابك في إيرثلنك."_s,
            u"Activate or renew a subscriber straight from your Earthlink account."_s},
        {u"نظام ديون احترافي خاص بنا"_s, u"Our own professional debts system"_s,
            u"دفتر ديون لكل مشترك يُبنى من التفعيلات تلقائياً، تضيف فيه اللوكيشن والتخفيضات، مع جرد تلقائي والتسديد والمحصّلين."_s,
            u"A debts book per subscriber built from the activations by itself, where you add locations and discounts, with automatic stocktaking, payments and collectors."_s},
        {u"رسائل واتساب تلقائية"_s, u"Automatic WhatsApp messages"_s,
            u"رسالة للمشترك عند التفعيل، وتذكير قبل انتهاء اشتراكه."_s,
            u"A message to the subscriber on activation, and a reminder before the subscription ends."_s},
        {u"مراقب أجهزة البث واللنكات والسويجات"_s, u"Monitor for sectors, links and switches"_s,
            u"عبر نفق آمن لحسابك، مع إشعار عند الانقطاع والعودة."_s,
            u"Through your account's own secure tunnel, with a notification when one goes down or comes back."_s},
        {u"كشف الحساب والتقارير"_s, u"Statement and reports"_s,
            u"رصيدك وحركاتك وتقارير التفعيلات، وتذاكر الدعم مع إيرثلنك."_s,
            u"Your balance, transactions and activation reports, and support tickets with Earthlink."_s},
        {u"حسابك في أمان"_s, u"Your account stays safe"_s, u"كلمة مرورك تبقى على هاتفك ولا تُرسل إلى سيرفراتنا."_s,
            u"Your Earthlink password stays on your phone and is never sent to our servers."_s},
    };
    return t;
}

SystemExplanationText sas4Explanation()
{
    SystemExplanationText t;
    t.introAr = u"إدارة حسابك كوكيل في لوحة ساس (SAS4) التابعة لشركتك من تطبيق واحد سريع، دون فتح اللوحة في المتصفح."_s;
    t.introEn
        = u"Run your reseller account on your company's SAS4 panel from one fast app, without opening the panel in a browser."_s;
    // Here the shared feature comes second, after the choice of company. As siteAddress is not
    // set, this explanation has no site link either.
    t.features = {
        {u"شركتك من القائمة"_s, u"Your company from the list"_s,
            u"اختر شركتك وادخل بحساب الوكيل نفسه الذي تستخدمه في لوحتها، أو اكتب عنوان اللوحة إن لم تكن في القائمة."_s,
            u"Pick your company and sign in with the reseller account you use on its panel, or type the panel's address if it is not listed."_s},
        subscribersOnOneScreen(),
        {u"إضافة وتفعيل وتمديد"_s, u"Add, activate and extend"_s,
            u"أضف مشتركاً بنموذج لوحتك نفسها، وفعّل اشتراكه من رصيدك أو ببطاقة، أو مدّده بلمسة."_s,
            u"Add a subscriber with your panel's own form, activate them from your balance or with a card, or extend them in a tap."_s},
        {u"نظام ديون احترافي خاص بنا"_s, u"Our own professional debts system"_s,
            u"دفتر ديون لكل مشترك يُبنى من التفعيلات تلقائياً، مع الجرد والتسديد والمحصّلين."_s,
            u"A debts book per subscriber built from the activations by itself, with stocktaking, payments and collectors."_s},
        {u"رسائل واتساب"_s, u"WhatsApp messages"_s, u"إيصال للمشترك بعد كل دفعة، وتذكير للمدينين، بقوالبك أنت."_s,
            u"A receipt to the subscriber after each payment, and reminders to debtors, in your own words."_s},
        // The left-to-right mark keeps ".ovpn" whole inside the Arabic sentence.
        {u"مراقب أجهزة البث واللنكات والسويجات"_s, u"Monitor for sectors, links and switches"_s,
            u"عبر VPN شركتك نفسه (ملف \u200E.ovpn)، مع إشعار عند الانقطاع والعودة."_s,
            u"Through your company's own VPN (its .ovpn profile), with a notification when one goes down or comes back."_s},
    };
    return t;
}

} // namespace

std::optional<SystemExplanationText> systemExplanations(ManagementSystem system)
{
    // There is no default label, so a compiler with switch warnings enabled can point out an enum
    // value added without a case.
    switch (system) {
    case ManagementSystem::orvex:
        return ownSystemExplanation();
    case ManagementSystem::earthlink:
        return earthlinkExplanation();
    case ManagementSystem::sas4:
        return sas4Explanation();
    }
    // Taken for a value that matches no case. Callers must check the optional before reading it,
    // even though each system named above yields a text.
    return std::nullopt;
}

} // namespace orvex
