#pragma once

// EarthLink's help centre ("FAQ"): the categories with a search over every article, the sections of
// a category, the articles of a section and one article as plain text with a link to the full page.
// Each page asks for its list when it is first shown and drops what arrives after it has gone.

#include "app/base/json.h"
#include "app/kit/page_frames.h"

#include <QCoro/QCoroTask>

#include <functional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class DecoratedTextField;

// A pending list: a progress ring while it waits, then the rows, the empty text or the failure.
class HelpCenterList final : public QWidget
{
    Q_OBJECT
public:
    using RowBuilder = std::function<QWidget*(const JsonObject& item)>;

    HelpCenterList(QString emptyText, RowBuilder rows, QWidget* parent = nullptr);

    void showWaiting();
    void showItems(const QList<JsonObject>& items);
    void showFailure();
    void setEmptyText(const QString& text) { m_emptyText = text; }
    void setRowBuilder(RowBuilder rows) { m_rows = std::move(rows); }

    enum class Shown { waiting, items, empty, failure };
    Shown shown() const { return m_shown; }
    // The rows now shown (tests).
    QList<QWidget*> rows() const;

private:
    void clear();

    QString m_emptyText;
    RowBuilder m_rows;
    QVBoxLayout* m_column;
    Shown m_shown = Shown::waiting;
};

// The base of the four pages: a scrolling body with an optional header over a HelpCenterList.
class HelpPageBase : public PageFrame
{
    Q_OBJECT
public:
    HelpCenterList* list() const { return m_list; }
    QString language() const { return m_lang; }

protected:
    HelpPageBase(const QString& title, const QString& emptyText, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    // Asks for the page's list; run once, when the page is first shown.
    virtual void start() = 0;
    // Runs `pending` into the list, unless the page is gone or a newer load started meanwhile.
    QCoro::Task<> load(QCoro::Task<QList<JsonObject>> pending);
    // What a running load brings is dropped.
    void dropPending() { ++m_generation; }
    QVBoxLayout* header() const { return m_header; }
    QString text(const QString& arabic, const QString& english) const;
    QWidget* articleRow(const JsonObject& article);

private:
    QString m_lang;
    QVBoxLayout* m_header;
    HelpCenterList* m_list;
    int m_generation = 0;
    bool m_asked = false;
};

class HelpCenterPage final : public HelpPageBase
{
    Q_OBJECT
public:
    explicit HelpCenterPage(QWidget* parent = nullptr);

    DecoratedTextField* searchField() const { return m_search; }
    bool searching() const { return m_searching; }
    // What the field's search key does: a trimmed text searches, a blank one drops the search.
    void submitSearch();

protected:
    void start() override;

private:
    QCoro::Task<> loadCategories();
    void showCategories();

    DecoratedTextField* m_search;
    bool m_searching = false;
    std::optional<QList<JsonObject>> m_categories;
    bool m_categoriesFailed = false;
};

class HelpSectionsPage final : public HelpPageBase
{
    Q_OBJECT
public:
    explicit HelpSectionsPage(JsonObject category, QWidget* parent = nullptr);

protected:
    void start() override;

private:
    JsonObject m_category;
};

class HelpSectionArticlesPage final : public HelpPageBase
{
    Q_OBJECT
public:
    explicit HelpSectionArticlesPage(JsonObject section, QWidget* parent = nullptr);

protected:
    void start() override;

private:
    JsonObject m_section;
};

// One article: its title, its body as plain selectable text and, with an address, the button that
// opens the full article in the browser.
class HelpArticlePage final : public PageFrame
{
    Q_OBJECT
public:
    explicit HelpArticlePage(JsonObject article, QWidget* parent = nullptr);
    QWidget* openButton() const { return m_open; }

private:
    QWidget* m_open = nullptr;
};

} // namespace orvex
