/*
 * Builds two scrolling pages about a reseller's affiliates and the card that stands for one
 * affiliate. AffiliatesPage draws its body from an ElAffiliatesState and the session: a change in
 * either, or a new theme, calls render(), which makes a fresh content widget and hands it to the
 * scroll area. Loading begins at the first show, on a pull, and after a transfer that went
 * through. ElAffiliateReportsScreen works the same way over an ElPagedList that is filled through
 * affiliateReport().
 */
#include "app/earthlink/ui/el_affiliates_page.h"

#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/earthlink/el_record_format.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_paged_list_view.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/earthlink/ui/el_record_view.h"
#include "app/earthlink/ui/el_send_balance.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/flow_row.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The balance card's green tint behind its content.
class BalanceTint final : public QWidget
{
public:
    // The colours are read inside paintEvent(), so a repaint is all a theme change needs here.
    explicit BalanceTint(QWidget* parent = nullptr) : QWidget(parent) { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor green = elGoodGreen();
        p.setPen(QPen(style::withAlpha(green, 0.35), 0.8));
        p.setBrush(style::withAlpha(green, appColors().light ? 0.08 : 0.14));
        // A stroke is centred on its path, so the 0.8 wide pen reaches 0.4 outwards; the inset of
        // 0.5 keeps the whole line inside the widget instead of having its outer edge clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    }
};

// Feeds the reports list. The whole group arrives in one read, so the total is simply the number
// of rows: 7 affiliates give 7 rows and a total of 7. Without a client the page goes back as it
// was constructed, with no call made.
QCoro::Task<ElListPage> affiliateReport(std::shared_ptr<EarthlinkClient> client)
{
    ElListPage page;
    if (!client)
        co_return page;
    auto reading = fetchAffiliateGroup(std::move(client));
    page.rows = co_await reading;
    page.total = page.rows.size();
    co_return page;
}

// Label and value are two labels because they differ in weight and colour. The gap between them is
// the two spaces added to the label, as the row's own spacing is 0.
QWidget* statChip(const QString& label, const QString& value, QWidget* parent)
{
    auto* chip = new QWidget(parent);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(plainTextLabel(label + u"  "_s, 11.5, 500, appColors().secondaryText, chip));
    row->addWidget(plainTextLabel(isolateNonArabic(value), 12, 800, appColors().text, chip));
    return chip;
}

} // namespace

// The base gets an empty tap action, so the card itself does not react to a press; sending goes
// through the button alone. An empty name still gives a full card, with "?" in the avatar and a
// dash as the name.
BalanceTransferCard::BalanceTransferCard(const ElAffiliateCard& card, std::function<void()> onSend, QWidget* parent)
    : ElPressableCard({}, parent)
{
    setObjectName(u"affiliateCard"_s);
    setAccessibleName(card.name);
    const AppColors& c = appColors();
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new ElLettersAvatar(card.name.isEmpty() ? u"?"_s : card.name, &elWarningAmber, 38, this));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* name = plainTextLabel(isolateNonArabic(card.name.isEmpty() ? u"—"_s : card.name), 14.5, 900, c.text, this);
    alignToLanguageStart(name);
    names->addWidget(name);
    if (!card.subtitle.isEmpty()) {
        QLabel* subtitle = wrappedTextLabel(isolateNonArabic(card.subtitle), 11, 500, c.secondaryText, this);
        alignToLanguageStart(subtitle);
        names->addWidget(subtitle);
    }
    top->addLayout(names, 1);
    // An empty std::function tests false, so a caller hides the button by passing none.
    if (onSend) {
        auto* send = new ElTextButton(pickByLanguage(u"تحويل"_s, u"Send"_s), &elGoodGreen, Icon::send, this);
        send->setObjectName(u"sendButton"_s);
        // onSend is moved into the connection and is empty from here on. With the card as context
        // object the connection ends when the card is destroyed.
        connect(send, &QAbstractButton::clicked, this, std::move(onSend));
        top->addWidget(send, 0, Qt::AlignVCenter);
    }
    contentLayout()->addLayout(top);
    if (!card.stats.isEmpty()) {
        auto* chips = new QWidget(this);
        auto* flow = new FlowRow(chips, 8);
        for (const auto& [label, value] : card.stats)
            flow->addWidget(statChip(label, value, chips));
        contentLayout()->addWidget(chips);
    }
}

