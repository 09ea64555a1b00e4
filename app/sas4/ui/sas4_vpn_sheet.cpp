/*
 * Runs the sheet on which a user imports a company VPN profile, logs in, reconnects or unlinks.
 * The page builds its controls once and keeps a few state fields (the picked profile, busy,
 * connecting, login editing, error text and code); render() derives what is visible, enabled and
 * marked from these and the notifier's status. User actions are coroutines that set the state,
 * await the notifier and end in render() or showError(). A picked profile is inspected first,
 * again after each companion file, and can be saved once its report is accepted with no files
 * outstanding. An accepted save, login or reconnect starts a timer that refreshes the status until
 * the connection settles or the time limit passes.
 */
#include "app/sas4/ui/sas4_vpn_sheet.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/earthlink/ui/el_support_pieces.h"
#include "app/earthlink/ui/vpn_sheet_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/elided_label.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/painters/small_icons.h"
#include "app/kit/sheet_handle.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/platform/file_selection.h"
#include "app/sas4/ui/sas4_vpn_indicators.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The limit is looked at only after a tick's refresh has answered, so the wait ends with the first
// answer that comes more than 60 s after the start, not at 60 s sharp.
constexpr std::chrono::seconds kConnectingTick{2};
constexpr qint64 kConnectingLimitMs = 60'000;

// An icon (16) and a bold small text, both in the colour.
QWidget* companyVpnIssueRow(const QString& text, const QColor& color, Icon icon, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(u"vpnIssueRow"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* glyph = new IconLabel(icon, 16, row);
    glyph->setColor(color);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    layout->addWidget(alignToLanguageStart(wrappedTextLabel(text, 12, 700, color, row)), 1);
    return row;
}

// Host "h", port 1194 and "udp" give "h:1194  ·  UDP".
QString serverText(const QString& server, qint64 port, const QString& proto)
{
    return server + u":"_s + QString::number(port) + u"  ·  "_s + proto.toUpper();
}

// With first = 4, six routes show as four and an ellipsis, while exactly four show without one.
// mid() copes with a list shorter than first.
QString routesText(const QStringList& routes, qsizetype first)
{
    return routes.mid(0, first).join(u", "_s) + (routes.size() > first ? u" …"_s : QString());
}

// The picker's one file with its bytes; none when cancelled, failed or unavailable.
QCoro::Task<std::optional<PickedFile>> pickOneFile(QString title)
{
    FileSelection* picker = pluginRegistry().find<FileSelection>();
    if (!picker)
        co_return std::nullopt;
    auto picking = picker->pickFile(title, {}, true);
    const PlatformResult<std::optional<PickedFile>> result = co_await picking;
    // A failure and a cancelled pick both end as nullopt, so the callers cannot tell them apart
    // and stop without a message in either case.
    if (!result.ok())
        co_return std::nullopt;
    co_return std::optional<PickedFile>(result.value());
}

// QHash has no dependable iteration order; sorting the names makes the same set of files give the
// same list every time.
QList<VpnUploadFile> uploadList(const QHash<QString, QString>& files)
{
    QList<VpnUploadFile> out;
    QStringList names = files.keys();
    names.sort();
    for (const QString& name : names)
        out.append({name, files.value(name)});
    return out;
}

} // namespace

// Opens nothing unless the notifier already holds a status, so the page starts from a known state.
// The coroutine finishes when the sheet's own task does.
QCoro::Task<> showCompanyVpnPage(QWidget* context, std::shared_ptr<CompanyVpnNotifier> notifier)
{
    if (!notifier || !notifier->status())
        co_return;
    auto* frame = new BottomSheetFrame;
    // Its content grows as the profile is read: the sheet stands tall from the start and scrolls.
    frame->setExtent(kDragSheetExtent);
    auto* page = new CompanyVpnPage(std::move(notifier));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so its wrapped labels break into more lines; with the
    // horizontal bar off, anything wider would be cut.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(page);
    frame->setContent(scroll, scroll);
    auto shown = showModalBottomSheet(context, frame);
    co_await shown;
}

