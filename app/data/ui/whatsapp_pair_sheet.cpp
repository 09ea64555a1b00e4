/*
 * Turns a phone number into a WhatsApp pairing code and then watches the backend until the link is
 * made. requestCode() checks the number and starts runRequest(), which stores and copies the code
 * and starts a repeating timer; waitTick() then reads the session until it is connected or the
 * code has expired. The view is not stored: view() derives it from m_code, m_busy and m_autoStart,
 * so methods change those fields first and then call refresh(). Both backend calls are coroutines,
 * and each checks a QPointer after its co_await before touching a member.
 */
#include "app/data/ui/whatsapp_pair_sheet.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/data_api.h"
#include "app/data/ui/whatsapp_components.h"
#include "app/data/whatsapp_link.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/boxed_field.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/modal_route.h"
#include "app/kit/painters/paint_support.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/platform/url_launcher.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

// A clickable panel holding the code.
class CodePanel final : public QAbstractButton
{
public:
    explicit CodePanel(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        repaintOnThemeChange(this);
    }
    // A preferred size only: the layout placed inside the panel still sets the minimum from its
    // labels.
    QSize sizeHint() const override { return {280, 96}; }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so the box has to be drawn here; the code
    // and the hint are child widgets painted on top of it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paint::strokedBox(p, rect(), style::withAlpha(whatsAppGreen(), 0.08), style::withAlpha(whatsAppGreen(), 0.4));
    }
};

