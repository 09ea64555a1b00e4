/*
 * Builds the form for a new or an existing manager, gathers it into a draft, checks that and sends
 * it. The constructor fills the fields from a starting draft, while the status and the encryption
 * flag live in members that the chips and the switch change. On save, draft() joins both sources,
 * the errors found go back to the fields, and only a draft without errors is sent. Object names
 * tie the parts together: the fields and chips are found again by the prefixes given to them in
 * the constructor.
 */
#include "app/admin/ui/manager_edit_screen.h"

#include "app/admin/admin_api.h"
#include "app/admin/ui/manager_collectors_view.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/setting_switch_row.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The order here is the order of the chips on the page. Each value also forms a chip's object name
// and the key of its text, so a new status needs an "admin_status_" text and a look at
// statusColor().
const QStringList& managerStatuses()
{
    static const QStringList statuses{u"active"_s, u"pending"_s, u"inactive"_s};
    return statuses;
}

// A status other than "active" and "pending" falls through to the error colour, an unknown one
// included.
QColor statusColor(const QString& status)
{
    const AppColors& c = appColors();
    return status == u"active" ? c.success : status == u"pending" ? c.amber : c.error;
}

// A card with a small icon and a bold title over its rows.
AppCard* formSection(QVBoxLayout* column, Icon icon, const QString& title)
{
    const AppColors& c = appColors();
    auto* card = new AppCard;
    QVBoxLayout* v = card->contentLayout();
    v->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* glyph = plainTextLabel(QString(iconChar(icon)), 18, 400, c.accent);
    glyph->setFont(iconFont(18));
    head->addWidget(glyph);
    head->addWidget(alignToLanguageStart(plainTextLabel(title, 15, 800, c.text)), 1);
    v->addLayout(head);
    // The card joins the column here, so the order of the calls is the order of the sections. The
    // caller adds its rows to the returned card's content layout, under the title.
    column->addWidget(card);
    return card;
}

} // namespace