// The language is read once here and fixes the texts and the layout direction for the life of the
// page. Buttons whose text depends on state are created with an empty one, which the closing
// render() fills in.
CompanyVpnPage::CompanyVpnPage(std::shared_ptr<CompanyVpnNotifier> notifier, QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)), m_lang(LanguageScope::current().code())
{
    setObjectName(u"s4VpnPage"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(textDirectionOf(m_lang));
    const AppColors& c = appColors();
    // In the Arabic text the dot of ".ovpn" has no direction of its own. This invisible
    // left-to-right mark before it ties it to the Latin letters; otherwise it would take the
    // paragraph's direction and appear on the wrong side of the word.
    const QString lrm(QChar(0x200E));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(12);
    // The mark makes the Arabic title a right-to-left line though it starts with a Latin word.
    addVpnSheetHeading(column, this,
        pick(QChar(0x200F) + u"VPN الشركة لمراقب الأجهزة"_s, u"Company VPN for the devices monitor"_s),
        pick(u"استورد ملف الاتصال ("_s + lrm
                + u".ovpn) الذي أعطتك إياه شركتك — كما في تطبيق OpenVPN. يقرؤه الخادم ويطلب ما يحتاجه فقط، ثم يتصل بشبكة الشركة ويراقب أجهزتك خلفها على مدار الساعة."_s,
            u"Import the connection profile (.ovpn) your company gave you — as in the OpenVPN app. The server reads it, asks only for what it needs, then connects to the company network and watches your devices behind it around the clock."_s),
        pick(u"اتصالك أنت بالـVPN يبقى يعمل كالمعتاد."_s, u"Your own VPN connection keeps working as usual."_s));

    m_statusCard = new VpnToneCard(this);
    m_statusCard->setObjectName(u"vpnStatusCard"_s);
    m_statusRows = new QVBoxLayout(m_statusCard);
    m_statusRows->setContentsMargins(14, 12, 14, 12);
    m_statusRows->setSpacing(8);
    column->addWidget(m_statusCard);

    m_reportCard = new VpnToneCard(this);
    m_reportCard->setObjectName(u"vpnReportCard"_s);
    m_reportRows = new QVBoxLayout(m_reportCard);
    m_reportRows->setContentsMargins(14, 12, 14, 12);
    m_reportRows->setSpacing(8);
    column->addWidget(m_reportCard);

    m_importButton = new GradientButton(QString(), this);
    m_importButton->setObjectName(u"vpnImport"_s);
    m_importButton->setButtonHeight(48);
    column->addWidget(m_importButton);

    m_loginBox = new QWidget(this);
    auto* login = new QVBoxLayout(m_loginBox);
    login->setContentsMargins(0, 4, 0, 0);
    login->setSpacing(10);
    m_credentials = new QWidget(m_loginBox);
    auto* credentials = new QVBoxLayout(m_credentials);
    credentials->setContentsMargins(0, 0, 0, 0);
    credentials->setSpacing(10);
    m_username = new DecoratedTextField(
        fieldDecoration(pick(u"اسم مستخدم الـVPN"_s, u"VPN username"_s), Icon::person), m_credentials);
    m_username->setObjectName(u"vpnUsername"_s);
    // User names are typed left to right even on the Arabic page. The hints ask the on-screen
    // keyboard not to capitalise or predict, as either would alter the login.
    m_username->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_username->lineEdit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    credentials->addWidget(m_username);
    m_password = new PasswordField(pick(u"كلمة مرور الـVPN"_s, u"VPN password"_s), m_credentials);
    m_password->setObjectName(u"vpnPassword"_s);
    credentials->addWidget(m_password);
    login->addWidget(m_credentials);
    m_passphraseBox = new QWidget(m_loginBox);
    auto* passphrase = new QVBoxLayout(m_passphraseBox);
    passphrase->setContentsMargins(0, 0, 0, 0);
    passphrase->setSpacing(4);
    m_passphrase = new PasswordField(pick(u"عبارة مرور المفتاح الخاص"_s, u"Private key passphrase"_s), m_passphraseBox);
    m_passphrase->setObjectName(u"vpnPassphrase"_s);
    passphrase->addWidget(m_passphrase);
    passphrase->addWidget(alignToLanguageStart(wrappedTextLabel(
        pick(u"هي «المفتاح» الذي تعطيه الشركة مع الملف."_s, u"It is the “key” the company gives with the file."_s),
        11.5, 500, c.secondaryText, m_passphraseBox)));
    login->addWidget(m_passphraseBox);
    auto* note = new QHBoxLayout;
    note->setSpacing(6);
    auto* lock = new IconLabel(Icon::lock, 14, m_loginBox);
    lock->setColor(c.secondaryText);
    note->addWidget(lock, 0, Qt::AlignTop);
    note->addWidget(alignToLanguageStart(wrappedTextLabel(
                        pick(u"تُحفظ بيانات الدخول والملف مشفّرة على الخادم ولا تُعرض مرة أخرى."_s,
                            u"The login and the profile are kept encrypted on the server and never shown again."_s),
                        11.5, 500, c.secondaryText, m_loginBox)),
        1);
    login->addLayout(note);
    column->addWidget(m_loginBox);

    m_readyNote = new QWidget(this);
    auto* ready = new QHBoxLayout(m_readyNote);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(8);
    auto* check = new IconLabel(Icon::checkCircle, 18, m_readyNote);
    check->setColor(c.success);
    ready->addWidget(check, 0, Qt::AlignTop);
    ready->addWidget(
        alignToLanguageStart(wrappedTextLabel(pick(u"هذا الملف لا يحتاج شيئاً آخر — يتصل كما هو."_s,
                                                  u"This profile needs nothing more — it connects as it is."_s),
            12.5, 700, c.text, m_readyNote)),
        1);
    column->addWidget(m_readyNote);

    // Starts empty; render() keeps it hidden for as long as m_errorText is empty.
    m_errorLabel = alignToLanguageStart(wrappedTextLabel(QString(), 12.5, 700, c.error, this));
    m_errorLabel->setObjectName(u"vpnError"_s);
    column->addWidget(m_errorLabel);

    m_connectButton = new GradientButton(QString(), this);
    m_connectButton->setObjectName(u"vpnConnect"_s);
    m_connectButton->setButtonHeight(48);
    m_connectButton->setColors(QList<QColor>{c.success, c.success});
    column->addWidget(m_connectButton);
    m_backButton = new ElTextButton(
        pick(u"رجوع — إبقاء الملف الحالي"_s, u"Back — keep the current profile"_s), [] { return appColors().accent; },
        std::nullopt, this);
    m_backButton->setObjectName(u"vpnBack"_s);
    column->addWidget(m_backButton, 0, Qt::AlignHCenter);
    m_reconnectButton = new GradientButton(QString(), this);
    m_reconnectButton->setObjectName(u"vpnReconnect"_s);
    m_reconnectButton->setButtonHeight(48);
    column->addWidget(m_reconnectButton);
    m_changeLoginButton = new ElOutlineButton(
        pick(u"تغيير بيانات الدخول"_s, u"Change the login"_s), [] { return appColors().accent; }, Icon::key, this);
    m_changeLoginButton->setObjectName(u"vpnChangeLogin"_s);
    column->addWidget(m_changeLoginButton);
    m_saveLoginButton = new GradientButton(QString(), this);
    m_saveLoginButton->setObjectName(u"vpnSaveLogin"_s);
    m_saveLoginButton->setButtonHeight(48);
    column->addWidget(m_saveLoginButton);
    m_importAnother = new ElOutlineButton(
        pick(u"استيراد ملف آخر"_s, u"Import another profile"_s), [] { return appColors().accent; }, Icon::upload, this);
    m_importAnother->setObjectName(u"vpnImportAnother"_s);
    column->addWidget(m_importAnother);
    m_unlinkButton = new ElTextButton(
        pick(u"إلغاء الربط"_s, u"Unlink"_s), [] { return appColors().error; }, Icon::linkOff, this);
    m_unlinkButton->setObjectName(u"vpnUnlink"_s);
    column->addWidget(m_unlinkButton, 0, Qt::AlignHCenter);
    column->addStretch(1);

    const std::optional<CompanyVpnStatus>& status = held();
    m_username->setText(status ? status->loginUser : QString());
    // When the linked profile is already waiting for a login, the sheet opens with the login
    // fields showing instead of the button that leads to them.
    m_editingLogin = status && status->linked && status->needsLogin();

    connect(m_importButton, &QAbstractButton::clicked, this, [this] { detach(pickProfile()); });
    connect(m_importAnother, &QAbstractButton::clicked, this, [this] { detach(pickProfile()); });
    connect(m_connectButton, &QAbstractButton::clicked, this, [this] { detach(saveProfile()); });
    // Dropping the pick is enough to leave the import view, because importMode() then depends on
    // the linked status alone. The linked profile itself has not been touched by picking or
    // inspecting another.
    connect(m_backButton, &QAbstractButton::clicked, this, [this] {
        m_picked.reset();
        render();
    });
    connect(m_reconnectButton, &QAbstractButton::clicked, this, [this] { detach(reconnectNow()); });
    connect(m_changeLoginButton, &QAbstractButton::clicked, this, [this] {
        m_editingLogin = true;
        m_errorText.clear();
        render();
    });
    connect(m_saveLoginButton, &QAbstractButton::clicked, this, [this] { detach(saveLogin()); });
    connect(m_unlinkButton, &QAbstractButton::clicked, this, [this] { detach(unlink()); });
    // The casts give the braced list a single element type, without which it could not be deduced.
    // textEdited fires for the user's typing but not for setText(), so prefilling the name or
    // emptying the passwords does not clear a message.
    for (DecoratedTextField* field :
        {m_username, static_cast<DecoratedTextField*>(m_password), static_cast<DecoratedTextField*>(m_passphrase)})
        connect(field->lineEdit(), &QLineEdit::textEdited, this, [this] {
            // Typing clears the message; the marked fields stay marked.
            if (!m_errorText.isEmpty()) {
                m_errorText.clear();
                render();
            }
        });
    // The timer runs only between startConnectingClock() and the tick that ends the wait.
    connect(&m_clock, &QTimer::timeout, this, [this] { detach(connectingTick()); });
    if (m_notifier)
        connect(m_notifier.get(), &CompanyVpnNotifier::changed, this, &CompanyVpnPage::render);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &CompanyVpnPage::render);
    // Needed once by hand: until now no control has had its visibility or its state-dependent text
    // set.
    render();
}

