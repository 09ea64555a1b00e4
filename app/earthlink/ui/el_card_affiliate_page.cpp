/*
 * Collects a first serial, a card count and a target affiliate, then sends one request that moves
 * that run of cards. load() fills the choices and changeCardAffiliate() does the sending; both are
 * coroutines started with detach(), so they report through m_error and a redraw instead of a
 * result. The state lives in m_choices, m_selected, m_error and m_busy, and render() copies it
 * onto the widgets, so a change shows once render() has run. The page may be closed while a
 * coroutine is suspended, which is why a QPointer is tested after a co_await before members are
 * touched.
 */
#include "app/earthlink/ui/el_card_affiliate_page.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_record_format.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/ui/el_business_widgets.h"
#include "app/earthlink/ui/el_confirm_sheet.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/popup_menu.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Builds a field for ASCII digits. The pattern has to match the whole text, so "12a" and
// Arabic-Indic digits are refused while typing, yet an empty field is allowed. The validator is a
// child of the field and is deleted with it.
DecoratedTextField* digitsField(const QString& label, Icon icon, QWidget* parent)
{
    FieldDecoration look = fieldDecoration(label, icon);
    look.radius = 14;
    look.fill = appColors().inputFill;
    look.enabledBorder = Qt::transparent;
    auto* field = new DecoratedTextField(look, parent);
    field->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), field));
    // Digits are read left to right, so the field keeps that direction even when the page is laid
    // out for Arabic.
    field->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    field->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setTextSize(15);
    return field;
}

// Used by both the menu and the field, so a choice reads the same in each: a sub-affiliate named
// Ali gives "Ali  ·  sub" in English. The name alone is isolated; the suffix is already in the
// page's language.
QString choiceText(const QString& lang, const AffiliateChoice& choice)
{
    const QString name = isolateNonArabic(choice.name);
    return choice.isSub ? name + u"  ·  "_s + (lang == u"ar"_s ? u"فرعي"_s : u"sub"_s) : name;
}

} // namespace

// The widgets have to exist before render() runs, since it writes to the spinner, the target
// field, the error label and the button. load() comes last because it ends in render() as well.
ChangeCardAffiliatePage::ChangeCardAffiliatePage(ElSalesHooks hooks, QWidget* parent)
    : PageFrame(QString(), parent), m_hooks(std::move(hooks)), m_lang(languageCodeOf())
{
    setObjectName(u"elCardAffiliatePage"_s);
    setTitle(text(u"تغيير بطاقات الوكيل"_s, u"Change card affiliate"_s));
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    const AppColors& c = appColors();

    auto* scroll = makePlainScroll();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 10, 18, 24);
    column->setSpacing(14);
    QLabel* intro = wrappedTextLabel(
        text(u"انقل مجموعة بطاقات مدفوعة مسبقاً إلى وكيل آخر في مجموعتك: من رقم أول بطاقة، وبالعدد الذي تحدده."_s,
            u"Move a run of prepaid cards to another affiliate in your group: from the first card serial, as many as you set."_s),
        13, 500, c.secondaryText, content);
    alignToLanguageStart(intro);
    column->addWidget(intro);

    m_serial = digitsField(text(u"رقم أول بطاقة"_s, u"First card serial"_s), Icon::qrCode, content);
    m_serial->setObjectName(u"firstSerial"_s);
    column->addWidget(m_serial);
    m_count = digitsField(text(u"عدد البطاقات"_s, u"Number of cards"_s), Icon::formatListBulleted, content);
    m_count->setObjectName(u"cardCount"_s);
    m_count->setText(u"1"_s);
    column->addWidget(m_count);

    m_spinner = new CircularSpinner(22, 2.4, content);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_target = new ElPickField(text(u"الوكيل الجديد"_s, u"New affiliate"_s), Icon::group, content);
    m_target->setObjectName(u"targetField"_s);
    connect(m_target, &QAbstractButton::clicked, this, &ChangeCardAffiliatePage::chooseTarget);
    column->addWidget(m_target);

    m_errorLabel = wrappedTextLabel(QString(), 13, 700, c.error, content);
    m_errorLabel->setObjectName(u"pageError"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_errorLabel);

    m_change = new GradientButton(text(u"تغيير الوكيل"_s, u"Change affiliate"_s), content);
    m_change->setObjectName(u"changeButton"_s);
    m_change->setIconGlyph(Icon::swapHoriz);
    m_change->setColors(QList<QColor>{elWarningAmber(), style::mixColors(elWarningAmber(), Qt::black, 0.15)});
    connect(m_change, &QAbstractButton::clicked, this, [this] { detach(changeCardAffiliate()); });
    column->addWidget(m_change);
    column->addStretch(1);
    scroll->setWidget(content);
    setBody(scroll);
    render();
    // Loaded once, as the page's state is made.
    detach(load());
}

QString ChangeCardAffiliatePage::text(const QString& arabic, const QString& english) const
{
    return m_lang == u"ar"_s ? arabic : english;
}

QAbstractButton* ChangeCardAffiliatePage::changeButton() const
{
    return m_change;
}

