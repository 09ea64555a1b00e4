#pragma once

#include "app/earthlink/el_plan_prices.h"
#include "app/kit/page_frames.h"
#include "app/kit/panel_rows.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

class QScrollArea;
class QVBoxLayout;

namespace orvex {

class LinearProgressBar;
class ValueAnimation;

// What sets one panel's debt prices page apart: where its prices come from in
// its texts, the plan's dot, how a typed price and an amount read, and whether
// the plans fold into families. The defaults are EarthLink's.
struct PlanPricesLook
{
    QString objectName = QStringLiteral("elPlanPricesPage");
    // Arabic, English.
    std::pair<QString, QString> companyPrice{QStringLiteral("سعر إيرثلنك"), QStringLiteral("Earthlink price")};
    std::pair<QString, QString> companyUserPrice{
        QStringLiteral("سعر إيرثلنك (For User)"), QStringLiteral("Earthlink price (For User)")};
    std::pair<QString, QString> explanation{QStringLiteral("سعر كل باقة في الديون، مأخوذ من سعر المشترك في إيرثلنك "
                                                           "(For User) ويتحدّث معه. يمكنك "
                                                           "تغييره هنا للديون فقط (لا يتغير في إيرثلنك)، والتغيير "
                                                           "يشمل ديون هذا الشهر والشهر الماضي."),
        QStringLiteral("Each plan's price in the debts, taken from Earthlink's "
                       "subscriber price (For User) and kept in "
                       "step with it. You can change it here for the debts only "
                       "(Earthlink is not changed); the "
                       "change applies to this month's and last month's debts.")};
    std::pair<QString, QString> empty{QStringLiteral("لا توجد باقات بعد. افتح تبويب الديون مرة لتصل أسعار إيرثلنك."),
        QStringLiteral("No plans yet. Open the debts tab once so the Earthlink "
                       "prices arrive.")};
    bool grouped = true;
    // None: the colour of the plan's tier.
    std::function<QColor(const QString& plan)> dot;
    // None: commas removed, a whole number above 0.
    std::function<std::optional<qint64>(const QString& typed)> typedPrice;
    // None: "25,000 IQD" built by the page.
    std::function<QString(const QString& lang, qint64 amount)> amount;
};

// The debts' price of each plan of a panel account: the panel's end-user price,
// or the reseller's own for the debts only. A tap on a plan opens its price
// editor. Its texts follow the page's language.
class ElPlanPricesPage final : public PageFrame
{
    Q_OBJECT
public:
    ElPlanPricesPage(ElPlanPricesState::Hooks hooks, PlanPricesLook look = {}, QWidget* parent = nullptr);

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
    PlanPricesLook m_look;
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

// The price editor's content: the typed price, "reset" (back to the panel's
// price), or none.
class ElPlanPriceEditor final : public QWidget
{
    Q_OBJECT
public:
    ElPlanPriceEditor(
        const ElPlanPrice& plan, const QString& lang, const PlanPricesLook& look = {}, QWidget* parent = nullptr);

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
