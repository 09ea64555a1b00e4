#pragma once

// One event of the EarthLink activity log: its badge with the event's icon, the label and time,
// the description, and chips for the user, the address and the reference. A failed event's card is
// tinted red.

#include "app/earthlink/el_activity.h"
#include "app/kit/icons.h"

#include <QColor>
#include <QWidget>

namespace orvex {

Icon activityGlyphIcon(ActivityGlyph glyph);
QColor activityToneColor(ActivityTone tone);
Icon activityFilterIcon(ActivityLogFilter filter);

class ActivityLogItem final : public QWidget
{
    Q_OBJECT
public:
    ActivityLogItem(const ElAuditRow& row, const QString& lang, QWidget* parent = nullptr);
    bool failed() const { return m_failed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_failed;
};

} // namespace orvex
