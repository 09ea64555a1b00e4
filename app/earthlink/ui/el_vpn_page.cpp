/*
 * Shows the VPN link in a bottom sheet and lets the manager save credentials, wait for the tunnel,
 * or unlink. Three flags, m_editing, m_saving and m_waiting, together with the notifier's status
 * decide what is visible and enabled, and render() redraws the page from them after each change. A
 * successful save starts a timer whose ticks refresh the status until the link is up, refused or
 * out of time; endWait() then settles the flags. The coroutines hold a weak pointer to the page,
 * since it can be closed while they are suspended.
 */
#include "app/earthlink/ui/el_vpn_page.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/earthlink/ui/el_support_pieces.h"
#include "app/earthlink/ui/el_vpn_chip.h"
#include "app/earthlink/ui/vpn_sheet_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/painters/small_icons.h"
#include "app/kit/sheet_handle.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The limit is tested after a tick's refresh returns, so the wait ends on the first tick past it.
// With quick refreshes, the tick at 44 s still waits (44000 > 45000 is false) and the one at 46 s
// gives up.
constexpr std::chrono::seconds kWaitTick{2};
constexpr qint64 kWaitLimitMs = 45'000;

} // namespace

QCoro::Task<> openEarthlinkVpnPage(QWidget* context, EarthlinkVpnNotifier* notifier)
{
    auto* frame = new BottomSheetFrame;
    // As tall as what it shows (the form, the status box, an error), up to near the window's top.
    frame->setExtent(SheetExtent{0, 0.4, 0.92});
    auto* page = new EarthlinkVpnPage(notifier);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget() takes ownership of the page and turns its autoFillBackground on, which is why
    // the flag is cleared after this call and not before.
    scroll->setWidget(page);
    // The scroll area fills its widget with the palette; the page is see-through, so the fill would
    // leave a hole in the sheet where the screen below shows.
    page->setAutoFillBackground(false);
    frame->setContent(scroll, scroll);
    auto shown = showModalBottomSheet(context, frame);
    co_await shown;
}

