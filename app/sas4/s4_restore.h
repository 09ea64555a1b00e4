#pragma once

// Taking a SAS4 page's debts back from an earlier page of the same reseller: the backend keeps
// the earlier page's debts under its own router id and moves them to the cards with the same
// usernames here ("orvex-api/sas4/debts_restore.php"). The program lists the earlier pages and the
// past restores, previews what would move, commits under the preview's hash, undoes a restore, and
// proves a page it signed in to with that page's token alone.

#include "app/net/area_api.h"

#include <QHash>
#include <QList>
#include <QString>

namespace orvex {

// One earlier page.
struct Sas4RestoreSource
{
    QString account;
    qint64 people = 0;
    qint64 totalIqd = 0;
    QString lastSync;

    static Sas4RestoreSource fromJson(const JsonObject& o);
};

// One past restore.
struct Sas4RestoreBatch
{
    QString id;
    QString sourceAccount;
    QString createdAt;
    qint64 people = 0;
    qint64 totalIqd = 0;
    bool undone = false;
    bool undoable = false;

    static Sas4RestoreBatch fromJson(const JsonObject& o);
};

struct Sas4RestoreLine
{
    bool special = false;
    QString note;
    QString plan;
    QString at;
    bool unpriced = false;
    qint64 amountIqd = 0;
    qint64 netIqd = 0;
};

struct Sas4RestorePerson
{
    QString name;
    QString username;
    bool nameDiffers = false;
    QString nameHere;
    bool present = false;
    qint64 partialIqd = 0;
    qint64 netIqd = 0;
    QList<Sas4RestoreLine> lines;
};

struct Sas4RestorePreview
{
    QList<Sas4RestorePerson> people;
    // Plan name -> how many of its lines have no price.
    QList<std::pair<QString, qint64>> unpriced;
    bool blocked = false;
    qint64 lineCount = 0;
    qint64 peopleCount = 0;
    qint64 totalIqd = 0;
    QString lastSync;
    QString hash;

    static Sas4RestorePreview fromJson(const JsonObject& o);
    // Nothing stops a commit: nothing blocked or unpriced, and a line at least.
    bool committable() const { return !blocked && unpriced.isEmpty() && lineCount >= 1; }
};

class Sas4RestoreApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<QList<Sas4RestoreSource>>> sources(const QString& routerId) const;
    QCoro::Task<ApiResult<QList<Sas4RestoreBatch>>> batches(const QString& routerId) const;
    // `mode` "present" or "all"; `prices` plan -> whole dinars.
    QCoro::Task<ApiResult<Sas4RestorePreview>> preview(const QString& routerId, const QString& source,
        const QString& mode, const QHash<QString, qint64>& prices) const;
    QCoro::Task<CommandResult> commit(const QString& routerId, const QString& source, const QString& mode,
        const QHash<QString, qint64>& prices, const QString& hash) const;
    QCoro::Task<CommandResult> undo(const QString& routerId, const QString& batchId) const;
    // The other page's account, its address, username and token: never its password.
    QCoro::Task<ApiResult<Sas4RestoreSource>> prove(const QString& routerId, const QString& account,
        const QString& panelUrl, const QString& username, const QString& token) const;
};

// Only the digits of a typed price; 2 or more, else none.
std::optional<qint64> restorePriceOf(const QString& typed);

} // namespace orvex
