#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace orvex {

namespace sectorui {
class KeyedColumn;
}
class AppController;
class SectorFixScreenState;
struct SectorFixRequest;

// One sector's page: the health header, the interface chips, the job panel and the failure notice
// scrolling away above a tab bar that stays pinned at the top, and four tabs (diagnosis, clients,
// frequency, history). A poll of the followed job redraws only the pill, the job panel, the scan
// button and the history; a new reading rebuilds only the cards and rows whose data it changed.
class SectorFixScreen final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowBatch = 12;

    SectorFixScreen(AppController* controller, const SectorFixRequest& request, QWidget* parent = nullptr);
    // Over a state of the caller's making (tests, the gallery); the screen takes it and gives it
    // its confirmations.
    explicit SectorFixScreen(SectorFixScreenState* state, QWidget* parent = nullptr);
    ~SectorFixScreen() override;

    SectorFixScreenState& state() const { return *m_state; }
    int currentTab() const { return m_tab; }
    void selectTab(int tab);
    QScrollArea* scroller() const { return m_scroll; }
    // Whether the pinned copy of the tab bar stands over the top of the list.
    bool tabBarPinned() const;
    // How many times the parts that follow the job and the rest were rebuilt.
    int jobRedraws() const { return m_jobRedraws; }
    int fullRedraws() const { return m_fullRedraws; }
    // How many cards and rows of the header and the open tab were built so far.
    int builtBlocks() const;
    // Whether the open tab's pill is still sliding to it.
    bool tabSliding() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFrame();
    void rebuild();
    // Language and theme: every card and row is built again.
    void restyle();
    void placeHeader();
    void refreshJobParts();
    void refreshPill();
    void refreshJobSlot();
    QWidget* buildTabBar();
    void placeTabBars();
    void placePage();
    void appendRows(int count);
    void placePinnedBar();
    QString language() const;

    SectorFixScreenState* m_state;
    bool m_restoring = false;
    int m_tab = 0;
    int m_rowLimit = kRowBatch;
    int m_jobRedraws = 0;
    int m_fullRedraws = 0;
    std::optional<qint64> m_shownScore;

    QLabel* m_title = nullptr;
    QLabel* m_address = nullptr;
    QWidget* m_pillSlot = nullptr;
    QPointer<QWidget> m_pill;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorPage = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_list = nullptr;
    QVBoxLayout* m_header = nullptr;
    QWidget* m_jobSlot = nullptr;
    QVBoxLayout* m_notice = nullptr;
    QVBoxLayout* m_barSlot = nullptr;
    QVBoxLayout* m_page = nullptr;
    std::unique_ptr<sectorui::KeyedColumn> m_headerBlocks;
    std::unique_ptr<sectorui::KeyedColumn> m_noticeBlocks;
    std::unique_ptr<sectorui::KeyedColumn> m_pageBlocks;
    QWidget* m_inflowBar = nullptr;
    QWidget* m_pinnedBar = nullptr;
};

} // namespace orvex
