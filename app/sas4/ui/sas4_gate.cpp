/*
 * Shows one face for the panel: the sign-in, the shell, the collector gate or a wait. Changes of
 * the session's signed-in state, of the app state and of the account's system records all lead to
 * rebuild(), which asks decideSas4Gate for the face and may also start a proxy session. The gate
 * hangs callbacks on the session part and on the client context, and its destructor takes them off
 * again. The banner and the placeholder below follow the same session part by themselves and
 * redraw their text on each change.
 */
#include "app/sas4/ui/sas4_gate.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/ui/el_collector_gate.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/page_table.h"
#include "app/kit/placeholder_page.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/s4_texts.h"
#include "app/sas4/ui/sas4_routes.h"
#include "app/sas4/ui/sas4_sign_in_screen.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/session/management_system.h"
#include "app/session/system_providers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Gives nothing while the account's systems have no state yet, so the decision can be made before
// they are loaded.
std::optional<SystemMembership> sas4RecordOf(const AccountSystemsNotifier& systems)
{
    if (!systems.state())
        return std::nullopt;
    return systemRecordFor(*systems.state(), ManagementSystem::sas4);
}

// The backend as the way to the manager's panel.
Sas4ProxyConfig sas4ProxyOf(AppController& controller)
{
    // The route is a local copy, so its address and token are moved into the config instead of
    // being copied again.
    BackendRoute route = backendRouteOf(controller);
    return Sas4ProxyConfig{std::move(route.baseUrl), std::move(route.bearerToken)};
}

} // namespace

