/*
 * Browses a help centre from categories to sections to articles, with a search on the first page.
 * The list pages share HelpPageBase, which starts its request on first show, runs it through
 * load() and puts the outcome into a HelpCenterList as waiting, failure, empty or rows. Tapping a
 * row pushes the next page with the tapped JSON object, so an article page needs no request of its
 * own. The first page loads its categories separately and keeps them, so leaving a search needs no
 * new fetch.
 */
#include "app/earthlink/ui/el_help_centre_page.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_help_centre.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_support_pieces.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/form_fields.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_openers.h"
#include "app/kit/text_labels.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Read from the palette on each call; the rows are given this function instead of a fixed colour.
QColor featuredColor()
{
    return QColor(appColors().light ? u"#F59E0B"_s : u"#FBBF24"_s);
}

QColor articleColor()
{
    return QColor(appColors().light ? u"#22C55E"_s : u"#34D399"_s);
}

// Takes over a page that has no parent. Without a navigator nothing else would own it, so it is
// deleted.
void pushHelpPage(QWidget* page)
{
    if (AppNavigator* navigator = rootNavigator())
        detach(navigator->push(page));
    else
        delete page;
}

QScrollArea* scrollingBody(QWidget* content)
{
    auto* scroll = makePlainScroll();
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

HelpCenterList::HelpCenterList(QString emptyText, RowBuilder rows, QWidget* parent)
    : QWidget(parent), m_emptyText(std::move(emptyText)), m_rows(std::move(rows)), m_column(new QVBoxLayout(this))
{
    setObjectName(u"helpList"_s);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    showWaiting();
}

// takeAt() hands over the layout item but not its widget, so both are disposed of here; spacing
// items have no widget. The widgets go through deleteLater(), which keeps them alive until control
// returns to the event loop, but they have left the layout and rows() no longer finds them.
void HelpCenterList::clear()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

void HelpCenterList::showWaiting()
{
    clear();
    m_shown = Shown::waiting;
    auto* spinner = new CircularSpinner(28, 2.6, this);
    spinner->setObjectName(u"spinner"_s);
    m_column->addSpacing(60);
    m_column->addWidget(spinner, 0, Qt::AlignHCenter);
}

void HelpCenterList::showFailure()
{
    clear();
    m_shown = Shown::failure;
    m_column->addWidget(new ElEmptyState(Icon::cloudOff,
        pickByLanguage(u"تعذّر الوصول إلى مركز مساعدة إيرثلنك."_s, u"Could not reach Earthlink's help center."_s),
        this));
}

// The row builder must be set before a non-empty list arrives, as calling an empty one throws. An
// empty list shows m_emptyText, which is read now, so setEmptyText() has to come earlier.
void HelpCenterList::showItems(const QList<JsonObject>& items)
{
    clear();
    if (items.isEmpty()) {
        m_shown = Shown::empty;
        m_column->addWidget(new ElEmptyState(Icon::searchOff, m_emptyText, this));
        return;
    }
    m_shown = Shown::items;
    for (const JsonObject& item : items) {
        QWidget* row = m_rows(item);
        row->setObjectName(u"helpRow"_s);
        m_column->addWidget(row);
    }
}

// The layout also holds spacing, the spinner or an empty state, so rows are recognised by the
// object name given in showItems().
QList<QWidget*> HelpCenterList::rows() const
{
    QList<QWidget*> out;
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget* w = m_column->itemAt(i)->widget(); w && w->objectName() == u"helpRow"_s)
            out.append(w);
    return out;
}

HelpPageBase::HelpPageBase(const QString& title, const QString& emptyText, QWidget* parent)
    : PageFrame(title, parent), m_lang(LanguageScope::current().code())
{
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(0);
    m_header = new QVBoxLayout;
    m_header->setSpacing(12);
    column->addLayout(m_header);
    // Created without a row builder; the derived pages set theirs in their constructors, before
    // the first show can start a request.
    m_list = new HelpCenterList(emptyText, {}, content);
    column->addWidget(m_list);
    column->addStretch(1);
    setBody(scrollingBody(content));
}

