#pragma once

// The reseller's prepaid cards, read page by page as he scrolls, searched and narrowed to one status
// on the device, with the card prices a tap away.

#include "app/earthlink/el_paged_list.h"
#include "app/earthlink/el_sales_hooks.h"
#include "app/kit/page_frames.h"

#include <QPointer>

#include <functional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class DecoratedTextField;
class ElListFooterView;

class PrepaidCardsPage final : public PageFrame
{
    Q_OBJECT
public:
    // `openPrices` opens the card prices; none hides the action.
    PrepaidCardsPage(ElSalesHooks hooks, std::function<void()> openPrices, QWidget* parent = nullptr);

    ElPagedList& list() const { return *m_list; }
    QString statusFilter() const { return m_status; }
    void setStatusFilter(const QString& status);
    DecoratedTextField* searchField() const { return m_search; }
    // The card rows shown now.
    int shownRows() const { return m_shown; }
    ElListFooterView* footer() const { return m_footer; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    QString text(const QString& arabic, const QString& english) const;

    ElSalesHooks m_hooks;
    QString m_lang;
    ElPagedList* m_list;
    QString m_status;
    int m_shown = 0;
    bool m_loadAsked = false;
    QScrollArea* m_scroll;
    DecoratedTextField* m_search;
    QWidget* m_chips;
    QHBoxLayout* m_chipRow;
    QWidget* m_rows;
    QVBoxLayout* m_rowList;
    ElListFooterView* m_footer;
};

} // namespace orvex
