#pragma once

#include "app/platform/host_api.h"

#include <QStringList>

#include <functional>

class QObject;
class QWidget;

namespace orvex {

// The application's side of the host API: what the entry received, for the parts of start-up that
// run later. Without a host (tests) every call is a no-op.
void setHostApi(const OrvexHostApi* api);

// The program's arguments as the host handed them over (UTF-8 decoded).
QStringList hostArguments();

// Hands the root widget to the host as the window's content.
void setHostContent(QWidget* root);

// Releases the splash: the host shows the window. Only the first call counts.
void removeSplash();

// Runs `run` from the event loop once the splash is gone, so that work the first screen does not
// show waits for its frame; at the next turn of the loop when there is no host (tests) or the
// splash is already gone. Dropped when `context` is destroyed first.
void afterSplash(QObject* context, std::function<void()> run);

} // namespace orvex
