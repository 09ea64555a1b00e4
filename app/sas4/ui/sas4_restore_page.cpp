/*
 * Two pages for bringing back debts kept under another SAS page of the same user. The first lists
 * the source accounts and past restores; choosing an account, or signing in to another page,
 * pushes the preview, which asks the backend for the debts under a mode and plan prices and
 * commits them after two confirmations. Each page keeps its state in members, and render()
 * rebuilds the scroll content from them after a change. A successful commit closes the preview
 * with true, which makes the first page load again. Coroutines hold a QPointer to their page,
 * since it may be deleted while they wait.
 */
#include "app/sas4/ui/sas4_restore_page.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/ui/payment_pieces.h"
#include "app/devices/ui/device_form_controls.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/sas4/s4_money.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Wraps the text in the Unicode left-to-right isolate and its closing mark. A Latin username
// inside an Arabic line then keeps its own order and does not pull neighbouring dots, digits or
// brackets to the wrong side.
QString isolatedText(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

QString restoreMoney(qint64 amount, const QString& lang)
{
    return formatSas4Money(amount, lang);
}

// Keeps the first ten characters, the day of an ISO timestamp: "2025-03-09T14:20:00" gives
// "2025-03-09". Shorter text, the empty one included, comes back unchanged, and nothing is parsed
// or moved to another time zone.
QString restoreDate(const QString& text)
{
    return text.size() >= 10 ? text.left(10) : text;
}

// A card of the restore screens: a rounded box around its rows, amber-bordered when it warns.
class RestoreCard final : public QAbstractButton
{
public:
    // Being a button lets a whole card act as one click target. Cards that only show data connect
    // no click handler and are given Qt::NoFocus by their callers, so Tab does not stop on them.
    explicit RestoreCard(bool warn = false, QWidget* parent = nullptr) : QAbstractButton(parent), m_warn(warn)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(4);
        m_column = column;
    }
    // Callers add their rows here. The layout belongs to the card, so the pointer is valid just as
    // long as the card is.
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // This dims only the box of a disabled card. The labels are child widgets that paint
        // themselves, so the painter's opacity does not reach them.
        p.setOpacity(isEnabled() ? 1.0 : 0.6);
        QPainterPath shape;
        // The path runs half a pixel inside the widget because the pen is centred on it; on the
        // very edge, half of the stroke would be clipped.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(shape, isDown() ? style::withAlpha(c.accent, 0.08) : c.card);
        p.setPen(QPen(m_warn ? c.amber : c.border, m_warn ? 1.2 : 0.8));
        p.drawPath(shape);
    }

private:
    bool m_warn;
    QVBoxLayout* m_column;
};

// A wrapped paragraph in the theme's secondary colour unless one is given. The colour is read when
// the label is made, which is one reason a theme change has to go through render().
QLabel* infoText(QWidget* parent, const QString& text, std::optional<QColor> color = std::nullopt)
{
    QLabel* label = wrappedTextLabel(text, 13, 500, color.value_or(appColors().secondaryText), parent);
    // A child of a QAbstractButton takes over the button's palette roles and would draw its text
    // with ButtonText. Naming WindowText makes the label look the same on a card as on the plain
    // page; the other labels placed on cards do this too.
    label->setForegroundRole(QPalette::WindowText);
    alignToLanguageStart(label);
    return label;
}

QScrollArea* restoreScroll()
{
    auto* scroll = makePlainScroll();
    return scroll;
}

QVBoxLayout* freshColumn(QWidget* content)
{
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 10, 16, 24);
    column->setSpacing(10);
    return column;
}

// Replaces the scroll area's content and keeps the reading position. The offset is read before the
// old widget goes, since an empty area has nothing to scroll, and setValue clamps it if the new
// content is shorter. takeWidget hands the old content over, so it is deleted here with all its
// children; a widget that must survive has to be reparented first. The area owns the new content.
void swapContent(QScrollArea* scroll, QWidget* content)
{
    const int scrolled = scroll->verticalScrollBar() ? scroll->verticalScrollBar()->value() : 0;
    delete scroll->takeWidget();
    scroll->setWidget(content);
    if (scroll->verticalScrollBar())
        scroll->verticalScrollBar()->setValue(scrolled);
}

} // namespace

