// Gallery pages of the page frames, the collapsible section card, the error retry view and the
// grouped rows of the monitored devices.

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/boxed_field.h"
#include "app/kit/error_retry_view.h"
#include "app/kit/gradient_button.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/icon_button.h"
#include "app/kit/page_frames.h"
#include "tests/gallery/gallery.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;

namespace {

// Lays out fixed sample content in the page frames, with no session or server behind it. Most
// builders get a body widget and its layout from column(), fill the layout from the top, and hand
// the body to a frame that becomes the page; the error page gives its view to the frame directly.
// Texts and colours are picked while a page is being built, so language and theme must be set
// before a builder is called.
QLabel* text(const QString& s, qreal size, int weight, const QColor& color)
{
    auto* l = new QLabel(s);
    // Keeps Qt from guessing the format, so a text that looks like markup is shown as written.
    l->setTextFormat(Qt::PlainText);
    l->setFont(appFont(size, weight));
    l->setWordWrap(true);
    // palette() returns a copy, so the changed colour takes effect only once the palette is set
    // back.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QWidget* column(QVBoxLayout*& layout, int margin = 16)
{
    auto* body = new QWidget;
    // Handed back through the reference, replacing whatever the caller's pointer held, so callers
    // can start from nullptr. The body owns the layout, and the caller must give the body a
    // parent.
    layout = new QVBoxLayout(body);
    // The top stays at 8 whatever the margin: the default gives 16, 8, 16, 16 for left, top, right
    // and bottom.
    layout->setContentsMargins(margin, 8, margin, margin);
    layout->setSpacing(12);
    return body;
}

QWidget* sectionsPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* body = column(l);
    auto* account = new CollapsibleSectionCard(Icon::person, QColor(0x8B5CF6), tr2("الحساب", "Account"),
        tr2("اسم المستخدم وكلمة المرور", "Username and password"));
    account->setChildren({new LabeledTextField(tr2("يوزر المستخدم", "Username"), {}, Icon::person),
        new LabeledTextField(tr2("كلمة المرور", "Password"), {}, Icon::lock)});
    l->addWidget(account);
    auto* plan = new CollapsibleSectionCard(Icon::wifi, QColor(0x22C55E), tr2("الباقة والانتهاء", "Plan and expiry"),
        tr2("اختر باقة المشترك وتاريخ انتهاء الاشتراك، ويمكنك تغييرها لاحقاً من صفحة المشترك",
            "Choose the subscriber's plan and expiry date; you can change both later from the subscriber's page"));
    // Nothing clicks the header during a gallery run, so this card is drawn in the state it starts
    // in. The handler matters only when the page is used by hand.
    plan->setOnToggle([plan] { plan->setExpanded(!plan->isExpanded()); });
    plan->setChildren({text(QStringLiteral("…"), 13, 500, appColors().text)});
    l->addWidget(plan);
    auto* location = new CollapsibleSectionCard(Icon::locationOn, QColor(0xF59E0B), tr2("الموقع", "Location"),
        tr2("إحداثيات منزل المشترك", "Coordinates of the subscriber's home"));
    location->setOnToggle([location] { location->setExpanded(!location->isExpanded()); });
    // Opened from code, so the picture shows a card with its content next to one that was left
    // alone.
    location->setExpanded(true);
    auto* pick = new IconButton(Icon::myLocation, 20);
    pick->setColor(QColor(0xF59E0B));
    location->setTrailing(pick);
    location->setChildren({text(QStringLiteral("33.3128, 44.3615"), 14, 700, appColors().text)});
    l->addWidget(location);
    // Takes up the spare height, so the cards stay together at the top and do not spread over the
    // page.
    l->addStretch(1);
    auto* page = new ProgressPageFrame(
        tr2("مشترك جديد", "New subscriber"), body, new GradientButton(tr2("إضافة المشترك", "Add subscriber")));
    // Left on for good: the picture is meant to show the frame while it is busy.
    page->setBusy(true);
    return page;
}

QWidget* errorPage()
{
    auto* view = new ErrorRetryView(tr2("تعذّر الاتصال بالراوتر. تحقق من عنوانه ومن أن خدمة API مفعّلة ثم أعد المحاولة.",
                                        "Could not reach the router. Check its address and that the API service is "
                                        "enabled, then try again."),
        [] {});
    auto* refresh = new IconButton(Icon::refresh, 22);
    return new TitledFormPage(tr2("فحص إعدادات الراوتر", "Router settings check"), view, {refresh});
}

QWidget* rowsPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* body = column(l);
    // Replaces the 12 set by column(), so that the rows of a group touch and read as one block.
    // The headings bring their own gaps through their margins.
    l->setSpacing(0);
    // In order: Arabic name, English name, address, type, watched, busy. The third device has both
    // flags on, so one row shows them together.
    const QList<std::tuple<const char*, const char*, const char*, const char*, bool, bool>> devices{
        {"برج الشمال", "North tower", "10.20.0.1", "mikrotik", true, false},
        {"سكتر الجسر", "Bridge sector", "10.20.0.14", "ubnt", false, false},
        {"رابط الحي الصناعي", "Industrial link", "10.20.0.33", "mimosa", true, true},
        {"سويچ المكتب", "Office switch", "10.20.0.2", "cisco", true, false}};
    // Captures the layout by reference, which is fine because it is called only while this
    // function runs.
    auto heading = [&](const QString& s) {
        auto* h = text(s, 13, 800, appColors().secondaryText);
        h->setContentsMargins(6, 12, 6, 8);
        l->addWidget(h);
    };
    heading(tr2("الأبراج والسكترات", "Towers and sectors"));
    for (int i = 0; i < devices.size(); ++i) {
        const auto& [ar, en, ip, type, watched, busy] = devices.at(i);
        auto* row = new MonitoredDeviceRow;
        row->setDevice(tr2(ar, en), QString::fromUtf8(ip), QString::fromUtf8(type), watched);
        row->setBusy(busy);
        // The flags mark the first and last row of the group. With four devices, row 0 gets true
        // and false, rows 1 and 2 get false twice, and row 3 gets false and true.
        l->addWidget(new GroupedRowFrame(i == 0, i == devices.size() - 1, row));
    }
    heading(tr2("السويچات", "Switches"));
    auto* only = new MonitoredDeviceRow;
    only->setDevice(
        tr2("سويچ البرج الرئيسي", "Main tower switch"), QStringLiteral("10.20.1.1"), QStringLiteral("tplink"), false);
    // A group of one is first and last at once, so both flags are true.
    l->addWidget(new GroupedRowFrame(true, true, only));
    l->addStretch(1);
    return new TitledFormPage(tr2("مراقبة الأجهزة", "Monitored devices"), body);
}

QWidget* agentPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* body = column(l);
    l->addWidget(text(
        tr2("لوحة أدوات الوكيل تظهر هنا.", "The agent tools panel shows here."), 14, 600, appColors().secondaryText));
    l->addStretch(1);
    return new AgentToolsPage(body);
}

// The sizes are width and height. A height above zero is used as it stands, so content that grows
// past it is not given more room.
GalleryRegistrar sections{{QStringLiteral("collapsible-section"), sectionsPage, {420, 700}}};
GalleryRegistrar error{{QStringLiteral("error-retry"), errorPage, {420, 520}}};
GalleryRegistrar rows{{QStringLiteral("grouped-rows"), rowsPage, {420, 560}}};
GalleryRegistrar agent{{QStringLiteral("agent-tools-page"), agentPage, {420, 240}}};

} // namespace
