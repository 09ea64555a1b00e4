#pragma once

#include "app/debts/inventory_state.h"
#include "app/kit/page_frames.h"

#include <QAbstractButton>
#include <QPointer>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace orvex {

class AppController;
class IconButton;

// A chip of the inventory's choosers (months, prices): highlighted with the accent gradient.
class InventoryChip final : public QAbstractButton
{
    Q_OBJECT
public:
    InventoryChip(const QString& text, bool historical, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_historical;
    bool m_selected = false;
};

// One subscriber of the month: position, paid bar, name, plan and time, price and the actions.
class InventoryUserRow final : public QWidget
{
    Q_OBJECT
public:
    InventoryUserRow(const ArchiveUser& user, int position, const QString& timeText, bool historical, bool busy,
        const QString& language, QWidget* parent = nullptr);

    QAbstractButton* paidButton() const { return m_paid; }
    QAbstractButton* moreButton() const { return m_more; }

signals:
    void paidTapped();
    void moreTapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isPaid;
    IconButton* m_paid;
    IconButton* m_more;
};

// The monthly inventory of the debts router: the months, the month's totals, price groups,
// filters and its subscribers by day of activation.
class MonthlyInventoryScreen final : public PageFrame
{
    Q_OBJECT
public:
    explicit MonthlyInventoryScreen(AppController* controller, QWidget* parent = nullptr);

    InventoryState* state() const { return m_state; }
    const InventoryFilters& filters() const { return m_filters; }
    QList<ArchiveUser> visibleUsers() const;
    // The rows of the list as shown (user rows only), in order.
    QList<InventoryUserRow*> userRows() const;
    QLineEdit* searchField() const { return m_search; }

    void setStatusFilter(const QString& status);
    void setPriceFilter(std::optional<double> priceK);
    void setDayFilter(std::optional<int> day);
    void openUserActions(const QString& username);
    void openDebtPrices();
    void refresh();

private:
    void render();
    void renderMonthChips();
    void renderMonth();
    void renderList();
    QWidget* totalsCard(const ArchiveMonth& month);
    QCoro::Task<> runUserActions(QString username);

    QPointer<AppController> m_controller;
    QString m_language;
    InventoryState* m_state;
    InventoryFilters m_filters;
    IconButton* m_pricesButton;
    IconButton* m_refreshButton;
    QStackedLayout* m_bodyStack;
    QWidget* m_loadingView;
    QLabel* m_errorLabel;
    QWidget* m_content;
    QHBoxLayout* m_monthChips;
    QStackedLayout* m_monthStack;
    QWidget* m_monthLoading;
    QLabel* m_noData;
    QWidget* m_monthView;
    QVBoxLayout* m_monthTop;
    QLineEdit* m_search;
    QComboBox* m_status;
    QComboBox* m_day;
    QScrollArea* m_listScroll;
    QWidget* m_listCanvas = nullptr;
    QString m_renderedMonthChips;
};

} // namespace orvex