// Creates the widgets once and connects them; later changes go through render(), which toggles,
// relabels and recolours them and rebuilds only the rows in the status box. The status may be
// missing here, and the notifier may be null, in which case the page starts as an empty form.
EarthlinkVpnPage::EarthlinkVpnPage(EarthlinkVpnNotifier* notifier, QWidget* parent)
    : QWidget(parent), m_notifier(notifier), m_lang(LanguageScope::current().code())
{
    setObjectName(u"elVpnPage"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(textDirectionOf(m_lang));
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(12);
    addVpnSheetHeading(column, this, text(u"اتصال الـVPN لمراقب الأجهزة"_s, u"VPN for the devices monitor"_s),
        text(
            u"اكتب يوزر وباسورد اشتراك الأدمن (الفري) الذي تستخدمه للاتصال بالـVPN، لكي يرى الخادم شبكة أجهزتك ويراقبها دون مشاكل."_s,
            u"Type the username and password of your free admin subscription — the one you connect to the VPN with — so the server can see your devices' network and watch it without problems."_s),
        text(u"اتصالك أنت بالـVPN يبقى يعمل كالمعتاد."_s, u"Your own VPN connection keeps working as usual."_s));

    auto* box = new VpnToneCard(this);
    box->setObjectName(u"vpnStatusBox"_s);
    m_statusBox = box;
    m_statusRows = new QVBoxLayout(box);
    m_statusRows->setContentsMargins(14, 12, 14, 12);
    m_statusRows->setSpacing(8);
    column->addWidget(box);

    m_form = new QWidget(this);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 4, 0, 0);
    form->setSpacing(10);
    m_user = new DecoratedTextField(
        fieldDecoration(text(u"يوزر اشتراك الأدمن (الفري)"_s, u"Free admin subscription username"_s), Icon::person),
        m_form);
    m_user->setObjectName(u"vpnUser"_s);
    // The user name is typed left to right even when the page itself runs right to left in Arabic.
    m_user->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_user->lineEdit()->setInputMethodHints(
        Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    form->addWidget(m_user);
    m_password = new PasswordField(text(u"الباسورد"_s, u"Password"_s), m_form);
    m_password->setObjectName(u"vpnPassword"_s);
    form->addWidget(m_password);
    auto* note = new QHBoxLayout;
    note->setSpacing(6);
    auto* lock = new IconLabel(Icon::lock, 14, m_form);
    lock->setColor(c.secondaryText);
    note->addWidget(lock, 0, Qt::AlignTop);
    note->addWidget(alignToLanguageStart(
                        wrappedTextLabel(text(u"يُحفظ الباسورد مشفّراً على الخادم ولا يُعرض مرة أخرى."_s,
                                             u"The password is kept encrypted on the server and never shown again."_s),
                            11.5, 500, c.secondaryText, m_form)),
        1);
    form->addLayout(note);
    column->addWidget(m_form);

    m_errorLabel = alignToLanguageStart(wrappedTextLabel(QString(), 12.5, 700, c.error, this));
    m_errorLabel->setObjectName(u"vpnError"_s);
    column->addWidget(m_errorLabel);

    m_change = new ElOutlineButton(
        text(u"تغيير اسم المستخدم أو كلمة المرور"_s, u"Change the username or password"_s),
        [] { return appColors().accent; }, Icon::edit, this);
    m_change->setObjectName(u"vpnChange"_s);
    column->addWidget(m_change);
    m_main = new GradientButton(QString(), this);
    m_main->setObjectName(u"vpnSave"_s);
    m_main->setButtonHeight(48);
    column->addWidget(m_main);
    m_unlink = new ElTextButton(
        text(u"إلغاء الربط"_s, u"Unlink"_s), [] { return appColors().error; }, Icon::linkOff, this);
    m_unlink->setObjectName(u"vpnUnlink"_s);
    column->addWidget(m_unlink, 0, Qt::AlignHCenter);
    column->addStretch(1);

    const std::optional<EarthlinkVpnStatus> status = m_notifier ? m_notifier->status() : std::nullopt;
    m_user->setText(status ? status->vpnUser : QString());
    // The form starts open when there is something to fill in: no status, no link, or refused
    // credentials. With a working or still connecting link the page starts with the "Change"
    // button instead. This is decided once, so a status that arrives later does not close a form
    // the user is typing in.
    m_editing = !status || !status->linked || vpnNeedsCredentials(*status);

    connect(m_change, &QAbstractButton::clicked, this, [this] {
        m_editing = true;
        render();
    });
    connect(m_main, &QAbstractButton::clicked, this, [this] { detach(reconnect()); });
    connect(m_password->lineEdit(), &QLineEdit::returnPressed, this, [this] { detach(reconnect()); });
    connect(m_unlink, &QAbstractButton::clicked, this, [this] { detach(unlink()); });
    // The first keystroke after an error removes it. textEdited fires for typing but not for
    // setText(), so filling or clearing a field from code leaves the error alone.
    for (QLineEdit* edit : {m_user->lineEdit(), m_password->lineEdit()})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (!m_error.isEmpty()) {
                m_error.clear();
                render();
            }
        });
    connect(&m_wait, &QTimer::timeout, this, [this] { detach(waitTick()); });
    // Each refresh during the wait also redraws the status box through this signal, independently
    // of what waitTick() decides.
    if (m_notifier)
        connect(m_notifier, &EarthlinkVpnNotifier::changed, this, &EarthlinkVpnPage::render);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &EarthlinkVpnPage::render);
    render();
}

QString EarthlinkVpnPage::text(const QString& arabic, const QString& english) const
{
    return m_lang == u"ar"_s ? arabic : english;
}

