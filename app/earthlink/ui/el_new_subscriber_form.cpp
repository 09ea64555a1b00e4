/*
 * Shows the page that creates either a paid subscriber or a free test user; one flag picks the
 * texts, colours and fields. The widgets write what is typed into ElNewSubscriberForm, which holds
 * the values and does the checks, and its changed signal brings everything back to the screen
 * through sync(). Loading starts when the page is first shown. Submitting first lets the form
 * prepare itself, then goes either through the charge sheet and the debt step or through a
 * confirmation. The coroutines guard the page with a QPointer, since it may close while they wait.
 */
#include "app/earthlink/ui/el_new_subscriber_form.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_actions.h"
#include "app/earthlink/el_plans.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/deposit_charge_sheet.h"
#include "app/earthlink/ui/el_action_runner.h"
#include "app/earthlink/ui/el_after_sale_dialog.h"
#include "app/earthlink/ui/el_confirm_sheet.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/earthlink/ui/plan_filter_list.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/elided_label.h"
#include "app/kit/error_box.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/panel_rows.h"
#include "app/kit/popup_menu.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/nano/ui/nano_blocks.h"
#include "app/session/app_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QColor depositGreen()
{
    return QColor(appColors().light ? u"#22C55E"_s : u"#34D399"_s);
}

// A rounded, outlined box of the form's own look around a row of content; a button, so that the
// plan and affiliate fields open their choice when tapped.
class FormChoiceField final : public QAbstractButton
{
public:
    // The label is painted in paintEvent and is not a child widget. It takes the strip from y = 5
    // to 21, which is why the row below has a top margin of 20; the two belong together.
    FormChoiceField(const QString& label, QWidget* parent = nullptr) : QAbstractButton(parent), m_label(label)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 20, 10, 10);
        row->setSpacing(10);
        m_row = row;
        m_arrow = new IconLabel(Icon::keyboardArrowDown, 22, this);
        // Without this the arrow would receive the press itself, and a tap on it might not reach
        // the button. The content gets the same treatment in setContent().
        m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnThemeChange(this);
    }
    // Replaces what the field shows before its arrow.
    void setContent(QWidget* content)
    {
        // The old content goes later, not at once, so a replacement made while one of its events
        // is still being handled does no harm.
        if (m_content)
            m_content->deleteLater();
        m_content = content;
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Inside a button a label would take the button's text colour.
        for (QLabel* label : content->findChildren<QLabel*>())
            label->setForegroundRole(QPalette::WindowText);
        // findChildren() leaves out the widget it is called on, so a content that is itself a
        // label, as syncAffiliate() passes, is handled here.
        if (auto* label = qobject_cast<QLabel*>(content))
            label->setForegroundRole(QPalette::WindowText);
        // The arrow is taken out and added again so that it ends up after the new content;
        // addWidget() appends to the row.
        m_row->removeWidget(m_arrow);
        m_row->addWidget(content, 1);
        m_row->addWidget(m_arrow, 0, Qt::AlignVCenter);
        // A widget given to a parent that is already visible stays hidden until it is shown
        // explicitly.
        content->show();
    }
    // The button has no text of its own to measure, so the height comes from the row, with a floor
    // of 58. A two-line plan name can make the field taller.
    QSize sizeHint() const override { return {240, qMax(58, layout()->sizeHint().height())}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        // Set while painting so that the arrow follows both the theme and the enabled state
        // without separate handlers.
        m_arrow->setColor(isEnabled() ? c.secondaryText : style::withAlpha(c.secondaryText, 0.4));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(box, isDown() ? style::withAlpha(c.accent, 0.08) : c.inputFill);
        p.setPen(QPen(c.border, 0.7));
        p.drawPath(box);
        p.setFont(appFont(11.5, 600));
        p.setPen(c.secondaryText);
        const QRectF labelRect = QStyle::visualRect(layoutDirection(), rect(), QRect(14, 5, width() - 28, 16));
        p.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeading, m_label);
    }

private:
    QString m_label;
    QHBoxLayout* m_row;
    IconLabel* m_arrow;
    QPointer<QWidget> m_content;
};

