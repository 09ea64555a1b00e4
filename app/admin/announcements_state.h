#pragma once

#include "app/admin/admin_announcement.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class BackendClient;

// The items of a page under the two filters ("all" lets every one through), in reply order.
QList<AdminAnnouncementItem> visibleAnnouncements(
    const QList<AdminAnnouncementItem>& items, const QString& statusFilter, const QString& systemFilter);

// The entries of a card's menu for a status, in order: "edit", "resume" (paused or ended),
// "pause" and "end" (live or scheduled), "push" (live), "duplicate", "delete".
QStringList announcementMenuActions(const QString& status);

// The message a preview of at most `maxLines` lines shows: the first lines, cut to 220 characters,
// with "…" after it when anything was left out.
QString announcementPreviewMessage(const QString& message, std::optional<int> maxLines);

// The message with the selection wrapped (an empty selection takes the placeholder; a negative
// offset stands for the end of the text) and the inner text selected afterwards.
struct WrappedText
{
    QString text;
    qsizetype selectionStart = 0;
    qsizetype selectionEnd = 0;
    bool operator==(const WrappedText&) const = default;
};
WrappedText wrapSelection(const QString& text, qsizetype start, qsizetype end, const QString& prefix,
    const QString& suffix, const QString& placeholder);

// Whether a manager uses one of the chosen systems.
bool usesChosenSystem(const AnnouncementTarget& manager, const QStringList& systems);
// The recipients picker's rows: those the search (trimmed, any case, over "name username") keeps,
// ranked picked-before first, then by use of a chosen system; the received order within a rank.
QList<AnnouncementTarget> pickerRows(const QList<AnnouncementTarget>& managers, const QSet<QString>& pickedAtOpening,
    const QStringList& systems, const QString& search);

// The staff's centre without its widgets: the last page, the filters and the loads. Loads may
// overlap (a pull during an action's reload): only the newest one's answer is taken.
class AnnouncementsCentreState final : public QObject
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    explicit AnnouncementsCentreState(ClientSource clients, QObject* parent = nullptr);

    QCoro::Task<> load();
    void setStatusFilter(const QString& status);
    void setSystemFilter(const QString& system);

    bool loading() const { return m_loading; }
    const QString& error() const { return m_error; }
    const std::optional<AdminAnnouncementsPage>& page() const { return m_page; }
    const QString& statusFilter() const { return m_statusFilter; }
    const QString& systemFilter() const { return m_systemFilter; }
    const ClientSource& clients() const { return m_clients; }
    QList<AdminAnnouncementItem> visibleItems() const;
    // The number a status chip shows: every item for "all", else the page's count (0 when absent).
    qint64 chipCount(const QString& status) const;

signals:
    void changed();

private:
    ClientSource m_clients;
    std::optional<AdminAnnouncementsPage> m_page;
    bool m_loading = true;
    QString m_error;
    QString m_statusFilter = QStringLiteral("all");
    QString m_systemFilter = QStringLiteral("all");
    quint64 m_generation = 0;
};

// The editor without its widgets: what the staff chose, the reach count of that targeting and the
// managers to pick from. The count is asked 300 ms after the last change; an answer for a
// targeting older than the newest request is dropped.
class AnnouncementEditorState final : public QObject
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    AnnouncementEditorState(ClientSource clients, std::optional<AdminAnnouncementItem> item, QObject* parent = nullptr);

    bool editing() const { return m_item.has_value(); }
    const std::optional<AdminAnnouncementItem>& item() const { return m_item; }

    QString title;
    QString message;
    QString type = QStringLiteral("info");
    QStringList systems;
    QString audience = QStringLiteral("all");
    QSet<QString> pickedIds;
    std::optional<QDateTime> start;
    int endPreset = 0;
    std::optional<QDateTime> end;
    bool pinned = false;
    bool dismissible = true;
    bool push = true;
    bool repush = false;

    void toggleSystem(const QString& key);
    // "Clear" when all three are chosen, else "All".
    bool allSystemsChosen() const;
    void toggleAllSystems();
    void setType(const QString& key);
    void setAudience(const QString& key);
    void setPicked(const QSet<QString>& ids);
    // Whether the repush switch is offered: an edit of an item whose push went out.
    bool offersRepush() const;

    // Restarts the 300 ms wait before the count is asked.
    void scheduleReach();
    // Asks the count of the targeting now (the wait's end runs it); 0 without asking when no
    // system is chosen or nobody is picked for "selected".
    QCoro::Task<> updateReach();
    std::optional<qint64> reach() const { return m_reach; }
    bool reachPending() const { return m_reachTimer.isActive(); }

    // Loads the managers once; a failure leaves none so that the next call asks again.
    QCoro::Task<> loadManagers();
    const std::optional<QList<AnnouncementTarget>>& managers() const { return m_managers; }

    // The warning that stops a save (the last failing check), empty when it may be sent.
    QString saveProblem(const QString& language) const;
    AnnouncementSave saveRequest(bool draft) const;
    // Sends the save; the answer lands in `saved` or `saveError`.
    QCoro::Task<> save(bool draft);
    bool busy() const { return m_busy; }
    const std::optional<AdminAnnouncementItem>& saved() const { return m_saved; }
    const QString& saveError() const { return m_saveError; }

signals:
    void changed();
    void reachChanged();

private:
    ClientSource m_clients;
    std::optional<AdminAnnouncementItem> m_item;
    QTimer m_reachTimer;
    std::optional<qint64> m_reach;
    quint64 m_reachGeneration = 0;
    std::optional<QList<AnnouncementTarget>> m_managers;
    bool m_busy = false;
    std::optional<AdminAnnouncementItem> m_saved;
    QString m_saveError;
};

} // namespace orvex
