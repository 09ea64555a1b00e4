#pragma once

// The EarthLink balance statement: the current balance at the top, then either the deposit-password
// gate or the movements page by page (the next page when the end is near), with a footer.

#include "app/earthlink/el_statement.h"
#include "app/kit/page_frames.h"

#include <QPointer>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class CircularSpinner;
class ElDepositGate;
class EarthlinkSession;

class ElStatementPage final : public PageFrame
{
    Q_OBJECT
public:
    ElStatementPage(
        std::function<std::shared_ptr<EarthlinkClient>()> client, EarthlinkSession* session, QWidget* parent = nullptr);

    ElStatementState& state() { return *m_state; }
    ElDepositGate* gate() const { return m_gate; }
    QScrollArea* scroll() const { return m_scroll; }
    QString footerText() const;
    QString balanceText() const;
    // The movement rows shown (tests read their texts).
    QList<QWidget*> movementRows() const { return m_movementRows; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void nearEnd();
    QWidget* movementRow(const ElStatementEntry& entry);
    QWidget* balanceCard();
    QString text(const QString& arabic, const QString& english) const;

    QString m_lang;
    QPointer<EarthlinkSession> m_session;
    ElStatementState* m_state;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_list = nullptr;
    ElDepositGate* m_gate = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_footer = nullptr;
    CircularSpinner* m_spinner = nullptr;
    QList<QWidget*> m_movementRows;
    bool m_showingGate = false;
    bool m_built = false;
    bool m_opened = false;
};

} // namespace orvex
