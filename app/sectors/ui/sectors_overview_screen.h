#pragma once

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace orvex {

class AppController;
class IconButton;
class SectorsOverviewState;
struct SectorRow;

// The sector fixer: every UBNT and MikroTik sector with the health the backend last read, by brand,
// grouped by tower, filtered and searched, kept live while the backend reads them all. A tap opens
// the sector's own screen; the list is read again when that screen closes.
class SectorsOverviewScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit SectorsOverviewScreen(AppController* controller, QWidget* parent = nullptr);
    // Over a state of the caller's making (tests, the gallery); the screen takes it.
    explicit SectorsOverviewScreen(SectorsOverviewState* state, QWidget* parent = nullptr);
    ~SectorsOverviewScreen() override;

    SectorsOverviewState& state() const { return *m_state; }
    bool searchOpen() const { return m_searchOpen; }
    void toggleSearch();
    QScrollArea* list() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFrame();
    void rebuild();
    void refreshHeader();
    void appendItems(int count);
    void placePinnedBar();
    QWidget* buildTowersBar();
    QCoro::Task<> openSector(SectorRow row);
    QCoro::Task<> pullToRefresh();
    QString language() const;

    SectorsOverviewState* m_state;
    bool m_searchOpen = false;
    bool m_restoring = false;
    bool m_pulling = false;
    int m_builtItems = 0;

    QStackedWidget* m_titleStack = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_pill = nullptr;
    QLabel* m_pillText = nullptr;
    QLineEdit* m_search = nullptr;
    IconButton* m_searchButton = nullptr;
    QWidget* m_strip = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_list = nullptr;
    QVBoxLayout* m_itemsColumn = nullptr;
    QWidget* m_inflowBar = nullptr;
    QWidget* m_pinnedBar = nullptr;
};

} // namespace orvex
