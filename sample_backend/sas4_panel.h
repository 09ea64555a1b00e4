#pragma once

#include "sample_backend/reply.h"
#include "sample_backend/sample_request.h"
#include "sample_backend/world.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orvex::sample {

// The sample SAS4 panels under the sample backend's own address: "sas4/" signs in without a
// captcha, "sas4-captcha/" asks for one at every sign-in. Both read the encrypted "payload" bodies
// with the deployment's passphrase and answer with the panel's own shapes. None for a path
// outside them.
std::optional<Reply> answerSas4Panel(World& world, const SampleRequest& request);

// The proxy's work: the wrapped request {"m", "p", "q", "b"} performed on the panel of `panelUrl`
// in the name of `username` (its bodies come plain, the backend's side of the wrap).
Reply performWrappedSas4Request(
    World& world, const json::object& wrapped, const QString& panelUrl, const QString& username);

// The account of that name (any case), seeding the panels' world first; none when there is none.
S4SampleAccount* sas4SampleAccount(World& world, const QString& username);
bool sas4TokenIsFor(World& world, const QString& token, const QString& username);

// The sample plans: id, name and the end-user price the company set in the panel.
struct Sas4SamplePlan
{
    int id = 0;
    QString name;
    double userPrice = 0;
};
QList<Sas4SamplePlan> sas4SamplePlans();

// The panel calls of the debts (activations, a plan's end-user price); none for another path.
std::optional<Reply> answerSas4DebtReads(
    World& world, const S4SampleAccount& account, const QString& path, const json::object& body);
// The router of a SAS4 page's debts: only the caller's own linked page ("s4-" + owner id + "-" +
// account key); made on first use when `create`.
Router* sas4DebtsRouter(World& world, qint64 ownerId, const QString& routerId, bool create);

// The lines run.sh prints: the panels' addresses and their sign-ins.
QStringList sas4SignInLines(const QString& baseUrl);

// The company VPN's sample profile and the companion key it names, as files a manager imports in the
// company VPN sheet: the profile asks for a login (any username, the password "vpn123") and the key
// is locked (the passphrase "key123").
QList<std::pair<QString, QByteArray>> sas4SampleVpnFiles();
// Writes them into `folder` (made when missing); the lines run.sh prints, or one line saying why not.
QStringList writeSas4SampleVpnFiles(const QString& folder);

// What the openssl tool's "enc -aes-256-cbc -md md5 -a" writes, read back; none when it is not that.
std::optional<QByteArray> decryptSas4Body(const QByteArray& base64, const QByteArray& passphrase);

} // namespace orvex::sample