// Both callers strip the dashes from the code first. The clipboard pointer is checked, so without
// one the copy is skipped silently.
void copyToClipboard(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

// m_busy starts out equal to autoStart, although no request runs yet. That way the refresh() at
// the end already shows the requesting view, and the form does not flash up before showEvent()
// starts the request.
WhatsAppPairSheet::WhatsAppPairSheet(AppController& controller, const QString& phone, bool autoStart, QWidget* parent)
    : QWidget(parent),
      m_controller(&controller),
      m_client(controller.client()),
      m_language(controller.state().displayLanguage()),
      m_autoStart(autoStart),
      m_busy(autoStart)
{
    const QString lang = m_language;
    const bool arabic = lang == u"ar";
    setLayoutDirection(textDirectionOf(lang));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 20);
    col->setSpacing(12);
    col->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);

    auto* top = new QHBoxLayout;
    top->addWidget(plainTextLabel(appText(lang, "wa_link_now"), 17, 700, appColors().text), 1);
    auto* cancel = new WaButton(appText(lang, "cancel"), WaButton::Look::text, appColors().secondaryText, Icon::close);
    cancel->setObjectName(u"pairCancel"_s);
    connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    top->addWidget(cancel);
    col->addLayout(top);

    // The pages must be added in the order of the View enum (form 0, requesting 1, code 2),
    // because refresh() uses the enum value as the page index.
    m_views = new QStackedLayout;
    col->addLayout(m_views);

    // The phone form.
    auto* form = new QWidget;
    auto* formCol = new QVBoxLayout(form);
    formCol->setContentsMargins(0, 0, 0, 0);
    formCol->setSpacing(12);
    formCol->addWidget(wrappedTextLabel(appText(lang, "wa_link_number_once"), 13, 500, appColors().secondaryText));
    auto* field = new LabeledTextField(appText(lang, "wa_pair_phone_label"), u"07xxxxxxxxx"_s, Icon::phone);
    m_phone = field->lineEdit();
    m_phone->setObjectName(u"pairPhone"_s);
    m_phone->setText(phone);
    // Digits read left to right even when the sheet itself is laid out for Arabic.
    m_phone->setLayoutDirection(Qt::LeftToRight);
    // This only suggests a keyboard; other characters can still arrive, for example by pasting, so
    // requestCode() normalizes the text before using it.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setFont(appFont(15, 700));
    // The busy state disables the button but not the field, so Enter needs its own check to avoid
    // a second request during a running one.
    connect(m_phone, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            requestCode();
    });
    formCol->addWidget(field);
    m_getCode = new WaButton(appText(lang, "wa_pair_get_code"), WaButton::Look::filled, whatsAppGreen());
    m_getCode->setObjectName(u"pairGetCode"_s);
    connect(m_getCode, &QAbstractButton::clicked, this, &WhatsAppPairSheet::requestCode);
    formCol->addWidget(m_getCode);
    formCol->addStretch(1);
    m_views->addWidget(form);

    // The requesting view.
    auto* requesting = new QWidget;
    auto* reqCol = new QVBoxLayout(requesting);
    reqCol->setSpacing(10);
    reqCol->addStretch(1);
    auto* spinner = new CircularSpinner(32, 3);
    spinner->setColor(whatsAppGreen());
    reqCol->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* reqText = plainTextLabel(appText(lang, "wa_pair_requesting"), 13, 500, appColors().secondaryText);
    reqText->setAlignment(Qt::AlignCenter);
    reqCol->addWidget(reqText);
    m_requestingPhone = plainTextLabel(QString(), 16, 700, appColors().text);
    m_requestingPhone->setAlignment(Qt::AlignCenter);
    m_requestingPhone->setLayoutDirection(Qt::LeftToRight);
    reqCol->addWidget(m_requestingPhone);
    reqCol->addStretch(1);
    m_views->addWidget(requesting);

    // The code view.
    auto* codeView = new QWidget;
    auto* codeCol = new QVBoxLayout(codeView);
    codeCol->setContentsMargins(0, 0, 0, 0);
    codeCol->setSpacing(10);
    auto* panel = new CodePanel;
    panel->setObjectName(u"pairCodePanel"_s);
    auto* panelCol = new QVBoxLayout(panel);
    panelCol->setContentsMargins(12, 14, 12, 12);
    m_codeLabel = new QLabel;
    m_codeLabel->setObjectName(u"pairCode"_s);
    QFont mono(u"monospace"_s);
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(28);
    mono.setBold(true);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    m_codeLabel->setFont(mono);
    m_codeLabel->setAlignment(Qt::AlignCenter);
    m_codeLabel->setLayoutDirection(Qt::LeftToRight);
    m_codeLabel->setTextFormat(Qt::PlainText);
    // The label lies on top of the button; letting the mouse through makes a press on the code
    // count as a press on the panel. The icon and the hint below do the same.
    m_codeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panelCol->addWidget(m_codeLabel);
    auto* copyRow = new QHBoxLayout;
    copyRow->addStretch(1);
    auto* copyIcon = new IconLabel(Icon::contentCopy, 16);
    copyIcon->setColor(whatsAppGreen());
    copyIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    copyRow->addWidget(copyIcon);
    // The hint can say "copied" from the start, because runRequest() copies the code as soon as it
    // arrives; a tap merely repeats that.
    auto* copied = plainTextLabel(
        arabic ? u"منسوخ — اضغط لنسخه مجدداً"_s : u"Copied — tap to copy again"_s, 12, 600, whatsAppGreen());
    copied->setAttribute(Qt::WA_TransparentForMouseEvents);
    copyRow->addWidget(copied);
    copyRow->addStretch(1);
    panelCol->addLayout(copyRow);
    connect(panel, &QAbstractButton::clicked, this, &WhatsAppPairSheet::copyCode);
    codeCol->addWidget(panel);
    const char* steps[] = {"wa_link_step_open", "wa_link_step_menu", "wa_link_step_phone", "wa_link_step_paste"};
    // The bound has to match the number of keys in steps; i + 1 numbers the rows from 1 to 4.
    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(plainTextLabel(QString::number(i + 1) + u'.', 14, 800, whatsAppGreen()), 0, Qt::AlignTop);
        row->addWidget(wrappedTextLabel(appText(lang, steps[i]), 13, 500, appColors().text), 1);
        codeCol->addLayout(row);
    }
    auto* open
        = new WaButton(appText(lang, "wa_pair_open_whatsapp"), WaButton::Look::filled, whatsAppGreen(), Icon::chat);
    open->setObjectName(u"pairOpenWhatsApp"_s);
    connect(open, &QAbstractButton::clicked, this, &WhatsAppPairSheet::openWhatsApp);
    codeCol->addWidget(open);
    auto* waitRow = new QHBoxLayout;
    waitRow->setSpacing(6);
    auto* small = new CircularSpinner(14, 2);
    small->setColor(appColors().secondaryText);
    waitRow->addWidget(small);
    waitRow->addWidget(plainTextLabel(appText(lang, "wa_link_waiting"), 12, 500, appColors().secondaryText), 1);
    m_newCode = new WaButton(appText(lang, "wa_link_new_code"), WaButton::Look::text, whatsAppGreen());
    m_newCode->setObjectName(u"pairNewCode"_s);
    connect(m_newCode, &QAbstractButton::clicked, this, &WhatsAppPairSheet::requestCode);
    waitRow->addWidget(m_newCode);
    auto* change = new WaButton(appText(lang, "wa_link_change_number"), WaButton::Look::text, appColors().accent);
    change->setObjectName(u"pairChangeNumber"_s);
    connect(change, &QAbstractButton::clicked, this, &WhatsAppPairSheet::changeNumber);
    waitRow->addWidget(change);
    codeCol->addLayout(waitRow);
    m_views->addWidget(codeView);

    // The error label sits below the stacked views, not inside one, so a message can appear under
    // the form as well as under a code still on display.
    m_errorLabel = wrappedTextLabel(QString(), 12.5, 600, waRed());
    m_errorLabel->setObjectName(u"pairError"_s);
    col->addWidget(m_errorLabel);

    // The timer keeps firing until it is stopped, and it is started only by startWaiting(), so
    // nothing is polled before a code exists.
    m_wait.setSingleShot(false);
    setTimerInterval(m_wait, 2s);
    connect(&m_wait, &QTimer::timeout, this, [this] {
        // One read at a time: a slow answer is not stacked on.
        if (m_waitReading)
            return;
        detach(waitTick());
    });
    // refresh() writes to widgets of all three views, so it can run only once they have all been
    // built.
    refresh();
}