// The callbacks are set before verifyLink() starts, so what the check reports already finds its
// receiver. The closing rebuild() shows the first face, because the signals connected above it
// only tell of later changes.
Sas4Gate::Sas4Gate(ProviderScope& scope, Sas4SessionPart& part, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_part(&part),
      m_controller(scope.read(appStateProvider)),
      m_systems(scope.read(accountSystemsProvider)),
      m_management(scope.read(managementSystemProvider)),
      m_clientContext(m_controller.session().clientContext()),
      m_faces(this)
{
    setObjectName(u"s4Gate"_s);
    setSas4Language(languageCodeOf());
    // Holds the notifier through a QPointer, since the callback lives in the session part and
    // could be called after the notifier is gone.
    part.onLinkChanged = [systems = QPointer<AccountSystemsNotifier>(&m_systems)] {
        if (systems)
            detach(systems->refresh());
    };
    // The client context may be null; the gate then works without the backend's "not bound"
    // answer.
    if (m_clientContext)
        m_clientContext->onSas4NotBound = [self = QPointer<Sas4Gate>(this)] {
            if (self)
                self->handleUnbound();
        };
    // The link check waits for the restore, which it starts.
    detach(part.session().verifyLink());
    connect(
        &part, &Sas4SessionPart::changed, this, [this](const Sas4SessionState& previous, const Sas4SessionState& next) {
            // The part also signals busy, error and list changes. Only a flip between signed in
            // and signed out can need another face from here, so the rest leave the shown face
            // alone.
            if (previous.signedIn() != next.signedIn())
                rebuild();
        });
    connect(&m_controller, &AppController::changed, this, [this] { rebuild(); });
    connect(&m_systems, &AccountSystemsNotifier::changed, this, [this] { rebuild(); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [] { setSas4Language(languageCodeOf()); });
    rebuild();
}

// The callbacks belong to objects that can outlive the gate, so they are emptied here. The part is
// checked first because it may already have been destroyed.
Sas4Gate::~Sas4Gate()
{
    if (m_clientContext)
        m_clientContext->onSas4NotBound = nullptr;
    if (m_part)
        m_part->onLinkChanged = nullptr;
}

// Decides from four inputs: whether the user is a collector, the account's SAS4 record, whether
// the session is signed in, and the proxy target entered last. It runs on every change signal, so
// it must stand being called repeatedly and from within itself.
void Sas4Gate::rebuild()
{
    if (!m_part)
        return;
    const AppState& state = m_controller.state();
    const bool collector = state.user && state.user->isCollector();
    const Sas4GateDecision decision
        = decideSas4Gate(collector, sas4RecordOf(m_systems), m_part->state().signedIn(), m_lastProxy);
    m_faces.show(decision.face, !state.routers.isEmpty(), [this](ElGateFace face) { return build(face); });
    // After the face: a ready session signs in at once and rebuilds the gate, which this call's
    // older decision must not then cover.
    if (decision.enterProxyWith) {
        // Remembered before the start, because startProxySession can sign in at once and call
        // rebuild() again; that inner call must already see this target as the last one.
        m_lastProxy = decision.enterProxyWith;
        detach(m_part->session().startProxySession(
            decision.enterProxyWith->account, decision.enterProxyWith->panelUrl, sas4ProxyOf(m_controller)));
    }
}

// Makes a new widget for a face when m_faces asks for one. The user's id is left empty while no
// user is signed in to the app.
QWidget* Sas4Gate::build(ElGateFace face)
{
    const AppState& state = m_controller.state();
    switch (face) {
    case ElGateFace::signIn:
        return new Sas4SignInScreen(*m_part,
            Sas4SignInContext{state.user ? state.user->id : QString(), m_controller.client(),
                [management = QPointer<ManagementSystemNotifier>(&m_management)] {
                    // Leaving the sign-in clears the chosen management system. The notifier is
                    // held weakly because the screen keeps this callback.
                    if (management)
                        management->resetToNull();
                }});
    case ElGateFace::shell:
        // The page table gives null when no shell page is registered for the route; the
        // placeholder then takes its place.
        if (QWidget* shell = m_scope.read(pageTableProvider).build(QString(routes::sas4Shell), m_scope))
            return shell;
        return new Sas4ShellPlaceholder(*m_part);
    case ElGateFace::collectorGate: {
        ElCollectorGate* gate = makePanelCollectorGate(
            m_controller, m_systems, m_management, ElCollectorGate::Panel::sas4, !state.routers.isEmpty());
        gate->setObjectName(u"s4CollectorGate"_s);
        return gate;
    }
    case ElGateFace::waiting:
        return new ElWaitingPage;
    }
    // Reached only by a value outside the enum's cases; waiting is the face that offers nothing to
    // act on.
    return new ElWaitingPage;
}

// Runs when the backend answers that the SAS4 account is not bound. It ends the session with a
// message and then reloads the account's systems, whose change signal rebuilds the gate.
void Sas4Gate::handleUnbound()
{
    // Several requests may bring the same answer; once the session is signed out, the later ones
    // end here.
    if (!m_part || !m_part->state().signedIn())
        return;
    const AppState& state = m_controller.state();
    const bool collector = state.user && state.user->isCollector();
    // The text asks the user to sign in to the panel again. A collector works in his manager's
    // session and cannot do that, so he gets an empty message.
    m_part->session().signOut(false, false,
        collector ? QString()
                  : pickByLanguage(u"حساب SAS4 غير مربوط بحسابك في Orvex PRO. سجّل الدخول إليه لربطه من جديد."_s,
                      u"The SAS4 account is not linked to your Orvex PRO account. Sign in to it to link it again."_s));
    detach(m_systems.refresh());
}

// Builds the notice box once and leaves text, button state and visibility to follow(), which runs
// at the end here and again on each session or language change.
Sas4SessionBanner::Sas4SessionBanner(Sas4SessionPart& part, QWidget* parent) : QWidget(parent), m_part(&part)
{
    setObjectName(u"s4SessionBanner"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box = new ElNoticeBox(
        Icon::cloudOff, [] { return appColors().amber; }, this);
    m_retry = new ElTextButton(
        QString(), [] { return appColors().amber; }, Icon::refresh);
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        if (m_part)
            detach(m_part->session().refresh());
    });
    m_box->addAction(m_retry);
    layout->addWidget(m_box);
    connect(&part, &Sas4SessionPart::changed, this, [this] { follow(); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { follow(); });
    follow();
}

QString Sas4SessionBanner::text() const
{
    // Asks for visibility relative to the parent, so the text is also given while the window
    // itself is not on the screen. A hidden banner answers with an empty string.
    return isVisibleTo(parentWidget()) ? m_box->text() : QString();
}

// An empty error hides the whole strip, so the layout gives it no room. "Try again" is disabled
// while the session is busy, which keeps a second tap from starting another refresh.
void Sas4SessionBanner::follow()
{
    const QString error = m_part ? m_part->state().error : QString();
    m_box->setText(error);
    m_retry->setText(pickByLanguage(u"حاول مجدداً"_s, u"Try again"_s));
    m_retry->setEnabled(m_part && !m_part->state().busy);
    setVisible(!error.isEmpty());
}

// Stacks the banner strip over a stretched placeholder page that holds the summary and the leave
// button. Their texts and colours come from follow(), so it must run once after all of them exist.
Sas4ShellPlaceholder::Sas4ShellPlaceholder(Sas4SessionPart& part, QWidget* parent) : QWidget(parent), m_part(&part)
{
    setObjectName(u"s4Shell"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The banner takes the top of the page, over the placeholder, as wide as the window.
    auto* strip = new QWidget(this);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(16, 12, 16, 0);
    stripLayout->addWidget(new Sas4SessionBanner(part, strip));
    layout->addWidget(strip);
    auto* page = new PlaceholderPage(u"إدارة SAS4"_s, u"SAS4 management"_s, this);
    auto* actions = new QWidget;
    auto* column = new QVBoxLayout(actions);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(10);
    m_summary = new QLabel(actions);
    m_summary->setAlignment(Qt::AlignCenter);
    m_summary->setWordWrap(true);
    m_summary->setFont(appFont(14, 600));
    m_summary->setObjectName(u"s4ShellSummary"_s);
    column->addWidget(m_summary);
    m_leave = new ElTextButton(
        QString(), [] { return appColors().error; }, Icon::logout, actions);
    m_leave->setObjectName(u"s4Leave"_s);
    connect(m_leave, &QAbstractButton::clicked, this, [this] {
        if (m_part)
            m_part->session().signOut();
    });
    column->addWidget(m_leave, 0, Qt::AlignHCenter);
    page->setActions(actions);
    layout->addWidget(page, 1);
    connect(&part, &Sas4SessionPart::changed, this, [this] { follow(); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { follow(); });
    // The summary's colour is written into its palette as a fixed value, so a theme change has to
    // set it again.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { follow(); });
    follow();
}

// Writes the account line, the site when there is one, and then the counts or the loading text.
// Before the first refresh, and with nothing running, the last part is left out.
void Sas4ShellPlaceholder::follow()
{
    if (!m_part)
        return;
    const Sas4SessionState& s = m_part->state();
    const QString host = QUrl(s.panel).host();
    // The two characters are Unicode's left-to-right isolate and its end. They keep "user@host" in
    // its own order inside right-to-left Arabic text.
    QString text = QChar(0x2066) + s.username + u'@' + host + QChar(0x2069);
    if (!s.site.isEmpty())
        text += u'\n' + s.site;
    // A finished refresh wins over busy, so the counts stay in view while a later refresh runs.
    // With 120 subscribers, 45 online and 6 plans, the English line reads "120 subscribers · 45
    // online · 6 plans".
    if (s.lastRefresh)
        text += u'\n'
            + pickByLanguage(u"%1 مشترك · %2 متصل · %3 باقة"_s, u"%1 subscribers · %2 online · %3 plans"_s)
                  .arg(s.subscribers.size())
                  .arg(s.online.size())
                  .arg(s.plans.size());
    else if (s.busy)
        text += u'\n' + pickByLanguage(u"جارٍ التحميل…"_s, u"Loading…"_s);
    m_summary->setText(text);
    QPalette palette = m_summary->palette();
    palette.setColor(QPalette::WindowText, appColors().secondaryText);
    m_summary->setPalette(palette);
    m_leave->setText(pickByLanguage(u"الخروج من اللوحة"_s, u"Leave the panel"_s));
    // A collector's session is his manager's: he does not leave it from here.
    m_leave->setVisible(!m_part->session().proxyMode());
}

} // namespace orvex
