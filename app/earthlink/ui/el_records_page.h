#pragma once

// The one page of EarthLink's plain lists (errors, phones, orders, card prices): a title with the
// count once all is in, a search over every simple field, a card per row, paging near the end, pull
// to refresh, a failure with Retry, and for the lists EarthLink gives only against the deposit
// password, the gate that asks for it first.

#include "app/earthlink/el_record_pages.h"
#include "app/kit/page_frames.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class DecoratedTextField;
class EarthlinkClient;
class EarthlinkSession;
class ElDepositGate;
class ElDepositPassword;
class ElListFooterView;
class ElPagedList;

class ElRecordsPage final : public PageFrame
{
    Q_OBJECT
public:
    ElRecordsPage(ElRecordsConfig config, std::function<std::shared_ptr<EarthlinkClient>()> client,
        EarthlinkSession* session, QWidget* parent = nullptr);
    ~ElRecordsPage() override;

    ElPagedList& list() { return *m_list; }
    ElDepositGate* gate() const { return m_gate; }
    QLineEdit* searchField() const;
    QScrollArea* scroll() const { return m_scroll; }
    ElListFooterView* footer() const { return m_footer; }
    // The row cards shown now (those the search leaves).
    int visibleRowCount() const;
    QString titleText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool gateShown() const;
    void build();
    void appendRows(qsizetype first, qsizetype count);
    void applyQuery();
    void refreshChrome();
    QString text(const QString& arabic, const QString& english) const;

    ElRecordsConfig m_config;
    std::function<std::shared_ptr<EarthlinkClient>()> m_client;
    QPointer<EarthlinkSession> m_session;
    QString m_lang;
    std::shared_ptr<ElDepositPassword> m_password;
    ElPagedList* m_list;
    QScrollArea* m_scroll;
    DecoratedTextField* m_search = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QList<QWidget*> m_cards;
    ElListFooterView* m_footer = nullptr;
    ElDepositGate* m_gate = nullptr;
    bool m_showingGate = false;
    bool m_rebuildQueued = false;
    bool m_opened = false;
};

} // namespace orvex