WhatsAppPairSheet::~WhatsAppPairSheet() = default;

// A code wins over a running request: asking for a new code keeps the old one on screen with its
// button disabled. Without a code, a busy sheet shows the requesting view only if it was opened
// with autoStart; otherwise the form stays and its button shows the progress.
WhatsAppPairSheet::View WhatsAppPairSheet::view() const
{
    if (!m_code.isEmpty())
        return View::code;
    if (m_busy && m_autoStart)
        return View::requesting;
    return View::form;
}

QString WhatsAppPairSheet::phoneText() const
{
    return m_phone->text();
}

void WhatsAppPairSheet::setPhoneText(const QString& text)
{
    m_phone->setText(text);
}

QString WhatsAppPairSheet::shownCode() const
{
    return m_codeLabel->text();
}

// A widget can be shown more than once, so m_started limits the automatic request to the first
// time. The zero timer lets the show event finish before the request begins.
void WhatsAppPairSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (m_autoStart) {
        QPointer<WhatsAppPairSheet> guard(this);
        QTimer::singleShot(0, this, [guard] {
            if (guard)
                guard->requestCode();
        });
    }
}

void WhatsAppPairSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event keeps Escape from travelling on to the parent widget as well.
        event->accept();
        closeRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Serves the first request and a renewal alike. A normalized number shorter than 10 characters
// never reaches the backend; clearing m_busy there matters after an automatic start, since it
// takes view() from requesting back to the form, where the number can be corrected.
void WhatsAppPairSheet::requestCode()
{
    const QString phone = normalizeWhatsAppPhone(m_phone->text());
    if (phone.size() < 10) {
        m_busy = false;
        m_error = appText(m_language, "wa_link_bad_number");
        refresh();
        return;
    }
    m_busy = true;
    m_error.clear();
    refresh();
    detach(runRequest(phone));
}

