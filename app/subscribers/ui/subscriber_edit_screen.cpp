/*
 * Builds the form that edits one subscriber and drives it from the first fetch to closing. The
 * constructor and the buttons start QCoro tasks that fetch the record, pick a plan or expiry, and
 * send the changes. The record in m_details stays as loaded, while the input fields, m_profile and
 * m_expiry hold the edits. Saving lets editSaveStep() choose between refusing, updating and
 * activating, so one button has three paths. After an await, the member coroutines check that the
 * screen still exists and is not closed before touching it. Closing runs through finish(), whose
 * outcome becomes the route's result and reaches the caller of openSubscriberEditForm().
 */
#include "app/subscribers/ui/subscriber_edit_screen.h"

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/boxed_field.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/date_time_wheel_picker.h"
#include "app/kit/elided_label.h"
#include "app/kit/error_retry_view.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/maps/location_request.h"
#include "app/routers/ppp_user.h"
#include "app/subscribers/expiry_reminders.h"
#include "app/subscribers/subscriber_actions.h"
#include "app/subscribers/subscriber_format.h"
#include "app/subscribers/ui/option_picker_sheet.h"
#include "app/subscribers/ui/subscriber_header.h"
#include "app/subscribers/ui/subscriber_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Returns the card for the parent layout and hands its content layout back through body.
// buildForm() passes the same variable for each section, so rows added after a call land in the
// newest card.
AppCard* section(const QString& title, QVBoxLayout*& body)
{
    auto* card = new AppCard;
    card->setPadding(14);
    card->setGlow(3);
    body = card->contentLayout();
    body->setSpacing(10);
    body->addWidget(wrappedTextLabel(title, 14, 800, appColors().text));
    return card;
}

// The caption is stored only as a dynamic property and is not drawn by this function; the caller
// sets the visible text, which is the current value or a placeholder.
QPushButton* tile(const QString& caption)
{
    auto* b = new QPushButton;
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(52);
    b->setFont(appFont(14, 700));
    b->setProperty("caption", caption);
    const AppColors& c = appColors();
    // The fill is written as #AARRGGBB so that a translucent input colour keeps its alpha; the
    // text and border colours are written without alpha.
    b->setStyleSheet(u"QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:6px 12px;"
                     "text-align:center;}"_s.arg(c.inputFill.name(QColor::HexArgb), c.text.name(), c.border.name()));
    return b;
}

// A tinted banner with a title and a text.
QWidget* banner(const QColor& color, const QString& title, const QString& text)
{
    auto* card = new AppCard;
    card->setPlain(true);
    card->setPadding(12);
    // Fill and border come from the same colour at 10% and 45% opacity, so one argument tints the
    // whole banner and the title matches it.
    card->setBackground(style::withAlpha(color, 0.10));
    card->setBorderColor(style::withAlpha(color, 0.45));
    card->contentLayout()->setSpacing(4);
    card->contentLayout()->addWidget(wrappedTextLabel(title, 13.5, 800, color));
    card->contentLayout()->addWidget(wrappedTextLabel(text, 12.5, 500, appColors().text));
    return card;
}

// The default ActivationQuestion. It is no coroutine itself: it passes on the dialog's task, and
// save() awaits the answer.
QCoro::Task<bool> askActivationByDialog(QWidget* context, QString message)
{
    return showConfirmDialog(context, appColors().success, Icon::eventBusy, message,
        translate("expired_change_profile_title"), translate("confirm_activate_now"), Qt::RightToLeft);
}

} // namespace

