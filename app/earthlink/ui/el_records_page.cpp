/*
 * Shows a paged list of JSON rows as cards, or a password gate in its place while a needed
 * password is not given. The first show starts the ElPagedList, which calls recordsPageOf for its
 * pages; its signals then lead to appendRows, which makes the cards, and to refreshChrome, which
 * sets the title and footer. refreshChrome also notices when the gate must come or go and queues
 * build, which replaces the content of the scroll area. Card i of m_cards stands for row i of the
 * list, so the search hides cards and never removes them.
 */
#include "app/earthlink/ui/el_records_page.h"

#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_paged_list.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_statement.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_deposit_gate.h"
#include "app/earthlink/ui/el_paged_list_view.h"
#include "app/earthlink/ui/el_record_view.h"
#include "app/kit/form_fields.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One page of a records list: the loader's rows with the subscribers' names filled in. A password
// refusal of a list that needs one forgets the password, so that the gate comes back.
QCoro::Task<ElListPage> recordsPageOf(ElRecordLoader loader, std::shared_ptr<EarthlinkClient> client, qint64 start,
    std::shared_ptr<ElDepositPassword> password, bool needsPassword, std::optional<QString> nameKey,
    QPointer<EarthlinkSession> session)
{
    // The client is fetched anew for each page, so a null one ends as an ordinary EarthlinkError
    // that the list handles like a failed load.
    if (!client)
        throw EarthlinkError(arOrEn(u"لست مسجلاً في إيرثلنك."_s, u"Not signed in to Earthlink."_s));
    QList<JsonObject> rows;
    try {
        auto loading = loader(client, int(start), needsPassword ? password->value() : QString());
        rows = co_await loading;
    } catch (const EarthlinkError& e) {
        // Judged by the message text alone: an error that does not mention the password leaves it
        // in place for a retry. The error goes on to the caller either way.
        if (needsPassword && mentionsPassword(e.message))
            password->forget();
        throw;
    }
    // The session may have gone while the rows were on their way; they then stay as they came.
    if (nameKey && session)
        rows = fillDisplayNames(std::move(rows), *nameKey, session->state().subscribers);
    co_return ElListPage{std::move(rows), std::nullopt};
}

} // namespace

ElRecordsPage::ElRecordsPage(ElRecordsConfig config, std::function<std::shared_ptr<EarthlinkClient>()> client,
    EarthlinkSession* session, QWidget* parent)
    : PageFrame(QString(), parent),
      m_config(std::move(config)),
      m_client(std::move(client)),
      m_session(session),
      m_lang(LanguageScope::current().code()),
      m_password(std::make_shared<ElDepositPassword>(session))
{
    setObjectName(u"elRecordsPage"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_list = new ElPagedList(
        [this](qint64 start) {
            // The coroutine takes its arguments by value, so it can still be waiting when the page
            // is gone: nothing in it touches the page.
            return recordsPageOf(m_config.loader, m_client ? m_client() : nullptr, start, m_password,
                m_config.needsDepositPassword, m_config.userNameKey, m_session);
        },
        {m_config.pageSize, 300}, this);
    m_scroll = makePlainScroll();
    setBody(m_scroll);
    // A refresh while a page loads leaves that load alone.
    installPullToRefresh(m_scroll, [this] {
        // While the gate is up there is no password to send, so a pull does nothing.
        if (!gateShown() && !m_list->loading())
            m_list->start(true);
    });
    watchNearEnd(m_scroll, m_list);
    connect(m_list, &ElPagedList::rowsReset, this, [this] {
        for (QWidget* card : m_cards)
            card->deleteLater();
        m_cards.clear();
    });
    connect(m_list, &ElPagedList::rowsAppended, this, &ElRecordsPage::appendRows);
    connect(m_list, &ElPagedList::changed, this, &ElRecordsPage::refreshChrome);
    // Comes last, since it reads the rows of m_list and puts its content into m_scroll.
    build();
}

ElRecordsPage::~ElRecordsPage() = default;

QString ElRecordsPage::text(const QString& arabic, const QString& english) const
{
    return pickByLanguage(m_lang, arabic, english);
}

QLineEdit* ElRecordsPage::searchField() const
{
    return m_search ? m_search->lineEdit() : nullptr;
}

bool ElRecordsPage::gateShown() const
{
    // Worked out at each call, while m_showingGate keeps what is on screen; a difference between
    // the two is what makes refreshChrome rebuild.
    return m_config.needsDepositPassword && m_password->value().isEmpty();
}

void ElRecordsPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    // Only the first show loads; coming back to the page keeps its rows. With the gate up, the
    // load waits for the answer.
    if (m_opened)
        return;
    m_opened = true;
    if (!gateShown())
        m_list->start();
}

