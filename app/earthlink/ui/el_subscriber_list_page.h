#pragma once

// The EarthLink subscriber list: the ready-made lists as chips with their counts, the header with the
// list's name, count and sort button, the search field and the cards. The cards are painted by a
// delegate of a list view, so that only the cards in view cost anything; a keystroke, a chip or a
// sort walks the kept state (`ElSubscriberList`).

#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_subscriber_list.h"
#include "app/kit/guide_tour.h"
#include "app/kit/page_frames.h"
#include "app/nano/nano_session.h"
#include "app/nano/ui/nano_signal_badge.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;

namespace orvex {

class AnimationActivity;
class EarthlinkSession;
class ListChip;
class PppSortSwitch;
class PppSortTile;
template <typename E> class NavigationChoice;

// What the list reads and opens besides the EarthLink session.
struct ElSubscriberListHooks
{
    // Debts per username of the EarthLink account (empty while the debts held are not its own).
    std::function<QHash<QString, qint64>()> debts;
    // Calls back whenever the debts may have changed, for as long as `owner` lives.
    std::function<void(QObject* owner, std::function<void()> changed)> watchDebts;
    // The stored preferences ("el_users_prefs_v1") and their write.
    std::function<std::optional<QString>()> readPrefs;
    std::function<void(const QString&)> writePrefs;
    std::function<void(const ElSubscriber&)> openPage;
    // The actions sheet for him, over `context`.
    std::function<void(QWidget* context, const ElSubscriber&)> openActions;
    // The app-wide filter the list starts from and the chips set; none: the list's own.
    NavigationChoice<ElUsersFilter>* filter = nullptr;
    // The run's Nano readings and common login, the system's Nano scope ("el", "s4") and the router
    // id they are kept under; without readings the cards carry no Nano badge.
    QPointer<NanoReadingsSession> nanoReadings;
    QPointer<NanoSettingsHolder> nanoSettings;
    QString nanoScope = QStringLiteral("el");
    std::function<QString()> routerId;
    // A plans button beside the sort one narrows the list to one plan.
    bool planFilter = false;
    // Loads the common login (asking a manager for it) once the list has shown.
    std::function<void(QWidget* context)> loadNanoSettings;
    // Starts the card tour over the list for the signed-in user; none: no tour.
    std::function<void(QWidget* page, const GuideTour& tour)> installTour;
};

// The tour of the list's first card and its sort button.
GuideTour elSubscribersCardTour();

// The lists a subscriber list shows and how it asks for them again: EarthLink's session, or another
// panel's lists seen as EarthLink's records with that panel's own rule.
struct ElListSource
{
    std::function<QList<ElSubscriber>()> subscribers;
    std::function<QList<ElActiveSession>()> sessions;
    std::function<bool()> busy;
    // The session's failure, shown over an empty list.
    std::function<QString()> message;
    std::function<void()> refresh;
    // Calls back when any of the above may have changed, for as long as `owner` lives.
    std::function<void(QObject* owner, std::function<void()> changed)> watch;
    ElSubscriberList::Classifier classifier;
    // What was made of the lists elsewhere (in a worker), taken for the same lists; none: made here.
    std::function<std::shared_ptr<const ElListPrepared>()> prepared;
};
ElListSource earthlinkListSource(EarthlinkSession& session);

class ElSubscriberListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Puts the rows anew (a reset: the view drops what it laid out).
    void setRows(const QList<ElListRow>& rows);
    const QList<ElListRow>& rows() const { return m_rows; }

private:
    QList<ElListRow> m_rows;
};

class ElSubscriberCardDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ElSubscriberCardDelegate(ElSubscriberList& list, const ElSubscriberListModel& model, QObject* parent = nullptr);
    void setLanguage(const QString& language) { m_language = language; }
    // What a subscriber's Nano badge shows; unset: no badge.
    void setNanoContent(std::function<std::optional<NanoTileContent>(const ElSubscriber&)> content)
    {
        m_nanoContent = std::move(content);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void opened(int row);
    void optionsRequested(int row);
    void nanoTapped(int row);

private:
    std::function<std::optional<NanoTileContent>(const ElSubscriber&)> m_nanoContent;
    ElSubscriberList& m_list;
    const ElSubscriberListModel& m_model;
    QString m_language;
    QPersistentModelIndex m_pressed;
};