// Only the exact code "ar" selects Arabic; every other language code gets the English text. Both
// strings are already built when this is called, so neither may depend on the other being skipped.
QString restoreText(const QString& lang, const QString& arabic, const QString& english)
{
    return lang == u"ar" ? arabic : english;
}

// One line under a source account. With no people left the amount is dropped and just the sync
// date remains; otherwise the line gives people, total and date, with the amount first in Arabic
// and the people first in English.
QString restoreSourceLine(const Sas4RestoreSource& s, const QString& lang)
{
    const QString date = restoreDate(s.lastSync);
    if (s.people == 0)
        return restoreText(
            lang, u"لا ديون متبقية فيها · آخر مزامنة "_s + date, u"Nothing left to take · last synced "_s + date);
    if (lang == u"ar")
        return restoreMoney(s.totalIqd, lang) + u" على "_s + subscribersCountAr(s.people) + u" · آخر مزامنة "_s + date;
    return subscribersCountEn(s.people) + u" owe "_s + restoreMoney(s.totalIqd, lang) + u" · last synced "_s + date;
}

QString restoreBatchLine(const Sas4RestoreBatch& b, const QString& lang)
{
    // The Arabic count stands on its own here, hence the nominative form. In restoreSourceLine it
    // follows a preposition and takes the other form.
    const QString count = lang == u"ar" ? subscribersCountArNominative(b.people) : subscribersCountEn(b.people);
    QString line = restoreDate(b.createdAt) + u" · "_s + count + u" · "_s + restoreMoney(b.totalIqd, lang);
    if (b.undone)
        line += restoreText(lang, u" · تُراجع عنه"_s, u" · undone"_s);
    return line;
}

Sas4RestoreSourcesScreen::Sas4RestoreSourcesScreen(Sas4RestoreHooks hooks, QWidget* parent)
    : PageFrame(QString(), parent), m_hooks(std::move(hooks)), m_lang(LanguageScope::current().code())
{
    setObjectName(u"s4RestoreSources"_s);
    setTitle(restoreText(m_lang, u"الديون من صفحة ساس أخرى"_s, u"Debts from another SAS page"_s));
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_progress = new LinearProgressBar(this);
    m_progress->setFixedHeight(2);
    m_progress->hide();
    // The bar sits in the page layout and not in the scroll content, so it outlives each rebuild
    // and render() merely shows or hides it.
    pageLayout()->insertWidget(1, m_progress);
    m_scroll = restoreScroll();
    setBody(m_scroll);
    installPullToRefresh(m_scroll, [this] { detach(load()); });
    // Colours are baked into the labels as they are created, so a theme change needs the whole
    // content built again.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { render(); });
    // Nothing is loaded yet, so this first render shows the spinner until showEvent starts the
    // load.
    render();
}

// Starts the load on the first show only. Qt sends further show events, for instance when the page
// is uncovered again, and those must not repeat the requests; later loads come from a pull, a
// finished undo or a committed preview.
void Sas4RestoreSourcesScreen::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_loadAsked)
        return;
    m_loadAsked = true;
    detach(load());
}

// Fetches the sources and then the past restores, one after the other, and renders once both have
// answered. Clearing the error first makes the opening render show the spinner if no list has ever
// arrived. The page may be gone after either wait, so members are touched again only once self has
// been checked.
QCoro::Task<> Sas4RestoreSourcesScreen::load()
{
    QPointer<Sas4RestoreSourcesScreen> self(this);
    m_error.clear();
    render();
    std::shared_ptr<BackendClient> client = m_hooks.client ? m_hooks.client() : nullptr;
    const QString routerId = m_hooks.routerId ? m_hooks.routerId() : QString();
    // Both the client and the router id are needed for the requests. Without them the page shows a
    // sign-in hint and keeps whatever lists it already had.
    if (!client || routerId.isEmpty()) {
        m_error = restoreText(m_lang, u"سجّل الدخول إلى صفحة SAS أولاً."_s, u"Sign in to the SAS page first."_s);
        render();
        co_return;
    }
    const Sas4RestoreApi api(client);
    auto listing = api.sources(routerId);
    const ApiResult<QList<Sas4RestoreSource>> sources = co_await listing;
    auto batching = api.batches(routerId);
    const ApiResult<QList<Sas4RestoreBatch>> batches = co_await batching;
    if (!self)
        co_return;
    // The two answers are handled apart. If the sources fail, the earlier list stays on screen
    // below the error; if the restores fail, the earlier ones stay and no message is set.
    if (sources.isSuccess())
        m_sources = sources.value();
    else
        m_error = sources.error().message;
    if (batches.isSuccess())
        m_batches = batches.value();
    render();
}

