/*
 * Parses the company directory, finds and filters companies, and keeps the directory and the last
 * sign-in as texts in the ElSessionHost. parseSas4Companies reads both the backend's reply and the
 * stored copy, so the two follow the same rules. fetchSas4Directory writes the text that
 * loadSas4Directory later reads. The remembered sign-in is spread over four texts that count only
 * as a complete set.
 */
#include "app/sas4/s4_directory.h"

#include "app/base/json_read.h"
#include "app/earthlink/el_session.h"
#include "app/net/api_request.h"
#include "app/net/backend_client.h"

#include <QUrl>

namespace orvex {

namespace {

// An address that does not parse is compared as its whole lowercased text, so two equal unparsable
// ones still match. One that parses but has no host gives an empty string.
QString urlHost(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return url.toLower();
    return parsed.host().toLower();
}

} // namespace

Sas4Company Sas4Company::fromJson(const JsonObject& json)
{
    return {textOf(member(json, "code")), textOf(member(json, "name")), textOf(member(json, "url"))};
}

JsonObject Sas4Company::toJson() const
{
    JsonObject o;
    o["code"] = jsonString(code);
    o["name"] = jsonString(name);
    o["url"] = jsonString(url);
    return o;
}

QList<Sas4Company> parseSas4Companies(const JsonValue& value)
{
    // A bare list is used as it is; for an object the pointer moves to its "companies" member.
    // Anything that turns out not to be an array gives an empty list.
    const JsonValue* list = &value;
    if (value.is_object()) {
        list = member(value.get_object(), "companies");
        if (!list)
            return {};
    }
    QList<Sas4Company> out;
    if (!list->is_array())
        return out;
    for (const JsonValue& entry : list->get_array()) {
        if (!entry.is_object())
            continue;
        Sas4Company c = Sas4Company::fromJson(entry.get_object());
        if (!c.url.isEmpty() && !c.name.isEmpty())
            out.append(std::move(c));
    }
    return out;
}

QList<Sas4Company> builtInSas4Companies()
{
    // Providers' panels are deployment data: the backend's directory brings them.
    return {};
}

QString companyHostLabel(const Sas4Company& company)
{
    const QUrl parsed(company.url, QUrl::StrictMode);
    return parsed.isValid() ? parsed.host() : company.url;
}

std::optional<Sas4Company> findCompanyByHost(const QList<Sas4Company>& companies, const QString& address)
{
    const QString host = urlHost(address);
    // An empty host has to stop here, or it would match a company whose own url yields no host.
    if (host.isEmpty())
        return std::nullopt;
    for (const Sas4Company& c : companies)
        if (urlHost(c.url) == host)
            return c;
    return std::nullopt;
}

std::optional<Sas4Company> companyForTypedAddress(const QList<Sas4Company>& companies, const QString& typed)
{
    QString address = typed.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    // Without a scheme QUrl takes a bare host name for a path and reports no host, so no company
    // would be found. Which scheme is added does not matter, as only hosts are compared.
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("https://"));
    return findCompanyByHost(companies, address);
}

QList<Sas4Company> filterSas4Companies(const QList<Sas4Company>& companies, const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return companies;
    QList<Sas4Company> out;
    for (const Sas4Company& c : companies)
        if (c.name.toLower().contains(q) || companyHostLabel(c).toLower().contains(q) || c.code.toLower().contains(q))
            out.append(c);
    return out;
}

QList<Sas4Company> loadSas4Directory(const ElSessionHost& host)
{
    if (const std::optional<QString> stored = host.storedText(s4keys::directory)) {
        const QByteArray bytes = stored->toUtf8();
        if (const std::optional<JsonValue> value = parseJson(bytes)) {
            QList<Sas4Company> list = parseSas4Companies(*value);
            // A stored text that does not parse or holds no usable company falls through to the
            // built-in list. That list is empty, so callers must be ready for an empty directory.
            if (!list.isEmpty())
                return list;
        }
    }
    return builtInSas4Companies();
}

// Both pointers are taken by value, so the coroutine keeps the client and the host alive while it
// waits for the reply.
QCoro::Task<std::optional<QList<Sas4Company>>> fetchSas4Directory(
    std::shared_ptr<BackendClient> client, std::shared_ptr<ElSessionHost> host)
{
    if (!client)
        co_return std::nullopt;
    ApiRequest request = ApiRequest::get(QStringLiteral("sas4_directory.json"));
    auto sending = client->send(std::move(request));
    const HttpResult result = co_await sending;
    const auto* response = std::get_if<HttpResponse>(&result);
    if (!response || response->status != 200)
        co_return std::nullopt;
    const std::optional<JsonValue> value = parseJson(response->body);
    if (!value)
        co_return std::nullopt;
    QList<Sas4Company> list = parseSas4Companies(*value);
    // Returning before the store keeps an earlier good copy from being replaced by a reply without
    // usable companies.
    if (list.isEmpty())
        co_return std::nullopt;
    // The stored rows are rebuilt from the parsed companies, so dropped entries and extra members
    // of the reply are not kept. Without a host the list is still returned, just not stored.
    JsonArray rows;
    for (const Sas4Company& c : list)
        rows.push_back(c.toJson());
    JsonObject stored;
    stored["companies"] = std::move(rows);
    if (host)
        host->storeText(s4keys::directory, writeJsonText(stored));
    co_return list;
}

std::optional<RememberedSas4Login> readRememberedSas4Login(const ElSessionHost& host)
{
    // The values follow the field order of RememberedSas4Login: owner, url, password, username.
    // All four are QString, so a swapped pair would still compile.
    RememberedSas4Login login{host.storedText(s4keys::rememberOwner).value_or(QString()),
        host.storedText(s4keys::rememberUrl).value_or(QString()),
        host.storedText(s4keys::rememberPass).value_or(QString()),
        host.storedText(s4keys::rememberUser).value_or(QString())};
    if (login.url.isEmpty() || login.username.isEmpty() || login.password.isEmpty() || login.owner.isEmpty())
        return std::nullopt;
    return login;
}

std::optional<std::pair<QString, QString>> readRememberedSas4Address(const ElSessionHost& host, const QString& userId)
{
    const std::optional<RememberedSas4Login> login = readRememberedSas4Login(host);
    // The sign-in is offered only when its owner equals the given user id, and the password is
    // left out of the answer.
    if (!login || userId.isEmpty() || login->owner != userId)
        return std::nullopt;
    return std::pair{login->url, login->username};
}

void rememberSas4Login(
    ElSessionHost& host, const QString& address, const QString& username, const QString& password, const QString& owner)
{
    // An unknown owner also removes the sign-in remembered before, not just the new one.
    if (owner.isEmpty()) {
        forgetRememberedSas4Login(host);
        return;
    }
    // Address and username are trimmed, but the password is kept exactly as given, since spaces
    // can be part of it.
    host.storeText(s4keys::rememberUrl, address.trimmed());
    host.storeText(s4keys::rememberUser, username.trimmed());
    host.storeText(s4keys::rememberPass, password);
    host.storeText(s4keys::rememberOwner, owner);
}

void forgetRememberedSas4Login(ElSessionHost& host)
{
    for (const QString& key : {s4keys::rememberUrl, s4keys::rememberUser, s4keys::rememberPass, s4keys::rememberOwner})
        host.removeText(key);
}

} // namespace orvex
