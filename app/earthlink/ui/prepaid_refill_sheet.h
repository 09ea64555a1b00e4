#pragma once

// The refill of a subscriber with a prepaid card: the card typed or pasted, checked with EarthLink,
// then used. Outside taps do not close it.

#include "app/earthlink/el_prepaid_refill.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QAbstractButton;
class QLabel;

namespace orvex {

class DecoratedTextField;
class EarthlinkSessionPart;
class GradientButton;

class PrepaidRefillSheet final : public QWidget
{
    Q_OBJECT
public:
    PrepaidRefillSheet(EarthlinkSessionPart* part, const ElSubscriber& subscriber, QWidget* parent = nullptr);

    PrepaidRefill* refill() const { return m_refill; }
    DecoratedTextField* cardField() const { return m_card; }
    QAbstractButton* pasteButton() const { return m_paste; }
    GradientButton* mainButton() const { return m_main; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    QLabel* resultBox() const { return m_result; }
    QLabel* errorLine() const { return m_error; }

    // The main button: the check before a card was taken, the refill after.
    QCoro::Task<> runMain();
    void paste();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text(const QString& arabic, const QString& english) const;
    void sync();

    QPointer<EarthlinkSessionPart> m_part;
    QString m_lang;
    PrepaidRefill* m_refill;
    DecoratedTextField* m_card;
    QAbstractButton* m_paste;
    QLabel* m_result;
    QLabel* m_error;
    QAbstractButton* m_cancel;
    GradientButton* m_main;
};

// Shows the sheet as a dialog; true when the subscriber was refilled. A refill without an answer
// closes it with false and shows the "No answer" notice that speaks of a charge.
QCoro::Task<bool> showPrepaidRefillSheet(QWidget* context, EarthlinkSessionPart* part, ElSubscriber subscriber);

} // namespace orvex
