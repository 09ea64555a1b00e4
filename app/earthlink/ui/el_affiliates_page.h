#pragma once

// "Affiliates & balance": the reseller's balance with the way to send part of it, the affiliates he
// may send to, his sub-affiliates with their balances and counters, and his last transfers.

#include "app/earthlink/el_affiliates.h"
#include "app/earthlink/el_paged_list.h"
#include "app/earthlink/el_sales_hooks.h"
#include "app/earthlink/ui/el_business_widgets.h"
#include "app/kit/page_frames.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class QScrollArea;

namespace orvex {

class EarthlinkSession;

// One affiliate: its letters, name and place, a "Send" button when balance may be sent to it, and
// its figures as chips.
class BalanceTransferCard final : public ElPressableCard
{
    Q_OBJECT
public:
    BalanceTransferCard(const ElAffiliateCard& card, std::function<void()> onSend, QWidget* parent = nullptr);
};

class AffiliatesPage final : public PageFrame
{
    Q_OBJECT
public:
    explicit AffiliatesPage(ElSalesHooks hooks, QWidget* parent = nullptr);

    ElAffiliatesState& state() const { return *m_state; }
    // The sheet with the targets; the page loads again after a transfer.
    QCoro::Task<> sendBalance(std::optional<JsonObject> preselected);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    QString text(const QString& arabic, const QString& english) const;

    ElSalesHooks m_hooks;
    QString m_lang;
    ElAffiliatesState* m_state;
    QPointer<EarthlinkSession> m_session;
    QScrollArea* m_scroll;
    bool m_loadAsked = false;
};

// The reports: one card of figures per affiliate of the group, read in one call.
class ElAffiliateReportsScreen final : public PageFrame
{
    Q_OBJECT
public:
    explicit ElAffiliateReportsScreen(ElSalesHooks hooks, QWidget* parent = nullptr);
    ElPagedList& list() const { return *m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    QString m_lang;
    ElPagedList* m_list;
    QScrollArea* m_scroll;
    bool m_loadAsked = false;
};

} // namespace orvex