// The order matters: m_state and m_scroll must both be set before the first render(), which reads
// them without a check. The session may be null, and each use of it is guarded for that.
AffiliatesPage::AffiliatesPage(ElSalesHooks hooks, QWidget* parent)
    : PageFrame(QString(), parent), m_hooks(std::move(hooks)), m_lang(languageCodeOf())
{
    setObjectName(u"elAffiliatesPage"_s);
    setTitle(text(u"الوكلاء والرصيد"_s, u"Affiliates & balance"_s));
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_session = m_hooks.session ? m_hooks.session() : nullptr;
    ElAffiliatesState::Hooks stateHooks;
    // Both hooks capture a copy of the QPointer, not the raw session, so they look at call time
    // whether the session still exists. A destroyed session then reads as null and gives no
    // client.
    stateHooks.client
        = [session = m_session]() -> std::shared_ptr<EarthlinkClient> { return session ? session->client() : nullptr; };
    // The refresh is detached, so the state does not wait for it. The balance on the page is read
    // from the session, whose changed signal is connected to render() below.
    stateHooks.refreshSession = [session = m_session] {
        if (session)
            detach(session->refresh());
    };
    m_state = new ElAffiliatesState(std::move(stateHooks), this);

    m_scroll = makePlainScroll();
    setBody(m_scroll);
    installPullToRefresh(m_scroll, [this] { detach(m_state->load()); });
    connect(m_state, &ElAffiliatesState::changed, this, &AffiliatesPage::render);
    if (m_session)
        connect(m_session, &EarthlinkSession::changed, this, &AffiliatesPage::render);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &AffiliatesPage::render);
    // Gives the page a body before anything is loaded; as long as group() holds nothing, the
    // sub-affiliates section shows a spinner.
    render();
}

// Chooses by the language stored at construction, the same one that set the title and layout
// direction, so a later render() cannot mix two languages in the texts it takes from here.
QString AffiliatesPage::text(const QString& arabic, const QString& english) const
{
    return m_lang == u"ar"_s ? arabic : english;
}

// Qt sends a show event each time the page becomes visible again, for example after it was hidden.
// The flag lets just the first one load; later reads come from a pull or from sendBalance().
void AffiliatesPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_loadAsked)
        return;
    m_loadAsked = true;
    detach(m_state->load());
}

// Opens the sheet and reloads once balance was sent. The balance card's button passes no target,
// while an affiliate's button passes its own. The page can be destroyed while the sheet is open,
// so the guard is checked before any member is touched after the wait.
QCoro::Task<> AffiliatesPage::sendBalance(std::optional<JsonObject> preselected)
{
    QPointer<AffiliatesPage> guard(this);
    auto opening = openSendBalanceSheet(this, m_hooks, m_state->targets(), std::move(preselected));
    const bool sent = co_await opening;
    if (sent && guard) {
        auto reloading = m_state->load();
        co_await reloading;
    }
}