// Safe to call at any time, as it derives everything from the flags, m_error and the current
// status. It runs on user actions, status changes and theme changes, so it must not change the
// flags itself.
void EarthlinkVpnPage::render()
{
    const AppColors& c = appColors();
    const std::optional<EarthlinkVpnStatus> status = m_notifier ? m_notifier->status() : std::nullopt;
    const bool linked = status && status->linked;
    const VpnStatusLook look = vpnStatusLook(status, m_lang);

    // The status box, while linked.
    discardLayoutItems(m_statusRows);
    m_statusBox->setVisible(linked);
    // Here linked implies that status holds a value, which the dereferences below rely on. The
    // cast holds because the constructor creates this box as a VpnToneCard.
    if (linked) {
        static_cast<VpnToneCard*>(m_statusBox)->color = look.color;
        // The spinner also runs while waiting after a save, even if the status still describes a
        // state that is not busy.
        m_statusRows->addLayout(vpnCardHead(m_statusBox, look.busy || m_waiting, look.icon, look.color, look.title));
        m_statusRows->addWidget(vpnInfoRow(text(u"اليوزر"_s, u"Username"_s), status->vpnUser, true, m_statusBox));
        const bool connected = isVpnConnected(*status);
        if (connected && !status->tunnelIp.isEmpty())
            m_statusRows->addWidget(vpnInfoRow(text(u"عنوان الخادم في الشبكة"_s, u"Server address on the network"_s),
                status->tunnelIp, true, m_statusBox));
        // The two ages exclude each other: time connected while the link is up, time in the
        // present state while it is not. An age of zero gets no row.
        if (connected && status->connectedFor > 0)
            m_statusRows->addWidget(vpnInfoRow(
                text(u"متصل"_s, u"Connected"_s), vpnAgeText(status->connectedFor, m_lang), false, m_statusBox));
        if (!connected && status->sinceAge > 0)
            m_statusRows->addWidget(
                vpnInfoRow(text(u"منذ"_s, u"Since"_s), vpnAgeText(status->sinceAge, m_lang), false, m_statusBox));
        m_statusBox->update();
    }

    // While waiting, the form stays visible with its fields disabled, so the user still sees which
    // account is being tried.
    m_form->setVisible(m_editing || m_waiting);
    const bool fieldsOn = !m_saving && !m_waiting;
    m_user->setEnabled(fieldsOn);
    m_password->setEnabled(fieldsOn);
    // Compared before the label takes the new text; after setText() the two would match and no
    // error would count as new. Redrawing an unchanged error therefore does not scroll the sheet
    // again, while one that was cleared and comes back does.
    const bool newError = !m_error.isEmpty() && m_error != m_errorLabel->text();
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    if (newError) {
        // A sheet at its full height scrolls; the error must not wait below the fold.
        QTimer::singleShot(0, this, [this] {
            // Runs from the event loop, after the label has been made visible, and climbs to the
            // nearest enclosing scroll area. Here that is the one openEarthlinkVpnPage() puts
            // around the page; without one, nothing happens.
            for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
                if (auto* area = qobject_cast<QScrollArea*>(w)) {
                    area->ensureWidgetVisible(m_errorLabel, 0, 24);
                    break;
                }
            }
        });
    }

    // "Change" and the main button take turns: exactly one of them is meant to be visible,
    // depending on whether the form is.
    const bool formShown = m_editing || m_waiting;
    m_change->setVisible(!formShown);
    m_change->setEnabled(!m_saving);
    m_main->setVisible(formShown);
    m_main->setEnabled(!m_saving && !m_waiting);
    m_main->setBusy(m_saving || m_waiting);
    // Busy, the button says what it waits for beside its ring.
    m_main->setBusyText(m_saving ? text(u"جارٍ الحفظ…"_s, u"Saving…"_s)
            : m_waiting ? text(u"جارٍ الاتصال بإيرثلنك…"_s, u"Connecting to Earthlink…"_s)
                        : QString());
    if (m_saving)
        m_main->setText(text(u"جارٍ الحفظ…"_s, u"Saving…"_s));
    else if (m_waiting)
        m_main->setText(text(u"جارٍ الاتصال بإيرثلنك…"_s, u"Connecting to Earthlink…"_s));
    else
        m_main->setText(linked ? text(u"حفظ وإعادة الاتصال"_s, u"Save and reconnect"_s)
                               : text(u"ربط الشبكة"_s, u"Link the network"_s));
    // Hidden during the wait, so that a link cannot be removed from here while its new credentials
    // are being tried.
    m_unlink->setVisible(linked && !m_waiting);
    m_unlink->setEnabled(!m_saving);
    Q_UNUSED(c);
}

// Checks the fields, sends them to the notifier and, on success, starts the wait. It does not wait
// for the tunnel itself: it returns once the timer runs, and waitTick() carries on from there.
QCoro::Task<> EarthlinkVpnPage::reconnect()
{
    // Enter in the password field calls this too, without passing through the main button, so the
    // disabled button alone would not stop a second save.
    if (m_saving || m_waiting || !m_notifier)
        co_return;
    // Blanks around the user name are dropped, but the password is sent exactly as typed, since a
    // space may belong to it.
    const QString user = m_user->text().trimmed();
    const QString password = m_password->text();
    if (user.isEmpty() || password.isEmpty()) {
        m_error = text(u"اكتب اليوزر والباسورد."_s, u"Type the username and password."_s);
        render();
        co_return;
    }
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // Set before the first suspension, so a second call made while the save is running returns at
    // the top.
    m_saving = true;
    m_error.clear();
    render();
    QPointer<EarthlinkVpnPage> guard(this);
    auto saving = m_notifier->save(user, password);
    const std::optional<QString> failure = co_await saving;
    // The page may have been destroyed during the save; no member may be touched before this
    // check.
    if (!guard)
        co_return;
    m_saving = false;
    // A value is the error text to show, and an empty optional means success. After a failure the
    // password stays in its field, so the user can correct it.
    if (failure) {
        m_error = *failure;
        render();
        co_return;
    }
    // Cleared once saved, so another attempt after a refusal needs the password typed again; an
    // empty one is turned away above.
    m_password->setText(QString());
    m_waiting = true;
    m_waitStartMs = nowMs();
    m_wait.stop();
    setTimerInterval(m_wait, kWaitTick);
    m_wait.start();
    render();
}

