#pragma once

// What a screen shows of an `ElPagedList`: the near-end trigger on its scroll area and the footer
// under its rows (the failure in red with an optional Retry, the spinner, a gap or the empty note).

#include "app/earthlink/el_paged_list.h"
#include "app/kit/icons.h"

#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QLabel;
class QAbstractButton;

namespace orvex {

class CircularSpinner;
class IconLabel;

// Loads the next page of `list` whenever the scroll area is scrolled within the list's near-end
// distance of its end.
void watchNearEnd(QAbstractScrollArea* scroll, ElPagedList* list);

class ElListFooterView final : public QWidget
{
    Q_OBJECT
public:
    // Without `onRetry` a failure shows its message alone.
    ElListFooterView(
        const QString& emptyText, Icon emptyIcon, std::function<void()> onRetry = {}, QWidget* parent = nullptr);

    // Shows the footer of `list` for this many visible rows.
    void showFooter(const ElPagedList& list, qsizetype visibleRows);
    ElListFooter shown() const { return m_shown; }

private:
    void apply(ElListFooter footer, const QString& error);

    QLabel* m_error;
    QAbstractButton* m_retry = nullptr;
    CircularSpinner* m_spinner;
    QWidget* m_empty;
    QWidget* m_gap;
    ElListFooter m_shown = ElListFooter::gap;
};

} // namespace orvex
