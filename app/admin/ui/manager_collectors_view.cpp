/*
 * Draws a manager's collector settings, the list of his collectors and the form for a new one in a
 * single card, and sends the changes. The constructor builds a fixed header and an empty body,
 * then starts load(). From there m_card is the state and rebuild() replaces the whole body from
 * it, so a control's handler changes m_card first and then redraws. Saving, creating and deleting
 * meet in run(), which lets one operation go at a time, hands a successful reply to m_card and
 * redraws.
 */
#include "app/admin/ui/manager_collectors_view.h"

#include "app/admin/admin_api.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/direction.h"
#include "app/kit/form_fields.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The icon is a character of the icon font, so the label's own text font is replaced; in a text
// font the character would not show as the icon.
QLabel* collectorsGlyph(Icon icon, const QColor& color, qreal size)
{
    auto* label = plainTextLabel(QString(iconChar(icon)), size, 400, color);
    label->setFont(iconFont(size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The name becomes the object name, by which the button can be found. The filled form is for the
// main action, the outlined one for the lesser. Both style sheets carry their own disabled rule,
// because a styled button would otherwise keep its full colour while it is off.
QPushButton* cardButton(const QString& name, const QString& label, const QColor& color, bool filled)
{
    auto* button = new QPushButton(label);
    button->setObjectName(name);
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    const AppColors& c = appColors();
    button->setStyleSheet(filled
            ? u"QPushButton{background:%1;color:white;border:none;border-radius:10px;padding:0 14px;font-weight:700;}"
              "QPushButton:disabled{background:%2;color:%3;}"_s.arg(
                  color.name(), c.border.name(), c.secondaryText.name())
            : u"QPushButton{background:transparent;color:%1;border:1px solid %1;border-radius:10px;padding:0 14px;"
              "font-weight:700;}QPushButton:disabled{color:%2;border-color:%3;}"_s.arg(
                  color.name(), c.secondaryText.name(), c.border.name()));
    return button;
}

} // namespace

// Only the count label and the body layout are kept as members, since they are what rebuild()
// changes later. Both must exist before rebuild() is called here. load() starts at once and runs
// up to its first wait inside this constructor, so it comes last, when the widgets and m_clients
// are ready.
ManagerCollectorsView::ManagerCollectorsView(QString adminId, ClientSource clients, QWidget* parent)
    : QWidget(parent), m_adminId(std::move(adminId)), m_clients(std::move(clients))
{
    setObjectName(u"managerCollectors"_s);
    const AppColors& c = appColors();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard;
    outer->addWidget(card);
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(collectorsGlyph(Icon::group, c.accent, 20));
    header->addWidget(alignToLanguageStart(plainTextLabel(translate("col_admin_title"), 15, 800, c.text)), 1);
    m_count = plainTextLabel(QString(), 13, 700, c.secondaryText);
    m_count->setObjectName(u"collectorsCount"_s);
    header->addWidget(m_count);
    column->addLayout(header);
    m_body = new QVBoxLayout;
    m_body->setSpacing(10);
    column->addLayout(m_body);
    rebuild();
    detach(load());
}

// Looks the field up by the object name that rebuild() gives it, so "phone" finds "new-phone".
// Each rebuild makes new fields, so ask again after one instead of keeping the pointer.
DecoratedTextField* ManagerCollectorsView::newField(const QString& key) const
{
    return findChild<DecoratedTextField*>(u"new-"_s + key);
}

// Throws the body away and builds it again from m_card, in the order switch, limit, save button,
// list, add area. State that must outlive a redraw belongs in m_card or the m_new members, not in
// a widget made here.
void ManagerCollectorsView::rebuild()
{
    const AppColors& c = appColors();
    const ManagerCollectorsCard& s = m_card;
    // With 3 collectors and a limit of 5 this reads "3 / 5"; until an overview has been taken it
    // stays empty.
    m_count->setText(s.overview ? u"%1 / %2"_s.arg(s.overview->collectors.size()).arg(s.overview->limit) : QString());
    discardLayoutItems(m_body);
    // While the first answer is awaited the spinner stands alone, so no choice can be edited
    // before the real values are known.
    if (s.loading) {
        m_body->addWidget(new CircularSpinner(20), 0, Qt::AlignHCenter);
        return;
    }

    auto* enableRow = new QWidget;
    auto* er = new QHBoxLayout(enableRow);
    er->setContentsMargins(0, 0, 0, 0);
    er->addWidget(alignToLanguageStart(plainTextLabel(translate("col_admin_enable"), 13.5, 600, c.text)), 1);
    auto* toggle = new AppSwitch;
    toggle->setObjectName(u"collectorsEnabled"_s);
    toggle->setCheckable(true);
    toggle->setChecked(s.enabledChoice);
    toggle->setEnabled(!s.busy);
    // Connected after setChecked(), which also emits toggled when it changes the state; the other
    // way round, a switch that starts on would begin a second rebuild inside this one. The new
    // choice stays in m_card until saveConfig() sends it.
    connect(toggle, &QAbstractButton::toggled, this, [this](bool on) {
        m_card.enabledChoice = on;
        rebuild();
    });
    er->addWidget(toggle);
    m_body->addWidget(enableRow);

    auto* limitRow = new QWidget;
    auto* lr = new QHBoxLayout(limitRow);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(alignToLanguageStart(plainTextLabel(translate("col_admin_limit"), 13.5, 600, c.text)), 1);
    auto* minus = new IconButton(Icon::remove);
    minus->setObjectName(u"limitMinus"_s);
    minus->setEnabled(s.canLower());
    // A step changes only the choice in m_card. The redraw then shows the new number and asks
    // canLower() and canRaise() again, which turns the buttons off at the ends.
    connect(minus, &QAbstractButton::clicked, this, [this] {
        m_card.lower();
        rebuild();
    });
    auto* value = plainTextLabel(QString::number(s.limitChoice), 15, 800, c.text);
    value->setObjectName(u"limitValue"_s);
    value->setMinimumWidth(28);
    value->setAlignment(Qt::AlignCenter);
    auto* plus = new IconButton(Icon::add);
    plus->setObjectName(u"limitPlus"_s);
    plus->setEnabled(s.canRaise());
    connect(plus, &QAbstractButton::clicked, this, [this] {
        m_card.raise();
        rebuild();
    });
    lr->addWidget(minus);
    lr->addWidget(value);
    lr->addWidget(plus);
    m_body->addWidget(limitRow);

    auto* save = cardButton(u"saveCollectorsConfig"_s, translate("col_admin_save_config"), c.accent, true);
    // Off while an operation is on its way, and off while there is no changed setting to send.
    save->setEnabled(!s.busy && s.configChanged());
    connect(save, &QAbstractButton::clicked, this, [this] { detach(saveConfig()); });
    m_body->addWidget(save);

    // The dividing line belongs to the list, so neither is drawn before an overview has come or
    // when it holds no collectors.
    if (s.overview && !s.overview->collectors.isEmpty()) {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(u"color:%1;"_s.arg(c.border.name()));
        m_body->addWidget(line);
        for (const Collector& collector : s.overview->collectors) {
            auto* row = new QWidget;
            row->setObjectName(u"collector-"_s + collector.id);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(10);
            h->addWidget(collectorsGlyph(Icon::person, collector.isActive() ? c.success : c.error, 20));
            auto* names = new QVBoxLayout;
            names->setSpacing(1);
            auto* title = plainTextLabel(collector.label(), 13.5, 800, c.text);
            // The ignored width hint lets a long name be squeezed by the layout instead of
            // widening the row and pushing the delete button out.
            title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            names->addWidget(alignToLanguageStart(title));
            // The separator comes with the phone: username "sam" and phone "123" give "sam · 123",
            // and without a phone the line is just "sam".
            auto* sub = plainTextLabel(
                collector.username + (collector.phone.isEmpty() ? QString() : u" · "_s + collector.phone), 12, 500,
                c.secondaryText);
            sub->setObjectName(u"collectorLine"_s);
            readLeftToRight(sub, layoutDirection());
            names->addWidget(sub);
            h->addLayout(names, 1);
            auto* del = new IconButton(Icon::trash);
            del->setObjectName(u"deleteCollector-"_s + collector.id);
            del->setColor(c.error);
            del->setEnabled(!s.busy);
            // The collector is captured by value, because this row and the list it came from may
            // be replaced while the confirmation is still open.
            connect(del, &QAbstractButton::clicked, this, [this, collector] { detach(remove(collector)); });
            h->addWidget(del);
            m_body->addWidget(row);
        }
    }

    // m_card decides which one of the four forms the end of the card takes; here it is only drawn.
    switch (s.addArea()) {
    case ManagerCollectorsCard::AddArea::none:
        break;
    case ManagerCollectorsCard::AddArea::full: {
        // Carries the same object name as the add button below, so a lookup finds whichever is
        // shown. This one is disabled and has no handler; it only tells that the list is full.
        auto* full = cardButton(u"addCollector"_s, translate("col_admin_full"), c.accent, false);
        full->setEnabled(false);
        m_body->addWidget(full);
        break;
    }
    case ManagerCollectorsCard::AddArea::add: {
        auto* add = cardButton(u"addCollector"_s, translate("col_admin_add"), c.accent, false);
        add->setEnabled(!s.busy);
        connect(add, &QAbstractButton::clicked, this, [this] {
            m_card.addFormShown = true;
            rebuild();
        });
        m_body->addWidget(add);
        break;
    }
    case ManagerCollectorsCard::AddArea::form: {
        // Makes one input of the form, filled from a string member and writing each edit back to
        // it. The inner handler outlives this call, so it captures the store pointer by value and
        // not the locals by reference. The pointer stays good because it points to a member of
        // this view, which is also the connection's context.
        const auto field = [&](const QString& key, const char* label, Icon icon, QString* store) {
            auto* f = new DecoratedTextField(fieldDecoration(translate(label), icon));
            f->setObjectName(u"new-"_s + key);
            f->setText(*store);
            f->setEnabled(!s.busy);
            connect(f->lineEdit(), &QLineEdit::textChanged, this, [store](const QString& t) { *store = t; });
            m_body->addWidget(f);
            return f;
        };
        field(u"username"_s, "col_admin_username", Icon::person, &m_newUsername)
            ->lineEdit()
            ->setLayoutDirection(Qt::LeftToRight);
        field(u"password"_s, "col_admin_password", Icon::lock, &m_newPassword);
        field(u"name"_s, "col_mgr_name", Icon::badge, &m_newName);
        field(u"phone"_s, "col_mgr_phone", Icon::phone, &m_newPhone)
            ->lineEdit()
            ->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        auto* buttons = new QHBoxLayout;
        auto* add = cardButton(u"createCollector"_s, translate("col_admin_add"), c.accent, true);
        add->setEnabled(!s.busy);
        connect(add, &QAbstractButton::clicked, this, [this] { detach(create()); });
        auto* cancel = cardButton(u"cancelCollector"_s, translate("cancel"), c.secondaryText, false);
        cancel->setEnabled(!s.busy);
        // Cancelling only hides the form. The typed text stays in the m_new members and is there
        // again when the form is reopened.
        connect(cancel, &QAbstractButton::clicked, this, [this] {
            m_card.addFormShown = false;
            rebuild();
        });
        buttons->addWidget(add, 1);
        buttons->addWidget(cancel, 1);
        auto* holder = new QWidget;
        holder->setLayout(buttons);
        buttons->setContentsMargins(0, 0, 0, 0);
        m_body->addWidget(holder);
        break;
    }
    }
}

// Does not look at busy, unlike run(). A failure leaves the overview in m_card as it was and is
// told by a toast.
QCoro::Task<> ManagerCollectorsView::load()
{
    // The view can be destroyed while the answer is awaited. After the wait no member may be
    // touched until this pointer has been checked.
    QPointer<ManagerCollectorsView> self(this);
    const AdminApi api(m_clients());
    auto loading = api.managerCollectors(m_adminId);
    const ApiResult<CollectorsOverview> result = co_await loading;
    if (!self)
        co_return;
    // Cleared for a failure too, or the spinner would stay for good.
    m_card.loading = false;
    if (result.isSuccess())
        m_card.take(result.value());
    else
        showToast(result.error().message, ToastType::error);
    // Redrawn before the signal, so a listener finds the new state already on the screen.
    rebuild();
    emit answered();
}

// Sends both the switch and the limit, even when only one of them was changed.
QCoro::Task<> ManagerCollectorsView::saveConfig()
{
    co_await run(u"config"_s, collectorsConfigFields(m_card.enabledChoice, m_card.limitChoice), "col_admin_saved");
}

// Takes the text from the m_new members, which the fields update on each edit, so the widgets
// themselves are not needed here.
QCoro::Task<> ManagerCollectorsView::create()
{
    co_await run(
        u"create"_s, collectorCreateFields(m_newUsername, m_newPassword, m_newName, m_newPhone), "col_admin_created");
}

// The collector is taken by value so that it lives in the coroutine across the question and the
// request.
QCoro::Task<> ManagerCollectorsView::remove(Collector collector)
{
    QPointer<ManagerCollectorsView> self(this);
    QString question = translate("col_admin_delete_q");
    question.replace(u"%s"_s, collector.label());
    auto asking
        = showConfirmDialog(this, appColors().error, Icon::trash, question, translate("delete"), translate("confirm"));
    // The order matters: the answer is awaited first, and only then is it checked that the view
    // still exists.
    if (!co_await asking || !self)
        co_return;
    co_await run(u"delete"_s, collectorDeleteFields(collector.id), "col_admin_deleted");
}

// The shared path of the three operations. The operation name and the fields are taken by value
// because the coroutine needs them after the caller's temporaries are gone. okKey is a bare
// pointer, so it must outlive the wait, as the string literals passed here do.
QCoro::Task<> ManagerCollectorsView::run(QString op, QList<std::pair<QString, QString>> fields, const char* okKey)
{
    // A second operation while one is on its way is dropped without a request, a toast or the
    // answered signal.
    if (m_card.busy)
        co_return;
    QPointer<ManagerCollectorsView> self(this);
    // Set before the redraw, so the controls are drawn disabled for as long as the request runs.
    m_card.busy = true;
    rebuild();
    const AdminApi api(m_clients());
    auto calling = api.managerCollectorsOp(m_adminId, op, fields);
    const ApiResult<CollectorsOverview> result = co_await calling;
    if (!self)
        co_return;
    m_card.busy = false;
    if (result.isSuccess()) {
        m_card.take(result.value());
        // Only a successful creation empties and closes the form. After saving the settings or
        // deleting a collector, a half-filled form stays open with its text.
        if (op == u"create") {
            m_newUsername.clear();
            m_newPassword.clear();
            m_newName.clear();
            m_newPhone.clear();
            m_card.addFormShown = false;
        }
        showToast(translate(okKey), ToastType::success);
    } else {
        showToast(result.error().message, ToastType::error);
    }
    // Needed after a failure as well, since it is what enables the controls again now that busy is
    // off.
    rebuild();
    emit answered();
}

} // namespace orvex
