#pragma once

// The store-review demo: who may switch it on, the simulated delay of its answers, their two
// envelopes and its lines in the debug log. The flag itself is the session's
// (`ClientContext::demoMode`), set and cleared by the EarthLink session.

#include "app/base/json.h"
#include "app/demo/demo_random.h"
#include "app/demo/demo_request.h"

#include <QString>

#include <optional>

namespace orvex {

struct DeploymentSettings;

// Stored as "el_token_v1" and used as the panel token while the demo runs; never sent anywhere.
const QString& demoSentinelToken();

// The backend user name (trimmed, any case) is one of the deployment's review users.
bool isReviewBackendUser(const QString& backendUserName, const DeploymentSettings& settings);
bool isReviewBackendUser(const QString& backendUserName);
// The typed EarthLink pair is the review pair and the backend user a review user. Off (false for
// everyone) while the deployment names no review user or pair.
bool isReviewDemoSignIn(const QString& typedUser, const QString& typedPassword, const QString& backendUserName,
    const DeploymentSettings& settings);
bool isReviewDemoSignIn(const QString& typedUser, const QString& typedPassword, const QString& backendUserName);

// The one generator of the delays and the device statuses' jitter, seeded 7 at its first use.
DemoRandom& demoRandom();

// Whole milliseconds of simulated delay for a request path; only the last rule draws.
int demoLatencyMs(const QString& path);

// {"status": "success", "message", "data"}
JsonObject demoEnvelope(JsonValue data, const QString& message = {});
// {"value", "isSuccessful": true, "responseMessage": null, "error": null, "statusCode": 200};
// with a total, "value" is {"itemsList": data, "totalCount": total}.
JsonObject demoEarthlinkEnvelope(JsonValue data, std::optional<qint64> total = std::nullopt);

// "[PROMO] miss <METHOD> <path> <field names>": names only, never a value.
QString demoMissLine(const DemoRequest& request);
void logDemoMiss(const DemoRequest& request);

} // namespace orvex