// Uses the language stored at construction, so a page that is already open keeps to one language.
QString HelpPageBase::text(const QString& arabic, const QString& english) const
{
    return m_lang == u"ar"_s ? arabic : english;
}

// A show event can come many times, for instance on returning to the page, and m_asked limits the
// request to the first. Calling start() in the constructor would not work, because the derived
// class does not exist yet at that point.
void HelpPageBase::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_asked)
        return;
    m_asked = true;
    start();
}

// Waits for a request and shows its outcome unless the page has gone or a newer request has taken
// over. If one search holds generation 4 and the next raises it to 5, the late answer to the first
// finds 4 != 5 and is dropped.
QCoro::Task<> HelpPageBase::load(QCoro::Task<QList<JsonObject>> pending)
{
    QPointer<HelpPageBase> guard(this);
    const int generation = ++m_generation;
    m_list->showWaiting();
    QList<JsonObject> items;
    bool failed = false;
    try {
        items = co_await pending;
    } catch (const HelpCenterUnreachable&) {
        failed = true;
    }
    // The guard is tested first, because m_generation belongs to the page and must not be read
    // once the page is destroyed.
    if (!guard || generation != m_generation)
        co_return;
    if (failed)
        m_list->showFailure();
    else
        m_list->showItems(items);
}

QWidget* HelpPageBase::articleRow(const JsonObject& article)
{
    auto* row = new ElCardRow(Icon::list, &articleColor, helpItemText(article, "title"), {});
    connect(row, &QAbstractButton::clicked, row, [article] { pushHelpPage(new HelpArticlePage(article)); });
    return row;
}

HelpCenterPage::HelpCenterPage(QWidget* parent)
    : HelpPageBase(pickByLanguage(u"الأسئلة الشائعة"_s, u"FAQ"_s),
        pickByLanguage(u"لا توجد أقسام."_s, u"No categories."_s), parent)
{
    setObjectName(u"helpCenterPage"_s);
    m_search = new DecoratedTextField(
        fieldDecoration(text(u"ابحث في مركز مساعدة إيرثلنك"_s, u"Search Earthlink's help center"_s), Icon::search));
    m_search->setObjectName(u"helpSearch"_s);
    m_search->lineEdit()->setObjectName(u"helpSearchEdit"_s);
    header()->addWidget(m_search);
    header()->addSpacing(12);
    connect(m_search->lineEdit(), &QLineEdit::returnPressed, this, &HelpCenterPage::submitSearch);
    // Clearing the field brings the categories back; typing alone does not search.
    connect(m_search->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (m_searching && typed.trimmed().isEmpty()) {
            m_searching = false;
            showCategories();
        }
    });
    // One builder serves both kinds of list, so m_searching must already match the items when they
    // are shown: articles during a search, categories otherwise.
    list()->setRowBuilder([this](const JsonObject& item) -> QWidget* {
        if (m_searching)
            return articleRow(item);
        const bool featured = helpItemId(item) == kFeaturedHelpCategory;
        auto* row = new ElCardRow(featured ? Icon::star : Icon::category,
            featured ? std::function<QColor()>(&featuredColor) : std::function<QColor()>(&alertColor),
            helpItemText(item, "name"), htmlToPlainText(helpItemText(item, "description")));
        connect(row, &QAbstractButton::clicked, row, [item] { pushHelpPage(new HelpSectionsPage(item)); });
        return row;
    });
}

void HelpCenterPage::start()
{
    detach(loadCategories());
}

// Keeps the result in the page instead of using load(), so an answer that arrives during a search
// is stored without replacing the results on screen. The guard is checked after the wait on both
// paths, since the page may have been closed and the lines below touch its members.
QCoro::Task<> HelpCenterPage::loadCategories()
{
    QPointer<HelpCenterPage> guard(this);
    auto pending = fetchHelpCategories(language());
    try {
        QList<JsonObject> categories = co_await pending;
        if (!guard)
            co_return;
        m_categories = std::move(categories);
    } catch (const HelpCenterUnreachable&) {
        if (!guard)
            co_return;
        m_categoriesFailed = true;
    }
    if (!m_searching)
        showCategories();
}

