// Taking a SAS4 page's debts back from an earlier page of the same reseller, in
// the sample world: "orvex-api/sas4/debts_restore.php" lists the earlier pages
// (one seeded, "s4old@old-panel.example"), proves a page the reseller signs in
// to ("s4former" on the sample panel, whose debts are seeded for usernames of
// "s4manager"'s page and a few more), previews what would move (only those
// here, or everyone; plans priced by the reseller where the other page had
// none), commits it under the preview's hash, lists the past restores and
// undoes one while nothing of it was paid or changed.

#include "sample_backend/routes.h"
#include "sample_backend/sas4_panel.h"
#include "sample_backend/wire.h"

#include <QCryptographicHash>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Turns an account into the tail of a page id: anything but an ASCII letter, digit, '_' or '-'
// becomes '_', then the whole is lowercased. "s4old@old-panel.example" gives
// "s4old_old-panel_example". The mapping cannot be reversed, which is why a page keeps its account
// text as well.
QString restoreIdPart(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
                || u == u'-'))
            c = u'_';
    }
    return text.toLower();
}

QString pageRouterId(qint64 ownerId, const QString& account)
{
    return u"s4-"_s + QString::number(ownerId) + u'-' + restoreIdPart(account);
}

QString restoreTime(const QDateTime& t)
{
    return t.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// Finds or makes the page of that text id and ensures it has a Router, so debts can be filed under
// page.routerId. Repeated calls are harmless: the account is filled only while empty and a Router
// is appended only while the page has no positive id.
S4DebtsPage& pageWithRouter(World& world, const QString& routerId, const QString& account)
{
    S4DebtsPage& page = world.sas4Panel.debtPages[routerId];
    if (page.account.isEmpty())
        page.account = account;
    if (page.routerId <= 0) {
        Router r;
        r.id = world.nextId("router");
        r.ownerId = 0;
        r.name = u"SAS4 · "_s + account;
        world.routers().append(r);
        page.routerId = r.id;
    }
    return page;
}

// Appends one monthly line to the debtor of that username on the page. Calling it again for the
// same username adds a further line to the same debtor and overwrites his name and profile. An
// amount of 0 makes a line that previewOf treats as unpriced.
void addFormerDebt(World& world, const S4DebtsPage& page, const QString& username, const QString& name,
    const QString& plan, qint64 amount, const QDateTime& at, const QString& id)
{
    Debtor& d = world.debtorFor(page.routerId, username);
    d.displayName = name;
    d.profile = plan;
    DebtItem item;
    item.type = u"monthly"_s;
    item.id = id;
    item.monthKey = at.toString(u"yyyy-MM"_s);
    item.amountFull = amount;
    item.dateAdded = restoreTime(at);
    item.activationDate = item.dateAdded;
    item.plan = plan;
    d.items.append(item);
}

// The earlier pages of a reseller, seeded once: one listed, one reached by
// signing in to it.
void seedFormerPages(World& world, qint64 ownerId)
{
    Sas4PanelWorld& panel = world.sas4Panel;
    if (panel.formerSeeded.contains(ownerId))
        return;
    // Marked per owner, because this runs on every request that gets past the page check. Without
    // the mark, each one would append the same lines again and bring back debts already moved.
    panel.formerSeeded.insert(ownerId);
    const QDateTime base = world.seededAt().addMonths(-1);
    {
        S4DebtsPage& page
            = pageWithRouter(world, pageRouterId(ownerId, u"s4old@old-panel.example"_s), u"s4old@old-panel.example"_s);
        // A listed page can be chosen as a source at once. The second page below is left unlisted,
        // so it stays out of reach until the "prove" action lists it.
        page.listed = true;
        page.lastSync = base.addDays(-3);
        addFormerDebt(world, page, u"s4u1020"_s, u"Hamid Salman"_s, u"Fiber 50"_s, 35000, base.addDays(-9), u"old-1"_s);
        addFormerDebt(world, page, u"s4u1021"_s, u"Sara Hamid"_s, u"Fiber 25"_s, 25000, base.addDays(-8), u"old-2"_s);
    }
    S4DebtsPage& page = pageWithRouter(world, pageRouterId(ownerId, u"s4former@127.0.0.1"_s), u"s4former@127.0.0.1"_s);
    page.lastSync = world.seededAt().addDays(-2);
    // The same subscribers as on "s4manager"'s page, one of them under another name there.
    const S4SampleAccount* here = sas4SampleAccount(world, u"s4manager"_s);
    // Even numbers owe 25000 for "Fiber 25" and odd ones 35000 for "Fiber 50", one day apart, so
    // s4u1003 gets 35000 dated three days after the base.
    for (int i = 0; i < 8; ++i) {
        const QString username = u"s4u"_s + QString::number(1000 + i);
        QString name = u"Subscriber "_s + QString::number(i + 1);
        if (here && i < here->subscribers.size())
            name = here->subscribers[i].firstname + u' ' + here->subscribers[i].lastname;
        // Gives s4u1002 a name of its own here, so the preview has a case for "name_differs" when
        // the target page knows him under another name.
        if (i == 2)
            name = u"Zainab Al-Former"_s;
        addFormerDebt(world, page, username, name, i % 2 ? u"Fiber 50"_s : u"Fiber 25"_s, i % 2 ? 35000 : 25000,
            base.addDays(i), u"fm-"_s + QString::number(i));
        // A second line for s4u1003 with no amount: it holds back a commit that includes him until
        // the request brings a price for "Night 8".
        if (i == 3)
            addFormerDebt(world, page, username, name, u"Night 8"_s, 0, base.addDays(12), u"fm-night"_s);
    }
    for (int i = 0; i < 2; ++i)
        addFormerDebt(world, page, u"s4f200"_s + QString::number(i), u"Noor Jassim"_s, u"Fiber 100"_s, 50000,
            base.addDays(4 + i), u"fm-out-"_s + QString::number(i));
    // A part payment of 10000 against the single 35000 line of s4u1001, so his net in the preview
    // is 25000.
    if (Debtor* d = world.debtor(page.routerId, u"s4u1001"_s))
        d->partials.append({u"fm-part"_s, 10000, restoreTime(base.addDays(5))});
}

// The page id of the owner's linked account, or an empty string without a link. The caller turns
// away an empty router_id beforehand, so an owner without a link cannot match by sending nothing.
QString currentRouterId(const World& world, qint64 ownerId)
{
    const auto link = world.sas4Panel.links.constFind(ownerId);
    return link == world.sas4Panel.links.cend() ? QString() : pageRouterId(ownerId, link->account);
}

// Sums what is left to pay on a page and overwrites *people with the number of debtors holding at
// least one line. Debtors emptied by a commit are skipped, as in previewOf, so a page taken back
// in full shows zero people.
qint64 owedOn(World& world, const S4DebtsPage& page, qint64* people)
{
    qint64 total = 0;
    *people = 0;
    for (const Debtor& d : world.debtors()) {
        if (d.routerId != page.routerId || d.items.isEmpty())
            continue;
        ++*people;
        total += d.remaining();
    }
    return total;
}

json::object sourceObject(World& world, const S4DebtsPage& page)
{
    qint64 people = 0;
    const qint64 total = owedOn(world, page, &people);
    json::object o;
    o["account"] = jsonText(page.account);
    o["people"] = people;
    o["total_iqd"] = jsonText(QString::number(total)); // the backend sends some numbers as text
    o["last_sync"] = jsonText(restoreTime(page.lastSync));
    return o;
}

// What one debtor carries across. The items already have the reseller's prices filled in but still
// bear the ids of the source page; the commit adds the batch tag.
struct Move
{
    QString username;
    QString name;
    QList<DebtItem> items;
    QList<PartialPayment> partials;
};

// One pass yields both halves: the object is what the app shows and the moves are what a commit
// applies. The unpriced flag tells the commit that some line still lacks an amount.
struct Preview
{
    json::object object;
    QList<Move> moves;
    bool unpriced = false;
};

// Works out a restore without changing any debt. Preview and commit both call it, so the commit
// acts on freshly computed moves and uses the hash to check that they match what was shown.
Preview previewOf(
    World& world, const S4DebtsPage& source, const S4DebtsPage& target, bool everyone, const json::object& prices)
{
    Preview out;
    json::array people;
    json::object unpriced;
    qint64 lines = 0, total = 0;
    QByteArray fingerprint;
    for (const Debtor& d : world.debtors()) {
        if (d.routerId != source.routerId || d.items.isEmpty())
            continue;
        // target.names is looked up by lowercase username, so case differences between the two
        // pages do not make a subscriber look absent.
        const bool present = target.names.contains(d.username.toLower());
        if (!everyone && !present)
            continue;
        Move move{d.username, d.displayName, {}, d.partials};
        json::array lineList;
        qint64 gross = 0;
        // The item is a copy: the price set below goes into the preview and the move, while the
        // source page's own line stays as it was.
        for (DebtItem item : d.items) {
            bool open = false;
            if (item.amountFull <= 0) {
                const json::value* price = prices.if_contains(item.plan.toStdString());
                // A price from the request counts only when it is a number of at least 2, and only
                // for a line with no amount of its own; a line that has one ignores the price
                // list.
                if (price && price->is_number() && price->to_number<qint64>() >= 2) {
                    item.amountFull = price->to_number<qint64>();
                } else {
                    open = true;
                    const json::value* seen = unpriced.if_contains(item.plan.toStdString());
                    // Counts the open lines per plan, so two unpriced "Night 8" lines give {"Night
                    // 8": 2}.
                    unpriced[item.plan.toStdString()] = (seen ? seen->as_int64() : 0) + 1;
                }
            }
            json::object line;
            line["kind"] = jsonText(item.type == u"special" ? u"special"_s : u"monthly"_s);
            line["note"] = jsonText(item.note);
            line["plan"] = jsonText(item.plan);
            line["at"] = jsonText(item.dateAdded);
            line["unpriced"] = open;
            line["amount_iqd"] = item.amountFull;
            line["net_iqd"] = item.amountFull;
            lineList.push_back(std::move(line));
            gross += item.amountFull;
            // The hash input takes each line's id and its amount after pricing. A commit must
            // therefore send the same prices as the preview it confirms, or the hashes differ.
            fingerprint += item.id.toUtf8() + ':' + QByteArray::number(item.amountFull) + ';';
            move.items.append(item);
            ++lines;
        }
        qint64 partial = 0;
        for (const PartialPayment& p : d.partials)
            partial += p.amountFull;
        // What is paid already comes off the newest lines first.
        qint64 left = partial;
        // Walks back from the last appended line. With lines of 25000 and 35000 and 40000 paid,
        // the last drops to 0 and the first to 20000, while "amount_iqd" keeps the full figures.
        for (auto it = lineList.end(); it != lineList.begin() && left > 0;) {
            --it;
            json::object& line = it->as_object();
            const qint64 net = line["net_iqd"].as_int64();
            const qint64 off = std::min(net, left);
            line["net_iqd"] = net - off;
            left -= off;
        }
        // Held at zero so that a debtor who paid more than his lines does not lower the total of
        // the others.
        const qint64 net = std::max<qint64>(0, gross - partial);
        const QString nameHere = target.names.value(d.username.toLower());
        json::object person;
        person["name"] = jsonText(d.displayName);
        person["username"] = jsonText(d.username);
        // Raised only when the target knows the subscriber under a non-empty name; an absent or
        // nameless one is no mismatch.
        person["name_differs"] = present && !nameHere.isEmpty() && nameHere != d.displayName;
        person["name_here"] = jsonText(nameHere);
        person["present"] = present;
        person["partial_iqd"] = partial;
        person["net_iqd"] = net;
        person["lines"] = std::move(lineList);
        people.push_back(std::move(person));
        total += net;
        out.moves.append(std::move(move));
    }
    // Read before the object is moved into the answer two lines below; afterwards its contents can
    // no longer be relied on.
    out.unpriced = !unpriced.empty();
    out.object["people"] = std::move(people);
    out.object["unpriced"] = std::move(unpriced);
    out.object["blocked"] = json::object{};
    out.object["line_count"] = lines;
    out.object["people_count"] = qint64(out.moves.size());
    out.object["total_iqd"] = total;
    out.object["last_sync"] = jsonText(restoreTime(source.lastSync));
    // The mode is part of the hash too, so a preview of those present cannot confirm a commit for
    // everyone, even when both cover the same lines.
    fingerprint += everyone ? "all" : "present";
    out.object["hash"] = jsonText(
        QString::fromLatin1(QCryptographicHash::hash(fingerprint, QCryptographicHash::Sha1).toHex().left(20)));
    return out;
}

// "undoable" says only that the batch has not been undone yet. Whether its lines are still in
// place is checked when the undo is asked for.
json::object batchObject(const S4RestoreBatch& b)
{
    json::object o;
    o["id"] = b.id;
    o["source_account"] = jsonText(b.sourceAccount);
    o["created_at"] = jsonText(restoreTime(b.at));
    o["people"] = b.people;
    o["total_iqd"] = b.total;
    o["state"] = b.undone ? "undone" : "done";
    o["undoable"] = !b.undone;
    return o;
}

// Answers every action of the route. The role and page checks come first, then seeding, then the
// target page, so each action below can count on a linked page and on the earlier pages being
// there.
Reply restoreAnswer(const Call& call)
{
    if (call.user && call.user->isCollector())
        return Reply::forbidden(u"Only the manager takes debts back."_s);
    World& world = call.world;
    const QString routerId = call.text(u"router_id").trimmed();
    if (routerId.isEmpty())
        return Reply::missingField(u"router_id"_s);
    // The page named must be the one of the owner's current link, which keeps a request from
    // moving debts into another owner's page or one he has since left.
    if (routerId != currentRouterId(world, call.ownerId)) {
        json::object data;
        data["blocked"] = "s4_not_bound";
        return Reply::failure(403, u"No SAS4 account is linked."_s, std::move(data));
    }
    seedFormerPages(world, call.ownerId);
    Sas4PanelWorld& panel = world.sas4Panel;
    S4DebtsPage& target = pageWithRouter(world, routerId, panel.links.value(call.ownerId).account);
    const QString action = call.text(u"action"_s);
    // The closing dash matters: "s4-1-" does not match the pages of owner 12, which begin with
    // "s4-12-".
    const QString prefix = u"s4-"_s + QString::number(call.ownerId) + u'-';
    // Looks up a source by account for this owner. It gives null for an unknown page, for the page
    // he is on, and for one not listed, so an unproven page cannot be previewed or committed.
    const auto sourcePage = [&](const QString& account) -> S4DebtsPage* {
        const QString id = pageRouterId(call.ownerId, account.trimmed().toLower());
        auto it = panel.debtPages.find(id);
        if (it == panel.debtPages.end() || id == routerId || !it->listed)
            return nullptr;
        return &*it;
    };
    if (action.isEmpty()) {
        json::array sources;
        for (auto it = panel.debtPages.begin(); it != panel.debtPages.end(); ++it)
            if (it.key().startsWith(prefix) && it.key() != routerId && it->listed)
                sources.push_back(sourceObject(world, *it));
        return Reply::success(json::object{{"sources", std::move(sources)}});
    }
    if (action == u"batches") {
        json::array batches;
        // Walked backwards so the latest restore comes first, since commits append to the end.
        for (auto it = panel.restoreBatches.crbegin(); it != panel.restoreBatches.crend(); ++it)
            if (it->targetRouter == routerId)
                batches.push_back(batchObject(*it));
        return Reply::success(json::object{{"batches", std::move(batches)}});
    }
    if (action == u"prove") {
        const QString username = call.text(u"username"_s).trimmed();
        const QString account = call.text(u"account"_s).trimmed().toLower();
        const QString host = QUrl(call.text(u"panel_url"_s)).host().toLower();
        if (!sas4TokenIsFor(world, call.text(u"token"_s), username) || account != username.toLower() + u'@' + host)
            return Reply::forbidden(u"The other page could not be confirmed: sign in to it again."_s);
        const QString id = pageRouterId(call.ownerId, account);
        if (id == routerId)
            return Reply::unprocessable(u"This is the page you are on now."_s);
        S4DebtsPage& page = pageWithRouter(world, id, account);
        // From here on the page shows among the sources and sourcePage accepts it.
        page.listed = true;
        return Reply::success(json::object{{"source", sourceObject(world, page)}});
    }
    if (action == u"undo") {
        const qint64 id = call.text(u"batch"_s).toLongLong();
        for (S4RestoreBatch& b : panel.restoreBatches) {
            if (b.id != id || b.targetRouter != routerId)
                continue;
            if (b.undone)
                return Reply::unprocessable(u"This restore was undone already."_s);
            const S4DebtsPage* source = &panel.debtPages[b.sourceRouter];
            // The prefix the commit put on every id it moved, "r5-" for batch 5. The dash keeps
            // batch 1 from claiming the lines of batch 12.
            const QString tag = u"r"_s + QString::number(b.id) + u'-';
            // Nothing of it may have been paid or changed here since.
            for (const S4RestoreMove& m : b.moves) {
                // This pass only looks: each moved line must still be here under its tagged id,
                // and a missing debtor counts as missing lines. It finishes before the next loop
                // changes anything, so a refusal leaves both pages untouched.
                const Debtor* d = world.debtor(target.routerId, m.username);
                for (const QString& id : m.itemIds) {
                    bool found = false;
                    for (const DebtItem& here : d ? d->items : QList<DebtItem>())
                        found = found || here.id == tag + id;
                    if (!found)
                        return Reply::unprocessable(
                            u"Part of it was paid or changed here since: it cannot be undone."_s);
                }
            }
            for (const S4RestoreMove& m : b.moves) {
                Debtor& here = world.debtorFor(target.routerId, m.username);
                Debtor& there = world.debtorFor(source->routerId, m.username);
                there.displayName = m.name;
                for (const DebtItem& item : here.items) {
                    if (!item.id.startsWith(tag))
                        continue;
                    // Cutting the tag restores the source id, "r5-fm-3" to "fm-3". The amount
                    // travels as it stands, so a line priced at the commit goes back with that
                    // price.
                    DebtItem back = item;
                    back.id = item.id.mid(tag.size());
                    there.items.append(back);
                }
                // Removed only after the loop has copied them. Lines without this tag, such as the
                // debtor's own debts on this page, stay.
                here.items.removeIf([&](const DebtItem& i) { return i.id.startsWith(tag); });
                for (const PartialPayment& p : here.partials) {
                    if (!p.id.startsWith(tag))
                        continue;
                    PartialPayment back = p;
                    back.id = p.id.mid(tag.size());
                    there.partials.append(back);
                }
                here.partials.removeIf([&](const PartialPayment& p) { return p.id.startsWith(tag); });
            }
            // The batch stays in the history, where it shows as undone and a second undo is
            // refused.
            b.undone = true;
            return Reply::success(json::object{}, u"Undone."_s);
        }
        return Reply::notFound(u"No such restore."_s);
    }
    if (action != u"preview" && action != u"commit")
        return Reply::badRequest(u"Unknown action."_s);
    S4DebtsPage* source = sourcePage(call.text(u"source"_s));
    if (!source)
        return Reply::notFound(u"That page is not among your earlier pages."_s);
    // Any mode other than "all", a missing one included, means only the subscribers present on the
    // target page.
    const bool everyone = call.text(u"mode"_s) == u"all";
    const json::value* prices = call.request.jsonMember("prices");
    const json::object noPrices;
    Preview preview
        = previewOf(world, *source, target, everyone, prices && prices->is_object() ? prices->get_object() : noPrices);
    if (action == u"preview")
        return Reply::success(json::object{{"preview", preview.object}});
    // Compared before anything is written. A debt line added or removed at the source, another
    // mode or another price gives a new hash and sends the user back to the preview.
    if (call.text(u"hash"_s) != toQString(preview.object["hash"].as_string()))
        return Reply::failure(409, u"The debts changed since the preview: look at it again."_s);
    if (preview.unpriced || preview.moves.isEmpty())
        return Reply::unprocessable(u"Nothing can move yet."_s);
    S4RestoreBatch batch;
    batch.id = world.nextId("s4restore");
    batch.sourceRouter = pageRouterId(call.ownerId, source->account);
    batch.targetRouter = routerId;
    batch.sourceAccount = source->account;
    batch.at = world.now();
    batch.people = qint64(preview.moves.size());
    batch.total = preview.object["total_iqd"].as_int64();
    const QString tag = u"r"_s + QString::number(batch.id) + u'-';
    for (const Move& m : preview.moves) {
        Debtor& here = world.debtorFor(target.routerId, m.username);
        // A name already in use on this page wins over the one from the source.
        if (here.displayName.isEmpty())
            here.displayName = m.name;
        S4RestoreMove moved{m.username, m.name, {}};
        for (DebtItem item : m.items) {
            // The source id is recorded before it is tagged, because the undo puts the tag in
            // front of it again to find the line. The tag also keeps the moved ids apart from
            // those already here.
            moved.itemIds.append(item.id);
            item.id = tag + item.id;
            here.items.append(item);
        }
        for (PartialPayment p : m.partials) {
            p.id = tag + p.id;
            here.partials.append(p);
        }
        batch.moves.append(moved);
        // Settled at the other page without counting as money taken.
        if (Debtor* there = world.debtor(source->routerId, m.username)) {
            // The moves hold copies of all his lines and part payments, so nothing is lost by
            // clearing. The emptied debtor remains and is skipped by later previews.
            there->items.clear();
            there->partials.clear();
        }
    }
    // Stored once its moves are complete, since the undo depends on that list of usernames and
    // ids.
    panel.restoreBatches.append(batch);
    json::object data = batchObject(batch);
    return Reply::success(
        json::object{{"batch", std::move(data)}, {"people", batch.people}, {"total_iqd", batch.total}},
        u"Taken back."_s);
}

} // namespace

// Any signed-in user reaches the handler, which itself turns collectors away and checks the page.
void addSas4RestoreRoutes(Routes& routes)
{
    routes.getOrPost(u"orvex-api/sas4/debts_restore.php"_s, Access::signedIn, restoreAnswer, Body::json);
}

} // namespace orvex::sample
