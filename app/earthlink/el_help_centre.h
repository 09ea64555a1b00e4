#pragma once

// EarthLink's public help centre: categories, sections, articles and a search, read as JSON without
// any sign-in, straight from the application (no bearer token, no backend, no proxy or relay).

#include "app/base/json.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <string>
#include <utility>

namespace orvex {

// Any failure to read a list: no network, a time-out, an error status, an answer of the wrong shape.
class HelpCenterUnreachable : public std::exception
{
public:
    explicit HelpCenterUnreachable(QString detail) : detail(std::move(detail)), m_what(this->detail.toStdString()) { }
    const char* what() const noexcept override { return m_what.c_str(); }
    QString detail;

private:
    std::string m_what;
};

// The category that EarthLink features: always shown first.
inline constexpr qint64 kFeaturedHelpCategory = 360002237219;

// "ar" for Arabic, else "en-us".
QString helpCenterLocale(const QString& language);
// The base of every request: the deployment's help centre with "api/v2/help_center/"; empty when
// the deployment names none.
QString helpCenterBaseUrl();

QString helpCategoriesPath(const QString& locale);
QString helpSectionsPath(const QString& locale, qint64 categoryId);
QString helpArticlesPath(const QString& locale, qint64 sectionId);
inline constexpr QLatin1StringView kHelpSearchPath("articles/search.json");

// A text of an item: absent or null reads as empty, any other value as its text form.
QString helpItemText(const JsonObject& item, std::string_view key);
qint64 helpItemId(const JsonObject& item);

// The objects under `listKey` of the answer, in order (other entries skipped; an answer that is no
// object or lacks the key gives none). One page of at most 100 ("per_page" is always sent).
// Throws HelpCenterUnreachable.
QCoro::Task<QList<JsonObject>> fetchHelpCenterList(
    QString path, QString listKey, QList<std::pair<QString, QString>> extraQuery = {});
// The same for an answer already read (what the fetch does with its body).
QList<JsonObject> helpCenterItems(const JsonValue& answer, const QString& listKey);

// The featured category first, the others in the answer's order.
QList<JsonObject> featuredCategoryFirst(QList<JsonObject> categories);

QCoro::Task<QList<JsonObject>> fetchHelpCategories(QString language);
QCoro::Task<QList<JsonObject>> fetchHelpSections(QString language, qint64 categoryId);
QCoro::Task<QList<JsonObject>> fetchHelpArticles(QString language, qint64 sectionId);
// The search text as it is trimmed; the caller drops a blank one.
QCoro::Task<QList<JsonObject>> searchHelpArticles(QString language, QString text);

} // namespace orvex