// Pushes the preview and waits until it closes. It yields true only after a commit; going back
// gives no such value, and then the lists are left as they are. The account is taken by value
// because the card whose click supplied it can be deleted by a render while this coroutine is
// suspended.
QCoro::Task<> Sas4RestoreSourcesScreen::openPreview(QString account)
{
    QPointer<Sas4RestoreSourcesScreen> self(this);
    AppNavigator* navigator = rootNavigator();
    if (!navigator || m_busy)
        co_return;
    auto* preview = new Sas4RestorePreviewScreen(m_hooks, account);
    auto pushing = navigator->push(preview, u"/sas4/debts-restore/preview"_s);
    const std::optional<QVariant> result = co_await pushing;
    if (self && result && result->toBool()) {
        auto loading = self->load();
        co_await loading;
    }
}

QCoro::Task<> Sas4RestoreSourcesScreen::openSignIn()
{
    QPointer<Sas4RestoreSourcesScreen> self(this);
    if (!m_hooks.signInToOtherPage || m_busy)
        co_return;
    auto signing = m_hooks.signInToOtherPage();
    const QString account = co_await signing;
    // An empty account means the sign-in gave no page to take debts from, so nothing opens.
    // Otherwise the flow goes on as if that account had been picked from the list.
    if (self && !account.isEmpty()) {
        auto opening = self->openPreview(account);
        co_await opening;
    }
}

// Asks first, then sends the undo, refreshes the debts and reloads the lists. The batch is passed
// by value since the render below deletes the card and the button handler that held it.
QCoro::Task<> Sas4RestoreSourcesScreen::undo(Sas4RestoreBatch batch)
{
    QPointer<Sas4RestoreSourcesScreen> self(this);
    auto asking = showConfirmDialog(this, appColors().amber, Icon::history,
        restoreText(m_lang, u"تغادر الديون التي جلبها هذه الصفحة وتعود إلى الصفحة الأخرى كما كانت."_s,
            u"The debts it brought leave this page and stand at the other page again, as they were."_s),
        restoreText(m_lang, u"التراجع عن الاسترداد"_s, u"Undo the restore"_s),
        restoreText(m_lang, u"تراجع"_s, u"Undo"_s));
    const bool yes = co_await asking;
    std::shared_ptr<BackendClient> client = m_hooks.client ? m_hooks.client() : nullptr;
    if (!self || !yes || !client)
        co_return;
    // Set only after the yes, so a cancelled dialog leaves the page untouched. The render that
    // follows shows the progress bar and disables the source cards, the sign-in button and the
    // undo buttons until the work is over.
    m_busy = true;
    render();
    auto undoing = Sas4RestoreApi(client).undo(m_hooks.routerId(), batch.id);
    const CommandResult result = co_await undoing;
    if (!self)
        co_return;
    if (result.isSuccess()) {
        // The refresh comes before the toast, so the message appears when the debts have been
        // fetched again. It is one more wait during which the page can be closed, hence the second
        // check of self.
        if (m_hooks.refreshDebts) {
            auto refreshing = m_hooks.refreshDebts();
            co_await refreshing;
            if (!self)
                co_return;
        }
        showToast(restoreText(m_lang, u"تم التراجع."_s, u"Undone."_s));
    } else {
        showToast(result.error().message, ToastType::error);
    }
    // Cleared before load(), whose own first render then enables the controls again. This runs
    // after a failure too, so the lists are fetched anew either way.
    m_busy = false;
    auto loading = load();
    co_await loading;
}

