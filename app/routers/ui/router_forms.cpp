/*
 * Two form pages, one to add a router and one to edit a stored one. Both keep their progress in a
 * few members, change those first and then call sync(), which brings the widgets in line with
 * them. Adding goes through the session's RouterListFeed and can be preceded by a connection test;
 * editing reads and writes the router through RoutersApi. On success each form leaves with true,
 * which the page that opened it can take as the sign to reload. On failure the error is shown and
 * the typed values stay.
 */
#include "app/routers/ui/router_forms.h"

#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/direction.h"
#include "app/kit/form_fields.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/routers/router_list_feed.h"
#include "app/routers/routers_api.h"
#include "app/session/app_controller.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The card that holds a form's rows inside a scrolling page body.
AppCard* formCard(QWidget*& scrollContent)
{
    // Two results come back: the card, whose layout takes the rows, and through the reference the
    // outer widget, which the caller puts into the scroll area. The stretch keeps the card at the
    // top of a tall page.
    scrollContent = new QWidget;
    auto* outer = new QVBoxLayout(scrollContent);
    outer->setContentsMargins(style::kPagePadding, 8, style::kPagePadding, style::kPagePadding);
    auto* card = new AppCard;
    card->setPadding(style::kCardPadding);
    card->contentLayout()->setSpacing(12);
    outer->addWidget(card);
    outer->addStretch(1);
    return card;
}

// Keeps an address readable in a right-to-left interface. The direction has to be set as well,
// since Qt mirrors a plain left alignment when the widget runs right to left.
void setLeftToRight(DecoratedTextField* field)
{
    field->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    field->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// The names the end-to-end runs fill the forms by.
void nameRouterFields(
    DecoratedTextField* name, DecoratedTextField* user, DecoratedTextField* password, DecoratedTextField* interface)
{
    // The names go on the inner line edits, which take the typed text, and not on the decorated
    // fields around them. Both forms share them, so one set of names fits both.
    name->lineEdit()->setObjectName(u"routerName"_s);
    user->lineEdit()->setObjectName(u"routerUser"_s);
    password->lineEdit()->setObjectName(u"routerPassword"_s);
    interface->lineEdit()->setObjectName(u"routerInterface"_s);
}

} // namespace

AddRouterForm::AddRouterForm(AppController& controller, QWidget* parent)
    : RouterPageFrame(translate("add_new_router"), parent), m_controller(&controller)
{
    setObjectName(u"addRouterForm"_s);
    QWidget* content = nullptr;
    AppCard* card = formCard(content);
    QVBoxLayout* rows = card->contentLayout();
    m_name = routerFormField(translate("router_name"), Icon::label, false, translate("router_name_placeholder"));
    m_ip = routerFormField(translate("router_ip_address"), Icon::lan, false, u"192.168.88.1"_s);
    // This only suggests a keyboard for touch input and filters nothing; the address is checked in
    // testConnection and validate.
    m_ip->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setLeftToRight(m_ip);
    m_user = routerFormField(
        translate("mikrotik_username"), Icon::person, false, translate("mikrotik_username_placeholder"));
    m_user->setText(u"admin"_s);
    m_password = routerFormField(translate("mikrotik_password"), Icon::lock, true);
    m_interface = routerFormField(translate("monitor_interface_optional"), Icon::settingsEthernet, false,
        translate("monitor_interface_placeholder"));
    m_interface->setText(u"ether1"_s);
    for (DecoratedTextField* field : {m_name, m_ip, m_user, m_password, m_interface})
        rows->addWidget(field);
    m_ip->lineEdit()->setObjectName(u"routerIp"_s);
    nameRouterFields(m_name, m_user, m_password, m_interface);
    m_resultHost = new QWidget;
    auto* resultLayout = new QVBoxLayout(m_resultHost);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    // Hidden until a test has succeeded, so the empty host takes no space between the rows.
    m_resultHost->hide();
    rows->addWidget(m_resultHost);
    m_errorBox = new ErrorBox;
    rows->addWidget(m_errorBox);
    rows->addWidget(plainLabel(translate("connection_test_first_hint"), 11.5, 400, appColors().secondaryText));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_testButton = new ActionButton(translate("test_connection"), Icon::wifiTethering, false);
    m_testButton->setObjectName(u"testButton"_s);
    m_addButton = new ActionButton(translate("add_router"), Icon::add, true);
    m_addButton->setObjectName(u"addButton"_s);
    buttons->addWidget(m_testButton, 1);
    buttons->addWidget(m_addButton, 1);
    rows->addLayout(buttons);
    setBody(scrollBody(content));
    connect(m_testButton, &QAbstractButton::clicked, this, [this] { testConnection(); });
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { submit(); });
}