void ChangeCardAffiliatePage::render()
{
    // An unset m_choices means nothing has been loaded yet, which differs from an empty list:
    // after an empty answer the spinner goes and the field still shows. An error also hides the
    // spinner.
    m_spinner->setVisible(!m_choices && m_error.isEmpty());
    m_target->setVisible(m_choices.has_value());
    m_target->setValue(m_selected ? choiceText(m_lang, *m_selected) : QString());
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_change->setBusy(m_busy);
}

void ChangeCardAffiliatePage::select(const AffiliateChoice& choice)
{
    m_selected = choice;
    render();
}

void ChangeCardAffiliatePage::chooseTarget()
{
    if (!m_choices)
        return;
    QMenu menu;
    for (qsizetype i = 0; i < m_choices->size(); ++i) {
        QAction* action = menu.addAction(choiceText(m_lang, m_choices->at(i)));
        // The action carries its index into m_choices, so two affiliates of the same name stay
        // distinct.
        action->setData(int(i));
        action->setCheckable(true);
        // An unset m_selected equals no choice, so no entry is ticked before the first selection.
        action->setChecked(m_selected == m_choices->at(i));
    }
    // Dismissing the menu gives null and leaves the previous selection as it was.
    if (QAction* picked = execMenuFor(m_target, menu, m_target->mapToGlobal(QPoint(0, m_target->height())))) {
        const int i = picked->data().toInt();
        // The index was taken before the menu opened, so it is checked against the list as it
        // stands now.
        if (m_choices && i >= 0 && i < m_choices->size())
            select(m_choices->at(i));
    }
}

QCoro::Task<> ChangeCardAffiliatePage::load()
{
    EarthlinkSession* session = m_hooks.session ? m_hooks.session() : nullptr;
    if (!session)
        co_return;
    QPointer<ChangeCardAffiliatePage> guard(this);
    try {
        auto loading = fetchAffiliateChoices(session->client());
        const QList<AffiliateChoice> choices = co_await loading;
        if (!guard)
            co_return;
        m_choices = choices;
        // A sole affiliate needs no tap. With none, or with two and more, m_selected is left
        // alone.
        if (choices.size() == 1)
            m_selected = choices.first();
    } catch (const EarthlinkError& e) {
        // The exception also arrives after the wait, so the failure path needs the same test
        // before it writes m_error.
        if (!guard)
            co_return;
        m_error = e.message;
    }
    render();
}

QCoro::Task<> ChangeCardAffiliatePage::changeCardAffiliate()
{
    // A tap while a request is running is dropped, so the same run of cards is not sent twice.
    if (m_busy)
        co_return;
    const QString serial = m_serial->text().trimmed();
    // Gives a message to show, or empty text when the input may go on. It must refuse a missing
    // selection, because *m_selected is read below without a test of its own.
    const QString failed = cardAffiliateCheck(m_lang, serial, m_count->text(), m_selected);
    if (!failed.isEmpty()) {
        m_error = failed;
        render();
        co_return;
    }
    const qint64 count = cardCountValue(m_count->text());
    // Serial, count and target are copied before the dialog opens, so what the user confirms is
    // what gets sent, even if select() is called in the meantime.
    const AffiliateChoice target = *m_selected;
    m_error.clear();
    render();
    QPointer<ChangeCardAffiliatePage> guard(this);
    auto asking = showElConfirmSheet(this, text(u"تغيير"_s, u"Change"_s),
        // The name isolated, so that a Latin name keeps its place between the Arabic quotes.
        cardAffiliateMessage(m_lang, count, serial, m_lang == u"ar"_s ? isolateNonArabic(target.name) : target.name),
        Icon::swapHoriz, text(u"تغيير وكيل البطاقات؟"_s, u"Change card affiliate?"_s), elWarningAmber());
    // A refusal leaves the inputs in place and m_busy still false, so the button can be tapped
    // again straight away.
    const bool confirmed = co_await asking;
    if (!confirmed || !guard)
        co_return;
    // Looked up after the answer, because the dialog can stay open for long and the session of
    // that moment is the one to use.
    EarthlinkSession* session = m_hooks.session ? m_hooks.session() : nullptr;
    if (!session)
        co_return;
    m_busy = true;
    render();
    try {
        // The kind of affiliate travels as a number, 2 for a sub-affiliate and 1 otherwise, next
        // to its index.
        auto sending = requestCardAffiliateChange(session->client(), target.isSub ? 2 : 1, count, serial, target.index);
        co_await sending;
        if (guard) {
            showToast(text(u"تم تغيير وكيل البطاقات"_s, u"Card affiliate changed"_s));
            // The inputs are reset for another run, while the chosen affiliate stays selected.
            m_serial->setText(QString());
            m_count->setText(u"1"_s);
        }
    } catch (const EarthlinkError& e) {
        if (guard)
            m_error = e.message;
    }
    // Success and a caught error meet here, so the button is released in both cases; after an
    // error the inputs are kept for another try.
    if (!guard)
        co_return;
    m_busy = false;
    render();
}

} // namespace orvex