// Builds a complete new content widget from the members and swaps it in at the end. No pointer to
// a card, label or button of an earlier render may be kept, because swapContent deletes them.
void Sas4RestoreSourcesScreen::render()
{
    const AppColors& c = appColors();
    m_progress->setVisible(m_busy);
    auto* content = new QWidget;
    QVBoxLayout* column = freshColumn(content);
    column->addWidget(infoText(content,
        restoreText(m_lang,
            u"ديون صفحة إدارة ساس الأخرى المحفوظة في Orvex PRO (لا تُقرأ من لوحتها) تذهب إلى البطاقات ذات أسماء المستخدمين نفسها هنا، وتُسوّى في الصفحة الأخرى دون أن تُحسب مالاً مقبوضاً."_s,
            u"The other SAS management page's debts kept in Orvex PRO (never read from its panel) go to the cards with the same usernames here, and are settled at the other page without counting as money taken."_s)));
    if (!m_error.isEmpty()) {
        QLabel* error = infoText(content, m_error, c.error);
        error->setObjectName(u"error"_s);
        column->addWidget(error);
    }
    // m_sources has three states: unset without an error means still loading, set but empty means
    // there is no earlier page, and unset with an error leaves just the message above. The
    // restores below do not depend on it.
    if (!m_sources && m_error.isEmpty()) {
        column->addSpacing(24);
        column->addWidget(new CircularSpinner(28, 2.6, content), 0, Qt::AlignHCenter);
    } else if (m_sources && m_sources->isEmpty()) {
        QLabel* empty = infoText(content,
            restoreText(m_lang, u"لم تُفكّ أي صفحة ساس سابقة عن حسابك."_s,
                u"No earlier SAS page was unlinked from your account."_s));
        empty->setObjectName(u"empty"_s);
        column->addWidget(empty);
    }
    for (const Sas4RestoreSource& s : m_sources.value_or(QList<Sas4RestoreSource>())) {
        auto* card = new RestoreCard(false, content);
        card->setObjectName(u"source"_s);
        card->setAccessibleName(s.account);
        card->setCursor(Qt::PointingHandCursor);
        card->setEnabled(!m_busy);
        QLabel* title = plainTextLabel(s.account, 15, 800, c.text, card);
        title->setForegroundRole(QPalette::WindowText);
        title->setLayoutDirection(Qt::LeftToRight);
        // The label is forced left-to-right for the account name, and so Qt no longer mirrors its
        // alignment. The Arabic page has to ask for the right edge itself.
        title->setAlignment((m_lang == u"ar" ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        card->column()->addWidget(title);
        card->column()->addWidget(infoText(card, restoreSourceLine(s, m_lang)));
        const QString account = s.account;
        connect(card, &QAbstractButton::clicked, this, [this, account] {
            if (!m_busy)
                detach(openPreview(account));
        });
        column->addWidget(card);
    }
    auto* another = new GradientButton(
        restoreText(m_lang, u"صفحة أخرى: سجّل الدخول إليها"_s, u"Another page: sign in to it"_s), content);
    another->setObjectName(u"anotherPage"_s);
    another->setButtonHeight(46);
    another->setEnabled(!m_busy);
    connect(another, &QAbstractButton::clicked, this, [this] { detach(openSignIn()); });
    column->addSpacing(4);
    column->addWidget(another);
    if (!m_batches.isEmpty()) {
        column->addSpacing(10);
        QLabel* heading
            = plainTextLabel(restoreText(m_lang, u"استردادات سابقة"_s, u"Past restores"_s), 14, 800, c.text, content);
        alignToLanguageStart(heading);
        column->addWidget(heading);
    }
    for (const Sas4RestoreBatch& b : m_batches) {
        auto* card = new RestoreCard(false, content);
        card->setObjectName(u"batch"_s);
        card->setFocusPolicy(Qt::NoFocus);
        QLabel* title = plainTextLabel(isolatedText(b.sourceAccount), 14, 800, c.text, card);
        title->setForegroundRole(QPalette::WindowText);
        alignToLanguageStart(title);
        card->column()->addWidget(title);
        card->column()->addWidget(infoText(card, restoreBatchLine(b, m_lang)));
        // The flag comes with the batch and is not worked out here. A batch without it keeps its
        // card as a record but offers no button.
        if (b.undoable) {
            auto* undoButton = new DialogTextButton(restoreText(m_lang, u"تراجع"_s, u"Undo"_s), card);
            undoButton->setObjectName(u"undo"_s);
            undoButton->setEnabled(!m_busy);
            connect(undoButton, &QAbstractButton::clicked, this, [this, b] { detach(undo(b)); });
            card->column()->addWidget(undoButton, 0, Qt::AlignLeading);
        }
        column->addWidget(card);
    }
    column->addStretch(1);
    swapContent(m_scroll, content);
}

Sas4RestorePreviewScreen::Sas4RestorePreviewScreen(Sas4RestoreHooks hooks, QString account, QWidget* parent)
    : PageFrame(QString(), parent),
      m_hooks(std::move(hooks)),
      m_account(std::move(account)),
      m_lang(LanguageScope::current().code())
{
    setObjectName(u"s4RestorePreview"_s);
    setTitle(restoreText(m_lang, u"معاينة الاسترداد"_s, u"Restore preview"_s));
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_progress = new LinearProgressBar(this);
    m_progress->setFixedHeight(2);
    m_progress->hide();
    pageLayout()->insertWidget(1, m_progress);
    m_scroll = restoreScroll();
    setBody(m_scroll);
    // Unlike the first page this one has no pull to refresh: a new preview comes from a change of
    // mode, from new prices or after a failed commit.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { render(); });
    render();
}

void Sas4RestorePreviewScreen::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_loadAsked)
        return;
    m_loadAsked = true;
    detach(load());
}

