#pragma once

#include "app/earthlink/el_plan_prices.h"
#include "app/kit/page_frames.h"
#include "app/kit/panel_rows.h"

#include <QPointer>

class QScrollArea;
class QVBoxLayout;

namespace orvex {

class LinearProgressBar;
class ValueAnimation;

// The debts' price of each EarthLink plan: EarthLink's end-user price, or the reseller's own for
// the debts only. A tap on a plan opens its price editor. Its texts follow the page's language.
class ElPlanPricesPage final : public PageFrame
{
    Q_OBJECT
public:
    ElPlanPricesPage(ElPlanPricesState::Hooks hooks, QWidget* parent = nullptr);

    ElPlanPricesState* state() const { return m_state; }
    // The rows now shown, keyed by plan name (tests).
    QList<QAbstractButton*> planRows() const;
    PlanPicker* otherPlansHeader() const { return m_picker; }
    // Opens the editor for `plan` and saves what it answers.
    QCoro::Task<> edit(ElPlanPrice plan);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    QString text(const QString& arabic, const QString& english) const;
    QAbstractButton* planRow(const ElPlanPrice& plan);

    QString m_lang;
    ElPlanPricesState* m_state;
    LinearProgressBar* m_progress;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list = nullptr;
    QPointer<PlanPicker> m_picker;
    QPointer<RevealBox> m_others;
    ValueAnimation* m_reveal;
    bool m_loadAsked = false;
    bool m_toggling = false;
};

// The price editor's content: the typed price, "reset" (back to EarthLink's price), or none.
class ElPlanPriceEditor final : public QWidget
{
    Q_OBJECT
public:
    ElPlanPriceEditor(const ElPlanPrice& plan, const QString& lang, QWidget* parent = nullptr);

    class DecoratedTextField* field() const { return m_field; }
    QAbstractButton* resetButton() const { return m_reset; }
    QAbstractButton* saveButton() const { return m_save; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class DecoratedTextField* m_field;
    QAbstractButton* m_reset = nullptr;
    QAbstractButton* m_save;
};

} // namespace orvex
