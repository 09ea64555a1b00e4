#pragma once

#include "app/kit/icons.h"
#include "app/kit/page_frames.h"
#include "app/net/pending_operation.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <QCoro/QCoroTask>

namespace orvex {

class AppController;
class SessionRegistry;

// The icon, colour and label key of a queued operation's kind, as its area registered it.
struct PendingOperationKindStyle
{
    Icon icon;
    QColor color;
    const char* labelKey;
};
PendingOperationKindStyle pendingOperationKindStyle(const SessionRegistry& registry, const QString& kind);

// The card's second line: the label (else the user name), then "  •  " and the amount when one
// above 0 is known.
QString pendingOperationDetail(const PendingOperation& operation);
// The card's third line, always left to right: "dd/MM • hh:mm a  •  Attempts: n".
QString pendingOperationTimeLine(const PendingOperation& operation, const QString& language);

// One queued operation: its kind, "auto" or "manual", what and when, and "Send now" and "Delete".
class PendingOperationCard final : public QWidget
{
    Q_OBJECT
public:
    PendingOperationCard(const PendingOperation& operation, bool busy, const QString& language,
        AppController& controller, QWidget* parent = nullptr);
    QString operationId() const { return m_operationId; }
    QAbstractButton* sendButton() const { return m_send; }
    QAbstractButton* deleteButton() const { return m_delete; }

private:
    QString m_operationId;
    QAbstractButton* m_send = nullptr;
    QAbstractButton* m_delete = nullptr;
};

// The offline outbox of debt operations as the user sees it: every waiting operation with its
// attempts, "Sync all", and per operation "Send now" and "Delete".
class PendingOperationsScreen final : public PageFrame
{
    Q_OBJECT
public:
    explicit PendingOperationsScreen(AppController& controller, QWidget* parent = nullptr);
    QList<PendingOperationCard*> cards() const;
    QAbstractButton* syncAllButton() const { return m_syncAll; }

private:
    void follow();

    QPointer<AppController> m_controller;
    QPointer<QAbstractButton> m_syncAll;
    QString m_key;
};

// Deletes a queued operation after the user confirmed it.
QCoro::Task<> deletePendingOperation(QWidget* context, AppController& controller, QString operationId);

} // namespace orvex