// Asks for a preview of this account under the current mode and the prices last applied. Without a
// client it returns before changing anything. m_loading covers the wait, in which render()
// disables the update and commit buttons and setMode() ignores choices. If the request fails, the
// preview already shown stays below the error.
QCoro::Task<> Sas4RestorePreviewScreen::load()
{
    QPointer<Sas4RestorePreviewScreen> self(this);
    std::shared_ptr<BackendClient> client = m_hooks.client ? m_hooks.client() : nullptr;
    if (!client)
        co_return;
    m_loading = true;
    m_error.clear();
    render();
    const QString mode = m_mode;
    auto previewing = Sas4RestoreApi(client).preview(m_hooks.routerId(), m_account, mode, m_prices);
    const ApiResult<Sas4RestorePreview> result = co_await previewing;
    if (!self)
        co_return;
    m_loading = false;
    if (result.isSuccess())
        m_preview = result.value();
    else
        m_error = result.error().message;
    render();
}

// A choice made during a load is dropped, so two previews for different modes cannot overlap from
// here. The render that ends the load builds the control from m_mode again, which shows the mode
// really in force.
void Sas4RestorePreviewScreen::setMode(const QString& mode)
{
    if (m_loading || mode == m_mode)
        return;
    m_mode = mode;
    detach(load());
}

// Collects the prices afresh and asks for a new preview with them. It reads every field made so
// far, including hidden ones: if plan A was priced at 5000 and the next preview no longer lists it
// as unpriced, its field still holds 5000 and the price is sent again. Text that restorePriceOf
// cannot read adds no entry, so that plan goes without a price. Typed text has no effect until
// this runs.
QCoro::Task<> Sas4RestorePreviewScreen::applyPrices()
{
    m_prices.clear();
    for (auto it = m_priceFields.cbegin(); it != m_priceFields.cend(); ++it)
        if (const std::optional<qint64> price = restorePriceOf(it.value()->text()))
            m_prices.insert(it.key(), *price);
    auto loading = load();
    co_await loading;
}