SubscriberEditScreen::SubscriberEditScreen(
    QString routerId, QString subscriberId, QString username, std::shared_ptr<BackendClient> client, QWidget* parent)
    : PageFrame(translate("edit_data"), parent),
      m_routerId(std::move(routerId)),
      m_subscriberId(std::move(subscriberId)),
      m_usernameKey(std::move(username)),
      m_api(std::move(client)),
      m_activationQuestion(&askActivationByDialog)
{
    // The whole form reads right to left in both languages; the Latin inputs stay left to right.
    setLayoutDirection(Qt::RightToLeft);
    // The order in which pages are added fixes their indexes, and load() switches by number: 0 is
    // the spinner, 1 the error view, 2 the form. A page inserted in between would shift them.
    m_stack = new QStackedWidget;
    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new CircularSpinner(32), 0, Qt::AlignCenter);
    m_stack->addWidget(spinnerPage);
    m_errorView = new ErrorRetryView(QString(), [this] {
        // A QCoro task starts at once and keeps running after its handle is dropped, so the local
        // variable may go out of scope here. That is also why load() has to check for itself that
        // the screen is still there.
        auto again = load();
        Q_UNUSED(again);
    });
    m_stack->addWidget(m_errorView);
    m_formPage = new QWidget;
    m_stack->addWidget(m_formPage);
    setBody(m_stack);
    // Leaving without saving still delivers an outcome, so a caller waiting on the route is
    // resumed in this case too.
    connect(this, &PageFrame::backRequested, this, [this] {
        SubscriberEditOutcome outcome;
        outcome.changed = m_changed;
        finish(outcome);
    });
    // The form must exist before load() starts, because load() fills the inputs and replaces the
    // header that buildForm() creates.
    buildForm();
    auto first = load();
    Q_UNUSED(first);
}

void SubscriberEditScreen::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same path as the back signal and is consumed here. During a save it is not
    // turned into a back request, so the key does not close the form while the request is on its
    // way.
    if (event->key() == Qt::Key_Escape && !m_saving) {
        emit backRequested();
        return;
    }
    PageFrame::keyPressEvent(event);
}

// Defined here because the header only forward-declares GradientButton, and converting to the base
// pointer needs the full type.
QAbstractButton* SubscriberEditScreen::saveButton() const
{
    return m_save;
}

// Before the record has loaded there are no plans to offer, so an empty list goes in along with
// the current selection.
QStringList SubscriberEditScreen::profileOptions() const
{
    return editProfileOptions(m_details ? m_details->profiles : QStringList(), m_profile);
}

