#pragma once

// The prepaid cards the reseller's expiring subscribers need: one card per plan with its figures
// and the cost of the cards still needed.

#include "app/earthlink/el_prepaid_needed.h"
#include "app/kit/page_frames.h"

class QScrollArea;

namespace orvex {

// One line of a plan's card: label, value and whether the value is the amber cost.
struct PrepaidLine
{
    QString label;
    QString value;
    bool cost = false;
};
// The lines of one row in its order, the cost of the needed cards last.
QList<PrepaidLine> prepaidNeededLines(const QString& lang, const JsonObject& row);

class ElPrepaidNeededPage final : public PageFrame
{
    Q_OBJECT
public:
    ElPrepaidNeededPage(std::function<std::shared_ptr<EarthlinkClient>()> client, QWidget* parent = nullptr);

    ElPrepaidNeededState& state() { return *m_state; }
    // The plans' cards shown, and the text of the empty or failed state.
    QList<QWidget*> cards() const { return m_cards; }
    QString noticeText() const { return m_notice; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    QString text(const QString& arabic, const QString& english) const;

    QString m_lang;
    ElPrepaidNeededState* m_state;
    QScrollArea* m_scroll;
    QList<QWidget*> m_cards;
    QString m_notice;
    bool m_opened = false;
};

} // namespace orvex
