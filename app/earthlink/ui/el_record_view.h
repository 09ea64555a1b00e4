#pragma once

// The card of one plain EarthLink row and the sheet of all its fields, and the card of one
// affiliate's figures of the reports.

#include "app/base/json.h"
#include "app/earthlink/el_record_format.h"
#include "app/earthlink/ui/el_business_widgets.h"
#include "app/kit/app_card.h"

#include <QCoro/QCoroTask>

namespace orvex {

// Title and subtitle, the amount in green at the end, up to three further fields, the status chip
// and the date; a tap opens the sheet of every field.
class RecordView final : public ElPressableCard
{
    Q_OBJECT
public:
    RecordView(const JsonObject& row, const ElRecordKeys& keys, QWidget* parent = nullptr);
    const ElRecordCard& card() const { return m_card; }

private:
    JsonObject m_row;
    ElRecordCard m_card;
};

QColor recordStatusColor(ElRecordTone tone);

// The sheet content of a row: its title, every shown field with a divider under it, and a box per
// object of each list field. `showRecordDetails` opens it over `context`'s window.
QWidget* recordDetailsContent(const JsonObject& row, const QString& title);
QCoro::Task<void> showRecordDetails(QWidget* context, JsonObject row, QString title);

// One affiliate of the reports: its name and balance, its place in the group, and its active,
// online, offline and test-credit counts.
class AffiliateDashboardCard final : public AppCard
{
    Q_OBJECT
public:
    AffiliateDashboardCard(const JsonObject& affiliate, const QString& lang, QWidget* parent = nullptr);
};

} // namespace orvex