void SubscriberEditScreen::buildForm()
{
    auto* outer = new QVBoxLayout(m_formPage);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(style::kPagePadding, 8, style::kPagePadding, 16);
    column->setSpacing(12);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // A provisional header made from the key the screen was opened with. It has to stay the first
    // item of the column, since load() finds it by index 0 and swaps it for one built from the
    // record. The characters U+2066 and U+2069 isolate the name as left-to-right text; without
    // them the @ could jump to the other end in this right-to-left form.
    column->addWidget(new SubscriberHeader(m_usernameKey, u"\u2066@"_s + m_usernameKey + u"\u2069"_s, statePillOf({})));

    QVBoxLayout* body = nullptr;
    column->addWidget(section(translate("account_credentials_title"), body));
    m_username = new DecoratedTextField(fieldDecoration(translate("username"), Icon::person));
    m_username->setHint(u"username"_s);
    m_username->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    body->addWidget(m_username);
    m_password = new PasswordField(translate("password"));
    body->addWidget(m_password);

    column->addWidget(section(translate("personal_info_title"), body));
    m_name = new DecoratedTextField(fieldDecoration(translate("subscriber_name"), Icon::badge));
    body->addWidget(m_name);
    m_phone = new DecoratedTextField(fieldDecoration(translate("phone_number"), Icon::phone));
    m_phone->setHint(u"07xxxxxxxxx"_s);
    m_phone->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    body->addWidget(m_phone);
    // The kit's rounded box, three lines high.
    auto* note = new BoxedTextField(translate("user_note_label"), Icon::edit, 3);
    note->setObjectName(u"noteField"_s);
    note->setHint(translate("user_note_placeholder"));
    m_note = note->textEdit();
    // Setting the text emits textChanged again, so this handler re-enters itself once. Pasting
    // 1200 characters first cuts the note to 1000; the nested call then finds 1000, which is not
    // above the limit, and stops. The cursor is moved to the end because replacing the text resets
    // it.
    connect(m_note, &QTextEdit::textChanged, this, [this] {
        if (m_note->toPlainText().size() > 1000) {
            QString cut = m_note->toPlainText().left(1000);
            m_note->setPlainText(cut);
            m_note->moveCursor(QTextCursor::End);
        }
    });
    body->addWidget(note);

    // The saved place, from the maps area when the program has it.
    if (ProviderScope::hasCurrent()) {
        ProviderScope& scope = ProviderScope::current();
        const PageTable& pages = scope.read(pageTableProvider);
        if (pages.has(QString(routes::subscriberLocationSection))) {
            SubscriberLocationRequest request{m_routerId, locationUsernameOf(std::nullopt, m_routerId, m_usernameKey),
                m_usernameKey, {}, std::nullopt, std::nullopt};
            if (QWidget* place = pages.build(QString(routes::subscriberLocationSection), scope, request))
                column->addWidget(place);
        }
    }

    column->addWidget(section(translate("subscription_section"), body));
    body->addWidget(wrappedTextLabel(translate("profile_label"), 12, 700, appColors().secondaryText));
    m_profileTile = tile(translate("profile_label"));
    connect(m_profileTile, &QPushButton::clicked, this, [this] {
        auto pick = pickProfile();
        Q_UNUSED(pick);
    });
    body->addWidget(m_profileTile);
    // An empty container whose content refreshSubscription() rebuilds. The plan tile sits outside
    // it and therefore survives each rebuild.
    m_subscriptionBlock = new QWidget;
    new QVBoxLayout(m_subscriptionBlock);
    m_subscriptionBlock->layout()->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_subscriptionBlock);
    column->addStretch(1);

    auto* bar = new QWidget;
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(style::kPagePadding, 8, style::kPagePadding, 12);
    m_save = new GradientButton(translate("save_changes"));
    m_save->setIconGlyph(Icon::checkCircle);
    m_save->setMinimumHeight(48);
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        auto run = save();
        Q_UNUSED(run);
    });
    barLayout->addWidget(m_save);
    // Added to the outer layout rather than the scrolled column, so the save button stays visible
    // while the form scrolls.
    outer->addWidget(bar);

    // Covers the form during a save so that nothing changes underneath it.
    m_overlay = new QWidget(m_formPage);
    m_overlay->setAttribute(Qt::WA_StyledBackground);
    m_overlay->setStyleSheet(u"background: rgba(0,0,0,70);"_s);
    auto* overlayLayout = new QVBoxLayout(m_overlay);
    overlayLayout->addWidget(new CircularSpinner(30), 0, Qt::AlignCenter);
    m_overlay->hide();
}

// Fetches the record and fills the form from it. It runs at construction and again on each retry,
// so it first resets the loading flag, the error and the visible page.
QCoro::Task<> SubscriberEditScreen::load()
{
    QPointer<SubscriberEditScreen> self(this);
    m_loading = true;
    m_error.clear();
    m_stack->setCurrentIndex(0);
    auto fetch = m_api.fetchUserDetails(m_routerId, m_subscriberId, m_usernameKey);
    const ApiResult<PppUserDetails> reply = co_await fetch;
    // The screen may have been deleted during the await. The pointer has to be tested first,
    // because reading m_closed on a deleted screen would already be invalid.
    if (!self || m_closed)
        co_return;
    m_loading = false;
    if (reply.isFailure()) {
        m_error = reply.error().message;
        m_errorView->setMessage(m_error);
        m_stack->setCurrentIndex(1);
        co_return;
    }
    m_details = reply.value();
    const PppUserRecord& u = m_details->user;
    m_username->setText(u.username);
    m_password->setText(u.password);
    m_name->setText(u.subscriberName);
    m_phone->setText(u.phoneNumber);
    m_note->setPlainText(u.userNote);
    m_profile = u.profile;
    // Only the two full patterns: a bare date or a month 13 is no expiry, never midnight or a
    // rolled-over month.
    m_expiry = formExpiryOf(u.expirationDate);

    // The header follows the loaded record, not the inputs.
    auto* column = static_cast<QVBoxLayout*>(m_formPage->findChild<QScrollArea*>()->widget()->layout());
    QWidget* oldHeader = column->itemAt(0)->widget();
    // Disabled takes precedence: a disabled subscriber who is still online gets the red pill, not
    // the green one.
    const StatePill pill = u.disabled ? StatePill{u"disabled"_s, StatePill::Tone::red}
        : u.isOnline                  ? StatePill{u"online"_s, StatePill::Tone::green}
                                      : StatePill{u"offline"_s, StatePill::Tone::grey};
    auto* header = new SubscriberHeader(
        u.subscriberName.isEmpty() ? u.username : u.subscriberName, u"\u2066@"_s + u.username + u"\u2069"_s, pill);
    // replaceWidget() returns the old layout item, which the caller must delete. That does not
    // delete the old header widget, so it is hidden at once and deleted later from the event loop.
    delete column->replaceWidget(oldHeader, header);
    oldHeader->hide();
    oldHeader->deleteLater();
    refreshSubscription();
    m_stack->setCurrentIndex(2);
}