// Draws what is known so far: the failure, the stored categories, or the spinner while neither has
// arrived. This lets a cleared search come back here at any stage of the first load.
void HelpCenterPage::showCategories()
{
    dropPending();
    list()->setEmptyText(text(u"لا توجد أقسام."_s, u"No categories."_s));
    if (m_categoriesFailed)
        list()->showFailure();
    else if (m_categories)
        list()->showItems(*m_categories);
    else
        list()->showWaiting();
}

void HelpCenterPage::submitSearch()
{
    // Trimming makes a field of spaces count as empty: during a search that brings the categories
    // back, otherwise it does nothing.
    const QString typed = m_search->text().trimmed();
    if (typed.isEmpty()) {
        if (m_searching) {
            m_searching = false;
            showCategories();
        }
        return;
    }
    // Set before the request starts, because both the row builder and loadCategories() look at it
    // when answers arrive.
    m_searching = true;
    list()->setEmptyText(text(u"لا توجد نتائج."_s, u"No results."_s));
    detach(load(searchHelpArticles(language(), typed)));
}

// The base class is initialised before the members, so the title is read from the category before
// it is moved into m_category.
HelpSectionsPage::HelpSectionsPage(JsonObject category, QWidget* parent)
    : HelpPageBase(helpItemText(category, "name"), pickByLanguage(u"لا توجد أقسام."_s, u"No sections."_s), parent),
      m_category(std::move(category))
{
    setObjectName(u"helpSectionsPage"_s);
    list()->setRowBuilder([](const JsonObject& item) -> QWidget* {
        auto* row = new ElCardRow(Icon::formatListBulleted, &alertColor, helpItemText(item, "name").trimmed(),
            htmlToPlainText(helpItemText(item, "description")));
        connect(row, &QAbstractButton::clicked, row, [item] { pushHelpPage(new HelpSectionArticlesPage(item)); });
        return row;
    });
}

void HelpSectionsPage::start()
{
    detach(load(fetchHelpSections(language(), helpItemId(m_category))));
}

HelpSectionArticlesPage::HelpSectionArticlesPage(JsonObject section, QWidget* parent)
    : HelpPageBase(
        helpItemText(section, "name").trimmed(), pickByLanguage(u"لا توجد مقالات."_s, u"No articles."_s), parent),
      m_section(std::move(section))
{
    setObjectName(u"helpArticlesPage"_s);
    list()->setRowBuilder([this](const JsonObject& item) { return articleRow(item); });
}

void HelpSectionArticlesPage::start()
{
    detach(load(fetchHelpArticles(language(), helpItemId(m_section))));
}

HelpArticlePage::HelpArticlePage(JsonObject article, QWidget* parent)
    : PageFrame(pickByLanguage(u"مقال"_s, u"Article"_s), parent)
{
    setObjectName(u"helpArticlePage"_s);
    setLayoutDirection(textDirectionOf(LanguageScope::current().code()));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    const AppColors& c = appColors();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 10, 18, 28);
    column->setSpacing(14);
    QLabel* title = alignToLanguageStart(wrappedTextLabel(helpItemText(article, "title"), 20, 900, c.text, content));
    title->setObjectName(u"articleTitle"_s);
    column->addWidget(title);
    // The body arrives as HTML and is reduced to plain text; the button below opens the full
    // article when the object has an address for it.
    QLabel* body = alignToLanguageStart(
        wrappedTextLabel(htmlToPlainText(helpItemText(article, "body")), 14.5, 500, c.text, content));
    body->setObjectName(u"articleBody"_s);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(body);
    const QString address = helpItemText(article, "html_url").trimmed();
    // An article without an address gets no button.
    if (!address.isEmpty()) {
        auto* open = new ElOutlineButton(
            pickByLanguage(u"فتح المقال كاملاً بالصور"_s, u"Open the full article with images"_s),
            [] { return appColors().accent; }, Icon::openInNew, content);
        open->setObjectName(u"openArticle"_s);
        QPointer<QWidget> guard(this);
        connect(open, &QAbstractButton::clicked, this, [guard, address] { detach(openExternalPage(guard, address)); });
        column->addWidget(open, 0, Qt::AlignHCenter);
        m_open = open;
    }
    column->addStretch(1);
    setBody(scrollingBody(content));
}

} // namespace orvex