// One choice of the customers found by phone: a radio mark and the customer's name.
class CustomerChoice final : public QAbstractButton
{
public:
    // The mark is fixed for the life of the widget: a tap does not change it here. syncCustomers()
    // builds new choices when the chosen customer changes.
    CustomerChoice(const QString& name, bool chosen, QColor color, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_name(name), m_chosen(chosen), m_color(color)
    {
        setObjectName(u"customerChoice"_s);
        // The name is only painted and never set as the button's text, so screen readers need it
        // here.
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {200, 40}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            p.fillRect(rect(), style::withAlpha(m_color, 0.06));
        // visualRect() mirrors the place for right-to-left. In a row 200 wide the mark starts at x
        // = 6 in English and at 200 - 6 - 22 = 172 in Arabic; the text below is mirrored the same
        // way and so stays clear of it.
        const QRect icon = QStyle::visualRect(layoutDirection(), rect(), QRect(6, (height() - 22) / 2, 22, 22));
        paintIcon(
            p, icon, m_chosen ? Icon::radioChecked : Icon::radioUnchecked, m_chosen ? m_color : c.secondaryText, 22);
        const QRect textRect = QStyle::visualRect(layoutDirection(), rect(), QRect(38, 0, width() - 44, height()));
        p.setFont(appFont(13.5, m_chosen ? 800 : 600));
        p.setPen(c.text);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading,
            p.fontMetrics().elidedText(m_name, Qt::ElideRight, textRect.width()));
    }

private:
    QString m_name;
    bool m_chosen;
    QColor m_color;
};

// A tinted box with a title around the customers found.
class CustomersBox final : public QWidget
{
public:
    explicit CustomersBox(QColor color, QWidget* parent = nullptr) : QWidget(parent), m_color(color)
    {
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(box, style::mixColors(c.card, m_color, 0.06));
        p.setPen(QPen(style::withAlpha(m_color, 0.35), 0.8));
        p.drawPath(box);
    }

private:
    QColor m_color;
};

// The header card: the mode's icon in its colour, two lines and the figure at the end.
class FormHeaderCard final : public QWidget
{
public:
    // `value` is an out parameter: the card creates the figure's label empty and hands back its
    // pointer, which the page keeps and fills in sync(). It must not be null, and the label
    // belongs to the card.
    FormHeaderCard(Icon icon, QColor color, const QString& title, const QString& line, const QString& caption,
        QLabel** value, QWidget* parent = nullptr)
        : QWidget(parent), m_color(color)
    {
        const AppColors& c = appColors();
        setObjectName(u"formHeader"_s);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        auto* tile = new IconLabel(icon, 24, this);
        tile->setColor(color);
        tile->setFixedSize(44, 44);
        row->addWidget(tile, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        QLabel* heading = wrappedTextLabel(title, 14, 800, c.text, this);
        alignToLanguageStart(heading);
        texts->addWidget(heading);
        QLabel* sub = wrappedTextLabel(line, 11.5, 600, c.secondaryText, this);
        alignToLanguageStart(sub);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        auto* figure = new QVBoxLayout;
        figure->setSpacing(1);
        *value = plainTextLabel(QString(), 15, 900, color, this);
        (*value)->setObjectName(u"headerValue"_s);
        (*value)->setAlignment(Qt::AlignCenter);
        figure->addWidget(*value, 0, Qt::AlignHCenter);
        QLabel* cap = plainTextLabel(caption, 11, 700, c.secondaryText, this);
        cap->setAlignment(Qt::AlignCenter);
        figure->addWidget(cap, 0, Qt::AlignHCenter);
        row->addLayout(figure);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(box, style::mixColors(appColors().card, m_color, 0.08));
        p.setPen(QPen(style::withAlpha(m_color, 0.35), 0.8));
        p.drawPath(box);
        // Paints the tinted square behind the icon. Its offset of 14 and side of 44 repeat the
        // row's margin and the icon's fixed size from the constructor, so changing one means
        // changing the other.
        const QRect tile = QStyle::visualRect(layoutDirection(), rect(), QRect(14, (height() - 44) / 2, 44, 44));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, 0.16));
        p.drawRoundedRect(tile, 12, 12);
    }

private:
    QColor m_color;
};

// A section's title line: the icon in the page's colour and the title.
QWidget* sectionTitle(Icon icon, QColor color, const QString& title, QWidget* parent)
{
    // The layout gives the text all the spare width, so the icon and the title stay together at
    // the start of the line.
    auto* host = new QWidget(parent);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(2, 10, 2, 2);
    row->setSpacing(8);
    auto* mark = new IconLabel(icon, 18, host);
    mark->setColor(color);
    row->addWidget(mark);
    QLabel* text = plainTextLabel(title, 14, 800, appColors().text, host);
    row->addWidget(text, 1);
    return host;
}

} // namespace

