#pragma once

#include "app/session/home_gate.h"

#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace orvex {

class SignInPort;

// The slice of the application state that the root frame watches.
struct RootFrameState
{
    QString themeMode; // "light" or "dark"
    QString heroStyle; // the dashboard rings' look, as the settings name it
    bool online = true;
    QString appLanguage; // the user's language when signed in with one, else the state's
    RootGateInputs gate;
    QString userId; // empty without a user
    bool nonCollectorUser = false;
    QString welcome;

    bool operator==(const RootFrameState&) const = default;
};

// What the application root reads and calls: the controller, the management-system choice, the
// account's systems status and the panel sessions, behind one interface so that the root can be
// driven by the real controller or a test's stand-in.
class RootModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual RootFrameState frame() const = 0;
    virtual bool systemChoiceLoaded() const = 0;
    virtual std::optional<ManagementSystem> currentSystem() const = 0;
    // None while the account's systems status is unknown.
    virtual std::optional<CollectorSystemAccess> collectorAccess() const = 0;
    // The language chosen on the panel systems' screens; none until loaded or chosen.
    virtual std::optional<QString> panelLanguage() const = 0;
    virtual bool earthlinkSignedIn() const = 0;
    virtual bool sas4SignedIn() const = 0;

    virtual SignInPort* signInPort() = 0;
    // The page of a screen that other areas own (system choice, router list, shells); nullptr
    // when that area has not provided one, and the root shows its placeholder instead.
    virtual QWidget* createPage(HomePage page) = 0;
    // What a placeholder home page offers under its card (the way back to the system choice);
    // nullptr: nothing.
    virtual QWidget* createPlaceholderActions(HomePage) { return nullptr; }

    // Reactions of the root's listeners.
    virtual void setActiveRouterId(const QString& id) = 0;
    virtual void onSystemChosen() = 0; // device alert settings and push token
    virtual void onUserSwitched() = 0; // panel sessions signed out, Nano providers reset
    virtual void clearWelcome() = 0;
    virtual void showSuccessToast(QWidget* anchor, const QString& text) = 0;
    virtual void setCurrentSystemName(const QString& name) = 0;

signals:
    // Any watched value may have changed; the root compares the values itself.
    void changed();
};

} // namespace orvex