// One step of the wait: refresh the status, then go on waiting or finish. Connected and timed out
// both close the page with a toast, while a refusal keeps it open with the error that endWait()
// sets.
QCoro::Task<> EarthlinkVpnPage::waitTick()
{
    // A refresh can take longer than the two seconds between ticks; ticks that fire meanwhile are
    // dropped instead of starting a second one.
    if (m_ticking || !m_notifier)
        co_return;
    m_ticking = true;
    QPointer<EarthlinkVpnPage> guard(this);
    auto refreshing = m_notifier->refresh();
    co_await refreshing;
    if (!guard)
        co_return;
    // Released before the returns below, otherwise no later tick would get past the check at the
    // top.
    m_ticking = false;
    if (!m_waiting || !m_notifier)
        co_return;
    const std::optional<EarthlinkVpnStatus> status = m_notifier->status();
    const bool connected = status && isVpnConnected(*status);
    const bool refused = status && vpnNeedsCredentials(*status);
    const bool timedOut = nowMs() - m_waitStartMs > kWaitLimitMs;
    // Still undecided, so the timer keeps running. For example, 30 s in with a link that is
    // neither up nor refused, the next tick tries again.
    if (!connected && !refused && !timedOut)
        co_return;
    // Stops the timer before the route closes, so no further tick starts on a page that is going
    // away.
    endWait();
    if (connected) {
        showToast(text(u"تم الاتصال بشبكة إيرثلنك."_s, u"Connected to the Earthlink network."_s), ToastType::success);
        closeRoute(this, QVariant(true));
    } else if (!refused) {
        showToast(text(u"ما زال الاتصال جارياً — تظهر حالته أعلى مراقب الأجهزة."_s,
                      u"Still connecting — its state shows at the top of the monitor."_s),
            ToastType::info);
        closeRoute(this, QVariant(false));
    }
}

// Leaves the waiting state and opens the form again unless the link is up. Only a refusal sets an
// error here; after a timeout the caller explains with a toast.
void EarthlinkVpnPage::endWait()
{
    m_wait.stop();
    m_waiting = false;
    const std::optional<EarthlinkVpnStatus> status = m_notifier ? m_notifier->status() : std::nullopt;
    m_editing = !(status && isVpnConnected(*status));
    if (status && vpnNeedsCredentials(*status))
        m_error = text(u"رفضت إيرثلنك اليوزر أو الباسورد. تأكد منهما ثم أعد المحاولة."_s,
            u"Earthlink refused the username or password. Check them and try again."_s);
    render();
}

// Asks for confirmation, then removes the link through the notifier. Cancelling changes nothing; a
// failed removal leaves the page open with the error.
QCoro::Task<> EarthlinkVpnPage::unlink()
{
    if (m_saving || !m_notifier)
        co_return;
    QPointer<EarthlinkVpnPage> guard(this);
    auto asking = showConfirmDialog(this, appColors().error, Icon::linkOff,
        text(u"يقطع الخادم اتصاله بالـVPN ويحذف الباسورد، وتتوقف مراقبة أجهزتك. اتصالك أنت بالـVPN لا يتأثر."_s,
            u"The server leaves the Earthlink network and forgets the password; your towers are no longer watched through it. Your own VPN is not affected."_s),
        text(u"إلغاء ربط الـVPN؟"_s, u"Unlink the VPN?"_s), text(u"إلغاء الربط"_s, u"Unlink"_s), std::nullopt,
        text(u"تراجع"_s, u"Cancel"_s));
    const bool confirmed = co_await asking;
    // Both the page and the notifier can disappear while the dialog is open, so each is checked
    // again before use.
    if (!confirmed || !guard || !m_notifier)
        co_return;
    // The removal borrows the saving flag, which disables the fields and buttons and makes
    // reconnect() return early until the answer is in.
    m_saving = true;
    render();
    auto removing = m_notifier->remove();
    const std::optional<QString> failure = co_await removing;
    if (!guard)
        co_return;
    m_saving = false;
    if (failure) {
        m_error = *failure;
        render();
        co_return;
    }
    showToast(text(u"تم إلغاء الربط."_s, u"Unlinked."_s), ToastType::success);
    closeRoute(this, QVariant(true));
}

} // namespace orvex
