#pragma once

#include "app/nano/nano_setup_model.h"
#include "app/nano/ui/nano_context.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvex {

class GradientButton;
class LinearProgressBar;
class ProviderScope;

// One subscriber's own Nano setup: where the subscription dials, the Nano's IP (typed or found by
// the subscription's MAC), its make and its login; tested, saved or removed from here. Read only
// for whom the one Nano edit rule refuses.
class NanoSetupSheet final : public QWidget
{
    Q_OBJECT
public:
    NanoSetupSheet(NanoScreenContext context, NanoSetupParams params, QWidget* parent = nullptr);

    NanoSetupModel& model() { return m_model; }
    QLineEdit* ipEdit() const { return m_ipEdit; }
    QLineEdit* userEdit() const { return m_userEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    // The message note's text as shown; empty when none shows.
    QString messageText() const;

    QCoro::Task<> askAndRemove();
    // Takes most of the window's height; the form scrolls.
    QSize sizeHint() const override { return {420, 1600}; }

private:
    void rebuild();
    void park(QWidget* widget);
    QWidget* buildForm();
    QWidget* buildIpSearch();
    QWidget* buildDetectionLine();
    QWidget* buildLoginSection();

    NanoScreenContext m_context;
    NanoSetupModel m_model;
    LinearProgressBar* m_busyBar;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QLineEdit* m_ipEdit;
    QLineEdit* m_userEdit;
    QLineEdit* m_passwordEdit;
    QWidget* m_passwordRow;
    QPushButton* m_reveal;
    int m_shownFieldsRevision = -1;
    bool m_revealed = false;
};

// Shows the setup sheet; completes when it closes. A save shows its bar on the screen below.
QCoro::Task<> showNanoDeviceSheet(QWidget* context, NanoScreenContext nano, NanoSetupParams params);
QCoro::Task<> showNanoDeviceSheet(QWidget* context, ProviderScope& scope, NanoSetupParams params);

} // namespace orvex
