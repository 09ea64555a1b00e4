#pragma once

#include "app/debts/collectors.h"
#include "app/kit/page_frames.h"

#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractButton;
class QScrollArea;

namespace orvex {

class AppController;
class CollectionRequestTile;
class CollectorTile;

// The manager's collectors: the requests waiting for his decision (confirm or reject), his
// collectors (each opens the editor) and the history of every request. Leaving after a decision
// went through reloads the debts, which the decision changed.
class CollectorsManagerScreen final : public PageFrame
{
    Q_OBJECT
public:
    enum Tab { pendingTab = 0, peopleTab = 1, historyTab = 2 };

    explicit CollectorsManagerScreen(AppController* controller, QWidget* parent = nullptr);
    ~CollectorsManagerScreen() override;

    QCoro::Task<> load();
    QCoro::Task<> decide(CollectionRequest request, QString action);
    QCoro::Task<> openEditor(Collector collector);
    void setTab(int tab);

    int tab() const { return m_tab; }
    bool isLoading() const { return m_loading; }
    const std::optional<PendingCollections>& pending() const { return m_pending; }
    const std::optional<PendingCollections>& history() const { return m_history; }
    const std::optional<CollectorsOverview>& overview() const { return m_overview; }
    const std::optional<QString>& error() const { return m_error; }
    const QSet<QString>& busyIds() const { return m_busyIds; }
    bool hasChanged() const { return m_changed; }
    // The three segments, in tab order.
    QList<QAbstractButton*> segments() const { return m_segments; }
    QList<CollectionRequestTile*> requestTiles() const;
    QList<CollectorTile*> collectorTiles() const;
    // The text of the body's empty or error view; empty while a list shows.
    QString emptyText() const;

    // The language the screen shows (the one it was opened in).
    const QString& language() const { return m_language; }

signals:
    // Each load's end (tests and pictures follow the screen through it).
    void loaded();

private:
    void rebuild();
    QWidget* tabBody();

    QPointer<AppController> m_controller;
    // The language the screen was opened in; replies that come later keep to it.
    QString m_language;
    QList<QAbstractButton*> m_segments;
    QWidget* m_host;
    QPointer<QScrollArea> m_view;
    int m_tab = pendingTab;
    std::optional<PendingCollections> m_pending;
    std::optional<PendingCollections> m_history;
    std::optional<CollectorsOverview> m_overview;
    std::optional<QString> m_error;
    bool m_loading = true;
    QSet<QString> m_busyIds;
    bool m_changed = false;
};

} // namespace orvex