// The number is taken by value so that it lives in the coroutine's own frame: the caller's local
// is gone by the time the answer comes.
QCoro::Task<> WhatsAppPairSheet::runRequest(QString phone)
{
    QPointer<WhatsAppPairSheet> guard(this);
    const DataApi api(m_client);
    auto pairing = api.whatsappPair(phone);
    const auto result = co_await pairing;
    if (!guard)
        co_return;
    m_busy = false;
    // On failure m_code and a running wait are left as they were. After a failed renewal the old
    // code therefore stays in view with the error below it, while a failed first request leads
    // back to the form.
    if (!result.isSuccess()) {
        m_error = pairErrorText(result.error(), m_language);
        refresh();
        co_return;
    }
    m_code = result.value().code.toUpper();
    refresh();
    // remove() edits in place, so it works on a copy and m_code keeps its dashes for display:
    // "abcd-1234" is stored as "ABCD-1234" and copied as "ABCD1234".
    copyToClipboard(QString(m_code).remove(u'-'));
    // The number is remembered under a key made from the current user, and only after a code has
    // been issued for it.
    if (m_controller)
        m_controller->store().setText(waLinkPhoneKey(m_controller->state().user), phone);
    startWaiting();
}

void WhatsAppPairSheet::startWaiting()
{
    m_wait.stop();
    // Forgets what was seen for an earlier code; otherwise an idle status read right after a
    // renewal would already count as the new code's expiry.
    m_seenPairing = false;
    m_wait.start();
}

// Reads the session status once and acts on it. A failed read changes nothing and the next tick
// tries again; m_waitReading is released before that check, or one failure would block all later
// ticks.
QCoro::Task<> WhatsAppPairSheet::waitTick()
{
    QPointer<WhatsAppPairSheet> guard(this);
    m_waitReading = true;
    const DataApi api(m_client);
    auto reading = api.whatsappSession();
    const auto result = co_await reading;
    if (!guard)
        co_return;
    m_waitReading = false;
    // The timer may have been stopped during the read, as changeNumber() does; the answer is then
    // dropped.
    if (!result.isSuccess() || !m_wait.isActive())
        co_return;
    const QString& status = result.value().status;
    if (status == u"connected") {
        m_wait.stop();
        // The value true tells the opener that the link was made; Cancel and Escape close the
        // route without a value.
        closeRoute(this, QVariant(true));
    } else if (status == u"pairing" || status == u"reconnecting" || status == u"initializing") {
        m_seenPairing = true;
    } else if (status == u"idle" && m_seenPairing) {
        m_wait.stop();
        m_code.clear();
        m_error = m_language == u"ar" ? u"انتهت صلاحية الكود قبل إدخاله. اطلب كوداً جديداً."_s
                                      : u"The code expired before it was typed. Ask for a new one."_s;
        refresh();
    }
}

void WhatsAppPairSheet::copyCode()
{
    if (m_code.isEmpty())
        return;
    copyToClipboard(QString(m_code).remove(u'-'));
    showToast(appText(m_language, "wa_pair_code_copied"));
}

void WhatsAppPairSheet::changeNumber()
{
    // The wait is stopped before the code is cleared, so a late answer for the old number cannot
    // close the sheet while the form is open.
    m_wait.stop();
    m_code.clear();
    m_error.clear();
    refresh();
}

void WhatsAppPairSheet::openWhatsApp()
{
    // The launcher opens http(s) only, so the application's own scheme is not tried.
    UrlLauncher* launcher = pluginRegistry().find<UrlLauncher>();
    if (!launcher)
        return;
    // The launcher is passed as a parameter, not captured: parameters are kept in the coroutine's
    // frame, whereas captures belong to the lambda object, which is destroyed when this function
    // returns, possibly before the opening ends.
    auto open = [](UrlLauncher* l) -> QCoro::Task<> {
        auto opening = l->open(QUrl(u"https://web.whatsapp.com/"_s), LaunchMode::ExternalApplication);
        co_await opening;
    };
    detach(open(launcher));
}

void WhatsAppPairSheet::refresh()
{
    const View v = view();
    m_views->setCurrentIndex(int(v));
    m_getCode->setBusy(m_busy);
    m_getCode->setEnabled(!m_busy);
    m_newCode->setEnabled(!m_busy);
    m_requestingPhone->setText(formatWhatsAppPhone(normalizeWhatsAppPhone(m_phone->text())));
    m_codeLabel->setText(pairingCodeForDisplay(m_code));
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    // The views and the error line differ in height, so a surrounding modal route has to lay out
    // its content again.
    if (auto* route = ModalRoute::of(this))
        route->relayoutContent();
}

} // namespace orvex