// Returns true once the backend has accepted the restore, and false if the preview is not ready, a
// question is declined, there is no client or the request fails. The steps are two questions, the
// commit, the refresh of the debts, the toast and the closing of the page.
QCoro::Task<bool> Sas4RestorePreviewScreen::commit()
{
    QPointer<Sas4RestorePreviewScreen> self(this);
    if (!m_preview || m_loading || !m_preview->committable())
        co_return false;
    // The count and the amount are fixed before the first question, so both dialogs and the
    // closing toast speak of the same figures.
    const qint64 n = m_preview->peopleCount;
    const QString money = restoreMoney(m_preview->totalIqd, m_lang);
    const bool ar = m_lang == u"ar";
    const QString countAr = subscribersCountAr(n);
    const QString countEn = subscribersCountEn(n);
    auto first = showConfirmDialog(this, appColors().amber, Icon::history,
        ar ? QString(u"تنتقل ديون "_s + countAr + u" ("_s + money
            + u") من الصفحة الأخرى إلى بطاقاتهم هنا، وتُسوّى في الصفحة الأخرى.\n\nيمكنك التراجع ما دام لم يُدفع أو يتغيّر شيء منها."_s)
           : QString(u"The debts of "_s + countEn + u" ("_s + money
               + u") move from the other page to their cards here, and are settled at the other page.\n\nYou can "
                 u"undo it while none of them is paid or changed."_s),
        restoreText(m_lang, u"استرداد الديون"_s, u"Take the debts back"_s),
        restoreText(m_lang, u"متابعة"_s, u"Continue"_s));
    const bool goOn = co_await first;
    if (!goOn || !self)
        co_return false;
    // The first dialog explains what moves and how it can be undone; this one repeats just the sum
    // and the count. Nothing is sent unless both are accepted.
    auto second = showConfirmDialog(this, appColors().amber, Icon::history,
        ar ? u"استرداد "_s + money + u" لـ "_s + countAr + u" الآن؟"_s
           : u"Take "_s + money + u" back for "_s + countEn + u" now?"_s,
        restoreText(m_lang, u"الكلمة الأخيرة"_s, u"Last word"_s), restoreText(m_lang, u"استرداد"_s, u"Restore"_s));
    const bool restore = co_await second;
    if (!restore || !self)
        co_return false;
    std::shared_ptr<BackendClient> client = m_hooks.client ? m_hooks.client() : nullptr;
    if (!client)
        co_return false;
    m_loading = true;
    render();
    // The hash of the preview on screen goes along with the account, mode and prices, so the
    // request names the very preview that the user confirmed.
    auto committing = Sas4RestoreApi(client).commit(m_hooks.routerId(), m_account, m_mode, m_prices, m_preview->hash);
    const CommandResult result = co_await committing;
    if (!self)
        co_return false;
    if (result.isFailure()) {
        showToast(result.error().message, ToastType::error);
        // Reset first because load() leaves m_loading alone when it finds no client. Otherwise it
        // sets the flag again and fetches a current preview to replace the one whose commit
        // failed.
        m_loading = false;
        auto loading = load();
        co_await loading;
        co_return false;
    }
    // m_loading stays true from here on, which keeps the commit button from acting a second time
    // while the debts refresh. If the page is closed meanwhile the result is still true, as the
    // restore has already been made.
    if (m_hooks.refreshDebts) {
        auto refreshing = m_hooks.refreshDebts();
        co_await refreshing;
        if (!self)
            co_return true;
    }
    showToast(ar ? QString(u"تم استرداد "_s + money + u" من ديون "_s + countAr + u"."_s)
                 : QString(money + u" taken back for "_s + countEn + u"."_s));
    emit committed();
    // The true value is what openPreview on the first page waits for before it reloads. The signal
    // goes out first, while the page is still open.
    closeRoute(this, QVariant(true));
    co_return true;
}

