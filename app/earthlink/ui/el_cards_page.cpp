/*
 * Shows prepaid cards as rows built from JSON records and leaves the loading to an ElPagedList.
 * The first show, a pull and scrolling near the end drive that list; its changed signal, the
 * search text and the status filter lead to render(), which rebuilds title, chips and rows.
 * Searching and filtering therefore work on the rows already loaded. Rows and chips are deleted
 * and made again on each render, so no pointer to one may be kept.
 */
#include "app/earthlink/ui/el_cards_page.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_cards.h"
#include "app/earthlink/el_record_format.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/ui/el_business_widgets.h"
#include "app/earthlink/ui/el_paged_list_view.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/icon_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// An empty page wrapped in a task, so that the fetch function returns the same type with and
// without a session.
QCoro::Task<ElListPage> noCards()
{
    co_return ElListPage{};
}

QScrollArea* cardsScrollArea()
{
    auto* scroll = makePlainScroll();
    return scroll;
}

// Builds the row of one card. Status, type and cost are left out when their text is empty, whereas
// the account chip is added regardless, and the line with user and date of use appears for a used
// card alone.
QWidget* cardRow(const JsonObject& row, QWidget* parent)
{
    const AppColors& c = appColors();
    const bool used = cardIsUsed(row);
    // Captures the flag by value because the chip keeps this function and calls it after cardRow()
    // has returned. The icon below takes just the colour of the moment.
    const auto tone = [used] { return used ? appColors().secondaryText : elGoodGreen(); };
    auto* card = new ElPressableCard({}, parent);
    card->setObjectName(u"cardRow"_s);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    auto* icon = new IconLabel(Icon::creditCard, 20, card);
    icon->setColor(tone());
    first->addWidget(icon);
    QLabel* serial = plainTextLabel(isolateNonArabic(cardText(row, "serialNumber")), 15, 900, c.text, card);
    serial->setObjectName(u"cardSerial"_s);
    alignToLanguageStart(serial);
    first->addWidget(serial, 1);
    if (const QString status = cardText(row, "status"); !status.isEmpty())
        first->addWidget(new ElTintChip(status, tone, card));
    card->contentLayout()->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    second->addWidget(new ElTintChip(
        cardText(row, "accountName"), [] { return appColors().accent; }, card));
    if (const QString type = cardText(row, "cardType"); !type.isEmpty())
        second->addWidget(new ElTintChip(
            type, [] { return appColors().secondaryText; }, card));
    second->addStretch(1);
    if (const QString cost = cardText(row, "onlineCost"); !cost.isEmpty())
        second->addWidget(plainTextLabel(isolateNonArabic(cost), 13, 800, elWarningAmber(), card));
    card->contentLayout()->addLayout(second);

    if (used) {
        // User and date are joined before they are isolated, so they stay together as one run in
        // an Arabic layout.
        QLabel* use
            = plainTextLabel(isolateNonArabic(cardText(row, "userId") + u"  ·  "_s + cardText(row, "dateOfUse")), 11.5,
                500, c.secondaryText, card);
        use->setObjectName(u"cardUse"_s);
        alignToLanguageStart(use);
        card->contentLayout()->addWidget(use);
    }
    return card;
}

} // namespace