// Builds all the widgets once, for one mode and one language. Widgets that only a sale needs are
// not created for a test, nor the other way round, so later code checks their pointers before
// using them. The part and controller are not owned.
ElNewSubscriberPage::ElNewSubscriberPage(
    EarthlinkSessionPart& part, ElSalesHooks hooks, bool test, AppController* controller, QWidget* parent)
    : PageFrame(QString(), parent),
      m_part(&part),
      m_hooks(std::move(hooks)),
      m_controller(controller),
      m_lang(LanguageScope::current().code())
{
    const AppColors& c = appColors();
    setObjectName(test ? u"elNewTestUserPage"_s : u"elNewSubscriberPage"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    setTitle(test ? text(u"مستخدم تجربة جديد"_s, u"New test user"_s) : text(u"مشترك جديد"_s, u"New subscriber"_s));
    // Going back closes the route with no result, whereas a finished creation closes it with true;
    // the opener can tell the two apart.
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });

    const QPointer<EarthlinkSessionPart> partGuard(&part);
    // The form has to exist before the first call of accent() or field(), because both ask it
    // whether this is a test. Its client hook is guarded and gives null once the session part is
    // gone.
    m_form = new ElNewSubscriberForm(test,
        ElNewSubscriberForm::Hooks{[partGuard] { return partGuard ? partGuard->session().client() : nullptr; }, m_lang,
            part.state().subscribers},
        this);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    auto* scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 10, 16, 18);
    column->setSpacing(10);

    const QColor color = accent();
    if (test) {
        column->addWidget(new FormHeaderCard(Icon::timer, color, text(u"تجربة لمدة 24 ساعة"_s, u"A 24-hour trial"_s),
            text(u"مجانية، من رصيد التجارب"_s, u"Free, from your test credit"_s), text(u"متبقية"_s, u"left"_s),
            &m_headerValue, content));
    } else {
        column->addWidget(new FormHeaderCard(Icon::accountBalanceWallet, color,
            text(u"يُخصم سعر الباقة من رصيدك"_s, u"The plan's price comes off your balance"_s),
            text(u"ترى الكلفة والرصيد بعدها قبل التأكيد"_s,
                u"You see the cost and the balance after before confirming"_s),
            text(u"رصيدك"_s, u"Balance"_s), &m_headerValue, content));
    }

    // Customer.
    column->addWidget(sectionTitle(Icon::person, color, text(u"الزبون"_s, u"Customer"_s), content));
    m_phone = field(text(u"هاتف الزبون"_s, u"Customer phone"_s), Icon::phone, u"customerPhone"_s);
    m_phone->setHint(u"07xxxxxxxxx"_s);
    // Phone numbers read left to right even when the page around them is Arabic.
    m_phone->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(m_phone->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_form->setPhone(t); });
    column->addWidget(m_phone);
    // Only a sale looks up the customer and asks for a name and a second phone; for a test the
    // phone field stands alone.
    if (!test) {
        auto* lookUpHost = new QWidget;
        auto* lookUpRow = new QHBoxLayout(lookUpHost);
        lookUpRow->setContentsMargins(0, 0, 0, 0);
        auto* lookUp = new IconButton(Icon::search, 22);
        lookUp->setObjectName(u"lookUp"_s);
        lookUp->setToolTip(text(u"بحث"_s, u"Look up"_s));
        lookUp->setAccessibleName(lookUp->toolTip());
        lookUp->setColor(color);
        connect(lookUp, &QAbstractButton::clicked, this, [this] { detach(m_form->lookUpCustomer()); });
        m_lookUp = lookUp;
        auto* spinner = new CircularSpinner(18, 2.2);
        spinner->setColor(color);
        spinner->hide();
        m_lookUpSpinner = spinner;
        lookUpRow->addWidget(spinner);
        lookUpRow->addWidget(lookUp);
        m_phone->setTrailing(lookUpHost);
        // Return acts as a tap on the search button. click() does nothing on a disabled button,
        // and sync() disables it while a lookup runs, so Return cannot start a second one.
        connect(m_phone->lineEdit(), &QLineEdit::returnPressed, lookUp, &QAbstractButton::click);
        column->addWidget(helpLine(text(
            u"ابحث لمعرفة إن كان الزبون مسجلاً عند إيرثلنك"_s, u"Look up whether Earthlink knows this customer"_s)));
        m_customersHost = new QWidget(content);
        m_customersLayout = new QVBoxLayout(m_customersHost);
        m_customersLayout->setContentsMargins(0, 0, 0, 0);
        m_customersHost->hide();
        column->addWidget(m_customersHost);

        // These fields describe a customer still to be created, so they share one host that sync()
        // hides as soon as an existing customer is chosen.
        m_newCustomer = new QWidget(content);
        auto* newColumn = new QVBoxLayout(m_newCustomer);
        newColumn->setContentsMargins(0, 0, 0, 0);
        newColumn->setSpacing(10);
        m_customerName = field(
            text(u"اسم الزبون الكامل (بالعربي)"_s, u"Customer full name (Arabic)"_s), Icon::badge, u"customerName"_s);
        m_customerName->setHint(text(u"مثل: احمد محمد"_s, u"e.g. احمد محمد"_s));
        connect(m_customerName->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& t) { m_form->setCustomerName(t); });
        newColumn->addWidget(m_customerName);
        newColumn->addWidget(helpLine(text(u"اسمان على الأقل"_s, u"At least two names"_s)));
        m_secondPhone
            = field(text(u"هاتف ثانٍ (اختياري)"_s, u"Second phone (optional)"_s), Icon::phone, u"secondPhone"_s);
        m_secondPhone->setHint(u"07xxxxxxxxx"_s);
        m_secondPhone->lineEdit()->setLayoutDirection(Qt::LeftToRight);
        connect(m_secondPhone->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& t) { m_form->setSecondPhone(t); });
        newColumn->addWidget(m_secondPhone);
        column->addWidget(m_newCustomer);
    }

    // Login.
    column->addWidget(sectionTitle(Icon::key, color, text(u"بيانات الدخول"_s, u"Login"_s), content));
    m_username = field(text(u"اليوزر"_s, u"Username"_s), Icon::accountCircle, u"username"_s);
    // The whole field is left to right, not just its text, so the domain suffix follows the name
    // in Arabic too.
    m_username->setLayoutDirection(Qt::LeftToRight);
    auto* usernameEnd = new QWidget;
    auto* usernameRow = new QHBoxLayout(usernameEnd);
    usernameRow->setContentsMargins(0, 0, 0, 0);
    usernameRow->setSpacing(4);
    m_suffix = plainTextLabel(m_form->defaultDomain(), 13, 800, c.text, usernameEnd);
    m_suffix->setObjectName(u"domainSuffix"_s);
    usernameRow->addWidget(m_suffix);
    auto* check = new ElTextButton(text(u"تحقق من التوفر"_s, u"Check it is free"_s), [this] { return accent(); });
    check->setObjectName(u"checkFree"_s);
    check->setToolTip(check->text());
    connect(check, &QAbstractButton::clicked, this, [this] { detach(m_form->checkUsername()); });
    m_check = check;
    usernameRow->addWidget(check);
    auto* mark = new IconLabel(Icon::checkCircle, 22, usernameEnd);
    mark->setObjectName(u"freeMark"_s);
    mark->hide();
    m_freeMark = mark;
    usernameRow->addWidget(mark);
    m_username->setTrailing(usernameEnd);
    // sync() is called directly here so that the suffix, its alignment and the availability mark
    // follow each keystroke.
    connect(m_username->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        m_form->setUsername(t);
        sync();
    });
    // editingFinished comes on Return and when the field loses focus, so the name is checked even
    // if the check button is never pressed.
    connect(m_username->lineEdit(), &QLineEdit::editingFinished, this, [this] { detach(m_form->checkUsername()); });
    column->addWidget(m_username);

    m_password = field(text(u"كلمة المرور"_s, u"Password"_s), Icon::lock, u"password"_s);
    m_password->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    // The form already has a password; it is put in the field before textChanged is connected, so
    // this first text is not written back.
    m_password->setText(m_form->password());
    auto* fresh = new IconButton(Icon::refresh, 20);
    fresh->setObjectName(u"newPassword"_s);
    fresh->setToolTip(text(u"كلمة مرور جديدة"_s, u"New password"_s));
    fresh->setAccessibleName(fresh->toolTip());
    fresh->setColor(color);
    connect(fresh, &QAbstractButton::clicked, this, [this] {
        m_form->newPassword();
        // By now the field is connected, so setting the text also passes the same password back to
        // the form.
        m_password->setText(m_form->password());
    });
    m_password->setTrailing(fresh);
    connect(
        m_password->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_form->setPassword(t); });
    column->addWidget(m_password);

    m_displayName = field(text(u"اسم العرض"_s, u"Display name"_s), Icon::person, u"displayName"_s);
    m_displayName->setHint(text(u"الاسم كما يظهر في القائمة"_s, u"The name shown in the list"_s));
    // textEdited, not textChanged: it fires for typing only. sync() also sets this text when the
    // name follows the customer, and that must not count as the user's own edit.
    connect(m_displayName->lineEdit(), &QLineEdit::textEdited, this,
        [this](const QString& t) { m_form->setDisplayName(t); });
    column->addWidget(m_displayName);

    // Subscription.
    column->addWidget(sectionTitle(Icon::layers, color, text(u"الاشتراك"_s, u"Subscription"_s), content));
    auto* planField = new FormChoiceField(text(u"الباقة"_s, u"Plan"_s), content);
    planField->setObjectName(u"planField"_s);
    connect(planField, &QAbstractButton::clicked, this, [this] { detach(pickPlan()); });
    m_planField = planField;
    column->addWidget(planField);
    if (test) {
        m_noTestPlan = wrappedTextLabel(
            text(u"لا توجد باقة تسمح بالتجربة في حسابك."_s, u"No plan on your account allows a test."_s), 12.5, 700,
            c.amber, content);
        m_noTestPlan->setObjectName(u"noTestPlan"_s);
        alignToLanguageStart(m_noTestPlan);
        column->addWidget(m_noTestPlan);
    }
    // Created in both modes, but syncAffiliate() shows it only when there is something to choose
    // between.
    auto* affiliateField = new FormChoiceField(text(u"الوكيل"_s, u"Affiliate"_s), content);
    affiliateField->setObjectName(u"affiliateField"_s);
    connect(affiliateField, &QAbstractButton::clicked, this, [this] { chooseAffiliate(); });
    m_affiliateField = affiliateField;
    column->addWidget(affiliateField);

    m_error = new ErrorBox(content);
    m_error->setObjectName(u"formError"_s);
    column->addWidget(m_error);
    column->addStretch(1);
    scroll->setWidget(content);
    bodyColumn->addWidget(scroll, 1);
    m_scroll = scroll;

    // The button row lies outside the scroll area, so it keeps its place while the fields scroll.
    auto* bottom = new QWidget(body);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 8, 16, 16);
    m_main = new GradientButton(
        test ? text(u"إنشاء مستخدم التجربة"_s, u"Create test user"_s) : text(u"متابعة"_s, u"Continue"_s), bottom);
    m_main->setObjectName(u"submit"_s);
    m_main->setIconGlyph(test ? Icon::timer : Icon::personAdd);
    m_main->setColors(QList<QColor>{color, style::mixColors(color, Qt::black, 0.18)});
    connect(m_main, &QAbstractButton::clicked, this, [this] { detach(submit()); });
    bottomRow->addWidget(m_main);
    bodyColumn->addWidget(bottom);
    setBody(body);

    // Connected last, followed by a first sync(), because sync() touches nearly every widget made
    // above, including the main button and the error box. Both the form and the session part can
    // trigger it: the balance and the plans come from the part.
    connect(m_form, &ElNewSubscriberForm::changed, this, &ElNewSubscriberPage::sync);
    connect(&part, &EarthlinkSessionPart::changed, this, &ElNewSubscriberPage::sync);
    sync();
}

