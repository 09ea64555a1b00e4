/*
 * Builds the form that adds a PPPoE subscriber to one router and sends it to the backend. The
 * constructor lays out the fields and starts loading the router's profiles; submit() then checks
 * the input, sends a snapshot of it and closes the page with a SubscriberActionResult. m_saving
 * keeps a second submit from starting while one is under way. m_closed and a QPointer to the page
 * are tested after each co_await, because the page may have been left or destroyed while the
 * coroutine was suspended.
 */
#include "app/subscribers/ui/add_pppoe_user_screen.h"

#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/boxed_field.h"
#include "app/kit/elided_label.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/subscribers/subscriber_actions.h"
#include "app/subscribers/ui/location_picker_row.h"
#include "app/subscribers/ui/option_picker_sheet.h"
#include "app/subscribers/ui/ppp_profile_picker.h"
#include "app/subscribers/ui/subscriber_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

AddPppoeUserScreen::AddPppoeUserScreen(
    QString routerId, QString userType, std::shared_ptr<BackendClient> client, QWidget* parent)
    : PageFrame(QString(), parent),
      m_routerId(std::move(routerId)),
      m_userType(std::move(userType)),
      m_api(std::move(client))
{
    // Only the exact type "test" gives the test title, colour and note; any other type takes the
    // monthly look. m_userType itself goes to the backend unchanged.
    setTitle(translate(isTestUser() ? "add_test_user" : "add_monthly_user"));
    const AppColors& c = appColors();
    const QColor kind = isTestUser() ? c.amber : c.success;

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(style::kPagePadding, 10, style::kPagePadding, 16);
    auto* card = new AppCard;
    card->setPadding(16);
    outer->addWidget(card);
    // The stretch takes up the spare height, so the card keeps its natural height at the top when
    // the viewport is taller than the form.
    outer->addStretch(1);
    scroll->setWidget(content);
    setBody(scroll);

    QVBoxLayout* form = card->contentLayout();
    form->setSpacing(12);

    auto* note = new AppCard;
    note->setPlain(true);
    note->setPadding(12);
    note->setBackground(style::withAlpha(kind, 0.12));
    note->setBorderColor(style::withAlpha(kind, 0.45));
    auto* noteRow = new QHBoxLayout;
    auto* noteIcon = new IconLabel(Icon::schedule, 20);
    noteIcon->setColor(kind);
    noteRow->addWidget(noteIcon, 0, Qt::AlignTop);
    noteRow->addWidget(
        wrappedTextLabel(translate(isTestUser() ? "test_user_expiry_note" : "monthly_user_expiry_note"), 13, 700, kind),
        1);
    note->contentLayout()->addLayout(noteRow);
    form->addWidget(note);

    m_username = new DecoratedTextField(fieldDecoration(translate("pppoe_username"), Icon::person));
    m_username->setObjectName(u"addUserUsername"_s);
    // User names and phone numbers are typed left to right even when the rest of the page runs
    // right to left.
    m_username->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    form->addWidget(m_username);
    m_password = new PasswordField(translate("password"));
    m_password->setObjectName(u"addUserPassword"_s);
    form->addWidget(m_password);

    m_profileTile = new PppProfilePicker(translate("profile_label"));
    m_profileTile->setObjectName(u"addUserProfile"_s);
    // A change is dropped while a save is running, so m_selected keeps matching the profile that
    // was sent, and also once the page is closing.
    connect(m_profileTile, &PppProfilePicker::changed, this, [this](const QString& profile) {
        if (!m_saving && !m_closed)
            selectProfile(profile);
    });
    form->addWidget(m_profileTile);

    m_name = new DecoratedTextField(fieldDecoration(translate("subscriber_name_optional"), Icon::badge));
    form->addWidget(m_name);
    m_phone = new DecoratedTextField(fieldDecoration(translate("phone_optional"), Icon::phone));
    m_phone->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form->addWidget(m_phone);
    // The kit's rounded box, three lines high.
    auto* noteField = new BoxedTextField(translate("user_note_label"), Icon::edit, 3);
    noteField->setObjectName(u"addUserNote"_s);
    noteField->setHint(translate("user_note_placeholder"));
    m_note = noteField->textEdit();
    form->addWidget(noteField);

    m_locationRow = new LocationPickerRow;
    m_locationRow->setObjectName(u"addUserLocation"_s);
    connect(m_locationRow, &LocationPickerRow::pickRequested, this, [this] { detach(pickLocationOfSubscriber()); });
    // Removing the place is the same step as picking one, with an empty value: it clears both
    // m_picked and what the row shows.
    connect(m_locationRow, &LocationPickerRow::removeRequested, this, [this] { setPickedLocation(std::nullopt); });
    form->addWidget(m_locationRow);

    m_error = wrappedTextLabel(QString(), 12.5, 700, c.error);
    m_error->setObjectName(u"addUserError"_s);
    m_error->hide();
    form->addWidget(m_error);

    m_save = new GradientButton(translate("save_user"));
    m_save->setObjectName(u"addUserSave"_s);
    m_save->setIconGlyph(Icon::personAdd);
    // Two stops of one colour, the second slightly darker, so the button follows the amber or
    // green of the user type.
    m_save->setColors(QList<QColor>{kind, kind.darker(115)});
    m_save->setFixedHeight(46);
    // submit() runs up to its first suspension within the click and goes on by itself afterwards;
    // dropping the returned task does not cancel it.
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        auto run = submit();
        Q_UNUSED(run);
    });
    form->addWidget(m_save);

    connect(this, &PageFrame::backRequested, this, [this] {
        // Set before the route closes, so that a profile load, place pick or save still waiting
        // for its answer ends without touching the form.
        m_closed = true;
        closeRoute(this);
    });
    // Drawn once before the load starts: m_profilesLoading is still true here, so the picker
    // begins in its loading state with no profiles to choose.
    refreshProfile();
    auto load = loadProfiles();
    Q_UNUSED(load);
}

