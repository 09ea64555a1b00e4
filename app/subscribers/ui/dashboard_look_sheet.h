#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QAbstractButton;
class QScrollArea;
class QString;

namespace orvex {

class AppController;
class ChartStyleTile;
class LookSectionHead;
class RingStyleTile;

// The looks of the dashboard's hero ring and traffic chart: kept in the app settings and sent with
// the UI preferences; the look already held changes nothing.
void chooseHeroStyle(AppController& controller, const QString& id);
void chooseChartStyle(AppController& controller, const QString& id);

// The sheet in which the user picks the looks of the dashboard's hero ring and traffic chart: every
// look as a live preview tile, a tap makes it the setting at once (the dashboards behind follow
// while the sheet is open). It follows the controller's settings, so the selection moves with them.
class DashboardLookSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardLookSheet(AppController& controller, QWidget* parent = nullptr);

    QList<RingStyleTile*> ringTiles() const { return m_ringTiles; }
    QList<ChartStyleTile*> chartTiles() const { return m_chartTiles; }
    LookSectionHead* ringHead() const { return m_ringHead; }
    LookSectionHead* chartHead() const { return m_chartHead; }
    QAbstractButton* doneButton() const { return m_done; }
    QScrollArea* scrollArea() const { return m_scroll; }

    bool hasHeightForWidth() const override { return true; }
    // The whole content, at most 86 % of the window's height.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void follow();

    QPointer<AppController> m_controller;
    QList<RingStyleTile*> m_ringTiles;
    QList<ChartStyleTile*> m_chartTiles;
    LookSectionHead* m_ringHead;
    LookSectionHead* m_chartHead;
    QScrollArea* m_scroll;
    QWidget* m_body;
    QAbstractButton* m_done;
};

// Shows the look sheet as a modal bottom sheet over `context`; completes when it closes.
QCoro::Task<> showDashboardLookSheet(QWidget* context, AppController& controller);

} // namespace orvex
