#pragma once

#include "app/debts/collectors.h"
#include "app/kit/page_frames.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QScrollArea;

namespace orvex {

class AppController;
struct ApiError;
class CollectionRequestTile;

// A collector's own collection requests with their status. A pending one can be cancelled while
// its window is open; the countdown runs on the server's clock (the offset of "server_time" to the
// device's clock at the answer), so a device clock that is off changes nothing.
class MyCollectionsScreen final : public PageFrame
{
    Q_OBJECT
public:
    explicit MyCollectionsScreen(AppController* controller, QWidget* parent = nullptr);

    QCoro::Task<> load(bool silent = false);
    QCoro::Task<> cancel(CollectionRequest request);
    qint64 remainingSeconds(const CollectionRequest& request) const;

    bool isLoading() const { return m_loading; }
    const std::optional<PendingCollections>& data() const { return m_data; }
    const std::optional<QString>& error() const { return m_error; }
    bool tickerRunning() const { return m_ticker.isActive(); }
    const QSet<QString>& cancellingIds() const { return m_cancelling; }
    QList<CollectionRequestTile*> tiles() const;
    // The countdown text of a request's tile; empty when it has no cancel row.
    QString countdownOf(const QString& id) const;
    QString emptyText() const;

    // The language the screen shows (the one it was opened in).
    const QString& language() const { return m_language; }

signals:
    void loaded();
    void ticked();

private:
    void startTicker();
    void tick();
    void rebuild();
    QWidget* listBody();
    // Ends the session on a 401; true then, and the screen says nothing more.
    bool expireIfUnauthorized(const ApiError& error);

    QPointer<AppController> m_controller;
    // The language the screen was opened in; replies that come later keep to it.
    QString m_language;
    std::optional<PendingCollections> m_data;
    qint64 m_offsetMs = 0;
    bool m_loading = true;
    std::optional<QString> m_error;
    QTimer m_ticker;
    QSet<QString> m_cancelling;
    QPointer<QWidget> m_view;
    QHash<QString, QPointer<QLabel>> m_countdowns;
};

} // namespace orvex