// Any language code other than "ar" gets the English text.
QString CompanyVpnPage::pick(const QString& arabic, const QString& english) const
{
    return m_lang == u"ar"_s ? arabic : english;
}

// The static empty optional gives the returned reference something to refer to when there is no
// notifier. Code that goes on using the status across an await, or after changing state, should
// take a copy, as saveLogin() and connectingTick() do.
const std::optional<CompanyVpnStatus>& CompanyVpnPage::held() const
{
    static const std::optional<CompanyVpnStatus> kNone;
    return m_notifier ? m_notifier->status() : kNone;
}

// A pick puts the page in import mode even when a profile is linked, which is how a replacement
// works. Without a pick, only a linked status leads to the status view. So when this is false,
// held() has a value.
bool CompanyVpnPage::importMode() const
{
    return m_picked || !held() || !held()->linked;
}

// An accepted report is not enough: if it still lists one companion file, the profile is not
// ready, and the login fields and the connect button stay hidden until a new inspection lists
// none.
bool CompanyVpnPage::profileReady() const
{
    return m_picked && m_picked->report.ok && m_picked->report.files.isEmpty();
}

// Also ends the busy state, so a failing action needs no other step to unlock the page. The code
// picks the fields render() marks; a caller that passes none clears earlier marks.
void CompanyVpnPage::showError(const QString& message, const QString& code)
{
    m_busy = false;
    m_errorText = message;
    m_errorCode = code;
    render();
}