// Writes the members into the widgets and holds no state itself, so it can be called at any time
// after the constructor has built them. Each change of m_testing, m_saving, m_errorText or
// m_testResult must be followed by it to become visible.
void AddRouterForm::sync()
{
    // A test and a save exclude each other: while one runs, both buttons are disabled, but only
    // the one that was pressed shows as busy.
    m_testButton->setEnabled(!m_testing && !m_saving);
    m_addButton->setEnabled(!m_testing && !m_saving);
    m_testButton->setBusy(m_testing, translate("testing_connection"));
    m_addButton->setBusy(m_saving, translate("saving"));
    m_errorBox->setMessage(m_errorText);
    auto* layout = m_resultHost->layout();
    // The old card is removed first, or each test would add another one. takeAt hands over the
    // item, and the item does not own its widget, so both are deleted.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_testResult) {
        auto* card = new ConnectionTestCard(*m_testResult);
        card->setObjectName(u"testResultCard"_s);
        layout->addWidget(card);
    }
    m_resultHost->setVisible(m_testResult.has_value());
}

// Tries the typed address and login without storing anything. The result card is optional for the
// user: submit does not ask for it.
QCoro::Task<> AddRouterForm::testConnection()
{
    if (m_testing || m_saving || !m_controller)
        co_return;
    const QString ip = m_ip->text().trimmed();
    const QString user = m_user->text().trimmed();
    // Unlike the other values the password is not trimmed, since spaces can be part of it.
    const QString password = m_password->text();
    if (ip.isEmpty() || user.isEmpty() || password.isEmpty()) {
        m_errorText = translate("all_fields_required");
        sync();
        co_return;
    }
    // A value returned here stands for a problem with the address; the form shows its own general
    // message for it.
    if (validateRouterIpKey(ip)) {
        m_errorText = translate("router_ip_invalid");
        sync();
        co_return;
    }
    m_testing = true;
    m_errorText.clear();
    // The former result goes before the request starts, so its card does not stand beside a test
    // of other values.
    m_testResult.reset();
    sync();
    QPointer<AddRouterForm> guard(this);
    // The api object is a local of the coroutine and so lives until the awaited call has ended.
    const RoutersApi api(m_controller->client());
    auto testing = api.testRouterConnection(ip, user, password);
    const ApiResult<ConnectionTestResult> result = co_await testing;
    // The form may have been closed during the test; then none of its members may be touched.
    if (!guard)
        co_return;
    m_testing = false;
    if (result.isSuccess()) {
        m_testResult = result.value();
        m_errorText.clear();
    } else {
        m_errorText = result.error().message;
    }
    sync();
}

// Checks every required field, even after one has failed, so the user sees all the errors at once.
// The interface is optional and is not checked.
bool AddRouterForm::validate()
{
    const auto required = [](DecoratedTextField* field, bool trim) {
        const bool empty = trim ? field->text().trimmed().isEmpty() : field->text().isEmpty();
        field->setErrorText(empty ? translate("required_field") : QString());
        return !empty;
    };
    bool ok = required(m_name, true);
    const auto ipError = validateRouterIp(m_ip->text());
    m_ip->setErrorText(ipError.value_or(QString()));
    ok = !ipError && ok;
    // The call stands before "&& ok" on purpose. With an empty name and an empty password both get
    // marked; written as "ok && required(...)", the evaluation would stop at the name and leave
    // the password without its error.
    ok = required(m_user, true) && ok;
    ok = required(m_password, false) && ok;
    return ok;
}

