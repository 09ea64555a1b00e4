#pragma once

#include "app/kit/guide_tour.h"
#include "app/kit/value_animation.h"
#include "app/net/session_user.h"
#include "app/session/management_system.h"
#include "app/shell/system_entries.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace orvex {

class AccountButton;
class BackgroundGlow;
class ChoiceScreenLogo;
class CircularSpinner;
class GuidePointer;
class GuideTourLauncher;
class LocalStore;
class Paragraph;
class ShadowLayer;
class SystemCard;
class WelcomeHeader;

// The entries a user is offered: every system for a manager, for a collector only those his
// manager opened to him (none while the record is unknown).
QList<SystemEntry> systemEntriesFor(
    const std::optional<SessionUser>& user, const std::optional<AccountSystemsStatus>& status);

// The tour of the choice screen: each system's card, then the account button.
GuideTour systemChooserTour();

// The screen on which a signed-in user picks his management system, marks his default, reads what
// each system is and pulls to refresh his account's systems record.
class SystemChoiceScreen final : public QWidget
{
    Q_OBJECT
public:
    SystemChoiceScreen(ManagementSystemNotifier& systems, DefaultSystemNotifier& defaultSystem,
        AccountSystemsNotifier& accountSystems, QWidget* parent = nullptr);
    ~SystemChoiceScreen() override;

    // The signed-in user from the application state (none while signed out).
    void setUser(const std::optional<SessionUser>& user);
    // Collection requests waiting for the manager: a red dot on the account button.
    void setPendingCollections(int count);
    // Where the tours the user has seen are kept; from then on the screen offers its tour once.
    void setGuideStore(const LocalStore& store);
    GuideTourLauncher* tourLauncher() const { return m_launcher; }
    GuidePointer* guidePointer() const { return m_pointer; }

    // The cards shown, in order, and the card of a system (kept once built, shown or not).
    QList<SystemCard*> visibleCards() const;
    SystemCard* cardFor(ManagementSystem system) const { return m_cards.value(system); }
    bool isEmptyMessageShown() const;
    bool isRefreshing() const { return m_refreshing; }
    bool isEntranceDone() const { return !m_firstShow && !m_entrance.isRunning(); }
    AccountButton* accountButton() const { return m_accountButton; }
    ChoiceScreenLogo* logo() const { return m_logo; }
    WelcomeHeader* welcomeHeader() const { return m_welcome; }
    // Where the shadows of the welcome circle and the shown cards fall on the scrolled page, with
    // their opacity; they are painted under the column so no item's edge cuts them off.
    QList<std::pair<QRectF, qreal>> paintedShadows() const;
    QWidget* page() const;

    // Pull to refresh: fetches the systems record again; the indicator spins until it is done.
    QCoro::Task<> pullToRefresh();

signals:
    // The account button was tapped: the owner opens the account sheet.
    void accountRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void placeBackground();
    QString displayName() const;

    ManagementSystemNotifier& m_systems;
    DefaultSystemNotifier& m_default;
    AccountSystemsNotifier& m_accountSystems;
    std::optional<SessionUser> m_user;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    AccountButton* m_accountButton = nullptr;
    ChoiceScreenLogo* m_logo = nullptr;
    WelcomeHeader* m_welcome = nullptr;
    ShadowLayer* m_shadows = nullptr;
    QWidget* m_message = nullptr;
    BackgroundGlow* m_ownGlow = nullptr;
    BackgroundGlow* m_accentGlow = nullptr;
    CircularSpinner* m_spinner = nullptr;
    GuidePointer* m_pointer = nullptr;
    GuideTourLauncher* m_launcher = nullptr;
    QMap<ManagementSystem, SystemCard*> m_cards;
    QMap<ManagementSystem, QWidget*> m_cardItems; // each card inside its entrance wrapper
    QList<QWidget*> m_entranceItems;
    ValueAnimation m_entrance;
    bool m_entranceStarted = false;
    bool m_refreshing = false;
    bool m_firstShow = true;
    qreal m_pull = 0;
    std::optional<QPointF> m_dragStart;
};

// Opens the explanation dialog of a system over the window of `context`; completes when it closes.
QCoro::Task<> showSystemExplanation(QWidget* context, SystemEntry entry);

// The content of that dialog (public for tests and pictures).
class SystemExplanationDialog final : public QWidget
{
    Q_OBJECT
public:
    explicit SystemExplanationDialog(const SystemEntry& entry, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SystemEntry m_entry;
    QWidget* m_header = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_footer = nullptr;
};

} // namespace orvex
