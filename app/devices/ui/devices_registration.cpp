#include "app/devices/ui/devices_registration.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/area_registry.h"
#include "app/session/app_state_provider.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvex {

void registerDevices(AreaRegistry& registry)
{
    TabEntry::AppBar bar;
    bar.title = [](ProviderScope& scope) -> QWidget* {
        auto* label = new QLabel(appText(scope.read(appStateProvider).state().displayLanguage(), "devices_monitor"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(appFont(16, 800));
        return label;
    };
    registry.addTab({.system = QString(kOwnSystem),
        .route = QString(routes::devicesTab),
        .icon = Icon::router,
        .labelKey = "devices_monitor",
        .placeholderArabic = u"مراقب الأجهزة"_s,
        .placeholderEnglish = u"Device monitor"_s,
        .position = 0,
        .shown = {},
        .badge = {},
        .appBar = bar});
}

} // namespace orvex
