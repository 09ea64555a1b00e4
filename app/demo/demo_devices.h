#pragma once

// The device monitor's sample data over the sample world's network: the device list, live
// statuses that move with the clock, history, the network's health and the sector tool's answers.

#include "app/base/json.h"
#include "app/demo/demo_request.h"

#include <QDateTime>
#include <QList>

#include <utility>

namespace orvex {

class DemoEarthlinkState;
struct DemoDevice;
struct DemoSubscriber;

// "50.0 Mb/s", "512.0 Kb/s", "2.0 Gb/s".
QString demoRate(double mbps);
// "2d 5h", "5h 7m", "7m"; empty under a minute.
QString demoUptimeText(qint64 seconds);
// RouterOS form: "3w2d4h5m", "0h7m".
QString demoRouterOsUptime(qint64 seconds);
// Download and upload in Mbps at `at`, within [0.35, 1.25] of the base.
std::pair<double, double> demoTraffic(const DemoDevice& device, const QDateTime& at);
// The online subscribers on the sector, strongest signal first.
QList<const DemoSubscriber*> sectorSubscribers(const DemoEarthlinkState& world, const DemoDevice& device);

JsonObject demoDeviceRecord(const DemoDevice& device);
// Draws the latency's and the signal's jitter from the shared generator.
JsonObject demoDeviceStatus(
    const DemoEarthlinkState& world, const DemoDevice& device, const QDateTime& now, bool details = false);
JsonObject demoDevices(const DemoEarthlinkState& world, const QDateTime& now);
JsonObject demoDeviceHistory(const DemoDevice& device, const QDateTime& now);
JsonObject demoNetworkHealth(const DemoEarthlinkState& world, const QDateTime& now);
JsonObject demoSectorFix(const DemoFields& fields, const QDateTime& now);
// Every whole number above 0 named "at", "now" or "…_at" moved by `seconds`.
JsonValue shiftFixtureTimes(const JsonValue& value, qint64 seconds, std::string_view name = {});

} // namespace orvex