void Sas4RestorePreviewScreen::render()
{
    const AppColors& c = appColors();
    m_progress->setVisible(m_loading);
    // The price fields outlive each content: their text survives reloads.
    for (DecoratedTextField* field : std::as_const(m_priceFields)) {
        // The fields are children of the old content, which swapContent deletes, so they move to
        // the page itself before that. Those whose plan is no longer listed simply stay there,
        // hidden, with their text.
        field->hide();
        field->setParent(this);
    }
    auto* content = new QWidget;
    QVBoxLayout* column = freshColumn(content);
    QLabel* account = plainTextLabel(isolatedText(m_account), 15, 800, c.amber, content);
    alignToLanguageStart(account);
    column->addWidget(account);
    // The values "present" and "all" are the modes sent to the backend. The choice is handed on
    // through a zero timer because setMode() leads to a render that deletes this very control;
    // calling it directly would destroy the control inside its own callback.
    auto* modes = new SegmentedChoice(
        {u"present"_s, u"all"_s},
        {restoreText(m_lang, u"موجودون هنا"_s, u"Here already"_s), restoreText(m_lang, u"الجميع"_s, u"Everyone"_s)},
        m_mode, [this](const QString& value) { QTimer::singleShot(0, this, [this, value] { setMode(value); }); },
        content);
    modes->setObjectName(u"modes"_s);
    column->addWidget(modes);
    column->addWidget(infoText(content,
        m_mode == u"all"
            ? restoreText(m_lang,
                u"الجميع: من ليس في هذه الصفحة بعد تُنشأ له بطاقة خاصة، وتُضمّ إليه حين يُضاف بالاسم نفسه."_s,
                u"Everyone: one not on this page yet gets a card of their own, joined when added with the same username."_s)
            : restoreText(m_lang,
                u"فقط المشتركون ذوو اسم المستخدم نفسه في هذه الصفحة. اختر \"الجميع\" إن تركت الصفحة الأخرى كلياً."_s,
                u"Only subscribers with the same username on this page. Choose \"Everyone\" if you left the other page altogether."_s)));
    if (!m_error.isEmpty()) {
        QLabel* error = infoText(content, m_error, c.error);
        error->setObjectName(u"error"_s);
        column->addWidget(error);
    }
    if (m_preview) {
        const Sas4RestorePreview& p = *m_preview;
        auto* summary = new RestoreCard(false, content);
        summary->setObjectName(u"summary"_s);
        summary->setFocusPolicy(Qt::NoFocus);
        const QString count
            = m_lang == u"ar" ? subscribersCountArNominative(p.peopleCount) : subscribersCountEn(p.peopleCount);
        QLabel* head = plainTextLabel(count + u" · "_s + restoreMoney(p.totalIqd, m_lang), 16, 800, c.text, summary);
        head->setForegroundRole(QPalette::WindowText);
        alignToLanguageStart(head);
        summary->column()->addWidget(head);
        summary->column()->addWidget(infoText(summary,
            restoreText(m_lang,
                u"آخر مزامنة للصفحة الأخرى "_s + restoreDate(p.lastSync) + u"؛ ما فُعّل هناك بعدها غير مشمول."_s,
                u"The other page was last synced "_s + restoreDate(p.lastSync)
                    + u"; anything activated there since is not included."_s)));
        column->addWidget(summary);
        if (p.blocked)
            column->addWidget(infoText(content,
                restoreText(m_lang,
                    u"أموال محصّلين ما زالت تنتظر التأكيد في الصفحة الأخرى: لا ينتقل شيء حتى تُسوّى. تواصل معنا."_s,
                    u"Collector money still waits for confirmation at the other page: nothing moves until it is settled. Contact us."_s),
                c.error));
        if (!p.unpriced.isEmpty()) {
            column->addWidget(infoText(content,
                restoreText(m_lang, u"باقات لم تسعّرها الصفحة الأخرى: أعطِ كلاً منها سعراً."_s,
                    u"Plans the other page never priced: give each a price."_s),
                c.amber));
            for (const auto& [plan, lines] : p.unpriced) {
                // The reference points into the map, so a plan seen for the first time gets a null
                // entry that is filled a few lines below. No entry stays null, which is why
                // render() and applyPrices() use the fields without a check.
                DecoratedTextField*& field = m_priceFields[plan];
                // This isolate takes its direction from the plan's own first strong letter, since
                // a plan name may be Arabic or Latin; usernames get the fixed left-to-right one.
                const QString name = QChar(0x2068) + plan + QChar(0x2069);
                const QString label = m_lang == u"ar"
                    ? name + u" · "_s + QString::number(lines) + u" تفعيل · السعر (د.ع)"_s
                    : name + u" · "_s + QString::number(lines) + u" · price (IQD)"_s;
                if (!field) {
                    field = new DecoratedTextField(fieldDecoration(label, Icon::attachMoney), this);
                    // A name without blanks, so that a driver can name the field.
                    field->setObjectName(u"price:"_s + QString(plan).replace(u' ', u'_'));
                    field->lineEdit()->setLayoutDirection(Qt::LeftToRight);
                    field->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
                }
                field->setParent(content);
                // setParent hides a widget, so a field taken into the new content must be shown
                // explicitly, whether it is new or reused.
                field->show();
                column->addWidget(field);
            }
            auto* update
                = new GradientButton(restoreText(m_lang, u"تحديث المعاينة"_s, u"Update the preview"_s), content);
            update->setObjectName(u"updatePreview"_s);
            update->setButtonHeight(42);
            update->setEnabled(!m_loading);
            connect(update, &QAbstractButton::clicked, this, [this] { detach(applyPrices()); });
            column->addWidget(update);
        }
        if (p.people.isEmpty())
            column->addWidget(infoText(
                content, restoreText(m_lang, u"لا ديون مفتوحة لاستردادها."_s, u"No open debts to take back."_s)));
        for (const Sas4RestorePerson& person : p.people) {
            // The amber border marks a username that carries another name on this page. The
            // warning row below gives that name, so the user can check that it is the same person
            // before the debt moves.
            auto* card = new RestoreCard(person.nameDiffers, content);
            card->setObjectName(u"person"_s);
            card->setFocusPolicy(Qt::NoFocus);
            auto* top = new QHBoxLayout;
            // Without a name the username stands alone. With one, the username is still isolated,
            // so that it reads correctly after an Arabic name.
            const QString who = person.name.isEmpty() ? isolatedText(person.username)
                                                      : QString(person.name + u" · "_s + isolatedText(person.username));
            QLabel* name = plainTextLabel(who, 14, 800, c.text, card);
            name->setForegroundRole(QPalette::WindowText);
            alignToLanguageStart(name);
            top->addWidget(name, 1);
            QLabel* net = plainTextLabel(restoreMoney(person.netIqd, m_lang), 14, 800, c.text, card);
            net->setForegroundRole(QPalette::WindowText);
            net->setLayoutDirection(Qt::LeftToRight);
            top->addWidget(net);
            card->column()->addLayout(top);
            if (person.nameDiffers)
                card->column()->addWidget(infoText(card,
                    restoreText(m_lang, u"اسمه هنا: "_s + person.nameHere + u" — تأكد أنه الشخص نفسه."_s,
                        u"Named otherwise here: "_s + person.nameHere + u" — make sure it is the same person."_s),
                    c.amber));
            if (!person.present)
                card->column()->addWidget(
                    infoText(card, restoreText(m_lang, u"ليس في هذه الصفحة بعد."_s, u"Not on this page yet."_s)));
            if (person.partialIqd > 0)
                card->column()->addWidget(infoText(card,
                    restoreText(m_lang, u"مخصوم منه جزء مدفوع: "_s, u"Less a part paid: "_s)
                        + restoreMoney(person.partialIqd, m_lang)));
            for (const Sas4RestoreLine& line : person.lines) {
                auto* row = new QHBoxLayout;
                row->setSpacing(8);
                auto* icon = new IconLabel(line.special ? Icon::edit : Icon::schedule, 16, card);
                icon->setColor(c.secondaryText);
                row->addWidget(icon);
                // A special line is described by its note and any other by its plan. The unpriced
                // mark is added only to plan lines, as a special one has no plan to price.
                QString what = (line.special ? line.note : line.plan) + u" · "_s + restoreDate(line.at);
                if (!line.special && line.unpriced)
                    what += restoreText(m_lang, u" · بلا سعر"_s, u" · unpriced"_s);
                QLabel* text = plainTextLabel(what, 12.5, 500, c.secondaryText, card);
                text->setForegroundRole(QPalette::WindowText);
                alignToLanguageStart(text);
                row->addWidget(text, 1);
                // A net below the full amount is drawn in the muted colour: 10,000 left of 25,000
                // is muted, while 25,000 of 25,000 keeps the normal text colour.
                QLabel* amount = plainTextLabel(restoreMoney(line.netIqd, m_lang), 12.5, 700,
                    line.netIqd < line.amountIqd ? c.secondaryText : c.text, card);
                amount->setForegroundRole(QPalette::WindowText);
                amount->setLayoutDirection(Qt::LeftToRight);
                row->addWidget(amount);
                card->column()->addLayout(row);
            }
            column->addWidget(card);
        }
    }
    column->addStretch(1);
    // Until the first preview arrives there is no total to name, so the button shows an ellipsis
    // and is disabled.
    const QString label = m_preview
        ? QString(restoreText(m_lang, u"استرداد "_s, u"Take back "_s) + restoreMoney(m_preview->totalIqd, m_lang))
        : u"…"_s;
    auto* commit = new GradientButton(label, content);
    commit->setObjectName(u"commit"_s);
    commit->setButtonHeight(48);
    commit->setEnabled(m_preview && !m_loading && m_preview->committable());
    // The local variable commit hides the method of the same name, so the call has to go through
    // this.
    connect(commit, &QAbstractButton::clicked, this, [this] { detach(this->commit()); });
    column->addWidget(commit);
    // Each render makes a new button, and the swap on the next line deletes the previous one, so
    // the member has to be pointed at the new button every time.
    m_commit = commit;
    swapContent(m_scroll, content);
}

} // namespace orvex
