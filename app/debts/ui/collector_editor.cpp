/*
 * Shows a form filled from one collector and sends its contents when the save button is pressed.
 * The constructor creates the fields and one switch per permission key, edit reads them back into
 * a plain value, and save sends that value and waits for the reply. The screen may be destroyed
 * during that wait, so save checks for it before touching a member again. Success closes the route
 * with true, while a failure leaves the form open for another try.
 */
#include "app/debts/ui/collector_editor.h"

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/collectors_api.h"
#include "app/debts/ui/collection_request_tile.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/session/app_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A switch row of the editor's cards: the title (and a subtitle) with the switch at the end.
QWidget* switchRow(const QString& title, const QString& subtitle, AppSwitch* toggle)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrappedTextLabel(title, 13.5, 700, appColors().text));
    // An empty subtitle adds no label, so permission rows keep to a single text. The toggle
    // becomes a child of the row once it is in the layout.
    if (!subtitle.isEmpty())
        texts->addWidget(wrappedTextLabel(subtitle, 11.5, 500, appColors().secondaryText));
    layout->addLayout(texts, 1);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

AppCard* cardOf(const QList<QWidget*>& rows)
{
    auto* card = new AppCard;
    card->setPadding(QMargins(12, 6, 12, 6));
    card->setGlow(2);
    // Rows bring their own 6 above and below, so spacing here would add to it.
    card->contentLayout()->setSpacing(0);
    for (QWidget* row : rows)
        card->contentLayout()->addWidget(row);
    return card;
}

} // namespace

CollectorEditorScreen::CollectorEditorScreen(AppController* controller, const Collector& collector, QWidget* parent)
    : PageFrame(translate("col_mgr_edit"), parent),
      m_controller(controller),
      m_language(languageCodeOf()),
      m_collector(collector)
{
    setObjectName(u"CollectorEditorScreen"_s);
    // The direction is fixed whatever the language. Fields that hold phone numbers or passwords
    // are set back to left to right one by one.
    setLayoutDirection(Qt::RightToLeft);
    connect(this, &PageFrame::backRequested, this, [this] {
        // When closeRoute reports false, hiding is what still makes the back button take the
        // screen away.
        if (!closeRoute(this))
            hide();
    });
    const QString& language = m_language;
    const auto text = [&language](const QString& key) { return appText(language, key); };
    const AppColors& c = appColors();

    auto* form = new QWidget;
    form->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 8, 16, 28);
    column->setSpacing(12);

    // The user name is a label and not a field, and edit does not include it, so it cannot be
    // changed here.
    QLabel* username = plainTextLabel(isolatedName(collector.username), 13, 600, c.secondaryText);
    username->setObjectName(u"username"_s);
    username->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(username, 0, Qt::AlignRight);

    auto* name = new DecoratedTextField(fieldDecoration(text(u"col_mgr_name"_s), Icon::person));
    name->setText(collector.displayName);
    m_name = name->lineEdit();
    m_name->setObjectName(u"nameField"_s);
    column->addWidget(name);
    auto* phone = new DecoratedTextField(fieldDecoration(text(u"col_mgr_phone"_s), Icon::phone));
    phone->setText(collector.phone);
    m_phone = phone->lineEdit();
    m_phone->setObjectName(u"phoneField"_s);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(phone);
    auto* password = new DecoratedTextField(fieldDecoration(text(u"col_mgr_new_password"_s), Icon::lock));
    // The field starts empty, and edit passes an untouched field on as an empty password.
    m_password = password->lineEdit();
    m_password->setObjectName(u"passwordField"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(
        Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_password->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(password);

    auto* active = new AppSwitch;
    active->setObjectName(u"activeSwitch"_s);
    active->setChecked(collector.isActive());
    m_active = active;
    column->addWidget(cardOf({switchRow(text(u"col_mgr_active"_s), text(u"col_mgr_active_sub"_s), active)}));

    // The groups decide which switches exist. A key added there appears here and in edit without
    // further code, but needs a col_perm_ text. Keys must differ across groups, because the map
    // keeps one switch per key.
    for (const CollectorPermissionGroup& group : collectorPermissionGroups()) {
        QLabel* title = plainTextLabel(text(group.titleKey), 14, 800, c.text);
        title->setObjectName(u"group:"_s + group.titleKey);
        column->addSpacing(4);
        column->addWidget(title);
        QList<QWidget*> rows;
        for (const QString& key : group.keys) {
            auto* toggle = new AppSwitch;
            toggle->setObjectName(u"perm:"_s + key);
            toggle->setChecked(collector.granted(key));
            m_switches.insert(key, toggle);
            rows << switchRow(text(u"col_perm_"_s + key), QString(), toggle);
        }
        column->addWidget(cardOf(rows));
    }

    m_save = new GradientButton(text(u"save"_s));
    m_save->setObjectName(u"saveButton"_s);
    m_save->setIconGlyph(Icon::checkCircle);
    m_save->setButtonHeight(50);
    // The click starts a coroutine that nobody awaits, so it is handed to detach.
    connect(m_save, &QAbstractButton::clicked, this, [this] { detach(save()); });
    column->addSpacing(6);
    column->addWidget(m_save);
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(form);
    setBody(scroll);
    // Done last, when the labels are already children of the form. The page's own direction is
    // passed in explicitly, so the result does not depend on what the form has inherited.
    alignToStart(form, layoutDirection());
}

// Takes the values as they stand, without trimming or checking them. Permissions that are switched
// off are included as false, so the result lists every switch on the screen.
CollectorEdit CollectorEditorScreen::edit() const
{
    CollectorEdit e;
    e.name = m_name->text();
    e.phone = m_phone->text();
    e.active = m_active->isChecked();
    e.newPassword = m_password->text();
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it)
        e.permissions.insert(it.key(), it.value()->isChecked());
    return e;
}

QCoro::Task<> CollectorEditorScreen::save()
{
    // A second call during a save, or one without a live controller, returns at once and emits no
    // saveFinished.
    if (m_saving || !m_controller)
        co_return;
    // Taken before the wait, as it is the only way to learn afterwards whether the screen still
    // exists.
    QPointer<CollectorEditorScreen> self(this);
    m_saving = true;
    m_save->setBusy(true);
    const QString& language = m_language;
    const CollectorsApi api(m_controller->client());
    // The form is read here, before the wait, so typing during the request does not change what is
    // sent.
    auto saving = api.updateCollector(m_collector.id, collectorUpdateFields(edit()));
    const CommandResult result = co_await saving;
    // Nothing of the screen may be used above this check, since the reply can arrive after it was
    // destroyed.
    if (!self)
        co_return;
    // Reset for both outcomes, so that a failed save can be repeated.
    m_saving = false;
    m_save->setBusy(false);
    if (result.isSuccess()) {
        showToast(appText(language, "col_mgr_saved"), ToastType::success);
        // Listeners hear of the result before the route closes, while the screen is still up.
        emit saveFinished(true);
        closeRoute(this, QVariant(true));
        co_return;
    }
    const QString message = result.error().message.trimmed();
    // A message that is empty or only spaces after trimming is replaced, so the toast never comes
    // up blank.
    showToast(message.isEmpty() ? u"Unexpected error"_s : message, ToastType::error);
    emit saveFinished(false);
}

} // namespace orvex