// Shows the plan and rebuilds the block below it as one of three views: the expired banner, the
// special-plan banner, or the date and time tiles. Call it after any change to m_profile or
// m_expiry, as nothing else updates these widgets.
void SubscriberEditScreen::refreshSubscription()
{
    m_profileTile->setText(m_profile.isEmpty() ? u"—"_s : m_profile);
    QLayout* layout = m_subscriptionBlock->layout();
    discardLayoutItems(layout);
    // selectProfile() and setExpiry() are public and can run before the record arrives; the block
    // then stays empty.
    if (!m_details)
        return;
    const PppUserRecord& u = m_details->user;
    const QDateTime now = appClock().now();
    // Expiry is judged by the loaded record, not by the edits. Choosing another plan therefore
    // leaves this banner in place, whereas the next test looks at the plan now selected.
    if (isExpiredProfileName(u.profile) || isExpiryPast(u.expirationDate, now)) {
        layout->addWidget(banner(appColors().error, translate("expired_subscriber_banner_title"),
            translate("expired_subscriber_banner_message")));
        return;
    }
    if (isFreeProfile(m_profile)) {
        QString body = translate("special_profile_banner_body");
        body.replace(u"%s"_s, m_profile);
        layout->addWidget(banner(appColors().amber, translate("special_profile_banner_title"), body));
        return;
    }
    layout->addWidget(wrappedTextLabel(translate("time_settings_title"), 12, 700, appColors().secondaryText));
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    auto* date = tile(translate("expiration_date"));
    // The tiles are recreated on each refresh and no member points to them, so the object name is
    // the way to find them. Code must not keep a pointer to one across a refresh.
    date->setObjectName(u"dateTile"_s);
    date->setText(m_expiry ? m_expiry->toString(u"yyyy-MM-dd"_s) : u"YYYY-MM-DD"_s);
    date->setLayoutDirection(Qt::LeftToRight);
    auto* time = tile(translate("time"));
    time->setObjectName(u"timeTile"_s);
    // The C locale keeps Latin digits and AM/PM whatever the interface language; 14:30 is shown as
    // 02:30 PM.
    time->setText(m_expiry ? QLocale::c().toString(m_expiry->time(), u"hh:mm AP"_s) : u"hh:mm AM"_s);
    time->setLayoutDirection(Qt::LeftToRight);
    connect(date, &QPushButton::clicked, this, [this] {
        auto pick = pickDate(true);
        Q_UNUSED(pick);
    });
    connect(time, &QPushButton::clicked, this, [this] {
        auto pick = pickDate(false);
        Q_UNUSED(pick);
    });
    rowLayout->addWidget(date, 1);
    rowLayout->addWidget(time, 1);
    layout->addWidget(row);
    layout->addWidget(wrappedTextLabel(translate("expiration_range_hint"), 11.5, 500, appColors().secondaryText));
}

