// Gallery pages of the amount entry and the form fields: the amount field with its messages,
// the outlined device-editor fields, the labelled form fields and the sign-in controls.

#include "app/base/texts.h"
#include "app/kit/amount_field.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/boxed_field.h"
#include "app/kit/form_fields.h"
#include "app/kit/icon_button.h"
#include "app/kit/login_controls.h"
#include "tests/gallery/gallery.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;

namespace {

// Lays out amount fields, form fields and sign-in controls on canvas pages, in cards or straight
// in the page's column, with their states set by hand. No backend or session is involved: a
// builder creates the widgets, gives them text, hints or errors, and returns the page for its
// registrar. On the two pages that show a focused field, a zero timer sets the focus after the
// page has been returned.
QLabel* caption(const QString& text)
{
    auto* l = new QLabel(text);
    // Plain text stops the label from guessing rich text out of its content.
    l->setTextFormat(Qt::PlainText);
    l->setFont(appFont(13, 800));
    // The palette is a copy, so the changed colour has no effect until setPalette hands it back.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, appColors().secondaryText);
    l->setPalette(p);
    return l;
}

// The four fields pair a rule with a text chosen to meet or break it, and in each the rules are
// set before the text. The second card lists formatted amounts.
QWidget* amountPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 14);
    auto* card = new AppCard;
    card->setPadding(16);
    card->contentLayout()->setSpacing(16);

    auto* paid = new AppTextField(tr2("المبلغ المدفوع", "Amount paid"), Icon::payments);
    // 25000 stays under the 75000 named as the remaining debt and is a multiple of 1000, so this
    // field shows an amount that fits its rules.
    paid->setRules(AmountRules{75000, tr2("الدين المتبقي", "the remaining debt"), std::nullopt, {}, 1000});
    paid->setText(QStringLiteral("25000"));
    card->contentLayout()->addWidget(paid);

    auto* step = new AppTextField(tr2("سعر الباقة", "Plan price"), Icon::requestQuote);
    // Here 1000 is the one number set, and 25500 is not a multiple of it: 25 thousands leave 500
    // over.
    step->setRules(AmountRules{std::nullopt, {}, std::nullopt, {}, 1000});
    step->setText(QStringLiteral("25500"));
    card->contentLayout()->addWidget(step);

    auto* over = new AppTextField(tr2("الخصم", "Discount"), Icon::moneyOff);
    // The text is 25000 in Arabic-Indic digits, above the 20000 set here, so the field has to read
    // those digits to notice it.
    over->setRules(AmountRules{20000, {}, std::nullopt, {}, std::nullopt});
    over->setText(QStringLiteral("٢٥٠٠٠"));
    card->contentLayout()->addWidget(over);

    auto* large = new AppTextField(tr2("دفعة أولى", "First payment"), Icon::savings);
    // 1000 lies below the 5000 named as the first payment. This field is also the one with the
    // compact form turned off.
    large->setRules(AmountRules{std::nullopt, {}, 5000, tr2("أول دفعة", "first payment"), std::nullopt});
    large->setCompact(false);
    large->setText(QStringLiteral("1000"));
    card->contentLayout()->addWidget(large);
    l->addWidget(card);

    auto* money = new AppCard;
    money->setPadding(16);
    money->contentLayout()->addWidget(caption(tr2("عرض المبالغ", "Amounts shown")));
    // The samples cover a large amount with a fraction and a negative one, both with the flag set,
    // then a fraction and a whole number without it.
    for (const QString& line :
        {formatMoney(1234567.4, true), formatMoney(-1500, true), formatMoney(12.5), formatMoney(12)}) {
        auto* value = new QLabel(line);
        value->setTextFormat(Qt::PlainText);
        value->setFont(appFont(15, 800));
        // Amounts read left to right, placed at the start of the line.
        value->setLayoutDirection(Qt::LeftToRight);
        // AlignAbsolute keeps Qt from mirroring the alignment, so the side is picked by hand:
        // right when the gallery's text runs from right to left, left otherwise. Leaving it to the
        // label would tie the side to the direction forced on it above.
        value->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
            | (textDirectionOf() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        money->contentLayout()->addWidget(value);
    }
    l->addWidget(money);
    l->addStretch(1);
    return page;
}

