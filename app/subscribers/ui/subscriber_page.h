#pragma once

#include "app/kit/icons.h"
#include "app/net/session_user.h"
#include "app/subscribers/subscriber_actions.h"
#include "app/subscribers/subscribers_api.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QProgressBar;
class QVBoxLayout;

namespace orvex {

// A rounded card of action rows with thin dividers; draws nothing without rows.
class SubscriberActionGroup final : public QWidget
{
    Q_OBJECT
public:
    explicit SubscriberActionGroup(QWidget* parent = nullptr);
    // A row without a handler is grey and inert.
    QWidget* addButton(Icon icon, const QColor& color, const QString& label, std::function<void()> handler);
    int buttonCount() const { return m_count; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_rows;
    int m_count = 0;
};

// The action sheet of one subscriber: who he is and in which state, and the actions his state and
// the signed-in user's permissions allow. Every finished action closes the sheet with a result.
class SubscriberPage final : public QWidget
{
    Q_OBJECT
public:
    SubscriberPage(QString routerId, Subscriber subscriber, SubscriberPermissions can,
        std::shared_ptr<BackendClient> client, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    bool hasChanged() const { return m_changed; }
    QString liveAddress() const { return m_liveAddress; }
    // The labels of the offered actions, group by group, as shown.
    QList<QStringList> shownLabels() const;

    // Sends one action; the sheet closes with its result. After every state change except a
    // disconnect the subscriber's expiry reminder is withdrawn (`ExpiryReminders`).
    QCoro::Task<> runAction(QString action, QString successText, QString profile = {}, int days = 0);

signals:
    void busyChanged(bool busy);
    // The result the sheet closes with.
    void finished(const orvex::SubscriberActionResult& result);

private:
    void rebuild();
    void setBusy(bool busy);
    void close(const SubscriberActionResult& result);
    SubscriberActionResult closeResult(bool forceDone = false) const;
    QCoro::Task<> fetchLiveAddress();
    QCoro::Task<> pickProfileAndRun(bool renew);
    QCoro::Task<> changeProfileTo(QString profile);
    QCoro::Task<> confirmAndRun(int which);
    QCoro::Task<> openEdit();
    QCoro::Task<> openLink(QUrl url, bool closeAfter, bool reportFailure);
    void handle(SubscriberAction action);

    QString m_routerId;
    Subscriber m_subscriber;
    SubscriberPermissions m_can;
    SubscribersApi m_api;
    bool m_busy = false;
    bool m_changed = false;
    bool m_closed = false;
    QString m_liveAddress;
    QProgressBar* m_progress = nullptr;
    QWidget* m_actions = nullptr;
    QList<SubscriberActionGroup*> m_groups;
};

// The permissions of the page for a signed-in user.
SubscriberPermissions subscriberPermissionsOf(const std::optional<SessionUser>& user);

// Opens the page as a modal bottom sheet; none when the user dismisses it.
QCoro::Task<std::optional<SubscriberActionResult>> openSubscriberPage(QWidget* context, QString routerId,
    Subscriber subscriber, SubscriberPermissions can, std::shared_ptr<BackendClient> client);

} // namespace orvex

Q_DECLARE_METATYPE(orvex::SubscriberActionResult)