// All the filled buttons lock and turn busy together, whichever was pressed. Connecting wins over
// busy when the waiting text is chosen.
void CompanyVpnPage::setFilledButton(GradientButton* button, const QString& idle)
{
    const bool held = m_busy || m_connecting;
    button->setEnabled(!held);
    button->setBusy(held);
    button->setText(idle);
    button->setBusyText(m_connecting ? pick(u"جارٍ الاتصال بشبكة الشركة…"_s, u"Connecting to the company network…"_s)
                                     : pick(u"لحظة…"_s, u"One moment…"_s));
}

// Works out the whole page from the current state, so it can be called at any time and repeatedly.
// The notifier and the theme also trigger it, even halfway through an awaited action, so state
// fields must be consistent before a coroutine suspends. Call it after changing any of them.
void CompanyVpnPage::render()
{
    const std::optional<CompanyVpnStatus>& status = held();
    const bool linked = status && status->linked;
    const bool importing = importMode();
    const bool locked = m_busy || m_connecting;

    // The two cards exclude each other: a pick hides the status card and shows the report. linked
    // is true only when there is a status, which makes the dereference below valid.
    m_statusCard->setVisible(linked && !m_picked);
    if (linked && !m_picked)
        renderStatusCard(*status);
    m_reportCard->setVisible(importing && m_picked.has_value());
    if (importing && m_picked)
        renderReportCard(*m_picked);

    // Shown before the first pick and after a rejected one. An accepted pick hides it, even while
    // companion files are outstanding, since these have their own buttons in the report card.
    m_importButton->setVisible(importing && (!m_picked || !m_picked->report.ok));
    setFilledButton(m_importButton,
        m_picked ? pick(u"اختيار ملف آخر"_s, u"Pick another file"_s)
                 : pick(u"استيراد ملف ‎.ovpn"_s, u"Import a .ovpn file"_s));

    // Which login fields show: the picked profile's needs while importing, the linked profile's
    // login kind while editing it.
    bool wantsAuth = false;
    bool wantsKey = false;
    bool fieldsShown = false;
    if (importing) {
        if (profileReady()) {
            wantsAuth = m_picked->report.needsAuth;
            wantsKey = m_picked->report.needsKeyPass;
            fieldsShown = wantsAuth || wantsKey;
        }
    } else if (m_editingLogin && status) {
        // The login kind decides on the name and password, and the key lock decides on the
        // passphrase separately: "cert_password" with a locked key shows all three fields.
        // saveLogin() repeats this test, and the two must agree, or it would demand a field that
        // is not on the page.
        wantsAuth = status->login == u"password"_s || status->login == u"cert_password"_s;
        wantsKey = status->keyLocked;
        fieldsShown = wantsAuth || wantsKey;
    }
    m_loginBox->setVisible(fieldsShown);
    m_credentials->setVisible(wantsAuth);
    m_passphraseBox->setVisible(wantsKey);
    for (DecoratedTextField* field :
        {m_username, static_cast<DecoratedTextField*>(m_password), static_cast<DecoratedTextField*>(m_passphrase)})
        field->setEnabled(!locked);
    // loginFieldsFilled() sets the "missing_" codes when a field is empty; the other two arrive
    // with a failed action or with the status. The marks follow the code rather than the message,
    // so clearing the text alone leaves them.
    const bool authMarked = m_errorCode == u"auth"_s || m_errorCode == u"missing_auth"_s;
    const bool keyMarked = m_errorCode == u"key_pass"_s || m_errorCode == u"missing_key"_s;
    m_username->setMarked(authMarked);
    m_password->setMarked(authMarked);
    m_passphrase->setMarked(keyMarked);
    // Takes the place of the login fields when a ready profile needs neither credentials nor a
    // passphrase.
    m_readyNote->setVisible(importing && profileReady() && !wantsAuth && !wantsKey);

    m_errorLabel->setText(m_errorText);
    m_errorLabel->setVisible(!m_errorText.isEmpty());

    m_connectButton->setVisible(importing && profileReady());
    setFilledButton(m_connectButton,
        linked ? pick(u"استبدال الملف والاتصال"_s, u"Replace the profile and connect"_s)
               : pick(u"اتصال"_s, u"Connect"_s));
    // Without a linked profile there is no status view to go back to, so a first import offers no
    // way back.
    m_backButton->setVisible(importing && m_picked && linked);
    m_backButton->setEnabled(!locked);

    // Outside import mode a status is present, and each use of status-> below is reached only once
    // this has proved true.
    const bool statusView = !importing && status;
    // While the login is being edited, the save button replaces this one; it reconnects as well.
    m_reconnectButton->setVisible(statusView && !m_editingLogin && !status->connected());
    setFilledButton(m_reconnectButton, pick(u"إعادة الاتصال الآن"_s, u"Reconnect now"_s));
    m_changeLoginButton->setVisible(statusView && !m_editingLogin && status->loginNeedsCredentials());
    m_changeLoginButton->setEnabled(!locked);
    m_saveLoginButton->setVisible(statusView && m_editingLogin);
    setFilledButton(m_saveLoginButton, pick(u"حفظ وإعادة الاتصال"_s, u"Save and reconnect"_s));
    m_importAnother->setVisible(statusView);
    m_importAnother->setEnabled(!locked);
    m_unlinkButton->setVisible(statusView);
    m_unlinkButton->setEnabled(!locked);
}