// Any language code other than "ar" gets the English text. The code is fixed when the page is
// built, so an open page does not switch language.
QString ElNewSubscriberPage::text(const QString& arabic, const QString& english) const
{
    return m_lang == u"ar"_s ? arabic : english;
}

QColor ElNewSubscriberPage::accent() const
{
    return m_form->isTest() ? alertColor() : depositGreen();
}

QWidget* ElNewSubscriberPage::errorBox() const
{
    return m_error;
}

// The field is returned without a parent; the caller has to add it to a layout, which then hands
// it to the page.
DecoratedTextField* ElNewSubscriberPage::field(const QString& label, Icon icon, const QString& objectName)
{
    FieldDecoration look = fieldDecoration(label, icon);
    look.focusedBorder = accent();
    auto* f = new DecoratedTextField(look);
    f->setObjectName(objectName);
    return f;
}

QLabel* ElNewSubscriberPage::helpLine(const QString& help)
{
    QLabel* line = wrappedTextLabel(help, 11.5, 600, appColors().secondaryText);
    line->setContentsMargins(6, 0, 6, 0);
    alignToLanguageStart(line);
    return line;
}

// A show event can come again, for example after the window was minimised, so the flag keeps the
// loading to the first one.
void ElNewSubscriberPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_loadAsked)
        return;
    m_loadAsked = true;
    detach(m_form->load());
}

