#pragma once

// The EarthLink shell: the frame of the systems' tabs (devices, dashboard, debts and, for a super
// admin, his panel) with the EarthLink app bar, the session notice over the tabs, and the debts of
// the reseller's EarthLink account as the debts tab's.

#include "app/base/enums.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_records.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;

namespace orvex {

class AppController;
class EarthlinkSessionPart;
class ElSessionNoticeBanner;
class ProviderScope;
class SystemShellFrame;
struct EarthlinkSessionState;

// The frame's key of the EarthLink tabs (`TabEntry::system`).
inline constexpr QLatin1StringView kEarthlinkSystem("earthlink");

// The route of a tab's page, and the tab of a route (none for another).
QString elTabRoute(ElTab tab);
std::optional<ElTab> elTabOfRoute(const QString& route);
// The tab shown: `admin` shows the dashboard to anyone but a super admin.
ElTab shownElTab(ElTab current, bool superAdmin);

class EarthlinkShell final : public QWidget
{
    Q_OBJECT
public:
    EarthlinkShell(ProviderScope& scope, EarthlinkSessionPart& part, QWidget* parent = nullptr);
    ~EarthlinkShell() override;

    ElTab shownTab() const { return m_shownTab; }
    SystemShellFrame* frame() const { return m_frame; }
    ElSessionNoticeBanner* banner() const { return m_banner; }
    // The debts sync of the shell's session, swallowing what EarthLink and the backend refuse, as the
    // controller runs it before each debts load.
    QCoro::Task<> syncDebtsOnShellOpen(bool force);

private:
    void follow();
    void firstFrame();
    void sessionChanged(const EarthlinkSessionState& previous, const EarthlinkSessionState& next);
    QCoro::Task<> syncThenReload();

    ProviderScope& m_scope;
    QPointer<AppController> m_controller;
    QPointer<EarthlinkSessionPart> m_part;
    SystemShellFrame* m_frame = nullptr;
    ElSessionNoticeBanner* m_banner = nullptr;
    ElTab m_shownTab = ElTab::dashboard;
    bool m_installed = false;
};

// The balance of the EarthLink account on a green chip in the app bar; a tap opens the statement.
class ElBalanceChip final : public QWidget
{
    Q_OBJECT
public:
    explicit ElBalanceChip(EarthlinkSessionPart& part, QWidget* parent = nullptr);
    // "1,234,567", or "—" while unknown.
    static QString balanceText(const std::optional<double>& balance);
    QString shownText() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    QPointer<EarthlinkSessionPart> m_part;
    QString m_text;
};

// The EarthLink lists sheet: every ready-made list with its count as the session holds them when
// it opens; the chosen list opens.
QCoro::Task<> openSubscriberListsSheet(QWidget* context, ProviderScope& scope);
// The add menu: a subscriber paid from the balance, or a 24-hour test user; the form opens.
QCoro::Task<> openAddSubscriberMenu(QWidget* context);
// Sets the list's filter and opens the subscriber list.
void openElList(ProviderScope& scope, ElUsersFilter filter);
// Opens a subscriber's page.
void openElSubscriberPage(const ElSubscriber& subscriber);

} // namespace orvex
