#pragma once

// How every change to EarthLink ends on screen: a success toast and a refresh of the session and
// the debts, or the failure: its message, or, when EarthLink may have carried it out without
// answering, the "No answer" notice while the session is refreshed. Nothing is tried again here.

#include "app/earthlink/el_client.h"
#include "app/earthlink/el_sales_hooks.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace orvex {

// The session's refresh, then (when a debts sync is installed) the sync forced and the debts' reload.
QCoro::Task<> refreshAfterElChange(ElSalesHooks hooks);

// A refused deposit password is forgotten; an unknown outcome starts the refresh and shows the
// notice (`charged`: the wording that speaks of a possible charge); any other failure a toast.
// Nothing shows once `context` is gone.
QCoro::Task<> handleElFailure(QWidget* context, ElSalesHooks hooks, EarthlinkError error, bool charged = false);

// Runs the change; true on success (toast, refresh started), false on an EarthlinkError (handled).
QCoro::Task<bool> runElAction(
    QWidget* context, ElSalesHooks hooks, std::function<QCoro::Task<>()> action, QString successText);

// The "No answer from Earthlink" notice; completes when it closes.
QCoro::Task<> showElNoAnswerNotice(QWidget* context, bool charged);

// The notice's content.
class ElNoAnswerNotice final : public QWidget
{
    Q_OBJECT
public:
    ElNoAnswerNotice(bool charged, const QString& lang, QWidget* parent = nullptr);
    QString bodyText() const { return m_body; }
    QAbstractButton* okButton() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_body;
    QAbstractButton* m_ok;
};

} // namespace orvex