QString ElRecordsPage::titleText() const
{
    QString title = text(m_config.titleAr, m_config.titleEn);
    // The number counts the loaded rows, not those the search leaves, and waits for the end: 30
    // rows with more to come give the bare title, 42 with the end reached add " (42)".
    if (!m_list->rows().isEmpty() && m_list->reachedEnd())
        title += u" ("_s + QString::number(m_list->rows().size()) + u')';
    return title;
}

int ElRecordsPage::visibleRowCount() const
{
    int n = 0;
    // Asks whether the card would show if its container did, so the count is right even before the
    // page itself is on screen, when isVisible would give 0.
    for (QWidget* card : m_cards)
        n += card->isVisibleTo(m_scroll->widget()) ? 1 : 0;
    return n;
}

// The gate or the list, built anew when the gate comes or goes.
void ElRecordsPage::build()
{
    m_rebuildQueued = false;
    m_showingGate = gateShown();
    // The old cards are children of the old content and go with it; these pointers are dropped
    // first so that nothing reaches them later.
    m_cards.clear();
    m_gate = nullptr;
    m_search = nullptr;
    m_rows = nullptr;
    m_footer = nullptr;
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(8);
    if (m_showingGate) {
        m_gate = new ElDepositGate({QString(),
                                       text(u"تطلب إيرثلنك كلمة مرور الإيداع لعرض هذه الصفحة. لا تُحفظ في الهاتف."_s,
                                           u"Earthlink asks for the deposit password to show this page. It is not "
                                           u"saved on the phone."_s),
                                       text(u"كلمة مرور الإيداع"_s, u"Deposit password"_s), text(u"عرض"_s, u"Show"_s)},
            content);
        connect(m_gate, &ElDepositGate::answered, this, [this](const QString& typed) {
            m_password->set(typed);
            // The list's reset redraws the page, now without the gate.
            m_list->start(true);
        });
        column->addWidget(m_gate);
        column->addStretch(1);
    } else {
        FieldDecoration look = fieldDecoration(text(u"بحث"_s, u"Search"_s), Icon::search);
        look.radius = 14;
        m_search = new DecoratedTextField(look, content);
        m_search->setObjectName(u"recordsSearch"_s);
        connect(m_search->lineEdit(), &QLineEdit::textChanged, this, &ElRecordsPage::applyQuery);
        column->addWidget(m_search);
        m_rows = new QVBoxLayout;
        m_rows->setSpacing(8);
        column->addLayout(m_rows);
        m_footer = new ElListFooterView(
            text(u"لا توجد بيانات."_s, u"No data."_s), Icon(m_config.icon), [this] { m_list->retry(); }, content);
        column->addWidget(m_footer);
        column->addStretch(1);
    }
    // Taken out first because setWidget would delete the old content at once; deleteLater leaves
    // that to the event loop.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(content);
    // Needs the new content in place, since the cards take it as their parent. It brings in the
    // rows that arrived while the gate was still up and got no card.
    if (!m_showingGate)
        appendRows(0, m_list->rows().size());
    refreshChrome();
}

void ElRecordsPage::appendRows(qsizetype first, qsizetype count)
{
    if (m_showingGate || !m_rows)
        return;
    const ElRecordKeys& keys = m_config;
    const QString query = searchField() ? searchField()->text() : QString();
    for (qsizetype i = first; i < first + count && i < m_list->rows().size(); ++i) {
        // A row that has its card already is passed over: with 30 cards made by build, a call for
        // rows 0 to 29 adds nothing, and one for 30 to 59 adds 30.
        if (i < m_cards.size())
            continue;
        // Placed before it is shown or hidden: a parentless widget shown would open a window of its own.
        auto* card = new RecordView(m_list->rows()[i], keys, m_scroll->widget());
        m_rows->addWidget(card);
        card->setVisible(recordMatchesQuery(m_list->rows()[i], query));
        m_cards.append(card);
    }
    refreshChrome();
}

void ElRecordsPage::applyQuery()
{
    const QString query = searchField() ? searchField()->text() : QString();
    for (qsizetype i = 0; i < m_cards.size() && i < m_list->rows().size(); ++i)
        m_cards[i]->setVisible(recordMatchesQuery(m_list->rows()[i], query));
    refreshChrome();
}

void ElRecordsPage::refreshChrome()
{
    // The password was given, or a refusal forgot it: the gate goes or comes back.
    if (gateShown() != m_showingGate) {
        // Queued because the call may come from the gate's own signal, which build would replace.
        // The flag folds several changes before the next event loop turn into one rebuild.
        if (!m_rebuildQueued) {
            m_rebuildQueued = true;
            QMetaObject::invokeMethod(this, &ElRecordsPage::build, Qt::QueuedConnection);
        }
        return;
    }
    setTitle(titleText());
    if (m_footer)
        m_footer->showFooter(*m_list, visibleRowCount());
}

} // namespace orvex