// Brings the widgets in line with the form and the session. It can run at any time and often, so
// the costly or visible steps, such as rebuilding the customers or scrolling to an error, first
// check that something has changed.
void ElNewSubscriberPage::sync()
{
    const AppColors& c = appColors();
    // The conditional makes a temporary, and binding it to the reference keeps it alive until the
    // end of the function. An empty state stands in once the part is gone, so the balance shows a
    // dash.
    const EarthlinkSessionState& session = m_part ? m_part->state() : EarthlinkSessionState{};
    if (m_form->isTest()) {
        // Nullopt means the credit is not known yet and shows an ellipsis; a known credit of zero
        // shows "0".
        const std::optional<qint64> credit = m_form->testCredit();
        m_headerValue->setText(credit ? QString::number(*credit) : u"…"_s);
    } else {
        m_headerValue->setText(session.balance ? formatIqdForLang(m_lang, *session.balance) : u"—"_s);
        m_headerValue->setLayoutDirection(Qt::LeftToRight);
    }
    // The button exists only for a sale, so this one check also covers the spinner, the customers
    // and the new customer's fields.
    if (m_lookUp) {
        m_lookUp->setEnabled(!m_form->lookingUp());
        m_lookUp->setVisible(!m_form->lookingUp());
        m_lookUpSpinner->setVisible(m_form->lookingUp());
        syncCustomers();
        m_newCustomer->setVisible(!m_form->customerId());
    }
    // The display name may follow the customer's name or a customer chosen.
    if (m_displayName->text() != m_form->displayName())
        m_displayName->setText(m_form->displayName());

    // The default domain is shown only while it would apply: "ali" keeps the suffix, while "ali@"
    // already hides it because the user is typing a domain. With the suffix the text is aligned
    // right, so that the name and domain read as one.
    const bool suffixShown = !m_form->defaultDomain().isEmpty() && !m_form->username().contains(u'@');
    m_suffix->setVisible(suffixShown);
    m_username->lineEdit()->setAlignment(
        suffixShown ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    // Three states: no value means not checked, and the check button is shown; true gives the
    // green mark; false gives the red one. The button and the mark are never shown together.
    const std::optional<bool> free = m_form->usernameFree();
    m_check->setVisible(!free);
    m_freeMark->setVisible(free.has_value());
    if (free) {
        auto* mark = static_cast<IconLabel*>(m_freeMark);
        mark->setIcon(*free ? Icon::checkCircle : Icon::cancel);
        mark->setColor(*free ? depositGreen() : c.error);
        mark->setToolTip(*free ? text(u"متاح"_s, u"Free"_s) : text(u"مستخدم"_s, u"Taken"_s));
    }
    syncPlan();
    syncAffiliate();
    // A new error is brought into sight: it may stand below what is on screen.
    if (m_form->error() != m_error->message()) {
        m_error->setMessage(m_form->error());
        // Deferred to the next pass of the event loop so that the box can get its place in the
        // layout before the scroll area looks for it. With the page as context, the call is
        // dropped if the page is destroyed first.
        if (!m_form->error().isEmpty())
            QTimer::singleShot(0, this, [this] { m_scroll->ensureWidgetVisible(m_error, 0, 24); });
    }
    m_main->setBusy(m_form->busy());
    // While a test user is being made the form takes no input.
    body()->setEnabled(!m_form->busy());
}

// Shows the result of the lookup: nothing before one, a notice when it found nobody, otherwise one
// choice per customer and a last one for a new customer.
void ElNewSubscriberPage::syncCustomers()
{
    const std::optional<QList<JsonObject>>& found = m_form->customers();
    QString shown;
    if (found) {
        // The key sums up what is on screen: no lookup gives an empty text, an empty result
        // "0|-1", and two customers with id 51 chosen "2|51". The list is rebuilt only when this
        // key changes, since sync() runs far more often.
        shown = QString::number(found->size()) + u'|' + QString::number(m_form->customerId().value_or(-1));
    }
    if (shown == m_customersShown)
        return;
    m_customersShown = shown;
    // takeAt() hands over the layout item but leaves its widget alive, so both have to be
    // released. The widget goes later because a tap on one of these very choices can lead to this
    // rebuild.
    while (QLayoutItem* item = m_customersLayout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    m_customersHost->setVisible(found.has_value());
    if (!found)
        return;
    const AppColors& c = appColors();
    if (found->isEmpty()) {
        auto* none = new ElNoticeBox(Icon::info, [] { return appColors().accent; });
        none->setObjectName(u"noCustomer"_s);
        none->setText(text(u"لا يوجد زبون بهذا الرقم — سيُنشأ زبون جديد."_s,
            u"No customer with this phone — a new one will be created."_s));
        m_customersLayout->addWidget(none);
        return;
    }
    auto* box = new CustomersBox(accent());
    box->setObjectName(u"customersFound"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 8);
    column->setSpacing(0);
    QLabel* title
        = plainTextLabel(text(u"زبائن بهذا الرقم"_s, u"Customers with this phone"_s), 12.5, 800, c.secondaryText, box);
    alignToLanguageStart(title);
    column->addWidget(title);
    column->addSpacing(4);
    const std::optional<qint64> chosen = m_form->customerId();
    for (const JsonObject& customer : *found) {
        const std::optional<qint64> id = readJsonInt(customer, {"id", "Id", "customerId"});
        // `id &&` matters for a customer without a readable id: if none is chosen, both sides are
        // nullopt and compare equal, and that row would be marked along with "A new customer".
        auto* choice
            = new CustomerChoice(readJsonString(customer, {"customerFullName"}), id && chosen == id, accent(), box);
        connect(choice, &QAbstractButton::clicked, this, [this, id] { m_form->chooseCustomer(id); });
        column->addWidget(choice);
    }
    auto* fresh = new CustomerChoice(text(u"زبون جديد"_s, u"A new customer"_s), !chosen, accent(), box);
    fresh->setObjectName(u"newCustomerChoice"_s);
    // Choosing nullopt means a new customer, which brings the name and second phone fields back
    // through sync().
    connect(fresh, &QAbstractButton::clicked, this, [this] { m_form->chooseCustomer(std::nullopt); });
    column->addWidget(fresh);
    m_customersLayout->addWidget(box);
}

void ElNewSubscriberPage::syncPlan()
{
    const AppColors& c = appColors();
    // The form narrows the account types to those this mode may offer. Without any, the field is
    // disabled, and in a test the amber line explains why.
    const QList<ElAccountType> offered
        = m_form->offeredPlans(m_part ? m_part->state().accountTypes : QList<ElAccountType>{});
    m_planField->setEnabled(!offered.isEmpty());
    if (m_noTestPlan)
        m_noTestPlan->setVisible(offered.isEmpty());
    // The content is made anew on each sync, so it picks up the current plan and theme colours;
    // setContent() disposes of the one before.
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (const std::optional<ElAccountType>& plan = m_form->plan()) {
        row->addWidget(
            new PlanTierDot(planTierColor(plan->accountName, !c.light, c.accent), 10, content), 0, Qt::AlignVCenter);
        auto* name = new ElidedLabel(plan->accountName, 2, content);
        name->setObjectName(u"planName"_s);
        name->setFont(appFont(14, 800));
        name->setColor(c.text);
        row->addWidget(name, 1);
    } else {
        QLabel* hint
            = plainTextLabel(text(u"اختر الباقة"_s, u"Choose the plan"_s), 13.5, 600, c.secondaryText, content);
        alignToLanguageStart(hint);
        row->addWidget(hint, 1);
    }
    // The cast holds because the constructor puts a FormChoiceField in this member. The class has
    // no Q_OBJECT, so qobject_cast could not be used for it.
    static_cast<FormChoiceField*>(m_planField)->setContent(content);
}

void ElNewSubscriberPage::syncAffiliate()
{
    const QList<ElAffiliate>& affiliates = m_form->affiliates();
    // With one affiliate or none there is nothing to choose, so the field stays hidden and its
    // content is left alone.
    m_affiliateField->setVisible(affiliates.size() >= 2);
    if (affiliates.size() < 2)
        return;
    // Stays empty when no affiliate has the chosen index or when that one has no name; a dash is
    // shown for both.
    QString name;
    for (const ElAffiliate& a : affiliates)
        if (m_form->affiliateIndex() == a.index)
            name = a.name;
    QLabel* label = plainTextLabel(name.isEmpty() ? u"—"_s : name, 14, 700, appColors().text);
    alignToLanguageStart(label);
    static_cast<FormChoiceField*>(m_affiliateField)->setContent(label);
}

void ElNewSubscriberPage::chooseAffiliate()
{
    QMenu menu;
    for (const ElAffiliate& a : m_form->affiliates()) {
        // An affiliate without a name is listed by its index. The index also travels as the
        // action's data, so equal names cannot be mixed up.
        QAction* action = menu.addAction(a.name.isEmpty() ? QString::number(a.index) : a.name);
        action->setData(a.index);
        action->setCheckable(true);
        action->setChecked(m_form->affiliateIndex() == a.index);
    }
    QAction* picked
        = execMenuFor(m_affiliateField, menu, m_affiliateField->mapToGlobal(QPoint(0, m_affiliateField->height())));
    // A menu closed without a pick gives null, and the form keeps its affiliate.
    if (picked)
        m_form->setAffiliateIndex(picked->data().toLongLong());
}

QCoro::Task<> ElNewSubscriberPage::pickPlan()
{
    if (!m_part)
        co_return;
    const QList<ElAccountType> offered = m_form->offeredPlans(m_part->state().accountTypes);
    if (offered.isEmpty())
        co_return;
    QPointer<ElNewSubscriberPage> guard(this);
    auto picking = showPlanPicker(this, offered, text(u"الباقة"_s, u"Plan"_s), m_form->plan());
    // The page may be gone when the picker closes, so the guard is checked before the form is
    // touched. No plan means the picker was dismissed, and the earlier choice stays.
    const std::optional<ElAccountType> plan = co_await picking;
    if (guard && plan)
        m_form->setPlan(*plan);
}

QCoro::Task<> ElNewSubscriberPage::submit()
{
    // A second press while the first one's check or sheet is under way starts nothing.
    if (m_form->busy() || m_submitting)
        co_return;
    // Taken before any waiting, so the debt recorded later carries the moment of the press, not
    // the moment the sheet was finished.
    const QDateTime saleTime = appClock().now();
    QPointer<ElNewSubscriberPage> guard(this);
    // Covers the whole way from the check to the last sheet, including the time a sheet is open
    // and the form itself may not be busy. It is cleared below whether the steps succeeded, failed
    // or were cancelled, so that the user can try again.
    m_submitting = true;
    auto preparing = m_form->prepare();
    const bool ready = co_await preparing;
    // When prepare() returns false nothing is opened and the page keeps its input.
    if (guard && ready) {
        if (m_form->isTest()) {
            auto creating = createTestUser();
            co_await creating;
        } else {
            auto selling = sellFromBalance(saleTime);
            co_await selling;
        }
    }
    if (guard)
        m_submitting = false;
}

// Runs the paid sale: the charge sheet, then the debt step, then closing. The time is taken by
// value because a coroutine outlives its caller's arguments once it suspends.
QCoro::Task<> ElNewSubscriberPage::sellFromBalance(QDateTime saleTime)
{
    QPointer<ElNewSubscriberPage> guard(this);
    const QPointer<ElNewSubscriberForm> form(m_form);
    ElChargeSetup setup;
    setup.title = text(u"إنشاء مشترك جديد"_s, u"Create a subscriber"_s);
    for (const auto& [label, value] : m_form->rows())
        setup.rows.append({label, value});
    setup.confirmLabel = text(u"إنشاء"_s, u"Create"_s);
    const std::shared_ptr<EarthlinkClient> client = m_part ? m_part->session().client() : nullptr;
    // The cost is only asked for when there is both a client and a plan. The plan's index is
    // copied, so the request does not depend on the form any more.
    if (client && m_form->plan())
        setup.cost = [client, account = m_form->plan()->accountIndex] { return fetchAccountCost(client, account); };
    // The sheet runs this with the password it was given. The form is held by a guarded pointer,
    // so if the page and its form are gone by then, nothing is sold.
    setup.action = [form](QString password) -> QCoro::Task<> {
        if (!form)
            co_return;
        auto selling = form->sell(password);
        co_await selling;
    };
    // Kept before the sheet opens, so that the debt step names the user this sale was started for.
    const QString username = m_form->fullUsername();
    auto charging = runDepositCharge(this, m_hooks, std::move(setup));
    const bool sold = co_await charging;
    // When nothing was sold the page stays open with everything typed, and no debt is recorded.
    if (!guard || !sold)
        co_return;
    auto recording = addDebtAfterSale(this, m_hooks, saleTime, username, m_controller);
    co_await recording;
    // The true result tells the opener that a subscriber was created. The guard is needed again,
    // as the debt step is one more wait.
    if (guard)
        closeRoute(this, QVariant(true));
}

// Asks for confirmation with the form's rows as "label: value" lines, then creates the user. No
// charge sheet or debt step is involved, unlike in a sale.
QCoro::Task<> ElNewSubscriberPage::createTestUser()
{
    QPointer<ElNewSubscriberPage> guard(this);
    QStringList lines;
    for (const auto& [label, value] : m_form->rows())
        lines.append(label + u": "_s + value);
    auto asking = showElConfirmSheet(this, text(u"إنشاء"_s, u"Create"_s), lines.join(u'\n'), Icon::timer,
        text(u"إنشاء مستخدم تجربة؟"_s, u"Create a test user?"_s), accent());
    const bool confirmed = co_await asking;
    if (!guard || !confirmed)
        co_return;
    const QString username = m_form->fullUsername();
    auto creating = m_form->createTest();
    const ElNewSubscriberForm::Outcome outcome = co_await creating;
    if (!guard)
        co_return;
    if (outcome == ElNewSubscriberForm::Outcome::done) {
        // The word order differs: English reads "Test user ali created", while Arabic puts the
        // name last and so adds nothing after it. The isolate keeps a left-to-right name from
        // upsetting the Arabic line around it.
        showToast(text(u"تم إنشاء مستخدم التجربة "_s, u"Test user "_s) + ltrIsolate(username)
            + (m_lang == u"ar"_s ? QString() : u" created"_s));
        // Started without waiting, so the page closes at once; the refresh gets only the hooks,
        // not the page.
        detach(refreshAfterElChange(m_hooks));
        closeRoute(this, QVariant(true));
        co_return;
    }
    // An unknown outcome with a recorded failure goes to the shared failure handling. On any
    // outcome other than done the page stays open with its input.
    if (outcome == ElNewSubscriberForm::Outcome::unknown && m_form->lastFailure())
        detach(handleElFailure(this, m_hooks, *m_form->lastFailure(), false));
}

} // namespace orvex