// Empties the card and builds its rows anew on each render(), so no pointer to a row may be kept
// between calls.
void CompanyVpnPage::renderStatusCard(const CompanyVpnStatus& s)
{
    const CompanyVpnSummary summary = companyVpnSummary(s, m_lang);
    const QColor tone = companyVpnToneColor(summary.tone);
    const AppColors& c = appColors();
    discardLayoutItems(m_statusRows);
    static_cast<VpnToneCard*>(m_statusCard)->color = tone;
    m_statusRows->addLayout(
        vpnCardHead(m_statusCard, summary.spinning || m_connecting, companyVpnIcon(summary.row), tone, summary.title));
    const bool connected = s.connected();
    // A detail that merely repeats the profile's name is left out, because the Profile row below
    // shows it anyway. When connected, the rows carry the facts and the detail is dropped
    // altogether.
    if (!connected && !summary.detail.isEmpty() && summary.detail != s.name)
        m_statusRows->addWidget(
            alignToLanguageStart(wrappedTextLabel(summary.detail, 12.5, 600, c.secondaryText, m_statusCard)));
    // ltr is passed as true for names, addresses and counters, which read left to right on the
    // Arabic page too, and as false for translated phrases.
    const auto row = [this](const QString& label, const QString& value, bool ltr) {
        m_statusRows->addWidget(vpnInfoRow(label, value, ltr, m_statusCard, {4, false}));
    };
    if (!s.name.isEmpty())
        row(pick(u"الملف"_s, u"Profile"_s), s.name, true);
    if (!s.server.isEmpty())
        row(pick(u"الخادم"_s, u"Server"_s), serverText(s.server, s.port, s.proto), true);
    row(pick(u"الدخول"_s, u"Login"_s), loginKindText(s.login, s.keyLocked, m_lang), false);
    if (!s.loginUser.isEmpty())
        row(pick(u"اسم المستخدم"_s, u"Username"_s), s.loginUser, true);
    if (connected) {
        if (s.connectedFor > 0)
            row(pick(u"متصل منذ"_s, u"Connected for"_s), durationText(s.connectedFor, m_lang), false);
        if (!s.tunnelIp.isEmpty())
            row(pick(u"عنواننا في الشبكة"_s, u"Our address on the network"_s), s.tunnelIp, true);
        if (!s.gateway.isEmpty())
            row(pick(u"البوابة"_s, u"Gateway"_s), s.gateway, true);
        // One direction with traffic is enough for the row, so the other may show as zero.
        if (s.rx > 0 || s.tx > 0)
            row(pick(u"البيانات"_s, u"Data"_s), u"↓ "_s + formatVpnBytes(s.rx) + u"   ↑ "_s + formatVpnBytes(s.tx),
                true);
        if (!s.routes.isEmpty())
            row(pick(u"شبكات الشركة"_s, u"Company networks"_s), routesText(s.routes, 4), true);
        if (s.compat > 0)
            row(pick(u"التوافق"_s, u"Compatibility"_s),
                pick(u"خادم أقدم — وضع التوافق مفعّل"_s, u"older server — compatibility mode on"_s), false);
    } else {
        // An age of zero is treated as unknown and gets no row.
        if (s.stateAge > 0)
            row(pick(u"منذ"_s, u"Since"_s), vpnAgeText(s.stateAge, m_lang), false);
        // The wait before the next try is shown only for a refused login, where saving a new login
        // is the other way forward; in other states retryIn is ignored.
        if (s.retryIn > 0 && s.state == u"auth_failed"_s)
            row(pick(u"المحاولة التالية"_s, u"Next try"_s),
                pick(u"بعد "_s + durationText(s.retryIn, m_lang) + u"، أو عند حفظ بيانات دخول جديدة"_s,
                    u"in "_s + durationText(s.retryIn, m_lang) + u", or when a new login is saved"_s),
                false);
    }
    // Setting color above is a plain assignment that does not ask for a repaint, so the card has
    // to be told to draw its new tone.
    m_statusCard->update();
}