// Puts the outlined fields and the labelled ones in two cards, mixing empty fields that show a
// hint, filled ones, hidden text and an error.
QWidget* fieldsPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 14);
    auto* editor = new AppCard;
    editor->setPadding(16);
    editor->contentLayout()->setSpacing(12);
    editor->contentLayout()->addWidget(caption(tr2("حقول محرر الأجهزة", "Device editor fields")));
    auto* name = new DecoratedTextField(fieldDecoration(tr2("اسم الجهاز", "Device name"), Icon::router));
    name->setHint(tr2("مثال: برج الشمال", "e.g. North tower"));
    editor->contentLayout()->addWidget(name);
    auto* ip = new DecoratedTextField(fieldDecoration(tr2("عنوان IP", "IP address"), Icon::lan));
    ip->setText(QStringLiteral("10.20.0.1"));
    editor->contentLayout()->addWidget(ip);
    auto* password = new PasswordField(tr2("كلمة المرور", "Password"));
    password->setText(QStringLiteral("s3cret-pass"));
    editor->contentLayout()->addWidget(password);
    auto* required = new PasswordField(tr2("كلمة مرور API", "API password"));
    // The error is set directly on an empty field; no validation runs on this page.
    required->setErrorText(translate("required_field"));
    editor->contentLayout()->addWidget(required);
    l->addWidget(editor);

    auto* form = new AppCard;
    form->setPadding(16);
    form->contentLayout()->setSpacing(12);
    form->contentLayout()->addWidget(caption(tr2("حقول النماذج", "Form fields")));
    auto* display
        = new LabeledTextField(tr2("اسم العرض", "Display name"), tr2("مثال: علي فاضل", "e.g. John Doe"), Icon::badge);
    form->contentLayout()->addWidget(display);
    auto* user = new LabeledTextField(tr2("يوزر المستخدم", "Username"), {}, Icon::person);
    user->setText(QStringLiteral("ali.net"));
    form->contentLayout()->addWidget(user);
    auto* secret = new LabeledTextField(tr2("كلمة المرور", "Password"), {}, Icon::lock);
    // Obscured before the text is set, so the password is never held in the clear by the field.
    // The eye button beside it is given no handler here.
    secret->setObscured(true);
    secret->setText(QStringLiteral("password"));
    auto* eye = new IconButton(Icon::visibility, 18);
    eye->setColor(appColors().secondaryText);
    secret->setTrailing(eye);
    form->contentLayout()->addWidget(secret);
    auto* note = new LabeledTextField(tr2("نص التذكير", "Reminder text"),
        tr2("مرحباً {name}، اشتراكك ينتهي قريباً…", "Hello {name}, your plan ends soon…"), Icon::chat, 3);
    form->contentLayout()->addWidget(note);
    l->addWidget(form);
    l->addStretch(1);
    // The focus has to wait until the page sits in its window, because window() at build time
    // would still be the page itself. The window is activated first, as a field shows its focus
    // only in an active window. The line edit is the timer's context, so nothing runs if it is
    // deleted before.
    QTimer::singleShot(0, user->lineEdit(), [user] {
        user->window()->activateWindow();
        user->lineEdit()->setFocus();
    });
    return page;
}

// Shows the two sign-in fields and the submit button twice, ready and busy, since one button
// cannot show both looks at once.
QWidget* signInPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 14);
    // Replaces the margins that canvas set, so the controls stand further in than on the other
    // pages.
    l->setContentsMargins(24, 28, 24, 28);
    l->setSpacing(18);
    // This field takes its label in both languages at once, so tr2 is used for the hint and not
    // for the label.
    auto* user = new LoginInputField(QStringLiteral("اسم المستخدم"), QStringLiteral("Username"), Icon::person);
    user->setHint(tr2("أدخل اسم المستخدم", "Enter your username"));
    user->lineEdit()->setText(QStringLiteral("reseller01"));
    l->addWidget(user);
    auto* pass = new LoginInputField(QStringLiteral("كلمة المرور"), QStringLiteral("Password"), Icon::lock);
    pass->setHint(tr2("أدخل كلمة المرور", "Enter your password"));
    pass->setObscured(true);
    auto* eye = new IconButton(Icon::visibilityOff, 20);
    eye->setColor(appColors().secondaryText);
    pass->setTrailing(eye);
    l->addWidget(pass);
    l->addSpacing(4);
    auto* submit = new LoginSubmitButton(tr2("تسجيل الدخول", "Sign in"));
    // The handler is empty, so a press on this page starts nothing.
    submit->setOnPress([] {});
    l->addWidget(submit);
    auto* busy = new LoginSubmitButton(tr2("تسجيل الدخول", "Sign in"));
    busy->setBusy(true);
    l->addWidget(busy);
    l->addStretch(1);
    // The password field takes the focus, deferred and in the same order as on the form page: the
    // window first, then the field.
    QTimer::singleShot(0, pass->lineEdit(), [pass] {
        pass->window()->activateWindow();
        pass->lineEdit()->setFocus();
    });
    return page;
}

// These registrars pass a plain function, a name and a size but no readiness predicate, as the
// pages load nothing.
GalleryRegistrar amount{{QStringLiteral("amount-field"), amountPage, {420, 0}}};
GalleryRegistrar fields{{QStringLiteral("form-fields"), fieldsPage, {420, 0}}};
GalleryRegistrar signIn{{QStringLiteral("sign-in-controls"), signInPage, {420, 0}}};

} // namespace
