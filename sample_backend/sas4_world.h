#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvex::sample {

// The sample SAS4 panels' own world: reseller accounts with drawn subscribers, the tokens they
// have given out, the captchas of the sign-in sessions, and the backend's links of panel accounts
// to Orvex accounts.
struct S4SampleSubscriber
{
    qint64 id = 0;
    QString username;
    QString firstname;
    QString lastname;
    QString phone;
    int planId = 0;
    QDateTime expiration;
    bool enabled = true;
    bool online = false;
    QString ip;
    QString mac;
};

struct S4SampleAccount
{
    QString username;
    QString password;
    // Asks for a one-time code ("123456") after the password.
    bool wantsOtp = false;
    // The Orvex account this panel account is linked to elsewhere; empty: free to link.
    QString boundElsewhereTo;
    qint64 id = 0;
    QString firstname;
    QString lastname;
    double balance = 0;
    QList<S4SampleSubscriber> subscribers;
    // Its panel rights; empty: a system administrator's.
    QStringList permissions;
};

struct S4Link
{
    // Lower-case username "@" lower-case panel host.
    QString account;
    QString panelUrl;
    QString username;
};

// The backend's side of a SAS4 page's debts (one "s4-" router id).
struct S4DebtsPage
{
    qint64 routerId = 0;
    // When the debts start: none while the page has not said (the start question); activations
    // of the link's day on count from "now".
    std::optional<QDateTime> startAt;
    QSet<QString> syncedSerials;
    // The reseller's own debt price of a plan.
    QHash<QString, qint64> ownPrices;
    // The panel's end-user prices the last sync sent.
    QHash<QString, qint64> companyPrices;
    QDateTime lastSync;
    // The page's account key, and its subscribers' names by lower-case username as the last sync
    // sent them.
    QString account;
    QHash<QString, QString> names;
    // Offered as an earlier page to take debts back from (unlinked, or proven by a sign-in).
    bool listed = false;
};

// One restore of debts from an earlier page: what moved, by username and item id, so that it can
// be undone.
struct S4RestoreMove
{
    QString username;
    QString name;
    QStringList itemIds;
};

struct S4RestoreBatch
{
    qint64 id = 0;
    QString sourceRouter;
    QString targetRouter;
    QString sourceAccount;
    QDateTime at;
    qint64 people = 0;
    qint64 total = 0;
    bool undone = false;
    QList<S4RestoreMove> moves;
};

// The backend's tunnel into one manager's company network: the profile he saved, what it names,
// the login he gave and the tunnel's state, which settles after a few status reads.
struct S4SampleVpn
{
    bool linked = false;
    QString name;
    QString server;
    qint64 port = 0;
    QString proto;
    QString login;
    bool keyLocked = false;
    QStringList routes;
    QString username;
    QString password;
    QString keyPass;
    QString state = QStringLiteral("unlinked");
    QString error;
    QString detail;
    int readsUntilSettled = 0;
    qint64 since = 0;
    qint64 connectedAt = 0;
    qint64 retryAt = 0;
    qint64 rx = 0;
    qint64 tx = 0;
};

struct Sas4PanelWorld
{
    bool seeded = false;
    // The passphrase of the encrypted bodies; empty: the panels refuse every encrypted body.
    QString passphrase;
    int subscribersPerAccount = 150;
    QList<S4SampleAccount> accounts;
    QHash<QString, QString> tokens; // token -> account user name
    int issued = 0;
    QHash<QString, QString> captchas; // sign-in session id -> code shown
    // Orvex user id -> the SAS4 account linked to him.
    QHash<qint64, S4Link> links;
    // Managers who let their collectors into SAS4 (seeded on).
    QHash<qint64, bool> collectorAccess;
    // The panels' clock stands this many minutes behind the backend's: their times are their own.
    int panelLagMinutes = 180;
    // The pages' debts by "s4-" router id.
    QHash<QString, S4DebtsPage> debtPages;
    // Owners whose earlier pages are seeded.
    QSet<qint64> formerSeeded;
    QList<S4RestoreBatch> restoreBatches;
    // The bodies of "user" the panels took, in order.
    QList<QString> addedUsers;
    // Manager id -> his company VPN.
    QHash<qint64, S4SampleVpn> vpn;
};

} // namespace orvex::sample
