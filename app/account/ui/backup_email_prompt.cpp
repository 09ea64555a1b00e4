/*
 * Invites the user to set up a daily backup e-mail and sends the chosen address and time to the
 * backend. An invisible host starts the check when it is first shown: it waits, asks the backend,
 * lets a guided tour end and then opens the sheet. The sheet validates the address, sends it with
 * the time and closes its route with true on success or false on "Later"; a failed request leaves
 * it open with the error under the time row. Both requests can outlive the widget that made them,
 * so each coroutine tests a QPointer after the reply, before it touches a member.
 */
#include "app/account/ui/backup_email_prompt.h"

#include "app/account/account_api.h"
#include "app/account/ui/account_widgets.h"
#include "app/account/ui/profile_cards.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/guide_tour_runner.h"
#include "app/kit/modal_route.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString twoDigits(int value)
{
    // Pads with a zero to two decimal digits: 5 becomes "05", 45 stays "45".
    return u"%1"_s.arg(value, 2, 10, QLatin1Char('0'));
}

// A choice that yields nothing falls back to the sheet's first value.
int intChoice(const QComboBox* box, int fallback)
{
    // With no current entry currentData() is an invalid variant, toInt() clears ok and the
    // fallback is used. Testing ok rather than the value matters because minute 0 is a valid
    // choice.
    bool ok = false;
    const int value = box->currentData().toInt(&ok);
    return ok ? value : fallback;
}

