/*
 * Builds one EarthlinkLanguage from two callbacks that read and write the language code under
 * kElLanguageKey in the controller's store.
 */
#pragma once

#include "app/earthlink/el_language.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"

#include <QPointer>

namespace orvex {

// The panel screens' language of the run, over the preferences store.
inline const Provider<EarthlinkLanguage> earthlinkLanguageProvider{
    "earthlinkLanguageProvider", [](ProviderScope& scope) {
        // The callbacks can outlive the controller; once it is gone, reading gives no value and
        // writing does nothing.
        QPointer<AppController> controller(&scope.read(appStateProvider));
        return std::make_shared<EarthlinkLanguage>(
            [controller]() -> std::optional<QString> {
                return controller ? controller->store().text(QString::fromLatin1(kElLanguageKey)) : std::nullopt;
            },
            [controller](const QString& code) {
                if (controller)
                    controller->store().setText(QString::fromLatin1(kElLanguageKey), code);
            });
    }};

} // namespace orvex
