#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace orvex::sample {

// The sample EarthLink reseller API's own world: two reseller accounts (one bound to another Orvex
// account) with drawn subscribers, and the bearer tokens it has given out.
struct ElSampleSubscriber
{
    int userIndex = 0;
    QString userId;
    QString displayName;
    QString mobile;
    QString plan;
    QDateTime expiresAt;
    bool online = false;
    bool noInternet = false;
    bool active = true;
    QString ip;
    // What the subscriber actions change.
    QString routerPassword = QStringLiteral("r-pass");
    QString accountPassword = QStringLiteral("a-pass");
    QString deviceLock;
    bool suspendedByHand = false;
    QDateTime lastRefill;
    QDateTime onlineSince;
    // Made by a sale or a test user of the run: no seeded invoice of his own.
    bool createdInRun = false;
};

// One sale: from the reseller's balance, or a refill with a prepaid card.
struct ElSampleInvoice
{
    int id = 0;
    QString userId;
    // "refillDeposit", "createDeposit" or "refillPrepay".
    QString kind;
    QString plan;
    qint64 price = 0;
    QDateTime at;
};

// A movement of the balance other than a sale (a transfer to an affiliate): money in above 0.
struct ElSampleMovement
{
    QDateTime at;
    QString operation;
    QString user;
    qint64 amount = 0;
    QString note;
};

// One affiliate of an account's business: its own row (first), the sub-affiliates of its group, and
// sub-affiliates EarthLink lists outside the group.
struct ElSampleAffiliate
{
    int index = 0;
    QString name;
    QString hierarchy;
    double balance = 0;
    int testsCredit = 0;
    int activeUsers = 0;
    int online = 0;
    int offline = 0;
    // Listed by "reports/affiliategroup" and by "subaffiliates".
    bool inGroup = true;
    bool isSub = true;
    // Balance may be sent to it ("affiliate/deposit/transferTargetAffiliates").
    bool transferTarget = false;
};

// Balance sent from the account to one of its affiliates; it lowers the account's balance and
// is a withdrawal of the account's statement.
struct ElSampleTransfer
{
    int id = 0;
    QDateTime at;
    int targetIndex = 0;
    QString targetName;
    qint64 amount = 0;
};

// One event of the account's activity log ("log/audit"), newest last.
struct ElSampleAuditEvent
{
    QDateTime at;
    QString category;
    QString subCategory;
    QString description;
    QString userId;
    // The address it came from and the record it touched; empty: none.
    QString ip;
    QString reference;
};

// A prepaid card the account holds, by serial ("prepaycard/all").
struct ElSamplePrepaidCard
{
    QString serial;
    QString status;
    QString plan;
    QString cardType;
    qint64 onlineCost = 0;
    // Who used it and when; empty while unused.
    QString userId;
    QDateTime usedAt;
    int affiliateIndex = 0;
};

// One reply of EarthLink's support to a ticket, under the key that EarthLink used for its text.
struct ElSampleTicketReply
{
    QDateTime at;
    QString textKey = QStringLiteral("responseBody");
    QString text;
};

// A photo that came with a new ticket: its file name and size.
struct ElSampleTicketPhoto
{
    QString fileName;
    qsizetype size = 0;
};

// One support ticket of an account's (earthlink_tickets.cpp).
struct ElSampleTicket
{
    int id = 0;
    QString status;
    QDateTime createdAt;
    QString summary;
    QString body;
    QString department;
    int kindId = 0;
    QList<ElSampleTicketReply> replies;
    QDateTime lastUpdate;
    QDateTime closedAt;
    double rating = 0;
    bool canRate = true;
    // Stars per criterion as last rated, and the comment with them.
    QHash<int, int> stars;
    QString ratingComment;
    QList<ElSampleTicketPhoto> photos;
};

struct ElSampleAccount
{
    QString username;
    QString password;
    // The Orvex account the EarthLink account is linked to elsewhere; empty: free to link.
    QString boundElsewhereTo;
    double balance = 0;
    QList<ElSampleSubscriber> subscribers;
    // Asked at every sale paid from the balance.
    QString depositPassword = QStringLiteral("4321");
    QList<ElSampleInvoice> invoices;
    // Test users each affiliate may still create: the account's two affiliates.
    QHash<int, int> testCredit{{11, 5}, {12, 0}};
    // Shown in the statement beside the sales.
    QList<ElSampleMovement> movements{};
    // The business pages' part, drawn on first use (earthlink_business.cpp).
    bool businessSeeded = false;
    QList<ElSampleAffiliate> affiliates{};
    // Whether EarthLink lets the account send balance ("permissions").
    bool mayTransfer = true;
    QList<ElSampleTransfer> transfers{};
    QList<ElSampleAuditEvent> audit{};
    QList<ElSamplePrepaidCard> prepaidCards{};
    // The support tickets, newest first, drawn on first use.
    bool ticketsSeeded = false;
    QList<ElSampleTicket> tickets{};
    int nextTicketId = 0;
};

// A customer record of EarthLink's, found by phone.
struct ElSampleCustomer
{
    qint64 id = 0;
    QString fullName;
    QString phone;
    QString secondPhone;
};

// A prepaid card: its number, the plan it refills and whether it was used.
struct ElSampleCard
{
    QString number;
    QString plan;
    bool used = false;
};

// The backend's VPN link of one manager into the EarthLink network: the tunnel comes up after a
// few status reads with the right password and is refused with a wrong one.
struct ElSampleVpn
{
    bool linked = false;
    QString user;
    QString password;
    QString state = QStringLiteral("unlinked");
    QString error;
    int readsUntilUp = 0;
    qint64 since = 0;
    qint64 connectedAt = 0;
};

struct EarthlinkPanelWorld
{
    bool seeded = false;
    // How many subscribers "elreseller" is drawn with (20,000 for the benchmarks).
    int resellerSubscribers = 620;
    QList<ElSampleAccount> accounts;
    QHash<QString, QString> tokens; // token -> account user name
    int issued = 0;
    // Orvex user id -> the EarthLink account linked to him.
    QHash<qint64, QString> links;
    // Managers who let their collectors into EarthLink (the backend's proxy).
    QHash<qint64, bool> collectorAccess;
    // The debts' own plan prices: EarthLink router id -> plan name -> price in dinars.
    QHash<QString, QHash<QString, qint64>> debtPlanPrices;
    bool salesSeeded = false;
    QList<ElSampleCustomer> customers;
    qint64 nextCustomerId = 9001;
    QList<ElSampleCard> cards;
    // The debts of an account live on a router of their own: EarthLink router id -> that router.
    QHash<QString, qint64> debtRouters;
    // The refills' serials each router id has turned into debts already.
    QHash<QString, QSet<QString>> syncedSerials;
    // Manager id -> his VPN link.
    QHash<qint64, ElSampleVpn> vpn;
};

} // namespace orvex::sample
