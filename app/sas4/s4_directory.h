#pragma once

// The SAS4 panels of the companies the maker knows, so a reseller picks his company instead of
// typing an address: the built-in list, the copy the backend served last, and the rule that finds
// the company of a typed address. Also the remembered sign-in of the last successful SAS4 sign-in,
// kept among the secrets and offered only to the Orvex user who signed in.

#include "app/base/json.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class BackendClient;
class ElSessionHost;

struct Sas4Company
{
    QString code;
    QString name;
    // With its scheme, as typed.
    QString url;

    static Sas4Company fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const Sas4Company&) const = default;
};

namespace s4keys {
inline const QString directory = QStringLiteral("s4_directory_v1");
inline const QString rememberUrl = QStringLiteral("s4_remember_url_v1");
inline const QString rememberUser = QStringLiteral("s4_remember_user_v1");
inline const QString rememberPass = QStringLiteral("s4_remember_pass_v1");
inline const QString rememberOwner = QStringLiteral("s4_remember_owner_v1");
} // namespace s4keys

// An object with "companies" or a bare list; entries without a name or a url are dropped.
QList<Sas4Company> parseSas4Companies(const JsonValue& value);
// The built-in list: the backend's directory names the panels.
QList<Sas4Company> builtInSas4Companies();
// The url's host; the url itself when it cannot be parsed.
QString companyHostLabel(const Sas4Company& company);
// The first company whose url has the address's host (any case; schemes, ports, paths ignored).
std::optional<Sas4Company> findCompanyByHost(const QList<Sas4Company>& companies, const QString& address);
// The company of an address typed with or without its scheme; none for an empty one.
std::optional<Sas4Company> companyForTypedAddress(const QList<Sas4Company>& companies, const QString& typed);
// The picker's filter: name, host or code containing the trimmed query, any case, in order.
QList<Sas4Company> filterSas4Companies(const QList<Sas4Company>& companies, const QString& query);

// The stored copy when it decodes to a non-empty list, else the built-in list.
QList<Sas4Company> loadSas4Directory(const ElSessionHost& host);
// "sas4_directory.json" of the backend; a usable list replaces the stored copy. None on any failure.
QCoro::Task<std::optional<QList<Sas4Company>>> fetchSas4Directory(
    std::shared_ptr<BackendClient> client, std::shared_ptr<ElSessionHost> host);

struct RememberedSas4Login
{
    QString owner;
    QString url;
    QString password;
    QString username;
};

// None when an item is missing or empty (the owner included: a sign-in without its owner would
// serve whoever signs in on this device).
std::optional<RememberedSas4Login> readRememberedSas4Login(const ElSessionHost& host);
// (address, username) for the sign-in form of that Orvex user.
std::optional<std::pair<QString, QString>> readRememberedSas4Address(const ElSessionHost& host, const QString& userId);
// Nothing is kept while the owner is unknown.
void rememberSas4Login(ElSessionHost& host, const QString& address, const QString& username, const QString& password,
    const QString& owner);
void forgetRememberedSas4Login(ElSessionHost& host);

} // namespace orvex