// Whether a manager was given decides the mode once and for all: the title, the password texts,
// the collectors part and the final toast follow from it. A new manager has an empty id.
ManagerEditScreen::ManagerEditScreen(std::optional<ManagerSummary> manager, ClientSource clients, QWidget* parent)
    : PageFrame(translate(manager ? "edit_admin_details" : "add_new_admin"), parent),
      m_editing(manager.has_value()),
      m_adminId(manager ? manager->id : QString()),
      m_clients(std::move(clients))
{
    setObjectName(u"ManagerEditScreen"_s);
    // When there is no route to close, closeRoute() returns false and the page just hides itself.
    connect(this, &PageFrame::backRequested, this, [this] {
        if (!closeRoute(this))
            hide();
    });
    // The draft also supplies the starting values for a new manager, so the code below fills the
    // fields the same way in both modes.
    const ManagerDraft start = ManagerDraft::of(manager ? &*manager : nullptr);
    m_status = start.status;
    m_disableEncryption = start.disableEncryption;

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is resized to the width of the view, so the form scrolls only downwards.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 10, 14, 24);
    column->setSpacing(14);

    const auto textField = [](const char* label, Icon icon, const QString& value) {
        auto* f = new DecoratedTextField(fieldDecoration(translate(label), icon));
        f->setText(value);
        return f;
    };
    QVBoxLayout* account = formSection(column, Icon::person, translate("edit_admin_details"))->contentLayout();
    auto* names = new QHBoxLayout;
    names->setSpacing(10);
    m_displayName = textField("display_name", Icon::badge, start.displayName);
    m_username = textField("username", Icon::person, start.username);
    // Typed left to right even when the page itself runs from right to left; the phone and the
    // email are set the same way.
    m_username->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    names->addWidget(m_displayName, 1);
    names->addWidget(m_username, 1);
    account->addLayout(names);
    m_phone = textField("phone_number", Icon::phone, start.phone);
    m_phone->setHint(u"07xxxxxxxxx"_s);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    account->addWidget(m_phone);
    m_email = textField("email", Icon::mail, start.email);
    m_email->setHint(u"name@example.com"_s);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    account->addWidget(m_email);
    m_priceNote = textField("price_note_label", Icon::payments, start.priceNote);
    m_priceNote->setHint(translate("price_note_placeholder"));
    account->addWidget(m_priceNote);
    // The part after "field-" is the name that field() takes. For the display name, username and
    // email it is also the key under which save() looks for an error, so the two must stay equal.
    m_displayName->setObjectName(u"field-display_name"_s);
    m_username->setObjectName(u"field-username"_s);
    m_phone->setObjectName(u"field-phone"_s);
    m_email->setObjectName(u"field-email"_s);
    m_priceNote->setObjectName(u"field-price_note"_s);

    const char* passwordKey = m_editing ? "new_password" : "password";
    QVBoxLayout* passwords = formSection(column, Icon::lock, translate(passwordKey))->contentLayout();
    m_password = new PasswordField(translate(passwordKey));
    m_password->setObjectName(u"field-password"_s);
    m_confirmation = new PasswordField(translate("confirm_password"));
    m_confirmation->setObjectName(u"field-confirm_password"_s);
    // An existing password is not filled in. The hint says that leaving both fields blank keeps
    // the current one.
    if (m_editing) {
        m_password->setHint(translate("leave_blank_keep_current"));
        m_confirmation->setHint(translate("leave_blank_keep_current"));
    }
    passwords->addWidget(m_password);
    passwords->addWidget(m_confirmation);

    QVBoxLayout* statusBox = formSection(column, Icon::verified, translate("admin_status"))->contentLayout();
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const QString& status : managerStatuses()) {
        auto* chip = new QPushButton(translate(u"admin_status_"_s + status));
        chip->setObjectName(u"status-"_s + status);
        chip->setCheckable(true);
        chip->setMinimumHeight(38);
        chip->setCursor(Qt::PointingHandCursor);
        // Uses clicked and not toggled, because setStatus() checks and unchecks the chips itself
        // and that emits toggled. A click on the chosen chip would switch it off, but setStatus()
        // then checks it again, so the choice cannot be emptied.
        connect(chip, &QAbstractButton::clicked, this, [this, status] { setStatus(status); });
        chips->addWidget(chip, 1);
        m_chips.append(chip);
    }
    statusBox->addLayout(chips);

    QVBoxLayout* encryption = formSection(column, Icon::shield, translate("data_encryption"))->contentLayout();
    m_encryption = new SettingSwitchRow(Icon::vpnLock, appColors().accent, translate("data_encryption"));
    m_encryption->setObjectName(u"encryptionRow"_s);
    // On while the encryption is on: the record keeps the opposite flag.
    m_encryption->setValue(!m_disableEncryption);
    // The flag is turned round here as well: switching the row on stores false in
    // m_disableEncryption, switching it off stores true.
    m_encryption->setOnChange([this](bool on) { m_disableEncryption = !on; });
    encryption->addWidget(m_encryption);

    m_save = new GradientButton(translate("save_changes"));
    m_save->setObjectName(u"saveManager"_s);
    m_save->setIconGlyph(Icon::save);
    m_save->setButtonHeight(50);
    connect(m_save, &QAbstractButton::clicked, this, [this] { detach(save()); });
    column->addWidget(m_save);

    // Collectors belong to an existing id, so for a new manager this part is left out and
    // collectors() returns nullptr. The view loads and sends its changes by itself; save() does
    // not include them.
    if (m_editing) {
        m_collectors = new ManagerCollectorsView(m_adminId, m_clients);
        column->addWidget(m_collectors);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    setBody(scroll);
    // Comes after the chips are made, since it is what checks and colours the starting one.
    setStatus(m_status);
}

// Returns nullptr for a name that matches no field. save() uses the result directly for three
// names, so their object names must not change alone.
DecoratedTextField* ManagerEditScreen::field(const QString& name) const
{
    return findChild<DecoratedTextField*>(u"field-"_s + name);
}

QPushButton* ManagerEditScreen::statusChip(const QString& status) const
{
    return findChild<QPushButton*>(u"status-"_s + status);
}

