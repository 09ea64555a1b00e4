#pragma once

// The store review's demo start, provided by the demo area: the sign-in screen asks it before it
// signs in, and starts the demo session in place of a sign-in when the typed pair is the review's.

#include <QString>

#include <QCoro/QCoroTask>

namespace orvex {

class EarthlinkSession;

class EarthlinkDemoStart
{
public:
    static constexpr const char* kServiceName = "EarthlinkDemoStart";
    virtual ~EarthlinkDemoStart() = default;
    // `appUsername`: the signed-in Orvex user's name; the other two as typed.
    virtual bool isReviewDemoSignIn(
        const QString& appUsername, const QString& username, const QString& password) const = 0;
    virtual QCoro::Task<> start(EarthlinkSession& session) = 0;
};

} // namespace orvex
