#pragma once

#include "app/nano/nano_setup_model.h"
#include "app/nano/ui/nano_context.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvex {

class FoundNanoRow;
class GradientButton;
class LinearProgressBar;
class NanoChoiceChip;
class NanoChoiceTile;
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
    void buildForm();
    void refreshForm();
    QWidget* buildIpSearch();
    void refreshIpSearch();
    QWidget* buildDetectionLine();
    QWidget* buildLoginSection();
    void refreshLoginSection();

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
    QWidget* m_stateHost;
    QWidget* m_form = nullptr;
    NanoChoiceTile* m_placeNano = nullptr;
    NanoChoiceTile* m_placeRouter = nullptr;
    QWidget* m_ipBox = nullptr;
    QLabel* m_cannotSearch = nullptr;
    GradientButton* m_findIp = nullptr;
    QLabel* m_searchHelp = nullptr;
    QWidget* m_searchNoteHost = nullptr;
    QWidget* m_rowsHost = nullptr;
    QList<NanoIpCandidate> m_shownCandidates;
    QList<FoundNanoRow*> m_foundRows;
    QList<std::pair<QString, NanoChoiceChip*>> m_chips;
    QWidget* m_detectionHost = nullptr;
    QWidget* m_refusalHost = nullptr;
    NanoChoiceTile* m_loginOne = nullptr;
    NanoChoiceTile* m_loginOwn = nullptr;
    QWidget* m_ownLoginBox = nullptr;
    QLabel* m_savedPasswordHint = nullptr;
    QWidget* m_noticesHost = nullptr;
    GradientButton* m_test = nullptr;
    GradientButton* m_save = nullptr;
    QPushButton* m_remove = nullptr;
    int m_shownFieldsRevision = -1;
    bool m_revealed = false;
};

// Shows the setup sheet; completes when it closes. A save shows its bar on the screen below.
QCoro::Task<> showNanoDeviceSheet(QWidget* context, NanoScreenContext nano, NanoSetupParams params);
QCoro::Task<> showNanoDeviceSheet(QWidget* context, ProviderScope& scope, NanoSetupParams params);

} // namespace orvex