// Draws the whole page anew from the current state. QScrollArea::setWidget() deletes the former
// content, so no pointer to a widget made here may be kept in a member or used after the next
// render().
void AffiliatesPage::render()
{
    const AppColors& c = appColors();
    // Has to be read before the content is swapped, because setWidget() puts the scroll bars back
    // to 0.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 8, 16, 24);
    list->setSpacing(10);

    // An error does not replace the page: it stands on top, and the sections below still show
    // whatever the state holds.
    if (!m_state->error().isEmpty()) {
        QLabel* error = wrappedTextLabel(m_state->error(), 13, 700, c.error, content);
        error->setObjectName(u"pageError"_s);
        error->setAlignment(Qt::AlignCenter);
        list->addWidget(error);
    }

    // The balance card.
    auto* balanceCard = new BalanceTint(content);
    balanceCard->setObjectName(u"balanceCard"_s);
    auto* balanceColumn = new QVBoxLayout(balanceCard);
    balanceColumn->setContentsMargins(16, 14, 16, 16);
    balanceColumn->setSpacing(8);
    auto* head = new QHBoxLayout;
    auto* wallet = new IconLabel(Icon::accountBalanceWallet, 22, balanceCard);
    wallet->setColor(elGoodGreen());
    head->addWidget(wallet);
    head->addWidget(plainTextLabel(text(u"رصيدك"_s, u"Your balance"_s), 14, 800, c.text, balanceCard), 1);
    // The test is for presence, not for the number: a count of 0 still shows "Tests: 0", and the
    // chip is left out when there is no count.
    if (const std::optional<qint64> tests = m_state->ownTests())
        head->addWidget(new ElTintChip(
            text(u"تجارب: "_s, u"Tests: "_s) + QString::number(*tests), [] { return appColors().accent; },
            balanceCard));
    balanceColumn->addLayout(head);
    // The balance belongs to the session, not to the affiliates state. No session or no known
    // balance gives a dash, while a balance of 0 is formatted as an amount.
    const std::optional<double> balance = m_session ? m_session->state().balance : std::nullopt;
    QLabel* amount
        = plainTextLabel(balance ? formatIqdForLang(m_lang, *balance) : u"—"_s, 26, 900, c.text, balanceCard);
    amount->setObjectName(u"balanceValue"_s);
    alignToLanguageStart(amount);
    balanceColumn->addWidget(amount);
    auto* send = new GradientButton(text(u"تحويل رصيد إلى وكيل"_s, u"Send balance to an affiliate"_s), balanceCard);
    send->setObjectName(u"sendBalanceButton"_s);
    send->setIconGlyph(Icon::send);
    send->setColors(QList<QColor>{elGoodGreen(), style::mixColors(elGoodGreen(), Qt::black, 0.18)});
    send->setEnabled(m_state->sendEnabled());
    connect(send, &QAbstractButton::clicked, this, [this] { detach(sendBalance(std::nullopt)); });
    balanceColumn->addWidget(send);
    // At most one of the two notes appears, and the missing permission goes first. The note about
    // no targets also waits for group(), so a page that is still loading does not claim there is
    // nobody to send to.
    if (m_state->canTransfer() == false) {
        QLabel* notice = wrappedTextLabel(text(u"حسابك لا يملك صلاحية تحويل الرصيد في إيرثلنك."_s,
                                              u"Your account may not transfer balance at Earthlink."_s),
            12.5, 700, elWarningAmber(), balanceCard);
        notice->setObjectName(u"transferNotice"_s);
        alignToLanguageStart(notice);
        balanceColumn->addWidget(notice);
    } else if (m_state->group() && m_state->targets().isEmpty()) {
        QLabel* note
            = wrappedTextLabel(text(u"لا يوجد وكيل يمكنك التحويل إليه."_s, u"There is no affiliate you can send to."_s),
                12.5, 500, c.secondaryText, balanceCard);
        note->setObjectName(u"noTargetsNote"_s);
        alignToLanguageStart(note);
        balanceColumn->addWidget(note);
    }
    list->addWidget(balanceCard);

    // With no targets the heading is left out too, so no empty section appears.
    if (!m_state->targets().isEmpty()) {
        list->addWidget(elSectionHeading(text(u"يمكنك التحويل إلى"_s, u"You can send to"_s), content));
        // A card without a sendTarget leaves onSend empty and therefore gets no button. The lambda
        // copies the target, since the click comes long after the loop's reference to the card has
        // ended.
        for (const ElAffiliateCard& card : m_state->targetCards()) {
            std::function<void()> onSend;
            if (card.sendTarget)
                onSend = [this, target = *card.sendTarget] { detach(sendBalance(target)); };
            list->addWidget(new BalanceTransferCard(card, std::move(onSend), content));
        }
    }

    list->addWidget(elSectionHeading(text(u"الوكلاء الفرعيون"_s, u"Sub-affiliates"_s), content));
    const QList<ElAffiliateCard> subs = m_state->subAffiliateCards(m_lang);
    // Three cases are kept apart: no group yet shows the spinner, a group with cards lists them,
    // and a group without cards explains itself. Testing the list alone would show the "no
    // sub-affiliates" text during the first load.
    if (!m_state->group()) {
        list->addWidget(new CircularSpinner(24, 2.4, content), 0, Qt::AlignHCenter);
    } else if (!subs.isEmpty()) {
        for (const ElAffiliateCard& card : subs) {
            std::function<void()> onSend;
            if (card.sendTarget)
                onSend = [this, target = *card.sendTarget] { detach(sendBalance(target)); };
            list->addWidget(new BalanceTransferCard(card, std::move(onSend), content));
        }
    } else {
        // Used just for its frame and padding; the empty tap action keeps it from looking
        // pressable.
        auto* info = new ElPressableCard({}, content);
        info->setObjectName(u"noSubAffiliates"_s);
        auto* row = new QHBoxLayout;
        auto* icon = new IconLabel(Icon::info, 22, info);
        icon->setColor(c.secondaryText);
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel* note = wrappedTextLabel(
            text(u"لا يوجد وكلاء فرعيون تحت حسابك في إيرثلنك. عندما تضيفهم إيرثلنك يظهرون هنا مع أرصدتهم."_s,
                u"No sub-affiliates under your Earthlink account. Once Earthlink adds them they show here with their balances."_s),
            13, 500, c.secondaryText, info);
        alignToLanguageStart(note);
        row->addWidget(note, 1);
        info->contentLayout()->addLayout(row);
        list->addWidget(info);
    }

    if (!m_state->recentTransfers().isEmpty()) {
        list->addWidget(elSectionHeading(text(u"آخر التحويلات"_s, u"Recent transfers"_s), content));
        const QList<JsonObject>& recent = m_state->recentTransfers();
        // Shows the first 20 rows in the order the state holds them: 35 transfers give 20 lines, 6
        // give 6. The explicit qsizetype is needed because std::min does not accept an int
        // together with a qsizetype.
        for (qsizetype i = 0; i < std::min<qsizetype>(20, recent.size()); ++i) {
            const JsonObject& row = recent[i];
            auto* line = new ElPressableCard({}, content);
            line->setObjectName(u"transferLine"_s);
            auto* rowLayout = new QHBoxLayout;
            rowLayout->setSpacing(10);
            // Any subcategory that contains "cancel" in upper or lower case counts, so "Cancelled"
            // and "CANCEL_TRANSFER" both get the cancel icon; everything else gets the send icon.
            const bool cancelled = textOf(member(row, "eventSubCategory")).trimmed().toLower().contains(u"cancel"_s);
            auto* icon = new IconLabel(cancelled ? Icon::cancel : Icon::send, 20, line);
            icon->setColor(elWarningAmber());
            rowLayout->addWidget(icon, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            QLabel* desc
                = wrappedTextLabel(isolateNonArabic(textOf(member(row, "eventDesc")).trimmed()), 13, 600, c.text, line);
            desc->setObjectName(u"transferText"_s);
            alignToLanguageStart(desc);
            texts->addWidget(desc);
            QLabel* date = plainTextLabel(
                isolateNonArabic(textOf(member(row, "eventDate")).trimmed()), 11, 500, c.secondaryText, line);
            alignToLanguageStart(date);
            texts->addWidget(date);
            rowLayout->addLayout(texts, 1);
            line->contentLayout()->addLayout(rowLayout);
            list->addWidget(line);
        }
    }
    // Takes up the spare height, so a short page keeps its rows at the top instead of spreading
    // them.
    list->addStretch(1);
    m_scroll->setWidget(content);
    // Puts the reader back where he was. The bar limits the value to its range, so a position past
    // the end of a page that became shorter turns into the end.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// The session lives on just as a QPointer inside the list's read function. If it is gone when a
// read starts, affiliateReport() gets a null client and yields no rows. The position passed to the
// function is ignored, because the report has no further pages.
ElAffiliateReportsScreen::ElAffiliateReportsScreen(ElSalesHooks hooks, QWidget* parent)
    : PageFrame(QString(), parent), m_lang(languageCodeOf())
{
    setObjectName(u"elReportsScreen"_s);
    setTitle(m_lang == u"ar"_s ? u"التقارير"_s : u"Reports"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    QPointer<EarthlinkSession> session = hooks.session ? hooks.session() : nullptr;
    m_list = new ElPagedList(
        [session](qint64) { return affiliateReport(session ? session->client() : nullptr); }, {0, 300}, this);
    m_scroll = makePlainScroll();
    setBody(m_scroll);
    installPullToRefresh(m_scroll, [this] { m_list->start(true); });
    connect(m_list, &ElPagedList::changed, this, &ElAffiliateReportsScreen::render);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &ElAffiliateReportsScreen::render);
    render();
}

// As on the affiliates page, the flag keeps a repeated show from starting the list again.
void ElAffiliateReportsScreen::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_loadAsked)
        return;
    m_loadAsked = true;
    m_list->start();
}

// Runs on every change of the list or the theme and replaces the whole content, footer included.
// The footer therefore keeps nothing between two runs and is filled again from the list each time.
void ElAffiliateReportsScreen::render()
{
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);
    for (const JsonObject& row : m_list->rows())
        column->addWidget(new AffiliateDashboardCard(row, m_lang, content));
    // Its retry goes to the list, not to a rebuilt widget, so it still works on the same data
    // after a redraw.
    auto* footer = new ElListFooterView(
        m_lang == u"ar"_s ? u"لا توجد بيانات بعد."_s : u"No data yet."_s, Icon::barChart, [this] { m_list->retry(); },
        content);
    footer->showFooter(*m_list, m_list->rows().size());
    column->addWidget(footer);
    column->addStretch(1);
    m_scroll->setWidget(content);
}

} // namespace orvex