// Adds the router through the session's list. m_saving is set before the first wait, so a second
// click finds it set and returns.
QCoro::Task<> AddRouterForm::submit()
{
    if (m_saving || m_testing || !m_controller)
        co_return;
    if (!validate())
        co_return;
    m_saving = true;
    m_errorText.clear();
    sync();
    RouterListFeed* routers = m_controller->registry().part<RouterListFeed>();
    if (!routers) {
        m_saving = false;
        sync();
        co_return;
    }
    QPointer<AddRouterForm> guard(this);
    auto adding = routers->addRouter(m_name->text().trimmed(), m_ip->text().trimmed(), m_user->text().trimmed(),
        m_password->text(), m_interface->text().trimmed());
    const RouterChangeOutcome outcome = co_await adding;
    if (!guard)
        co_return;
    m_saving = false;
    if (outcome.done) {
        // Leaving with true tells openAddRouter that there is a new router. The coroutine ends
        // right after it, as the form is on its way out.
        leave(true);
        co_return;
    }
    // A refused add shows why on the form; the typed values stay for another try.
    m_errorText = outcome.error;
    sync();
}

// ---------------------------------------------------------------------------------------------

RouterEditForm::RouterEditForm(AppController& controller, QString routerId, QWidget* parent)
    : RouterPageFrame(translate("edit_router"), parent), m_controller(&controller), m_routerId(std::move(routerId))
{
    setObjectName(u"routerEditForm"_s);
    const AppColors& c = appColors();
    auto* stack = new QWidget;
    auto* stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    // Spinner and form sit in the same layout, and sync() shows one of them at a time.
    m_spinnerHost = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(m_spinnerHost);
    auto* spinner = new CircularSpinner(36, 3);
    spinner->setColor(c.accent);
    spinnerLayout->addStretch(1);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    spinnerLayout->addStretch(1);
    stackLayout->addWidget(m_spinnerHost, 1);

    QWidget* content = nullptr;
    AppCard* card = formCard(content);
    QVBoxLayout* rows = card->contentLayout();
    m_name = routerFormField(translate("router_name"), Icon::label, false);
    rows->addWidget(m_name);
    // The address is shown, never sent: it looks like a field but takes no input.
    auto* ipBox = new QWidget;
    ipBox->setObjectName(u"ipReadOnly"_s);
    auto* ipLayout = new QVBoxLayout(ipBox);
    ipLayout->setContentsMargins(14, 8, 14, 8);
    ipLayout->setSpacing(2);
    ipLayout->addWidget(plainLabel(translate("router_ip_readonly"), 11, 500, c.secondaryText));
    m_ipValue = plainLabel(u"—"_s, 13, 500, c.secondaryText);
    QFont mono(u"monospace"_s);
    // The hint lets Qt pick another fixed-width font where no family called "monospace" exists.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    m_ipValue->setFont(mono);
    readLeftToRight(m_ipValue, textDirectionOf());
    ipLayout->addWidget(m_ipValue);
    // The rule names the box by its id, so the two labels inside do not get a border and
    // background of their own.
    ipBox->setStyleSheet(u"#ipReadOnly { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
        cssColor(c.pageBackground), cssColor(c.border)));
    ipBox->setAttribute(Qt::WA_StyledBackground);
    rows->addWidget(ipBox);
    m_user = routerFormField(translate("api_username"), Icon::person, false);
    // This field is not filled by load() and not required by validate(); left untouched, it is
    // sent empty.
    m_password = routerFormField(translate("api_password_keep"), Icon::lock, true);
    m_interface = routerFormField(translate("monitor_interface_optional"), Icon::settingsEthernet, false);
    nameRouterFields(m_name, m_user, m_password, m_interface);
    for (DecoratedTextField* field : {m_user, m_password, m_interface})
        rows->addWidget(field);
    m_errorBox = new ErrorBox;
    rows->addWidget(m_errorBox);
    m_retryButton = new ActionButton(translate("retry"), Icon::refresh, false);
    m_retryButton->setObjectName(u"retryButton"_s);
    rows->addWidget(m_retryButton);
    m_saveButton = new ActionButton(translate("save_changes"), Icon::check, true);
    m_saveButton->setObjectName(u"saveButton"_s);
    rows->addWidget(m_saveButton);
    m_formHost = scrollBody(content);
    stackLayout->addWidget(m_formHost, 1);
    setBody(stack);
    connect(m_retryButton, &QAbstractButton::clicked, this, [this] { load(); });
    connect(m_saveButton, &QAbstractButton::clicked, this, [this] { submit(); });
    // These two calls come last because sync() uses nearly all the widgets made above, and load()
    // calls it again before its first wait.
    sync();
    load();
}

