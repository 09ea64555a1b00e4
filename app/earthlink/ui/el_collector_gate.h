#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace orvex {

class ElTextButton;

// What a collector sees while a panel's management (EarthLink's or SAS4's) is not open to
// collectors: the reason, a
// "Refresh" of the account's systems, the way to the own system when he has routers there, and
// "Sign out".
class ElCollectorGate final : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> refresh;
        std::function<void()> ownSystem;
        std::function<void()> signOut;
    };

    // Which panel's management it stands before.
    enum class Panel { earthlink, sas4 };

    explicit ElCollectorGate(Actions actions, QWidget* parent = nullptr);
    ElCollectorGate(Actions actions, Panel panel, QWidget* parent = nullptr);
    void setHasOwnRouters(bool has);
    bool offersOwnSystem() const;
    ElTextButton* ownSystemButton() const { return m_own; }
    ElTextButton* signOutButton() const { return m_signOut; }
    QAbstractButton* refreshButton() const;

private:
    void retranslate();

    Actions m_actions;
    Panel m_panel = Panel::earthlink;
    QLabel* m_title;
    QLabel* m_text;
    ElTextButton* m_refresh;
    ElTextButton* m_own;
    ElTextButton* m_signOut;
    bool m_hasRouters = false;
};

// A collector's wait while proxy mode is being entered: a spinner on the page background.
class ElWaitingPage final : public QWidget
{
    Q_OBJECT
public:
    explicit ElWaitingPage(QWidget* parent = nullptr);
};

} // namespace orvex
