#pragma once

#include "sample_backend/json_text.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace orvex::sample {

class World;
struct Subscriber;

// One subscriber's CPE radio as the sample world imagines it. The backend of the real system
// reads the radios; the sample one answers from these records.
struct NanoRadio
{
    QString ip;
    // "online", "offline", "auth_error", "unsupported", "unreachable" (nothing answers).
    QString state = QStringLiteral("online");
    QString brand = QStringLiteral("airos"); // "airos", "tplink", "mikrotik"
    double signal = -60;
    double noiseFloor = -95;
    std::optional<double> ccq = 92;
    std::optional<double> capacity;
    double tx = 130;
    double rx = 117;
    int ether = 100; // 0: nothing plugged in
    QString duplex = QStringLiteral("full");
    QString mac;
    QString model;
    QString firmware;
    QString ssid;
    QString apName;
    int latency = 3;
    int age = 60; // seconds since the last read
    // What a radio that cannot be read now last gave; none when it never answered.
    bool hasLastOk = false;
};

// A subscriber's own setup.
struct NanoSubscriberSetup
{
    QString placement = QStringLiteral("nano"); // "nano" or "router"
    QString nanoIp;
    QString brand = QStringLiteral("auto");
    bool ownLogin = false;
    QString loginUser;
    int loginPort = 0;
    QString loginPassword;
};

struct NanoMakeLogin
{
    QString username;
    QString password;
    int port = 0;
    bool isSet() const { return !username.isEmpty(); }
};

// Everything the Nano endpoints know, per manager (owner id).
struct NanoAccount
{
    // The common Nano login; mode "nano" or "router".
    QString username;
    QString password;
    QString mode = QStringLiteral("nano");
    NanoMakeLogin airos, tplink, mikrotik;
    // Keys are "routerId|user name".
    QHash<QString, QString> savedIps;
    QHash<QString, NanoSubscriberSetup> setups;
    // What the panel lists reported last: user name -> address.
    QHash<QString, QString> reportedTargets;
};

class NanoWorld
{
public:
    // Radios for the seeded subscribers; a mix of good, weak, offline, refused and foreign ones.
    void seed(World& world);

    NanoAccount& account(qint64 ownerId) { return m_accounts[ownerId]; }
    NanoRadio* radioAt(const QString& ip);
    NanoRadio& addRadio(NanoRadio radio);
    const QHash<QString, NanoRadio>& radios() const { return m_radios; }

    static QString subscriberKey(qint64 routerId, const QString& username)
    {
        return QString::number(routerId) + QLatin1Char('|') + username;
    }

private:
    QHash<QString, NanoRadio> m_radios;
    QHash<qint64, NanoAccount> m_accounts;
};

// The address the backend would read for a subscriber now: his setup's own address, else his saved
// one, else his session address when he is online; empty when none.
QString nanoAddressFor(World& world, qint64 ownerId, const Subscriber& s);

// A reading of the radio at an address in the full form of action "reading".
json::object nanoReadingJson(const NanoRadio* radio);
// The same in the short form of a snapshot's "by_ip"; none when nothing is known of the radio.
std::optional<json::object> nanoShortReadingJson(const NanoRadio& radio);

} // namespace orvex::sample
