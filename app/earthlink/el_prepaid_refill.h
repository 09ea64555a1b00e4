#pragma once

// A subscriber refilled with a prepaid card instead of the reseller's balance: the card is checked
// with EarthLink first, its plan and status shown, then used for the refill.

#include "app/base/json.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_records.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

// The card field's text without any white space (nothing else is taken out).
QString cleanCardNumber(const QString& typed);
// The number under each of the six keys EarthLink may read it from.
JsonObject prepaidCardFields(const QString& number);

// Completes when EarthLink takes the card; its refusal is the thrown EarthlinkError.
QCoro::Task<> validateCard(std::shared_ptr<EarthlinkClient> client, QString number);
// The card's information; none when the answer is no object.
QCoro::Task<std::optional<JsonObject>> fetchCardInfo(std::shared_ptr<EarthlinkClient> client, QString number);
QCoro::Task<> refillWithPrepaidCard(std::shared_ptr<EarthlinkClient> client, QString username, QString number);

// The refill sheet's state while it is open.
class PrepaidRefill final : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { done, failed, unknown };

    PrepaidRefill(ElSubscriber subscriber, std::function<std::shared_ptr<EarthlinkClient>()> client, QString lang,
        QObject* parent = nullptr);

    const ElSubscriber& subscriber() const { return m_subscriber; }
    QString card() const { return m_card; }
    // Any change of the number undoes the check.
    void setCard(const QString& text);
    // A pasted text, trimmed, replaces the number unless it is empty.
    bool paste(const QString& clipboardText);
    bool busy() const { return m_busy; }
    bool checked() const { return m_checked; }
    const QString& result() const { return m_result; }
    const QString& error() const { return m_error; }
    const std::optional<EarthlinkError>& lastFailure() const { return m_lastFailure; }

    QCoro::Task<> check();
    // The refused refill keeps the card checked, so it can be tried again.
    QCoro::Task<Outcome> refill();

signals:
    void changed();
    // The number now in the field (typed or pasted elsewhere than the field).
    void cardReplaced(const QString& card);

private:
    QString text(const QString& arabic, const QString& english) const;

    ElSubscriber m_subscriber;
    std::function<std::shared_ptr<EarthlinkClient>()> m_client;
    QString m_lang;
    QString m_card;
    bool m_busy = false;
    bool m_checked = false;
    QString m_result;
    QString m_error;
    std::optional<EarthlinkError> m_lastFailure;
};

} // namespace orvex
