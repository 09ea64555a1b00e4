#pragma once

// The program's root as the screens' tests hold it: a phone-sized window filled by a navigator,
// registered as the root navigator, under the overlay host.

#include "app/kit/app_navigator.h"
#include "app/kit/overlay_host.h"

#include <QVBoxLayout>
#include <QWidget>

namespace orvex::test {

// The test clears the root navigator (setRootNavigator(nullptr)) before the root goes.
inline AppNavigator* fillRootWithNavigator(QWidget& root, int height = 860)
{
    root.resize(430, height);
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new AppNavigator(&root);
    layout->addWidget(navigator);
    setRootNavigator(navigator);
    OverlayHost::install(&root);
    return navigator;
}

} // namespace orvex::test