// The one place that changes the status after construction. It restyles all the chips, so that the
// one chosen before loses its mark; a status that matches no chip leaves them all unmarked.
void ManagerEditScreen::setStatus(const QString& status)
{
    m_status = status;
    const AppColors& c = appColors();
    for (QPushButton* chip : m_chips) {
        // Skips the 7 characters of "status-", so "status-pending" gives "pending". A longer or
        // shorter prefix needs another number here.
        const QString value = chip->objectName().mid(7);
        const bool on = value == m_status;
        chip->setChecked(on);
        QColor tint = statusColor(value);
        QColor fill = tint;
        fill.setAlphaF(0.16);
        // The fill is the status colour at 16 percent opacity. It must be written in the form with
        // alpha, because the plain colour name drops it and the text would vanish in a solid fill
        // of its own colour.
        chip->setStyleSheet(on ? u"QPushButton{background:%1;color:%2;border:2px solid %2;border-radius:12px;"
                                 "font-weight:800;}"_s.arg(fill.name(QColor::HexArgb), tint.name())
                               : u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:12px;"
                                 "font-weight:600;}"_s.arg(c.secondaryText.name(), c.border.name()));
    }
}

// Takes the texts just as typed, without trimming. The status and the encryption flag come from
// the members, not from the widgets.
ManagerDraft ManagerEditScreen::draft() const
{
    ManagerDraft d;
    d.adminId = m_adminId;
    d.displayName = m_displayName->text();
    d.username = m_username->text();
    d.phone = m_phone->text();
    d.email = m_email->text();
    d.priceNote = m_priceNote->text();
    d.password = m_password->text();
    d.confirmation = m_confirmation->text();
    d.status = m_status;
    d.disableEncryption = m_disableEncryption;
    return d;
}

// Derives the whole look of the button from m_saving, so it must be called after each change of
// that flag.
void ManagerEditScreen::refreshSaveButton()
{
    m_save->setBusy(m_saving);
    m_save->setEnabled(!m_saving);
    m_save->setText(translate(m_saving ? "saving" : "save_changes"));
    m_save->setBusyText(translate("saving"));
}

// Stops at the first of three gates: a save already running, errors in the fields, or two
// different passwords. The last two still emit saveFinished(), so a listener gets an end for them;
// the first does not, as the running save will give its own.
QCoro::Task<> ManagerEditScreen::save()
{
    if (m_saving)
        co_return;
    QPointer<ManagerEditScreen> self(this);
    // A copy that lives in the coroutine, so typing during the request does not change what was
    // checked and sent.
    const ManagerDraft d = draft();
    const QMap<QString, QString> errors = managerDraftErrors(d);
    // Fields without an error get an empty text, which clears the message left by an earlier try.
    for (const QString& name : {u"display_name"_s, u"username"_s, u"email"_s})
        field(name)->setErrorText(errors.contains(name) ? translate(errors.value(name)) : QString());
    m_password->setErrorText(errors.contains(u"password"_s) ? translate(errors.value(u"password"_s)) : QString());
    m_confirmation->setErrorText(
        errors.contains(u"confirm_password"_s) ? translate(errors.value(u"confirm_password"_s)) : QString());
    if (!errors.isEmpty()) {
        emit saveFinished();
        co_return;
    }
    // Reached only when no field has an error. Two blank passwords are equal and pass.
    if (d.password != d.confirmation) {
        showToast(translate("passwords_do_not_match"), ToastType::error);
        emit saveFinished();
        co_return;
    }
    m_saving = true;
    refreshSaveButton();
    const AdminApi api(m_clients());
    auto saving = api.saveManager(d);
    const CommandResult result = co_await saving;
    // The page may have been closed and destroyed during the wait; then there is nothing left to
    // update and the save ends without a toast or a signal.
    if (!self)
        co_return;
    // Done before the result is looked at, so the button works again after a refusal too.
    m_saving = false;
    refreshSaveButton();
    if (!result.isSuccess()) {
        // Refused: the page stays with everything typed, and says why.
        const QString reason = result.error().message.trimmed();
        showToast(reason.isEmpty() ? translate("error") : reason, ToastType::error);
        emit saveFinished();
        co_return;
    }
    showToast(translate(m_editing ? "admin_updated" : "admin_added"), ToastType::success);
    // The signal goes out before the route is closed, while the page surely still exists; closing
    // stays the last step so that no member is used after it.
    emit saveFinished();
    closeRoute(this, QVariant(true));
}

} // namespace orvex
