#pragma once

#include "app/base/enums.h"
#include "app/subscribers/ppp_list_options.h"
#include "app/subscribers/ppp_user.h"
#include "app/subscribers/subscriber_list.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace orvex {

class AppController;
class IconLabel;
class LinearProgressBar;
class ListChip;
class ListTuneButton;
class SearchFieldMenu;
class SubscriberListViewport;
class SubscriberCard;
class NanoReadingsSession;
class NanoSettingsHolder;

// The subscribers of the current router in one named view, with the views row, search, day
// windows, sort and filter options, and each card's details sheet and subscriber page. It reads
// the views the controller holds and reloads them through it; it has no timer.
class SubscribersListScreen final : public QWidget
{
    Q_OBJECT
public:
    SubscribersListScreen(AppController& controller, const QString& view, QWidget* parent = nullptr);
    ~SubscribersListScreen() override;

    // Reloads the view: `cached` takes a copy loaded in the last 10 s, `reorder` takes the
    // backend's order instead of keeping the cards where they are.
    QCoro::Task<> refresh(bool cached = false, bool reorder = false);
    void selectView(const QString& view);
    void selectWindow(int days);
    void setSearchText(const QString& text);
    void selectSearchField(SearchField field);
    // Applies options from the sort sheet; the same options change and store nothing.
    void applyViewOptions(const PppListViewOptions& options);
    QCoro::Task<> openTuneSheet();
    QCoro::Task<> openDetailsSheet(Subscriber subscriber);
    QCoro::Task<> openSubscriberPage(Subscriber subscriber);
    // The cards' live Nano tiles: the session's readings notifier and common Nano login. Without
    // them the cards show no tile.
    void setNano(NanoReadingsSession* readings, NanoSettingsHolder* settings);
    // Reads the common Nano login into its holder; a failure changes nothing.
    QCoro::Task<> loadNanoSettings();
    // The Nano panel when the subscriber's radio has a signal to show, else his Nano setup.
    void openNanoSheet(const Subscriber& subscriber);
    // The shown record of the same user, or none (and a warning) when the view no longer has him.
    std::optional<Subscriber> findOrWarn(const Subscriber& subscriber);

    QString view() const { return m_view; }
    int windowDays() const;
    SearchField searchField() const { return m_field; }
    const PppListViewOptions& options() const { return m_options; }
    bool isLoading() const { return m_loading; }
    bool isRefreshing() const { return m_refreshing; }
    QList<Subscriber> displayedSubscribers();
    QString countText() const;
    QString titleText() const;
    const QHash<QString, QString>& debtTexts() const { return m_debtTexts; }
    SubscriberListViewport* listView() const { return m_list; }
    QLineEdit* searchEdit() const { return m_search; }
    QWidget* windowRow() const { return m_windowRow; }
    QWidget* searchMenu() const;
    QList<ListChip*> viewChips() const { return m_viewChips; }
    QList<ListChip*> windowChips() const { return m_windowChips; }
    // How many times the display list was built since the screen opened.
    int displayBuilds() const { return m_display.builds(); }
    // How many times the stored options were written.
    int optionWrites() const { return m_optionWrites; }

signals:
    // Rows whose cards came into view and left it, by user name.
    void rowsEntered(const QStringList& usernames);
    void rowsLeft(const QStringList& usernames);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Rebuild { keepPosition, toTop };
    void build();
    void loadStoredChoices();
    void onStateChanged();
    // The debt texts of the cards, as the subscribers' part of the session offers them.
    void followDebtTexts();
    void rebuildList(Rebuild how);
    // Builds the view's search texts in a worker, so that the first keystroke finds them made.
    QCoro::Task<> prepareSearch(std::shared_ptr<const SubscriberView> view);
    void rebuildWindowRow();
    void revealChosenWindow();
    void syncChrome();
    DisplayInputs inputs() const;
    void showResultMessage(const QString& message, bool isError);
    void bindNanoCard(SubscriberCard* card);
    void syncNanoFocus();

    QPointer<AppController> m_controller;
    QString m_view;
    std::shared_ptr<const SubscriberView> m_shown;
    std::shared_ptr<const SubscriberView> m_searchPreparing;
    // The list's rebuild that waits for the worker's search texts.
    std::optional<Rebuild> m_rebuildAfterTexts;
    bool m_loading = false;
    bool m_refreshing = false;
    QString m_query;
    SearchField m_field = SearchField::all;
    int m_expiringWindow = 7;
    int m_recentWindow = 7;
    PppListViewOptions m_options;
    SubscriberDisplayList m_display;
    QHash<QString, QString> m_debtTexts;
    bool m_debtTextsStale = false; // the debts changed while the list was hidden
    bool m_started = false;
    bool m_painted = false;
    // The first frame showed a list sorted only as far as it reaches.
    bool m_sortAfterFirstFrame = false;
    int m_optionWrites = 0;

    IconLabel* m_titleIcon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    ListTuneButton* m_tune = nullptr;
    QList<ListChip*> m_viewChips;
    QWidget* m_windowRow = nullptr;
    IconLabel* m_windowIcon = nullptr;
    QLabel* m_windowLabel = nullptr;
    QList<ListChip*> m_windowChips;
    SearchFieldMenu* m_menu = nullptr;
    QLineEdit* m_search = nullptr;
    LinearProgressBar* m_progress = nullptr;
    QWidget* m_progressStrip = nullptr;
    QStackedWidget* m_stack = nullptr;
    SubscriberListViewport* m_list = nullptr;
    QPointer<NanoReadingsSession> m_nanoReadings;
    QPointer<NanoSettingsHolder> m_nanoSettings;
};

} // namespace orvex
