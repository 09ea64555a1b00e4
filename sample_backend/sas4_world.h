#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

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

// One activation the panel recorded (a new user's first one among them).
struct S4SampleActivation
{
    qint64 id = 0;
    qint64 userId = 0;
    QString username;
    QDateTime createdAt;
};

struct S4Link
{
    // Lower-case username "@" lower-case panel host.
    QString account;
    QString panelUrl;
    QString username;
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
    QList<S4SampleActivation> activations;
    // The bodies of "user" the panels took, in order.
    QList<QString> addedUsers;
    // Minutes the panel's wall clock runs behind the backend's (its recorded times).
    int clockBehindMinutes = 0;
};

} // namespace orvex::sample