// The list is made first, as the pull, near-end and change hooks all need it. render() comes last
// because it uses the search field, the chip row, the row list, the footer and the scroll area.
PrepaidCardsPage::PrepaidCardsPage(ElSalesHooks hooks, std::function<void()> openPrices, QWidget* parent)
    : PageFrame(QString(), parent), m_hooks(std::move(hooks)), m_lang(languageCodeOf())
{
    setObjectName(u"elPrepaidCardsPage"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    // Looked up once and held weakly. If there is no session, or it is destroyed later, a fetch
    // answers with an empty page instead of reaching through a dead pointer.
    QPointer<EarthlinkSession> session = m_hooks.session ? m_hooks.session() : nullptr;
    m_list = new ElPagedList(
        [session](qint64 start) { return session ? fetchPrepaidCards(session->client(), start) : noCards(); },
        {kElCardPageRows, 300}, this);
    if (openPrices) {
        auto* prices = new IconButton(Icon::priceCheck, 22, this);
        prices->setObjectName(u"cardPricesButton"_s);
        prices->setToolTip(text(u"أسعار البطاقات"_s, u"Card prices"_s));
        prices->setColor(appColors().amber);
        connect(prices, &QAbstractButton::clicked, this, std::move(openPrices));
        appBar()->setActions({prices});
    }

    m_scroll = cardsScrollArea();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);

    FieldDecoration look = fieldDecoration(
        text(u"بحث بالرقم التسلسلي أو اليوزر أو الباقة"_s, u"Search serial, user or plan"_s), Icon::search);
    look.radius = 14;
    m_search = new DecoratedTextField(look, content);
    m_search->setObjectName(u"cardSearch"_s);
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, &PrepaidCardsPage::render);
    column->addWidget(m_search);
    m_chips = new QWidget(content);
    m_chipRow = new QHBoxLayout(m_chips);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(6);
    column->addWidget(m_chips);
    m_rows = new QWidget(content);
    m_rowList = new QVBoxLayout(m_rows);
    m_rowList->setContentsMargins(0, 0, 0, 0);
    m_rowList->setSpacing(8);
    column->addWidget(m_rows);
    m_footer = new ElListFooterView(text(u"لا توجد بطاقات."_s, u"No cards."_s), Icon::creditCard, {}, content);
    column->addWidget(m_footer);
    column->addStretch(1);
    m_scroll->setWidget(content);
    setBody(m_scroll);

    installPullToRefresh(m_scroll, [this] { m_list->start(true); });
    watchNearEnd(m_scroll, m_list);
    connect(m_list, &ElPagedList::changed, this, &PrepaidCardsPage::render);
    render();
}

QString PrepaidCardsPage::text(const QString& arabic, const QString& english) const
{
    return m_lang == u"ar"_s ? arabic : english;
}

// Loading waits for the first show, so merely building the page starts no fetch. Later shows keep
// the rows that are there; a pull reloads them.
void PrepaidCardsPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_loadAsked)
        return;
    // Set before start(), so a further show event cannot ask for the first page again.
    m_loadAsked = true;
    m_list->start();
}

// An empty status stands for "All" and is what that chip passes.
void PrepaidCardsPage::setStatusFilter(const QString& status)
{
    m_status = status;
    render();
}

void PrepaidCardsPage::render()
{
    const QString title = text(u"البطاقات المدفوعة مسبقاً"_s, u"Prepaid cards"_s);
    // The number is the list's total, not the count of rows left by the filter: a total of 240
    // gives "Prepaid cards (240)" even when three rows match. Without a known total the brackets
    // are left out.
    setTitle(m_list->total() ? title + u" ("_s + QString::number(*m_list->total()) + u")"_s : title);

    // takeAt() hands over the layout item but leaves the widget with its parent, so both are
    // deleted here. The trailing stretch has no widget, and deleting a null pointer does nothing.
    while (QLayoutItem* item = m_chipRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Taken from all loaded rows and not from the filtered ones, otherwise choosing a status would
    // remove the chips of the others. New chips can appear as further pages arrive.
    const QStringList statuses = cardStatuses(m_list->rows());
    // A single status leaves nothing to choose between. Two of them make three chips, because the
    // empty value put in front becomes "All".
    m_chips->setVisible(statuses.size() >= 2);
    if (statuses.size() >= 2) {
        QStringList values = statuses;
        values.prepend(QString());
        for (const QString& value : values) {
            // m_status starts out empty and so matches the value put in front, which highlights
            // "All" at first.
            const bool chosen = value == m_status;
            auto* chip = new ElTintChip(
                value.isEmpty() ? text(u"الكل"_s, u"All"_s) : value,
                [chosen] { return chosen ? appColors().accent : appColors().secondaryText; }, m_chips);
            chip->setObjectName(chosen ? u"statusChipChosen"_s : u"statusChip"_s);
            chip->setTapAction([this, value] { setStatusFilter(value); });
            m_chipRow->addWidget(chip);
        }
        m_chipRow->addStretch(1);
    }

    // Read before the rows are deleted, since the content shrinks then and the bar's value may
    // drop with it; it is put back at the end.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    while (QLayoutItem* item = m_rowList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The filter runs over the whole list each time, so rows of a page that has just arrived obey
    // the current status and search too.
    const QList<JsonObject> visible = visibleCards(m_list->rows(), m_status, m_search->text());
    for (const JsonObject& row : visible)
        m_rowList->addWidget(cardRow(row, m_rows));
    m_shown = int(visible.size());
    // The footer gets the list as well as the visible count, as the two differ while a filter is
    // on.
    m_footer->showFooter(*m_list, visible.size());
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

} // namespace orvex