void SubscriberEditScreen::selectProfile(const QString& profile)
{
    // Computed before m_profile changes, from the new plan and the expiry held so far. The refresh
    // comes last because it reads both members.
    m_expiry = expiryAfterChoosing(profile, m_expiry, appClock().now());
    m_profile = profile;
    refreshSubscription();
}

void SubscriberEditScreen::setExpiry(const std::optional<QDateTime>& expiry)
{
    m_expiry = expiry;
    refreshSubscription();
}

QCoro::Task<> SubscriberEditScreen::pickProfile()
{
    QPointer<SubscriberEditScreen> self(this);
    const QStringList options = profileOptions();
    if (options.isEmpty() || m_saving)
        co_return;
    // The picker needs a current entry from its list. If the selected plan is not among the
    // options, the first one is used, which exists because an empty list has already returned.
    const QString current = options.contains(m_profile) ? m_profile : options.first();
    auto pick = showOptionPickerSheet(
        this, current, options, translate("change_profile_subtitle"), translate("profile_label"));
    const std::optional<QString> chosen = co_await pick;
    if (!self || m_closed || !chosen)
        co_return;
    selectProfile(*chosen);
}

// Serves both tiles: dateMode true changes only the day, false only the time. The other half is
// kept from the present expiry, or from the initial value if none is set.
QCoro::Task<> SubscriberEditScreen::pickDate(bool dateMode)
{
    QPointer<SubscriberEditScreen> self(this);
    const QDateTime now = appClock().now();
    const QDateTime initial = initialExpiryDate(m_expiry, now);
    DateTimePickerOptions options;
    options.dateMode = dateMode;
    options.initial = initial;
    if (dateMode) {
        // Selectable days run from the first of this month to the last of the next. On 20 December
        // 2025 that is 1 December 2025 to 31 January 2026; starting from day 1 keeps addMonths()
        // clear of short months.
        const QDate first(now.date().year(), now.date().month(), 1);
        const QDate next = first.addMonths(1);
        options.first = first;
        options.last = QDate(next.year(), next.month(), next.daysInMonth());
    }
    auto pick = showDateTimePicker(this, options);
    const std::optional<QDateTime> picked = co_await pick;
    if (!self || m_closed || !picked)
        co_return;
    // Read after the await, so it uses the expiry as it stands when the picker closes. Seconds are
    // dropped: 10 March 14:30:45 with 20 March picked becomes 20 March 14:30:00.
    const QDateTime base = m_expiry.value_or(initial);
    if (dateMode)
        setExpiry(QDateTime(picked->date(), QTime(base.time().hour(), base.time().minute())));
    else
        setExpiry(QDateTime(base.date(), QTime(picked->time().hour(), picked->time().minute())));
}

void SubscriberEditScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setBusy(saving);
    // The overlay is in no layout, so its size is taken from the form page each time a save begins
    // or ends.
    m_overlay->setGeometry(m_formPage->rect());
    m_overlay->setVisible(saving);
    m_overlay->raise();
}

