#pragma once

// The reseller's EarthLink activity log: chips by kind of event, then the events page by page under
// a heading per day, and a footer with the count held, the failure or the spinner.

#include "app/earthlink/el_activity.h"
#include "app/kit/page_frames.h"

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class CircularSpinner;
class EarthlinkClient;
class ElPagedList;
class ListChip;

class ElActivityPage final : public PageFrame
{
    Q_OBJECT
public:
    ElActivityPage(std::function<std::shared_ptr<EarthlinkClient>()> client, QWidget* parent = nullptr);

    ElPagedList& list() { return *m_list; }
    ActivityLogFilter filter() const { return m_filter; }
    void setFilter(ActivityLogFilter filter);
    QList<ListChip*> chips() const { return m_chips; }
    QScrollArea* scroll() const { return m_scroll; }
    // The day headings and events shown, in order (tests read them).
    QStringList headings() const;
    int shownEvents() const { return m_shownEvents; }
    QString footerText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void append(qsizetype first, qsizetype count);
    void refreshFooter();
    QString text(const QString& arabic, const QString& english) const;

    QString m_lang;
    ElPagedList* m_list;
    ActivityLogFilter m_filter = ActivityLogFilter::all;
    QList<ListChip*> m_chips;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_footerText = nullptr;
    CircularSpinner* m_spinner = nullptr;
    QWidget* m_empty = nullptr;
    QList<QLabel*> m_headings;
    QString m_lastDay;
    qsizetype m_placed = 0;
    int m_shownEvents = 0;
    bool m_opened = false;
};

} // namespace orvex
