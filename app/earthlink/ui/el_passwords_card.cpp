/*
 * Shows two passwords that arrive independently. The constructor builds a block for each and
 * starts both loads; each load waits for its request, then fills its own block with the password
 * or the failure. Copying goes through one method that fills the clipboard and shows a toast, and
 * the joint button depends on the router password alone.
 */
#include "app/earthlink/ui/el_passwords_card.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

ElPasswordsCard::ElPasswordsCard(
    const ElSubscriber& subscriber, Request routerPassword, Request accountPassword, QWidget* parent)
    : QWidget(parent), m_subscriber(subscriber)
{
    const AppColors& c = appColors();
    setObjectName(u"elPasswords"_s);
    setLayoutDirection(textDirectionOf(languageCodeOf()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 18);
    column->setSpacing(12);
    QLabel* heading = wrappedTextLabel(pickByLanguage(u"كلمات المرور"_s, u"Passwords"_s), 17, 900, c.text, this);
    alignToLanguageStart(heading);
    column->addWidget(heading);
    QLabel* user = plainTextLabel(subscriber.userId, 12.5, 600, c.secondaryText, this);
    user->setObjectName(u"passwordsUser"_s);
    user->setLayoutDirection(Qt::LeftToRight);
    alignToLanguageStart(user);
    column->addWidget(user);
    column->addWidget(makeBlock(
        m_router, pickByLanguage(u"كلمة مرور الراوتر (PPPoE)"_s, u"Router (PPPoE) password"_s), u"routerPassword"_s));
    column->addWidget(
        makeBlock(m_account, pickByLanguage(u"كلمة مرور الحساب"_s, u"Account password"_s), u"accountPassword"_s));

    auto* both
        = new GradientButton(pickByLanguage(u"نسخ اسم المستخدم وكلمة المرور"_s, u"Copy username and password"_s));
    both->setObjectName(u"copyBoth"_s);
    both->setIconGlyph(Icon::contentCopy);
    both->setButtonHeight(44);
    // Disabled until load brings a router password that is not empty, so the handler below cannot
    // copy the user name with nothing after it.
    both->setEnabled(false);
    connect(both, &QAbstractButton::clicked, this, [this] {
        // Two lines, the user name first: user "u1" with password "p2" gives "u1", a line break
        // and "p2". The password is read at the click, not when the button is built.
        copy(m_subscriber.userId + u'\n' + m_router.password,
            pickByLanguage(u"اسم المستخدم وكلمة المرور"_s, u"username and password"_s));
    });
    // Must be set before the loads start: load uses m_copyBoth, and with an empty request it runs
    // to its end without waiting.
    m_copyBoth = both;
    column->addSpacing(4);
    column->addWidget(both);
    column->addStretch(1);
    detach(load(std::move(routerPassword), false));
    detach(load(std::move(accountPassword), true));
}

// Builds the block in its loading state, with the spinner showing and the value and copy button
// hidden, and stores the widgets in the block for load to change later. The block must be a member
// of the card, because the click handler keeps a reference to it.
QWidget* ElPasswordsCard::makeBlock(Block& block, const QString& title, const QString& name)
{
    const AppColors& c = appColors();
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* heading = plainTextLabel(title, 13, 700, c.secondaryText, box);
    alignToLanguageStart(heading);
    column->addWidget(heading);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* spinner = new CircularSpinner(18, 2.2, box);
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    QLabel* value = plainTextLabel(QString(), 16, 900, c.text, box);
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setWordWrap(true);
    value->hide();
    row->addWidget(value, 0, Qt::AlignVCenter);
    auto* copyButton = new IconButton(Icon::contentCopy, 19, box);
    // The copy button's name derives from the value's, so "routerPassword" gives
    // "routerPasswordCopy".
    copyButton->setObjectName(name + u"Copy"_s);
    copyButton->setColor(c.accent);
    copyButton->setToolTip(pickByLanguage(u"نسخ"_s, u"Copy"_s));
    copyButton->hide();
    row->addWidget(copyButton, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    block.spinner = spinner;
    block.value = value;
    block.copy = copyButton;
    block.label = title;
    connect(copyButton, &QAbstractButton::clicked, this, [this, &block] { copy(block.password, block.label); });
    return box;
}

// Taken by value so that the callable, with whatever it captured, lives in the coroutine until the
// answer is there.
QCoro::Task<> ElPasswordsCard::load(Request request, bool account)
{
    QPointer<ElPasswordsCard> self(this);
    // Three outcomes are kept apart: no value means the request failed and failure holds the
    // message, an empty string means there is no password, and anything else is the password.
    std::optional<QString> password;
    QString failure;
    if (!request) {
        // A missing request counts as an empty password, so the block shows the dash and not an
        // endless spinner.
        password = QString();
    } else {
        try {
            auto asking = request();
            password = co_await asking;
        } catch (const EarthlinkError& e) {
            failure = e.message;
        }
    }
    // The card may be gone after the wait. The blocks are its members, so this check has to come
    // before one is chosen.
    if (!self)
        co_return;
    Block& block = account ? m_account : m_router;
    block.spinner->hide();
    block.value->show();
    QPalette pal = block.value->palette();
    if (password) {
        // The dash goes into shown only. password keeps the real text, so what gets copied is not
        // the placeholder.
        block.password = *password;
        block.shown = password->isEmpty() ? u"—"_s : *password;
        // A password reads left to right in either language, from the start side.
        block.value->setLayoutDirection(Qt::LeftToRight);
        pal.setColor(QPalette::WindowText, appColors().text);
        block.copy->setVisible(!password->isEmpty());
    } else {
        // password stays empty and the copy button stays hidden, so an error message cannot be
        // copied as a password.
        block.shown = failure;
        pal.setColor(QPalette::WindowText, appColors().error);
        block.value->setFont(appFont(13, 700));
    }
    block.value->setPalette(pal);
    block.value->setText(block.shown);
    alignToLanguageStart(block.value);
    // The joint button copies the router password, so the account's answer must not change it,
    // whichever of the two comes first.
    if (!account)
        m_copyBoth->setEnabled(password && !password->isEmpty());
}

// The label only names the copied thing in the toast; the copied text itself is not shown there.
void ElPasswordsCard::copy(const QString& text, const QString& label)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    showToast(pickByLanguage(u"تم نسخ "_s + label, label + u" copied"_s));
}

} // namespace orvex
