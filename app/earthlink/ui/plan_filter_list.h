#pragma once

// The plan picker: EarthLink's plans in their tiers, the families folded under "Other plans", the
// chosen plan marked; a tap on a plan closes the sheet with it.

#include "app/earthlink/el_records.h"
#include "app/kit/panel_rows.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace orvex {

class RevealBox;
class ValueAnimation;

class PlanFilterList final : public QWidget
{
    Q_OBJECT
public:
    PlanFilterList(const QList<ElAccountType>& plans, const QString& title, std::optional<ElAccountType> selected,
        const QString& subtitle = {}, QWidget* parent = nullptr);

    PlanPicker* otherPlansHeader() const { return m_picker; }
    bool otherPlansOpen() const { return m_othersOpen; }
    void setOtherPlansOpen(bool open);

signals:
    // The position of the tapped plan in the list given.
    void chosen(int position);

private:
    QPointer<PlanPicker> m_picker;
    QPointer<RevealBox> m_others;
    ValueAnimation* m_reveal;
    bool m_othersOpen = false;
};

// Shows the plan picker as a bottom sheet at most 85 % of the window's height; the plan chosen, or
// none when the sheet was dismissed.
QCoro::Task<std::optional<ElAccountType>> showPlanPicker(QWidget* context, QList<ElAccountType> plans, QString title,
    std::optional<ElAccountType> selected = std::nullopt, QString subtitle = {});

} // namespace orvex