class ElSubscriberListPage final : public PageFrame
{
    Q_OBJECT
public:
    ElSubscriberListPage(EarthlinkSession& session, ElSubscriberListHooks hooks, QWidget* parent = nullptr);
    ElSubscriberListPage(ElListSource source, ElSubscriberListHooks hooks, QWidget* parent = nullptr);
    ~ElSubscriberListPage() override;

    ElSubscriberList& list() { return m_list; }
    QListView* view() const { return m_view; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* emptyLabel() const { return m_empty; }
    QAbstractButton* sortButton() const { return m_sort; }
    QList<ListChip*> chips() const { return m_chips; }
    QString headerText() const;
    // The subscriber of a shown row.
    const ElSubscriber& subscriberAt(int row) const;
    int rowCount() const;

    void setFilter(ElUsersFilter filter);
    void setQuery(const QString& query);
    void applyPrefs(const ElListPrefs& prefs);
    QCoro::Task<> openSortSheet();
    // Only this plan's subscribers (empty: every plan), and the sheet that picks it.
    void setPlan(const QString& plan);
    QCoro::Task<> openPlanSheet();
    QAbstractButton* planButton() const { return m_planButton; }

    // The Nano target of a subscriber's card (scope "el"); none without one.
    std::optional<NanoTarget> nanoTargetOf(const ElSubscriber& subscriber) const;
    // The keys of the targets the cards in view keep watched.
    QStringList watchedNanoKeys() const { return m_nanoWatched.keys(); }
    // The Nano tap on a card: the signal when the radio has one, else its setup.
    void openNano(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    NanoReadingsNotifier* nanoNotifier() const;
    // The readings' focus on this account and the addresses told to the backend.
    void syncNanoFocus();
    // Watches the targets of the cards in view (none while the list is out of sight).
    void rewatchNano();
    void unwatchNano();
    // The tour's anchors over the first card.
    void placeAnchors();
    void sourceChanged();
    void render();
    void renderCounts();
    QString text(const QString& arabic, const QString& english) const;

    ElListSource m_source;
    ElSubscriberListHooks m_hooks;
    QString m_lang;
    ElSubscriberList m_list;
    ElSubscriberListModel* m_model;
    ElSubscriberCardDelegate* m_delegate;
    QList<ListChip*> m_chips;
    QLabel* m_headerIcon;
    QLabel* m_headerTitle;
    QLabel* m_headerCount;
    QAbstractButton* m_sort;
    QAbstractButton* m_planButton = nullptr;
    QLineEdit* m_search;
    QListView* m_view;
    QLabel* m_empty;
    ElUsersFilter m_filter = ElUsersFilter::all;
    int m_shownBuild = -1;
    AnimationActivity* m_activity = nullptr;
    QTimer m_rewatch;
    QPointer<NanoReadingsNotifier> m_nanoWatching;
    QHash<QString, NanoTarget> m_nanoWatched;
    QHash<QString, QMetaObject::Connection> m_nanoHolders;
    QWidget* m_cardAnchor = nullptr;
    QWidget* m_optionsAnchor = nullptr;
    QWidget* m_nanoAnchor = nullptr;
    bool m_started = false;
};

// The sort and filter sheet of the list: the expiry order, "Sort by plan", "Debtors only", reset;
// Apply gives the working copy back, Cancel nothing.
class ElSortSheet final : public QWidget
{
    Q_OBJECT
public:
    ElSortSheet(const ElListPrefs& prefs, const QString& language, QWidget* parent = nullptr);
    const ElListPrefs& working() const { return m_working; }
    void tapOrder(ElListPrefs::ExpirySort order);
    PppSortSwitch* planSwitch() const { return m_byPlan; }
    PppSortSwitch* debtorsSwitch() const { return m_debtors; }
    QAbstractButton* applyButton() const { return m_apply; }

signals:
    void applied(const orvex::ElListPrefs& prefs);
    void cancelled();

private:
    void setWorking(const ElListPrefs& prefs);

    ElListPrefs m_working;
    PppSortTile* m_asc;
    PppSortTile* m_desc;
    PppSortSwitch* m_byPlan;
    PppSortSwitch* m_debtors;
    QAbstractButton* m_reset;
    QAbstractButton* m_apply;
};

// Opens the sheet over `context`; the new prefs, or none when it was cancelled or closed.
QCoro::Task<std::optional<ElListPrefs>> showElSortSheet(QWidget* context, ElListPrefs prefs, QString language);

} // namespace orvex

Q_DECLARE_METATYPE(orvex::ElListPrefs)
