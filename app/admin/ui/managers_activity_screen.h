#pragma once

#include "app/admin/manager_activity.h"
#include "app/kit/page_frames.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvex {

class AppController;
class ActivityRowsCanvas;
class IconButton;
class ManagersActivityState;
class StaffListFrame;

// Who really uses the system, one management system at a time: the systems' cards, the usage by
// class, failed sign-ins, the filter bar (sort, search, chips) and one card per manager with his
// activity strip; a tap opens his detail. Rows are painted as they scroll into view.
class ManagersActivityScreen final : public PageFrame
{
    Q_OBJECT
public:
    ManagersActivityScreen(
        AppController* controller, std::optional<ActivityLevel> initialLevel, QWidget* parent = nullptr);
    // Over a state of the caller's making (tests, the gallery, the benchmark); the screen takes it
    // and starts it.
    explicit ManagersActivityScreen(ManagersActivityState* state, QWidget* parent = nullptr);

    ManagersActivityState& state() const { return *m_state; }
    QLineEdit* searchField() const { return m_search; }
    ActivityRowsCanvas* rowsCanvas() const { return m_canvas; }
    // Opens the detail of the visible row at `index`.
    void openRow(int index);

private:
    void rebuild();
    void rebuildHeader();
    QString pick(const QString& arabic, const QString& english) const;
    QWidget* buildSystems();
    QWidget* buildUsage();
    QWidget* buildFailedLogins();
    QWidget* buildChips();

    ManagersActivityState* m_state;
    StaffListFrame* m_stack = nullptr;
    QVBoxLayout* m_header = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_sort = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_chipsHolder = nullptr;
    QVBoxLayout* m_chipsLayout = nullptr;
    ActivityRowsCanvas* m_canvas = nullptr;
    QLabel* m_nobody = nullptr;
    IconButton* m_refresh = nullptr;
    bool m_searching = false;
};

// The managers' cards, painted only where they show.
class ActivityRowsCanvas final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 104;
    static constexpr int kGap = 8;

    explicit ActivityRowsCanvas(QWidget* parent = nullptr);
    void setRows(QList<ActivityRow> rows, QString language);
    const QList<ActivityRow>& rows() const { return m_rows; }
    QSize sizeHint() const override;
    // The card of row `index`, in this widget's coordinates.
    QRect rowRect(int index) const;

signals:
    void rowTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintRow(QPainter& p, const QRect& card, const ActivityRow& row) const;

    QList<ActivityRow> m_rows;
    QString m_language;
};

} // namespace orvex