ThemedLabel* centred(ThemedLabel* label)
{
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

// Builds the form from top to bottom. The choices keep their value as item data apart from the
// text on show, so time() reads 3 or "PM" whatever the language of the labels.
BackupEmailSheet::BackupEmailSheet(AppController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(u"backupEmailSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 22, 20, 16);
    column->setSpacing(0);

    column->addWidget(new IconBadge(Icon::backup, 60, 30, colorOf(TextRole::success)), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addWidget(centred(new ThemedLabel(translate("backup_email_reminder_title"), 18, 800, TextRole::primary)));
    column->addSpacing(6);
    column->addWidget(
        centred(new ThemedLabel(translate("backup_email_reminder_desc"), 13.5, 500, TextRole::secondary)));
    column->addSpacing(18);

    column->addWidget(new ThemedLabel(translate("backup_email_field_label"), 12, 800, TextRole::secondary));
    column->addSpacing(6);
    m_email = new DecoratedTextField(fieldDecoration(QString(), Icon::mail));
    m_email->setObjectName(u"backupEmail"_s);
    m_email->setHint(u"name@example.com"_s);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // An address reads left to right in both languages.
    m_email->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(m_email);
    column->addSpacing(14);

    column->addWidget(new ThemedLabel(translate("backup_email_time_label"), 12, 800, TextRole::secondary));
    column->addSpacing(6);
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(8);
    m_hour = choiceDropdown(this);
    for (int hour = 1; hour <= 12; ++hour)
        m_hour->addItem(twoDigits(hour), hour);
    // Entries start at hour 1, so index 2 holds 3, the same hour that time() falls back to.
    m_hour->setCurrentIndex(2); // 3 o'clock
    m_minute = choiceDropdown(this);
    for (int minute : {0, 15, 30, 45})
        m_minute->addItem(twoDigits(minute), minute);
    m_period = choiceDropdown(this);
    m_period->addItem(translate("time_am"), u"AM"_s);
    m_period->addItem(translate("time_pm"), u"PM"_s);
    for (QComboBox* box : {m_hour, m_minute, m_period})
        timeRow->addWidget(box, 1);
    column->addLayout(timeRow);

    m_errorLabel = new ThemedLabel(QString(), 12.5, 600, TextRole::error);
    m_errorLabel->setObjectName(u"backupEmailError"_s);
    m_errorLabel->setContentsMargins(0, 8, 0, 0);
    // A hidden widget takes no room in the layout, so the form stays compact until setError() has
    // something to show.
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    column->addSpacing(18);

    m_save = new GradientButton(translate("backup_email_save_btn"));
    m_save->setObjectName(u"backupEmailSave"_s);
    m_save->setIconGlyph(Icon::check);
    m_save->setButtonHeight(48);
    m_save->setColors(QList<QColor>{colorOf(TextRole::success), colorOf(TextRole::success).darker(115)});
    column->addWidget(m_save);
    // save() is a coroutine and a click handler can't wait for it, so it is started detached and
    // reports through the sheet itself.
    connect(m_save, &QAbstractButton::clicked, this, [this] { detach(save()); });
    column->addSpacing(6);
    m_later = new AccountPageButton(translate("backup_email_later_btn"), AccountPageButton::Look::link);
    m_later->setObjectName(u"backupEmailLater"_s);
    m_later->setColor(appColors().secondaryText);
    column->addWidget(m_later, 0, Qt::AlignHCenter);
    connect(m_later, &QAbstractButton::clicked, this, [this] { later(); });
    repaintOnThemeChange(this);
}

BackupTime BackupEmailSheet::time() const
{
    BackupTime t;
    t.hour = intChoice(m_hour, 3);
    t.minute = intChoice(m_minute, 0);
    const QString period = m_period->currentData().toString();
    t.ampm = period.isEmpty() ? u"AM"_s : period;
    return t;
}

// Locks the address and both buttons while a request runs and unlocks them after a failure. The
// time boxes stay enabled, which doesn't alter the running request: save() has copied the time by
// then.
void BackupEmailSheet::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setBusy(saving);
    m_save->setText(translate(saving ? "backup_email_saving" : "backup_email_save_btn"));
    m_save->setBusyText(translate("backup_email_saving"));
    m_save->setEnabled(!saving);
    m_later->setEnabled(!saving);
    m_email->setEnabled(!saving);
}

void BackupEmailSheet::setError(const QString& text)
{
    m_error = text;
    m_errorLabel->setText(text);
    m_errorLabel->setVisible(!text.isEmpty());
    // Showing or hiding the error changes the height the form needs, so the route around it has to
    // lay out its content again. Outside a route there is nothing to adjust.
    if (ModalRoute* route = ModalRoute::of(this))
        route->relayoutContent();
}

// Runs in three stages: local checks, the request, then closing or showing the error. The local
// checks return before setSaving(true), so a rejected address leaves the form editable.
QCoro::Task<> BackupEmailSheet::save()
{
    // The disabled button stops a second click, but save() is public and can be called directly;
    // this keeps a second request from starting beside the first.
    if (m_saving)
        co_return;
    static const QRegularExpression kAddress(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    const QString email = m_email->text().trimmed();
    if (!kAddress.match(email).hasMatch()) {
        setError(translate("backup_email_required"));
        co_return;
    }
    if (!m_controller)
        co_return;
    // The back action can close the sheet during the request. After the co_await, self tells
    // whether the members still exist.
    QPointer<BackupEmailSheet> self(this);
    setSaving(true);
    setError(QString());
    const AccountApi api(m_controller->client());
    const BackupTime when = time();
    auto saving = api.saveBackupEmail(email, when);
    const ApiResult<JsonObject> result = co_await saving;
    if (!self)
        co_return;
    if (result.isSuccess()) {
        closeRoute(this, QVariant(true));
        showToast(translate("backup_email_saved_ok"), ToastType::success);
        co_return;
    }
    // Unlock before showing the error, so the user can correct the form and try again.
    setSaving(false);
    // Trimming serves just to recognise a blank message; a message with content is shown exactly
    // as it came.
    const QString message = result.error().message.trimmed();
    setError(message.isEmpty() ? translate("backup_email_required") : result.error().message);
}

// Closes at once without waiting for the snooze request, whose outcome is not shown. While a save
// is running the call does nothing, so that save alone decides how the sheet closes.
void BackupEmailSheet::later()
{
    if (m_saving)
        return;
    if (m_controller) {
        const AccountApi api(m_controller->client());
        detach(api.snoozeBackupEmail());
    }
    closeRoute(this, QVariant(false));
}

void BackupEmailSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = style::kSheetRadius;
    // Rounded on top only: the sheet stands on the window's bottom edge.
    QPainterPath shape;
    // The rectangle reaches one radius below the widget, so its lower rounded corners fall outside
    // the painted area and the visible bottom edge is straight.
    shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
    p.fillPath(shape, appColors().surface);
}

QCoro::Task<> showBackupEmailSheet(QWidget* context, AppController* controller)
{
    // Only its buttons close it; the back action still leaves it, sending nothing.
    auto shown = showModalBottomSheet(context, new BackupEmailSheet(controller), false);
    co_await shown;
}

// Has no size and lets the mouse through: it sits in the window for its show event and as the
// owner of the delayed check.
BackupEmailPromptHost::BackupEmailPromptHost(AppController& controller, QWidget* parent)
    : QWidget(parent), m_controller(&controller)
{
    setObjectName(u"backupEmailPromptHost"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
}

// Returns a reference to one flag shared by all hosts, so callers can set it as well as read it.
bool& BackupEmailPromptHost::startedThisRun()
{
    static bool started = false;
    return started;
}

void BackupEmailPromptHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (startedThisRun())
        return;
    // Set before the delay, not after the check. Another host shown within the 1.5 s, or this one
    // shown again, then finds the flag set and starts no second check.
    startedThisRun() = true;
    runAfter(this, kDelay, [this] { detach(checkPrompt()); });
}

// The flag is set before the signal, so a slot that calls hasChecked() already gets true.
void BackupEmailPromptHost::finishCheck(bool prompted)
{
    m_checked = true;
    emit checked(prompted);
}

// Each refusal ends in finishCheck(false), so listeners learn the outcome even when nothing is
// shown. The exception is a host destroyed during the request, which has nothing left to emit
// from.
QCoro::Task<> BackupEmailPromptHost::checkPrompt()
{
    QPointer<BackupEmailPromptHost> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller || !window()->isVisible()) {
        finishCheck(false);
        co_return;
    }
    const AppState& state = controller->state();
    const QString role = state.user ? state.user->role : QString();
    if (state.token.isEmpty() || role == u"super_admin" || role == u"collector") {
        finishCheck(false);
        co_return;
    }
    // Copied, because the state may change during the request; the copy is compared with the token
    // in force when the reply arrives.
    const QString token = state.token;
    const AccountApi api(controller->client());
    auto asking = api.backupEmailStatus();
    const ApiResult<JsonObject> status = co_await asking;
    if (!self)
        co_return;
    // A reply for a session that has ended meanwhile asks nothing of the next one.
    if (!controller || controller->state().token != token || !status.isSuccess()
        || !isJsonTrue(member(status.value(), "needs_prompt"))) {
        finishCheck(false);
        co_return;
    }
    whenNoGuideTour(this, [this] {
        // A tour may end long after the reply, so the window and the controller are tested again
        // when this runs.
        if (!window()->isVisible() || !m_controller) {
            finishCheck(false);
            return;
        }
        // Sent before the sheet opens: true means that the user is being invited, not that the
        // backup e-mail was enabled.
        finishCheck(true);
        detach(showBackupEmailSheet(window(), m_controller));
    });
}

} // namespace orvex