void AddPppoeUserScreen::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same way out as the back button, so m_closed is set there too; other keys
    // go on to the base class.
    if (event->key() == Qt::Key_Escape) {
        emit backRequested();
        return;
    }
    PageFrame::keyPressEvent(event);
}

QAbstractButton* AddPppoeUserScreen::saveButton() const
{
    return m_save;
}

QStringList AddPppoeUserScreen::offeredProfiles() const
{
    return orderProfileChoices(m_profiles);
}

void AddPppoeUserScreen::setErrorText(const QString& text)
{
    // The text is kept beside the label so that errorText() can return it. An empty text hides the
    // label, which is how an old message is cleared.
    m_errorText = text;
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void AddPppoeUserScreen::refreshProfile()
{
    // Pushes the whole profile state into the picker: loading flag, ordered choices, selection. It
    // must run after a change to any of the three, since the picker is not updated elsewhere.
    m_profileTile->setLoading(m_profilesLoading);
    m_profileTile->setProfiles(m_profilesLoading ? QStringList() : offeredProfiles());
    m_profileTile->setValue(m_selected);
}

void AddPppoeUserScreen::selectProfile(const QString& profile)
{
    m_selected = profile;
    refreshProfile();
}

QCoro::Task<> AddPppoeUserScreen::loadProfiles()
{
    QPointer<AddPppoeUserScreen> self(this);
    auto load = m_api.fetchProfiles(m_routerId);
    const ApiResult<QStringList> reply = co_await load;
    // self is tested first because m_closed is read through this, which is gone if the page was
    // destroyed during the wait.
    if (!self || m_closed)
        co_return;
    // Cleared on failure as well, so the picker leaves its loading state; m_profiles then stays
    // empty and the message tells why.
    m_profilesLoading = false;
    if (reply.isFailure()) {
        setErrorText(reply.error().message);
    } else {
        m_profiles = reply.value();
        // A preselected profile replaces m_selected; without one the selection stays as it was,
        // and submit() asks for a profile if it is empty.
        if (const auto pre = preselectedProfile(m_profiles))
            m_selected = *pre;
    }
    refreshProfile();
}

QCoro::Task<> AddPppoeUserScreen::pickProfile()
{
    QPointer<AddPppoeUserScreen> self(this);
    const QStringList options = offeredProfiles();
    if (options.isEmpty() || m_saving)
        co_return;
    // The sheet needs a current entry from its own list: a selection that is missing or no longer
    // offered falls back to the first option.
    const QString current = m_selected && options.contains(*m_selected) ? *m_selected : options.first();
    auto pick = showOptionPickerSheet(
        this, current, options, translate("change_profile_subtitle"), translate("profile_label"));
    const std::optional<QString> chosen = co_await pick;
    if (self && !m_closed && chosen)
        selectProfile(*chosen);
}

void AddPppoeUserScreen::setPickedLocation(const std::optional<LocationDraft>& location)
{
    m_picked = location;
    m_locationRow->setLocation(location);
}

QString AddPppoeUserScreen::locationPickerTitle() const
{
    // The subscriber's name comes first, then the user name, both trimmed: a name of blanks with
    // user name "ali01" puts "ali01" in the title. With both blank, the title without a name is
    // used.
    const QString name = m_name->text().trimmed().isEmpty() ? m_username->text().trimmed() : m_name->text().trimmed();
    return name.isEmpty() ? translate("loc_title_pick") : translate("loc_set_for").replace(u"%s"_s, name);
}

QCoro::Task<> AddPppoeUserScreen::pickLocationOfSubscriber()
{
    QPointer<AddPppoeUserScreen> self(this);
    auto picking = pickLocation(this, locationPickerTitle(), m_picked);
    const std::optional<LocationDraft> chosen = co_await picking;
    // An empty answer leaves the earlier place as it was; clearing it is done only through the
    // row's remove request.
    if (self && !m_closed && chosen)
        setPickedLocation(chosen);
}

QCoro::Task<> AddPppoeUserScreen::submit()
{
    if (m_saving)
        co_return;
    QPointer<AddPppoeUserScreen> self(this);
    // The user name is judged trimmed, the password as typed: two blanks fail as a user name but
    // pass as a password.
    const bool userOk = !m_username->text().trimmed().isEmpty();
    const bool passwordOk = !m_password->text().isEmpty();
    // Both fields are marked before returning, so the user sees both gaps at once, and a field
    // that has been filled loses its old mark.
    m_username->setErrorText(userOk ? QString() : translate("required_field"));
    m_password->setErrorText(passwordOk ? QString() : translate("required_field"));
    if (!userOk || !passwordOk)
        co_return;
    if (!m_selected || m_selected->isEmpty()) {
        setErrorText(translate("profile_required"));
        co_return;
    }
    // Set before the co_await, so a second click that arrives during the request returns at the
    // top of submit().
    m_saving = true;
    setErrorText(QString());
    m_save->setEnabled(false);
    m_save->setBusy(true);
    m_save->setText(translate("saving"));
    m_save->setBusyText(translate("saving"));
    // A copy of the form as it is now. It lives in the coroutine until the reply, so the place and
    // user name used below are those that were sent, even if the fields have changed meanwhile.
    NewPppUser user{m_routerId, m_username->text(), m_password->text(), *m_selected, m_userType, m_name->text(),
        m_phone->text(), m_note->toPlainText(), m_picked};
    auto send = m_api.addUser(user);
    const ApiResult<JsonObject> reply = co_await send;
    if (!self || m_closed)
        co_return;
    // The form is usable again before the result is looked at, so after a failure the user can
    // correct the input and save once more.
    m_saving = false;
    m_save->setEnabled(true);
    m_save->setBusy(false);
    m_save->setText(translate("save_user"));
    if (reply.isFailure()) {
        setErrorText(reply.error().message);
        co_return;
    }
    // The subscriber is there either way; a place that was not kept is said so, and set later.
    const JsonValue* storedPlace = member(reply.value(), "location");
    if (user.location && (!storedPlace || storedPlace->is_null()))
        showToast(translate("loc_add_failed_after_user"), ToastType::warning);
    else
        showToast(translate("user_added_successfully"), ToastType::success);
    // Reported only when the reply itself holds a place, not merely because one was sent. The user
    // name is trimmed here, while the request carried it as typed.
    if (storedPlace && !storedPlace->is_null() && m_onLocated)
        m_onLocated(m_routerId, user.username.trimmed());
    m_payment = parsePaymentModalData(member(reply.value(), "payment_modal_data"));
    // From here on a coroutine still waiting, such as a profile load, leaves the page alone.
    m_closed = true;
    // The caller opens the payment confirmation with the proposed first debt.
    SubscriberActionResult result;
    result.done = true;
    result.payment = m_payment;
    closeRoute(this, QVariant::fromValue(result));
}

} // namespace orvex
