/*
 * Reads the help centre's lists with one GET each. The fetch functions for categories, sections,
 * articles and search build a path and name the list to expect; fetchHelpCenterList sends the
 * request, turns failures into HelpCenterUnreachable and leaves the picking of objects to
 * helpCenterItems. Only the categories are reordered afterwards. Nothing is kept between calls,
 * and the exceptions pass through to the caller.
 */
#include "app/earthlink/el_help_centre.h"

#include "app/base/deployment.h"
#include "app/base/json_read.h"
#include "app/net/backend_client.h"
#include "app/net/http_transport.h"

using namespace Qt::StringLiterals;

namespace orvex {

QString helpCenterLocale(const QString& language)
{
    return language == u"ar"_s ? u"ar"_s : u"en-us"_s;
}

QString helpCenterBaseUrl()
{
    QString host = deploymentSettings().helpCentreUrl.trimmed();
    if (host.isEmpty())
        return {};
    // The API path is appended as it is, so without this slash it would run into the end of the
    // configured address.
    if (!host.endsWith(u'/'))
        host += u'/';
    return host + u"api/v2/help_center/"_s;
}

QString helpCategoriesPath(const QString& locale)
{
    return locale + u"/categories.json"_s;
}

QString helpSectionsPath(const QString& locale, qint64 categoryId)
{
    return locale + u"/categories/"_s + QString::number(categoryId) + u"/sections.json"_s;
}

QString helpArticlesPath(const QString& locale, qint64 sectionId)
{
    return locale + u"/sections/"_s + QString::number(sectionId) + u"/articles.json"_s;
}

QString helpItemText(const JsonObject& item, std::string_view key)
{
    return textOf(member(item, key));
}

qint64 helpItemId(const JsonObject& item)
{
    return intFromWholeOrText(member(item, "id"));
}

QList<JsonObject> helpCenterItems(const JsonValue& answer, const QString& listKey)
{
    QList<JsonObject> items;
    if (!answer.is_object())
        return items;
    // member gets a view into these bytes, so they have to outlive the lookup.
    const QByteArray key = listKey.toUtf8();
    const JsonValue* list = member(answer.get_object(), std::string_view(key.constData(), size_t(key.size())));
    if (!list)
        return items;
    // A missing list reads as no items, but a key that holds something other than a list means an
    // answer of the wrong shape and is an error.
    if (!list->is_array())
        throw HelpCenterUnreachable(u"\""_s + listKey + u"\" is not a list"_s);
    for (const JsonValue& entry : list->get_array())
        if (entry.is_object())
            items.append(entry.get_object());
    return items;
}

QList<JsonObject> featuredCategoryFirst(QList<JsonObject> categories)
{
    for (qsizetype i = 0; i < categories.size(); ++i) {
        // Only the first match is moved, and the loop ends there because the list has just changed
        // under its index: A, B, F, C becomes F, A, B, C. Without a match the order stays as it
        // was.
        if (helpItemId(categories[i]) == kFeaturedHelpCategory) {
            JsonObject featured = categories.takeAt(i);
            categories.prepend(std::move(featured));
            break;
        }
    }
    return categories;
}

QCoro::Task<QList<JsonObject>> fetchHelpCenterList(
    QString path, QString listKey, QList<std::pair<QString, QString>> extraQuery)
{
    const QString base = helpCenterBaseUrl();
    // Checked before anything is sent; a deployment without an address fails with the same
    // exception as a broken connection, so callers handle one type.
    if (base.isEmpty())
        throw HelpCenterUnreachable(u"no help centre address"_s);
    HttpExchange x;
    x.baseUrl = base;
    x.connectTimeout = std::chrono::seconds(15);
    x.sendTimeout = std::chrono::milliseconds(0);
    x.receiveTimeout = std::chrono::seconds(30);
    x.totalTimeout = std::chrono::seconds(60);
    x.defaultHeaders = {{"Accept", "application/json"}};
    x.logTag = "help-centre";
    ApiRequest request = ApiRequest::get(path);
    request.query.append({u"per_page"_s, u"100"_s});
    // The extra pairs are added behind per_page and do not replace it, so a caller should not pass
    // a per_page of its own.
    request.query.append(extraQuery);
    request.extras.retry = false;
    auto sending = sendHttp(sharedHttpClient(), std::move(x), std::move(request));
    const HttpResult result = co_await sending;
    const auto* response = std::get_if<HttpResponse>(&result);
    // A result that holds no response holds a TransportError, whose message becomes the
    // exception's detail.
    if (!response)
        throw HelpCenterUnreachable(std::get<TransportError>(result).message);
    if (response->status < 200 || response->status >= 300)
        throw HelpCenterUnreachable(u"HTTP "_s + QString::number(response->status));
    // A success status without readable JSON counts as an empty list, which the caller cannot tell
    // from a list without entries.
    if (!response->json)
        co_return QList<JsonObject>();
    co_return helpCenterItems(*response->json, listKey);
}

QCoro::Task<QList<JsonObject>> fetchHelpCategories(QString language)
{
    auto fetching = fetchHelpCenterList(helpCategoriesPath(helpCenterLocale(language)), u"categories"_s);
    QList<JsonObject> categories = co_await fetching;
    co_return featuredCategoryFirst(std::move(categories));
}

QCoro::Task<QList<JsonObject>> fetchHelpSections(QString language, qint64 categoryId)
{
    auto fetching = fetchHelpCenterList(helpSectionsPath(helpCenterLocale(language), categoryId), u"sections"_s);
    co_return co_await fetching;
}

QCoro::Task<QList<JsonObject>> fetchHelpArticles(QString language, qint64 sectionId)
{
    auto fetching = fetchHelpCenterList(helpArticlesPath(helpCenterLocale(language), sectionId), u"articles"_s);
    co_return co_await fetching;
}

QCoro::Task<QList<JsonObject>> searchHelpArticles(QString language, QString text)
{
    const QString locale = helpCenterLocale(language);
    // The search path has no locale segment, unlike the other three, so the locale goes along as a
    // query pair.
    auto fetching = fetchHelpCenterList(
        QString(kHelpSearchPath), u"results"_s, {{u"query"_s, text.trimmed()}, {u"locale"_s, locale}});
    co_return co_await fetching;
}

} // namespace orvex