// Three situations come out of the flags. While loading, only the spinner shows. After a failed
// load the form shows the error and the retry button, with saving disabled. Once loaded, the retry
// button is gone and saving is enabled until a save starts.
void RouterEditForm::sync()
{
    m_spinnerHost->setVisible(m_loading);
    m_formHost->setVisible(!m_loading);
    m_errorBox->setMessage(m_errorText);
    m_ipValue->setText(m_ipAddress.isEmpty() ? u"—"_s : m_ipAddress);
    m_retryButton->setVisible(!m_loading && !m_loaded);
    // Until the stored values are in, saving would overwrite them with empty fields.
    m_saveButton->setEnabled(m_loaded && !m_saving);
    m_saveButton->setBusy(m_saving, translate("saving"));
}

// Reads the stored router into the fields; run by the constructor and by the retry button. It does
// not start during a save, as its reply would replace what the user has typed.
QCoro::Task<> RouterEditForm::load()
{
    if (!m_controller || m_saving)
        co_return;
    m_loading = true;
    m_errorText.clear();
    sync();
    QPointer<RouterEditForm> guard(this);
    const RoutersApi api(m_controller->client());
    auto loading = api.routerDetails(m_routerId);
    const ApiResult<RouterIdentity> result = co_await loading;
    if (!guard)
        co_return;
    m_loading = false;
    if (result.isSuccess()) {
        const RouterIdentity& router = result.value();
        m_name->setText(router.name);
        m_user->setText(router.apiUsername);
        m_interface->setText(router.monitorInterface);
        m_ipAddress = router.ipAddress;
        // Set only by a successful read and not taken back afterwards, so it unlocks saving for
        // the rest of the form's life.
        m_loaded = true;
    } else {
        m_errorText = result.error().message;
    }
    sync();
}

// Name and user must hold more than spaces. The error text is set before the results are combined,
// so both fields are marked or cleared on each call.
bool RouterEditForm::validate()
{
    bool ok = true;
    for (DecoratedTextField* field : {m_name, m_user}) {
        const bool empty = field->text().trimmed().isEmpty();
        field->setErrorText(empty ? translate("required_field") : QString());
        ok = ok && !empty;
    }
    return ok;
}

// Sends the edited values, without the address. It does not touch the session's list;
// openEditRouter reloads that after the form has left with true.
QCoro::Task<> RouterEditForm::submit()
{
    if (m_saving || !m_loaded || !m_controller)
        co_return;
    if (!validate())
        co_return;
    m_saving = true;
    m_errorText.clear();
    sync();
    QPointer<RouterEditForm> guard(this);
    const RoutersApi api(m_controller->client());
    auto saving = api.updateRouter(m_routerId, m_name->text().trimmed(), m_user->text().trimmed(), m_password->text(),
        m_interface->text().trimmed());
    const ApiResult<RouterIdentity> result = co_await saving;
    if (!guard)
        co_return;
    m_saving = false;
    if (result.isSuccess()) {
        // The message uses the name from the reply, which is the one the server answered with and
        // not necessarily the one typed.
        showToast(translate("router_updated_successfully").replace(u"%s"_s, result.value().name));
        leave(true);
        co_return;
    }
    // The form stays open with its values, and sync() enables the save button again for another
    // try.
    m_errorText = result.error().message;
    sync();
}

} // namespace orvex