// Like the status card, this one is rebuilt from nothing each time, which keeps its companion
// buttons in step with the busy state.
void CompanyVpnPage::renderReportCard(const PickedVpnProfile& picked)
{
    const VpnProfileReport& r = picked.report;
    const AppColors& c = appColors();
    const QColor amber = companyVpnToneColor(CompanyVpnSummary::Tone::amber);
    const bool wantsFiles = r.ok && !r.files.isEmpty();
    // A rejected profile is red whatever else it lists, an accepted one with companion files
    // outstanding is amber, and one that is complete takes the accent colour.
    const QColor tone = !r.ok ? c.error : wantsFiles ? amber : c.accent;
    discardLayoutItems(m_reportRows);
    static_cast<VpnToneCard*>(m_reportCard)->color = tone;
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* icon = new IconLabel(Icon::attachFile, 20, m_reportCard);
    icon->setColor(tone);
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* name = new ElidedLabel(picked.name, 2, m_reportCard);
    name->setObjectName(u"vpnPickedName"_s);
    name->setFont(appFont(14, 800));
    name->setColor(c.text);
    name->setLayoutDirection(Qt::LeftToRight);
    // The label itself is left-to-right for the file name, so Qt does not mirror its alignment on
    // the Arabic page; the starting side is chosen by hand from the page's direction.
    name->setAlignment(layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    head->addWidget(name, 1);
    m_reportRows->addLayout(head);
    const auto row = [this](const QString& label, const QString& value, bool ltr) {
        m_reportRows->addWidget(vpnInfoRow(label, value, ltr, m_reportCard, {4, false}));
    };
    // Without a server in the report, the login, protection, certificate and network rows are left
    // out with it, and only the issues below explain the profile.
    if (!r.server.isEmpty()) {
        // The first server is written out and the rest are counted: three servers add "(+2)", a
        // single one adds nothing.
        row(pick(u"الخادم"_s, u"Server"_s),
            serverText(r.server, r.port, r.proto)
                + (r.servers > 1 ? u"  (+"_s + QString::number(r.servers - 1) + u")"_s : QString()),
            true);
        row(pick(u"الدخول"_s, u"Login"_s), loginKindText(r.login, r.keyLocked, m_lang), false);
        if (!r.tlsAuth.isEmpty())
            row(pick(u"حماية إضافية"_s, u"Extra protection"_s), r.tlsAuth, true);
        if (!r.certName.isEmpty())
            row(pick(u"شهادة العميل"_s, u"Client certificate"_s), r.certName, true);
        if (!r.routes.isEmpty())
            row(pick(u"شبكات الشركة"_s, u"Company networks"_s), routesText(r.routes, 3), true);
    }
    for (const VpnProfileIssue& issue : r.errors)
        m_reportRows->addWidget(companyVpnIssueRow(
            vpnProfileErrorText(issue.code, issue.detail, m_lang), c.error, Icon::error, m_reportCard));
    // Warnings inform but do not block: profileReady() looks only at the verdict and the
    // outstanding files.
    for (const VpnProfileIssue& issue : r.warnings)
        m_reportRows->addWidget(companyVpnIssueRow(
            vpnProfileErrorText(issue.code, issue.detail, m_lang), amber, Icon::warning, m_reportCard));
    if (wantsFiles) {
        m_reportRows->addWidget(alignToLanguageStart(
            wrappedTextLabel(pick(u"يشير الملف إلى ملفات مرافقة — اخترها من جهازك:"_s,
                                 u"The profile refers to companion files — pick them from your phone:"_s),
                12.5, 700, c.text, m_reportCard)));
        for (const VpnCompanionFile& file : r.files) {
            auto* line = new QWidget(m_reportCard);
            line->setObjectName(u"vpnCompanion"_s);
            auto* layout = new QHBoxLayout(line);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            auto* fileName = new ElidedLabel(file.name, 2, line);
            fileName->setFont(appFont(13, 700));
            fileName->setColor(c.text);
            fileName->setLayoutDirection(Qt::LeftToRight);
            fileName->setAlignment(layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
            layout->addWidget(fileName, 1);
            auto* pickButton = new ElOutlineButton(
                pick(u"اختيار"_s, u"Pick"_s), [] { return appColors().accent; }, Icon::attachFile, line);
            pickButton->setObjectName(u"vpnPickCompanion"_s);
            pickButton->setEnabled(!m_busy);
            // A copy for the click handler, since the loop's reference points into the picked
            // report, which the next inspection replaces.
            const QString entry = file.name;
            connect(pickButton, &QAbstractButton::clicked, this, [this, entry] { detach(pickCompanionFile(entry)); });
            layout->addWidget(pickButton);
            m_reportRows->addWidget(line);
        }
    }
    m_reportCard->update();
}

// Picks a file, checks its size and passes it on to inspectProfile(). The page is not marked busy
// while the picker is open; that starts with the inspection.
QCoro::Task<> CompanyVpnPage::pickProfile()
{
    if (m_busy || m_connecting)
        co_return;
    // The sheet may be closed while a coroutine waits. The guard turns null then, and no member
    // may be touched after an await until it has been tested. The other actions follow the same
    // pattern.
    QPointer<CompanyVpnPage> guard(this);
    auto picking = pickOneFile(pick(u"ملف VPN الشركة"_s, u"The company's VPN profile"_s));
    const std::optional<PickedFile> file = co_await picking;
    if (!guard || !file)
        co_return;
    if (file->bytes.isEmpty()) {
        showError(pick(u"تعذرت قراءة الملف."_s, u"The file could not be read."_s));
        co_return;
    }
    // The limit applies to the raw bytes. What is sent is larger, as base64 turns every 3 bytes
    // into 4 characters: 300 bytes become 400.
    if (file->bytes.size() > kVpnProfileMaxBytes) {
        showError(vpnProfileErrorText(u"too_large"_s, QString(), m_lang));
        co_return;
    }
    // A new profile starts with no companion files, so those gathered for an earlier pick are not
    // carried over.
    auto inspecting = inspectProfile(file->name, QString::fromLatin1(file->bytes.toBase64()), {});
    co_await inspecting;
}

QCoro::Task<> CompanyVpnPage::pickCompanionFile(QString entryName)
{
    if (!m_picked || m_busy)
        co_return;
    QPointer<CompanyVpnPage> guard(this);
    auto picking = pickOneFile(entryName);
    const std::optional<PickedFile> file = co_await picking;
    // The pick is tested again because the Back button may have dropped it while the picker was
    // open.
    if (!guard || !file || !m_picked)
        co_return;
    if (file->bytes.isEmpty() || file->bytes.size() > kVpnCompanionMaxBytes) {
        showError(pick(
            u"تعذرت قراءة الملف «"_s + file->name + u"»."_s, u"The file “"_s + file->name + u"” could not be read."_s));
        co_return;
    }
    QHash<QString, QString> files = m_picked->files;
    // The key is the name the profile uses, not that of the chosen file. If the profile refers to
    // "ca.crt" and the user picks "ca (1).crt", the content still goes out as "ca.crt". Picking
    // again for the same entry replaces the earlier content.
    files.insert(entryName, QString::fromLatin1(file->bytes.toBase64()));
    // The profile is inspected again with all the companions gathered so far. They are kept in a
    // local copy until then, so a failed inspection leaves the pick as it was.
    auto inspecting = inspectProfile(m_picked->name, m_picked->profileB64, files);
    co_await inspecting;
}

// Takes its arguments by value because they must outlast the suspension, and because the caller's
// come out of m_picked, which is replaced at the end.
QCoro::Task<> CompanyVpnPage::inspectProfile(QString name, QString profileB64, QHash<QString, QString> files)
{
    if (!m_notifier)
        co_return;
    m_busy = true;
    m_errorText.clear();
    m_errorCode.clear();
    render();
    QPointer<CompanyVpnPage> guard(this);
    auto inspecting = m_notifier->inspect(profileB64, name, uploadList(files));
    const VpnInspection found = co_await inspecting;
    if (!guard)
        co_return;
    // No report means the check itself did not succeed, and an earlier pick stays in place. A
    // report that rejects the profile is a normal result: it is stored below and shown in the
    // card.
    if (!found.report) {
        showError(
            found.message.isEmpty() ? pick(u"تعذر فحص الملف."_s, u"The file could not be checked."_s) : found.message);
        co_return;
    }
    m_busy = false;
    m_picked = PickedVpnProfile{name, profileB64, files, *found.report};
    // The name found in the profile only fills an empty field, so it does not overwrite one the
    // user typed or one taken from the linked login.
    if (m_username->text().isEmpty() && !found.report->authUser.isEmpty())
        m_username->setText(found.report->authUser);
    render();
}

// Stops at the first gap, so one message shows at a time. The user name is trimmed, so spaces
// alone count as empty; passwords are taken literally, and a single space passes.
bool CompanyVpnPage::loginFieldsFilled(bool wantsAuth, bool wantsKey)
{
    if (wantsAuth && (m_username->text().trimmed().isEmpty() || m_password->text().isEmpty())) {
        showError(pick(u"اكتب اسم المستخدم وكلمة المرور."_s, u"Type the username and password."_s), u"missing_auth"_s);
        return false;
    }
    if (wantsKey && m_passphrase->text().isEmpty()) {
        showError(pick(u"اكتب عبارة مرور المفتاح الخاص."_s, u"Type the private key passphrase."_s), u"missing_key"_s);
        return false;
    }
    return true;
}

// The shared path of saveProfile() and saveLogin(). False means the action failed, with the error
// already on the page, or that the page is gone. On true the state is updated but not drawn; the
// caller does that through startConnectingClock().
QCoro::Task<bool> CompanyVpnPage::sendSecrets(std::function<QCoro::Task<std::optional<VpnActionFailure>>()> send)
{
    // Qt moves the focus on when a focused widget is disabled, and render() is about to disable
    // the fields; clearing it first keeps it from jumping to another control.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    m_busy = true;
    m_errorText.clear();
    m_errorCode.clear();
    render();
    QPointer<CompanyVpnPage> guard(this);
    // This call must come before the fields are emptied, because the callers' lambdas read the
    // passwords from them when invoked. Those lambdas capture by reference, which holds because
    // each caller's frame waits here for the result.
    auto sending = send();
    // The secrets leave their fields once sent, whatever the answer.
    m_password->setText(QString());
    m_passphrase->setText(QString());
    const std::optional<VpnActionFailure> failure = co_await sending;
    if (!guard)
        co_return false;
    if (failure) {
        showError(failure->message, failure->code);
        co_return false;
    }
    m_busy = false;
    m_editingLogin = false;
    co_return true;
}

QCoro::Task<> CompanyVpnPage::saveProfile()
{
    if (!profileReady() || m_busy || m_connecting || !m_notifier)
        co_return;
    // A copy, so that what was validated is also what is sent, even if m_picked changes during the
    // wait.
    const PickedVpnProfile sent = *m_picked;
    if (!loginFieldsFilled(sent.report.needsAuth, sent.report.needsKeyPass))
        co_return;
    const QString username = m_username->text().trimmed();
    QPointer<CompanyVpnPage> guard(this);
    const bool taken = co_await sendSecrets([&] {
        // Values the profile does not ask for are sent empty. A name left in the hidden field by
        // an earlier profile therefore does not go along with one that needs no credentials.
        return m_notifier->save(sent.profileB64, sent.name, uploadList(sent.files),
            sent.report.needsAuth ? username : QString(), sent.report.needsAuth ? m_password->text() : QString(),
            sent.report.needsKeyPass ? m_passphrase->text() : QString());
    });
    if (!guard || !taken)
        co_return;
    // Dropped only after success, so a failed save keeps the profile for another attempt. It comes
    // before the clock starts, whose render() then no longer shows the report.
    m_picked.reset();
    startConnectingClock();
}

QCoro::Task<> CompanyVpnPage::saveLogin()
{
    // A copy rather than the reference from held(), as the notifier may replace its status while
    // the login is being sent.
    const std::optional<CompanyVpnStatus> status = held();
    if (!status || m_busy || m_connecting || !m_notifier)
        co_return;
    const bool wantsAuth = status->login == u"password"_s || status->login == u"cert_password"_s;
    const bool wantsKey = status->keyLocked;
    if (!loginFieldsFilled(wantsAuth, wantsKey))
        co_return;
    const QString username = m_username->text().trimmed();
    QPointer<CompanyVpnPage> guard(this);
    const bool taken = co_await sendSecrets([&] {
        return m_notifier->login(wantsAuth ? username : QString(), wantsAuth ? m_password->text() : QString(),
            wantsKey ? m_passphrase->text() : QString());
    });
    if (!guard || !taken)
        co_return;
    startConnectingClock();
}

QCoro::Task<> CompanyVpnPage::reconnectNow()
{
    if (m_busy || m_connecting || !m_notifier)
        co_return;
    // Set before the first suspension, so a second tap returns at the check above. No failure
    // means only that the request was accepted; whether the tunnel comes up is for the clock to
    // find out.
    m_busy = true;
    render();
    QPointer<CompanyVpnPage> guard(this);
    auto sending = m_notifier->reconnect();
    const std::optional<VpnActionFailure> failure = co_await sending;
    if (!guard)
        co_return;
    if (failure) {
        showError(failure->message, failure->code);
        co_return;
    }
    m_busy = false;
    startConnectingClock();
}

QCoro::Task<> CompanyVpnPage::unlink()
{
    if (m_busy || m_connecting || !m_notifier)
        co_return;
    QPointer<CompanyVpnPage> guard(this);
    auto asking = showConfirmDialog(this, appColors().error, Icon::linkOff,
        pick(
            u"يغادر الخادم شبكة الشركة وينسى الملف وبيانات الدخول، ولا تعود الأجهزة خلفها مراقبة. اتصالك أنت بالـVPN لا يتأثر."_s,
            u"The server leaves the company network and forgets the profile and the login; the devices behind it are no longer watched. Your own VPN is not affected."_s),
        pick(u"إلغاء ربط VPN الشركة؟"_s, u"Unlink the company VPN?"_s), pick(u"إلغاء الربط"_s, u"Unlink"_s));
    const bool confirmed = co_await asking;
    // Nothing is locked while the question is open, so another action may have started in the
    // meantime; the checks from the top are repeated before anything is removed.
    if (!confirmed || !guard || m_busy || m_connecting)
        co_return;
    m_busy = true;
    render();
    auto removing = m_notifier->remove();
    const std::optional<VpnActionFailure> failure = co_await removing;
    if (!guard)
        co_return;
    if (failure) {
        showError(failure->message, failure->code);
        co_return;
    }
    m_busy = false;
    showToast(pick(u"تم إلغاء الربط."_s, u"Unlinked."_s), ToastType::success);
    closeRoute(this, QVariant(true));
}

// The first refresh comes one full tick later, not at once. Starting again while the clock runs
// would reset both the tick and the time limit.
void CompanyVpnPage::startConnectingClock()
{
    m_connecting = true;
    m_clockStartMs = nowMs();
    m_clock.stop();
    setTimerInterval(m_clock, kConnectingTick);
    m_clock.start();
    render();
}

// One refresh and one decision per tick. The timer keeps firing during a slow refresh: if one
// takes 5 s, the ticks that fall within it return at once because m_ticking is set.
QCoro::Task<> CompanyVpnPage::connectingTick()
{
    if (m_ticking || !m_connecting || !m_notifier)
        co_return;
    m_ticking = true;
    QPointer<CompanyVpnPage> guard(this);
    auto refreshing = m_notifier->refresh();
    co_await refreshing;
    if (!guard)
        co_return;
    m_ticking = false;
    if (!m_connecting)
        co_return;
    const std::optional<CompanyVpnStatus> status = held();
    const bool timedOut = nowMs() - m_clockStartMs > kConnectingLimitMs;
    // Three outcomes end the wait early: connected, a login needed, or a hard error. Any other
    // status counts as still under way and leaves the clock running until the limit.
    const bool settled = status && (status->connected() || status->needsLogin() || status->isHardError());
    if (!settled && !timedOut)
        co_return;
    m_clock.stop();
    m_connecting = false;
    // A refused login opens the fields straight away, with the reason above the buttons and the
    // status's error code choosing which of them are marked.
    if (status && status->needsLogin()) {
        m_editingLogin = true;
        m_errorText = companyVpnErrorText(*status, m_lang);
        m_errorCode = status->error;
    }
    render();
    // A hard error or a needed login gets no toast, since the page itself shows them. Running out
    // of time ends only the page's own watching; nothing here cancels the connection attempt.
    if (status && status->connected())
        showToast(pick(u"تم الاتصال بشبكة الشركة."_s, u"Connected to the company network."_s), ToastType::success);
    else if (!settled)
        showToast(pick(u"ما زال الاتصال جارياً — تظهر حالته أعلى مراقب الأجهزة."_s,
                      u"Still connecting — its state shows at the top of the monitor."_s),
            ToastType::info);
}

} // namespace orvex