// Does nothing until a record has loaded, or while a load or save runs. The first check also
// protects the later use of m_details->user.
QCoro::Task<> SubscriberEditScreen::save()
{
    if (!m_details || m_saving || m_loading)
        co_return;
    QPointer<SubscriberEditScreen> self(this);
    EditInputs in;
    in.username = m_username->text();
    in.password = m_password->text();
    in.subscriberName = m_name->text();
    in.phone = m_phone->text();
    in.note = m_note->toPlainText();
    in.profile = m_profile;
    in.expiry = m_expiry;
    // Compares the typed values with the loaded record at the current time. The step carries an
    // error key for a refusal and the finished request for an update; an activation builds its own
    // request in activate().
    const EditSaveStep step = editSaveStep(m_routerId, m_details->user, in, appClock().now());
    if (step.kind == EditSaveStep::Kind::refuse) {
        showToast(translate(step.errorKey), ToastType::error);
        co_return;
    }
    if (step.kind == EditSaveStep::Kind::activate) {
        // The question names the subscriber, or the username if the name is blank: a name of two
        // spaces with the username user7 gives user7.
        const QString name
            = in.subscriberName.trimmed().isEmpty() ? in.username.trimmed() : in.subscriberName.trimmed();
        QString message = translate("expired_change_profile_message");
        message.replace(u"%name"_s, name).replace(u"%plan"_s, m_profile);
        auto ask = m_activationQuestion(this, message);
        const bool yes = co_await ask;
        // A refusal leaves the form open with the inputs untouched.
        if (!yes || !self || m_closed)
            co_return;
        auto run = activate();
        co_await run;
        co_return;
    }
    setSaving(true);
    auto send = m_api.updateUser(step.update);
    const ApiResult<JsonObject> reply = co_await send;
    if (!self || m_closed)
        co_return;
    setSaving(false);
    if (reply.isFailure()) {
        // The form stays open with every input as typed; the manager sees why.
        showToast(subscriberActionOutcome(reply, QString(), languageCodeOf()).message, ToastType::error);
        co_return;
    }
    m_changed = true;
    showToast(translate("saved_successfully"), ToastType::success);
    SubscriberEditOutcome outcome;
    outcome.changed = true;
    finish(outcome);
}

// Sends the activation with the id of the loaded record and the plan now selected. Called from
// save() after the confirmation, so m_details is set.
QCoro::Task<> SubscriberEditScreen::activate()
{
    QPointer<SubscriberEditScreen> self(this);
    // Copied before the await so that the reminder can be cancelled and the message built without
    // reading the input again.
    const QString typedName = m_username->text().trimmed();
    setSaving(true);
    auto send = m_api.userAction(m_routerId, m_details->user.id, u"activate"_s, m_profile);
    const ApiResult<JsonObject> reply = co_await send;
    // Placed ahead of the check below, so it runs even if the screen has gone in the meantime; it
    // uses only the local copy.
    cancelSubscriberReminder(typedName);
    if (!self || m_closed)
        co_return;
    setSaving(false);
    m_changed = true;
    const SubscriberActionResult result = subscriberActionOutcome(
        reply, fillText(languageCodeOf(), "user_activated_successfully", typedName), languageCodeOf());
    // Unlike a failed update, a failed activation also closes the form. The message and isError go
    // to the caller, which has to show them, as no toast appears here.
    SubscriberEditOutcome outcome;
    outcome.changed = true;
    outcome.payment = result.payment;
    outcome.message = result.message;
    outcome.isError = result.isError;
    finish(outcome);
}

void SubscriberEditScreen::finish(const SubscriberEditOutcome& outcome)
{
    if (m_closed)
        return;
    // Set before the signal is emitted, so a slot that triggers closing again returns at the check
    // above and the route is closed once. Coroutines still waiting see the flag and stop.
    m_closed = true;
    emit finished(outcome);
    closeRoute(this, QVariant::fromValue(outcome));
}

QCoro::Task<SubscriberEditOutcome> openSubscriberEditForm(
    QWidget* context, QString routerId, QString subscriberId, QString username, std::shared_ptr<BackendClient> client)
{
    Q_UNUSED(context);
    AppNavigator* navigator = rootNavigator();
    if (!navigator)
        co_return SubscriberEditOutcome{};
    auto* form = new SubscriberEditScreen(
        std::move(routerId), std::move(subscriberId), std::move(username), std::move(client));
    auto pushed = navigator->push(form);
    const std::optional<QVariant> result = co_await pushed;
    // A route closed without a result, or with one of another type, counts as nothing changed. The
    // conversion works on the value that finish() wrapped in a QVariant.
    if (!result || !result->canConvert<SubscriberEditOutcome>())
        co_return SubscriberEditOutcome{};
    co_return result->value<SubscriberEditOutcome>();
}

} // namespace orvex
