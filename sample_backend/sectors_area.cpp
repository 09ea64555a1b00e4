// The sector tool: "orvex-api/devices/sector_fix.php" over each manager's UBNT and MikroTik
// sectors. The reads (diagnose, job, sectors) are GETs, the actions that start a backend job
// (overview, fix, revert, scan) multipart POSTs that answer with the job's id. Collectors are
// refused. The read of all sectors reads one more sector with every list call, and a job moves one
// stage with every poll of it, so the program sees each stage whatever its clock.

#include "sample_backend/routes.h"
#include "sample_backend/sectors_world.h"
#include "sample_backend/wire.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex::sample {

SampleSector* SectorNetwork::sector(const QString& id)
{
    for (SampleSector& s : sectors)
        if (s.id == id)
            return &s;
    return nullptr;
}

namespace {

SampleSectorFix makeFix(const QString& id, const QString& en, const QString& ar, bool disconnects,
    QList<std::pair<QString, QString>> props, QList<std::pair<QString, std::optional<QString>>> old,
    const QString& preview, QList<std::pair<QString, QString>> params = {})
{
    return {id, en, ar, disconnects, std::move(props), std::move(old), preview, std::move(params)};
}

SampleSector sectorOf(const QString& id, const QString& brand, const QString& name, const QString& ip,
    const QString& towerId, const QString& tower, int clients, int frequency, const QString& width)
{
    SampleSector s;
    s.id = id;
    s.brand = brand;
    s.name = name;
    s.ip = ip;
    s.towerId = towerId;
    s.tower = tower;
    s.clients = clients;
    s.frequency = frequency;
    s.width = width;
    s.iface = brand == u"ubnt" ? u"ath0"_s : u"wlan1"_s;
    s.ifaces = {s.iface};
    return s;
}

SectorNetwork seedNetwork(qint64 now)
{
    SectorNetwork n;
    const QString center = u"برج المركز"_s;

    SampleSector north = sectorOf(
        u"11"_s, u"mikrotik"_s, u"Sector North 5G"_s, u"10.10.1.11"_s, u"1"_s, center, 23, 5180, u"20/40mhz-XC"_s);
    north.ifaces = {u"wlan1"_s, u"wlan2"_s};
    north.ccq = 71;
    north.noise = -88;
    north.checkedAt = now - 300;
    north.scanAt = now - 3 * 3600;
    north.scanFrequency = 5180;
    north.findings = {
        {u"noise"_s, u"warning"_s, u"The noise is high on 5180 MHz"_s, u"الضجيج مرتفع على 5180 MHz"_s,
            u"Networks nearby share the channel."_s, u"شبكات قريبة تشارك القناة."_s,
            {{u"Noise floor"_s, u"-88 dBm"_s}, {u"Strongest network"_s, u"-61 dBm"_s}}, std::nullopt, u"scan"_s},
        {u"legacy-rates"_s, u"warning"_s, u"Old data rates are on"_s, u"السرعات القديمة مفعّلة"_s,
            u"Slow clients hold the air longer."_s, u"المشتركون البطيئون يشغلون الهواء أطول."_s,
            {{u"Basic rates"_s, u"1-11 Mbps"_s}},
            makeFix(u"legacy-rates"_s, u"Turn off the old rates"_s, u"إيقاف السرعات القديمة"_s, false,
                {{u"rate-set"_s, u"configured"_s}, {u"basic-rates-a/g"_s, u"6Mbps"_s}},
                {{u"rate-set"_s, u"default"_s}, {u"basic-rates-a/g"_s, std::nullopt}},
                u"/interface wireless set wlan1 rate-set=configured basic-rates-a/g=6Mbps"_s),
            QString()},
        {u"txpower"_s, u"info"_s, u"The transmit power is above what the clients need"_s,
            u"قوة الإرسال أعلى مما يحتاجه المشتركون"_s, u"Lower power makes less noise for the tower."_s,
            u"قوة أقل تعني ضجيجاً أقل للبرج."_s, {{u"TX power"_s, u"27 dBm"_s}},
            makeFix(u"txpower"_s, u"Lower the power to 24 dBm"_s, u"خفض القوة إلى 24 dBm"_s, false,
                {{u"tx-power"_s, u"24"_s}}, {{u"tx-power"_s, u"27"_s}}, u"/interface wireless set wlan1 tx-power=24"_s,
                {{u"txpower"_s, u"24"_s}}),
            QString()},
    };
    north.history = {
        {3, now - 2 * 86400, u"change"_s, u"manager"_s, u"Channel width 20/40 MHz"_s,
            {{u"channel-width"_s, u"20/40mhz-XC"_s}}, {{u"channel-width"_s, u"20mhz"_s}}, true, QString(), 0, true,
            false},
        {2, now - 4 * 86400, u"auto_revert"_s, u"system"_s, u"Frequency 5260 MHz"_s, {{u"frequency"_s, u"5260"_s}},
            {{u"frequency"_s, u"5180"_s}}, false,
            u"Only 9 of 23 clients came back; the earlier values were put back."_s, now - 4 * 86400 + 120, false,
            false},
        {1, now - 9 * 86400, u"change"_s, u"manager"_s, u"Frequency 5200 MHz"_s, {{u"frequency"_s, u"5200"_s}},
            {{u"frequency"_s, u"5180"_s}}, true, QString(), 0, false, true},
    };

    SampleSector east
        = sectorOf(u"12"_s, u"ubnt"_s, u"Sector East"_s, u"10.10.1.12"_s, u"1"_s, center, 17, 5500, u"40"_s);
    east.capacity = 87.5;
    east.noise = -94;
    east.airos = 8;
    east.airview = true;
    east.checkedAt = now - 200;

    SampleSector south
        = sectorOf(u"41"_s, u"mikrotik"_s, u"قطاع الجنوب"_s, u"10.10.1.41"_s, u"1"_s, center, 11, 5220, u"20mhz"_s);
    south.ccq = 88;
    south.readError = u"The login was refused"_s;
    south.checkedAt = now - 1800;

    SampleSector hill
        = sectorOf(u"42"_s, u"ubnt"_s, u"Hill AC"_s, u"10.10.2.42"_s, u"2"_s, u"North tower"_s, 5, 5745, u"20"_s);
    hill.capacity = 41;
    hill.noise = -84;
    hill.airos = 6;
    hill.checkedAt = now - 900;
    hill.scanAt = now - 5 * 86400;
    hill.scanFrequency = 5765;
    hill.findings = {
        {u"width"_s, u"critical"_s, u"The channel is too narrow for 5 clients"_s, u"القناة ضيقة على 5 مشتركين"_s,
            u"A wider channel gives each client more room."_s, u"القناة الأعرض تعطي كل مشترك مجالاً أوسع."_s,
            {{u"Channel width"_s, u"20 MHz"_s}, {u"Air time"_s, u"81%"_s}},
            makeFix(u"width"_s, u"Widen the channel to 40 MHz"_s, u"توسيع القناة إلى 40 MHz"_s, true,
                {{u"radio.1.chanbw"_s, u"40"_s}}, {{u"radio.1.chanbw"_s, u"20"_s}}, u"radio.1.chanbw=40"_s),
            QString()},
    };

    SampleSector north2 = sectorOf(
        u"43"_s, u"mikrotik"_s, u"North 2G"_s, u"10.10.2.43"_s, u"2"_s, u"North tower"_s, 0, 2437, u"20mhz"_s);
    north2.status = u"offline"_s;
    north2.checkedAt = now - 7200;

    SampleSector fresh = sectorOf(
        u"44"_s, u"mikrotik"_s, u"North 5G B"_s, u"10.10.2.44"_s, u"2"_s, u"North tower"_s, 8, 5300, u"20/40mhz-Ce"_s);
    fresh.ccq = 93;

    SampleSector farm
        = sectorOf(u"45"_s, u"ubnt"_s, u"Farm AP"_s, u"10.10.9.45"_s, QString(), QString(), 6, 5805, u"20"_s);
    farm.capacity = 64;
    farm.airos = 8;
    farm.currentOnlyScan = true;
    farm.backupFails = true;
    farm.checkedAt = now - 3 * 86400;

    n.sectors = {north, east, south, hill, north2, fresh, farm};
    return n;
}

QString pick(const QString& lang, const QString& ar, const QString& en)
{
    return lang == u"ar" ? ar : en;
}

int healthOf(const SampleSector& s)
{
    int h = 100;
    for (const SampleFinding& f : s.findings)
        h -= f.sev == u"critical" ? 32 : f.sev == u"warning" ? 14 : 4;
    return std::clamp(h, 0, 100);
}

json::object textMapJson(const QList<std::pair<QString, QString>>& map)
{
    json::object o;
    for (const auto& [k, v] : map)
        o[jsonText(k)] = text(v);
    return o;
}

json::object optionalMapJson(const QList<std::pair<QString, std::optional<QString>>>& map)
{
    json::object o;
    for (const auto& [k, v] : map)
        o[jsonText(k)] = v ? text(*v) : json::value(nullptr);
    return o;
}

json::array itemsJson(const QList<std::pair<QString, QString>>& items, const QString& sev)
{
    json::array out;
    for (const auto& [name, value] : items) {
        json::object o;
        o["name"] = text(name);
        o["value"] = text(value);
        o["sev"] = text(sev);
        out.push_back(std::move(o));
    }
    return out;
}

json::object fixJson(const SampleSectorFix& f, const QString& lang)
{
    json::object o;
    o["id"] = text(f.id);
    o["label"] = text(pick(lang, f.labelAr, f.labelEn));
    o["disconnects"] = f.disconnects;
    o["props"] = textMapJson(f.props);
    o["old"] = optionalMapJson(f.old);
    o["preview"] = text(f.preview);
    o["params"] = textMapJson(f.params);
    return o;
}

// The candidate frequencies of the sector's band with a score each, best first.
QList<std::pair<int, int>> rankedFrequencies(const SampleSector& s)
{
    QList<int> candidates;
    if (s.frequency < 3000)
        candidates = {2412, 2437, 2462};
    else
        for (int f = s.frequency - 80; f <= s.frequency + 80; f += 20)
            candidates.append(f);
    QList<std::pair<int, int>> out;
    for (int f : candidates) {
        // The current channel is crowded; the others by a fixed pattern.
        int score = f == s.frequency ? 46 : 40 + int((qint64(f) * 37 + s.id.toInt() * 11) % 57);
        if (f == 5260)
            score = 52;
        out.append({f, score});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

json::object rankJson(int freq, int score, int rank, const SampleSector& s, const QList<SampleSector>& tower)
{
    json::object o;
    o["freq"] = freq;
    o["lo"] = double(freq - 10);
    o["hi"] = double(freq + 10);
    o["score"] = score;
    o["interference_dbm"] = double(-100 + (100 - score) * 0.6);
    o["use"] = double((100 - score) / 2);
    o["standard"] = (freq - 5180) % 20 == 0 || freq < 3000;
    o["rank"] = rank;
    json::array hits;
    if (score < 70) {
        json::object hit;
        hit["lo"] = double(freq - 10);
        hit["hi"] = double(freq + 10);
        hit["signal"] = -40 - score / 2;
        hits.push_back(std::move(hit));
    }
    o["hits"] = std::move(hits);
    o["failed_at"] = freq == 5260 && s.id == u"11" ? json::value(s.history.value(1).revertedAt) : json::value(0);
    bool clash = false;
    for (const SampleSector& other : tower)
        clash = clash || (other.id != s.id && std::abs(other.frequency - freq) < 20);
    o["tower_clash"] = clash;
    return o;
}

json::object scanJson(const SampleSector& s, const QList<SampleSector>& tower, const QString& lang, qint64 at)
{
    json::object o;
    o["at"] = at;
    const QList<std::pair<int, int>> ranked = rankedFrequencies(s);
    json::array aps;
    json::array usage;
    json::array ranking;
    json::object best;
    json::object current;
    int rank = 0;
    for (const auto& [freq, score] : ranked) {
        if (s.currentOnlyScan && freq != s.frequency)
            continue;
        json::object entry = rankJson(freq, score, ++rank, s, tower);
        if (best.empty() && !entry["tower_clash"].as_bool())
            best = entry;
        if (freq == s.frequency)
            current = entry;
        json::object u;
        u["freq"] = freq;
        u["use"] = double((100 - score) / 2);
        usage.push_back(std::move(u));
        if (score < 70) {
            json::object ap;
            ap["lo"] = double(freq - 10);
            ap["hi"] = double(freq + 10);
            ap["signal"] = -40 - score / 2;
            aps.push_back(std::move(ap));
        }
        ranking.push_back(std::move(entry));
    }
    o["aps"] = std::move(aps);
    o["usage"] = std::move(usage);
    o["ranking"] = std::move(ranking);
    if (!best.empty())
        o["best"] = best;
    if (!current.empty())
        o["current"] = current;
    json::object advice;
    const bool change = !s.currentOnlyScan && !best.empty() && best["freq"].as_int64() != s.frequency;
    advice["change"] = change;
    if (change) {
        advice["freq"] = best["freq"];
        advice["reason"] = "cleaner";
        advice["text"] = text(pick(lang, u"تردد أنظف متاح على %1 MHz"_s, u"A cleaner frequency is free at %1 MHz"_s)
                                  .arg(best["freq"].as_int64()));
    } else {
        advice["freq"] = nullptr;
        advice["reason"] = s.currentOnlyScan ? "no-data" : "none-left";
        advice["text"] = text(s.currentOnlyScan
                ? pick(lang, u"قيس التردد الحالي فقط."_s, u"Only the current frequency was measured."_s)
                : pick(lang, u"التردد الحالي هو الأفضل."_s, u"The current frequency is the best one."_s));
    }
    o["recommendation"] = std::move(advice);
    o["errors"] = json::array{};
    json::object radio;
    radio["source"] = s.airview ? "airview" : "survey";
    o["radio"] = std::move(radio);
    o["scope"] = s.currentOnlyScan ? "current" : "full";
    json::array free;
    if (!tower.isEmpty())
        for (const auto& [freq, score] : ranked) {
            bool clash = false;
            for (const SampleSector& other : tower)
                clash = clash || (other.id != s.id && std::abs(other.frequency - freq) < 20);
            if (!clash)
                free.push_back(freq);
        }
    o["tower_free"] = std::move(free);
    o["scanned_freq"] = s.frequency;
    o["stale"] = s.scanFrequency != 0 && s.scanFrequency != s.frequency
        ? text(pick(lang, u"تغيّر التردد منذ هذا الفحص."_s, u"The frequency changed since this scan."_s))
        : json::value("");
    json::object failed;
    if (s.id == u"11")
        failed["5260"] = s.history.value(1).revertedAt;
    o["failed"] = std::move(failed);
    o["unread_sibling"] = false;
    return o;
}

QList<SampleSector> towerOf(const SectorNetwork& n, const SampleSector& s)
{
    QList<SampleSector> out;
    if (s.towerId.isEmpty())
        return out;
    for (const SampleSector& other : n.sectors)
        if (other.towerId == s.towerId)
            out.append(other);
    return out;
}

json::object jobJson(const SampleSectorJob& job, SectorNetwork& n, qint64 now);

json::object stationJson(const SampleSector& s, int i, qint64 now)
{
    json::object o;
    const bool weak = i % 4 == 3;
    o["name"] = text(u"client-%1-%2"_s.arg(s.id).arg(i + 1));
    o["comment"] = i == 0 ? json::value("Shop on the corner") : json::value("");
    o["mac"] = text(u"DC:2C:6E:%1:%2:%3"_s.arg(s.id.toInt() % 90 + 10).arg(i + 10).arg(i * 3 + 10));
    o["snr"] = weak ? 14 : 32 - i % 7;
    o["tx_signal"] = weak ? -79 : -58 - i % 9;
    if (s.brand == u"mikrotik" || s.airos == 6) {
        o["tx_ccq"] = weak ? 48 : 92 - i % 5;
        o["rx_ccq"] = weak ? 55 : 90 - i % 6;
    }
    o["tx_rate"] = weak ? "39Mbps" : "130Mbps-20MHz/2S";
    o["rx_rate"] = weak ? "26Mbps" : "117Mbps-20MHz/2S";
    o["uptime"] = 3600 * (i + 1) + 125 * i;
    if (s.brand == u"ubnt") {
        o["distance"] = 0.4 + i * 0.7;
        if (s.airos >= 8) {
            o["down_capacity"] = weak ? 12.5 : 88.0 - i;
            o["up_capacity"] = weak ? 6.0 : 42.0 - i;
        }
    }
    o["last_ip"] = text(u"10.99.%1.%2"_s.arg(s.id.toInt()).arg(i + 10));
    json::object diag;
    if (weak) {
        diag["sev"] = "warning";
        diag["notes"] = json::array{"Weak signal", "Low CCQ"};
    } else if (i % 5 == 1) {
        diag["sev"] = nullptr;
    }
    o["diag"] = std::move(diag);
    Q_UNUSED(now);
    return o;
}

json::object diagnosisJson(SectorNetwork& n, SampleSector& s, const QString& lang, qint64 now, bool cached)
{
    json::object d;
    d["read_at"] = cached ? s.checkedAt : now;
    d["cached"] = cached;
    json::object resource;
    resource["version"] = s.brand == u"ubnt" ? (s.airos == 6 ? "6.3.11" : "8.7.11") : "7.14.2";
    resource["board"] = s.brand == u"ubnt" ? "LiteAP AC" : "RB921GS-5HPacD";
    d["resource"] = std::move(resource);
    json::object iface;
    iface["name"] = text(s.iface);
    iface["ssid"] = text(u"ORVEX-"_s + s.name.left(8));
    iface["frequency"] = s.frequency;
    iface["channel_width"] = text(s.width);
    iface["protocol"] = s.brand == u"ubnt" ? "airmax" : "nv2";
    iface["frequency_mode"] = s.brand == u"ubnt" ? "" : "regulatory-domain";
    iface["running"] = true;
    iface["width_auto"] = false;
    d["iface"] = std::move(iface);
    json::array ifaces;
    for (const QString& name : s.ifaces) {
        json::object b;
        b["name"] = text(name);
        b["mode"] = name == s.iface ? "ap-bridge" : "station";
        b["frequency"] = name == s.iface ? s.frequency : 2437;
        b["running"] = name == s.iface;
        b["disabled"] = false;
        ifaces.push_back(std::move(b));
    }
    d["ifaces"] = std::move(ifaces);
    json::object monitor;
    monitor["noise_floor"] = s.noise;
    monitor["registered_clients"] = s.clients;
    if (s.capacity)
        monitor["down_capacity"] = *s.capacity;
    monitor["airtime"] = 30 + int(s.findings.size()) * 17;
    d["monitor"] = std::move(monitor);
    json::array findings;
    json::array fixIds;
    for (const SampleFinding& f : s.findings) {
        json::object o;
        o["id"] = text(f.id);
        o["sev"] = text(f.sev);
        o["title"] = text(pick(lang, f.titleAr, f.titleEn));
        o["detail"] = text(pick(lang, f.detailAr, f.detailEn));
        o["items"] = itemsJson(f.items, f.sev);
        if (f.fix) {
            o["fix"] = fixJson(*f.fix, lang);
            fixIds.push_back(text(f.fix->id));
        }
        o["action"] = text(f.action);
        o["failed_at"] = f.failedAt;
        o["held_at"] = f.heldAt;
        findings.push_back(std::move(o));
    }
    d["findings"] = std::move(findings);
    json::array clients;
    for (int i = 0; i < s.clients; ++i)
        clients.push_back(stationJson(s, i, now));
    d["clients"] = std::move(clients);
    d["health"] = healthOf(s);
    if (s.ccq)
        d["ccq"] = *s.ccq;
    json::object suspicion;
    suspicion["nf_real"] = s.noise != -96 || s.brand == u"ubnt";
    d["suspicion"] = std::move(suspicion);
    json::object fixAll;
    QStringList previews;
    json::object params;
    for (const SampleFinding& f : s.findings)
        if (f.fix) {
            previews.append(f.fix->preview);
            for (const auto& [k, v] : f.fix->params)
                params[jsonText(k)] = text(v);
        }
    fixAll["fix_ids"] = std::move(fixIds);
    fixAll["preview"] = text(previews.join(u'\n'));
    fixAll["params"] = std::move(params);
    d["fix_all"] = std::move(fixAll);
    d["brand"] = text(s.brand);
    d["airos"] = s.airos;
    d["airview"] = s.airview;
    const QList<SampleSector> tower = towerOf(n, s);
    json::array siblings;
    for (const SampleSector& other : tower) {
        // The other sectors of the tower: the screen lists the sector itself first on its own.
        if (other.id == s.id)
            continue;
        json::object o;
        const int gap = std::abs(other.frequency - s.frequency);
        o["name"] = text(other.name);
        o["frequency"] = other.frequency;
        o["width"] = text(other.width);
        o["relation"] = other.checkedAt < now - 3600 ? "stale" : gap < 20 ? "overlap" : gap < 40 ? "near" : "clear";
        o["gap"] = gap;
        o["read_at"] = other.checkedAt;
        siblings.push_back(std::move(o));
    }
    d["tower"] = std::move(siblings);
    if (s.scanAt > 0)
        d["last_scan"] = scanJson(s, tower, lang, s.scanAt);
    json::array history;
    for (const SampleChange& c : s.history) {
        json::object o;
        o["id"] = c.id;
        o["at"] = c.at;
        o["kind"] = text(c.kind);
        o["actor"] = text(c.actor);
        o["title"] = text(c.title);
        o["props"] = textMapJson(c.props);
        o["old"] = optionalMapJson(c.old);
        o["ok"] = c.ok;
        o["detail"] = text(c.detail);
        o["reverted_at"] = c.revertedAt;
        o["can_revert"] = c.canRevert;
        o["superseded"] = c.superseded;
        history.push_back(std::move(o));
    }
    d["history"] = std::move(history);
    if (!s.jobId.isEmpty() && n.jobs.contains(s.jobId))
        d["active_job"] = jobJson(n.jobs[s.jobId], n, now);
    if (!s.findings.isEmpty()) {
        const SampleFinding& top = s.findings.first();
        json::object plan;
        json::object cause;
        cause["id"] = text(top.id);
        cause["title"] = text(pick(lang, top.titleAr, top.titleEn));
        cause["confidence"] = top.sev == u"critical" ? "certain" : "high";
        cause["evidence"] = json::array{text(pick(lang, top.detailAr, top.detailEn))};
        cause["items"] = itemsJson(top.items, top.sev);
        plan["cause"] = std::move(cause);
        plan["settling"] = false;
        json::array steps;
        QStringList ids;
        for (const SampleFinding& f : s.findings)
            if (f.fix)
                ids.append(f.fix->id);
        if (!ids.isEmpty()) {
            json::object step;
            step["kind"] = "fix";
            step["title"] = text(ids.size() > 1 ? pick(lang, u"طبّق الإصلاحات المقترحة"_s, u"Apply the proposed fixes"_s)
                                                : pick(lang, u"طبّق الإصلاح المقترح"_s, u"Apply the proposed fix"_s));
            step["sub"] = text(pick(lang, u"مع تراجع تلقائي إن لم يرجع المشتركون"_s,
                u"With an automatic undo if the clients do not come back"_s));
            step["note"] = "";
            json::array idList;
            for (const QString& id : ids)
                idList.push_back(text(id));
            step["fix_ids"] = std::move(idList);
            step["frequency"] = 0;
            step["items"] = json::array{};
            steps.push_back(std::move(step));
        }
        json::object scan;
        scan["kind"] = "scan";
        scan["title"] = text(pick(lang, u"افحص الترددات"_s, u"Scan the frequencies"_s));
        scan["sub"] = text(pick(lang, u"لمعرفة أنظف تردد"_s, u"To find the cleanest frequency"_s));
        scan["note"] = "";
        scan["fix_ids"] = json::array{};
        scan["frequency"] = 0;
        scan["items"] = json::array{};
        steps.push_back(std::move(scan));
        plan["steps"] = std::move(steps);
        plan["more"] = std::max<qsizetype>(0, s.findings.size() - 2);
        d["plan"] = std::move(plan);
    }
    d["settling"] = !s.history.isEmpty() && s.history.first().at > now - 120;
    d["noise_sev"] = s.noise >= -85 ? "critical" : s.noise >= -90 ? "warning" : "normal";
    return d;
}

// One stage further at each poll; the end applies what the job changes.
void finishJob(SampleSectorJob& job, SectorNetwork& n, qint64 now, json::object& result)
{
    SampleSector* s = n.sector(job.sectorId);
    if (!s)
        return;
    s->jobId.clear();
    if (job.kind == u"scan") {
        s->scanAt = now;
        s->scanFrequency = s->frequency;
        result = scanJson(*s, towerOf(n, *s), job.lang, now);
        SampleChange c;
        c.id = ++n.nextLog;
        c.at = now;
        c.kind = u"scan"_s;
        c.actor = u"manager"_s;
        c.title = u"Spectrum scan"_s;
        s->history.prepend(c);
        return;
    }
    if (job.kind == u"revert") {
        for (SampleChange& c : s->history)
            if (c.id == job.logId) {
                c.revertedAt = now;
                c.canRevert = false;
                for (const auto& [prop, old] : c.old)
                    if (old && (prop == u"frequency" || prop == u"radio.1.freq"))
                        s->frequency = old->toInt();
                SampleChange undo;
                undo.id = ++n.nextLog;
                undo.at = now;
                undo.kind = u"revert"_s;
                undo.actor = u"manager"_s;
                undo.title = u"Undo: "_s + c.title;
                for (const auto& [prop, old] : c.old)
                    undo.props.append({prop, old.value_or(QString())});
                for (const auto& [prop, value] : c.props)
                    undo.old.append({prop, value});
                s->history.prepend(undo);
                break;
            }
        result["clients_before"] = job.clientsBefore;
        result["clients_after"] = job.clientsBefore;
        return;
    }
    // A change: a move, or fixes.
    result["clients_before"] = job.clientsBefore;
    if (job.fixIds.isEmpty() && job.frequency <= 0) {
        result["unchanged"] = true;
        result["message"] = text(pick(job.lang, u"لا شيء يتغيّر."_s, u"Nothing to change."_s));
        result["clients_after"] = job.clientsBefore;
        return;
    }
    SampleChange c;
    c.id = ++n.nextLog;
    c.at = now;
    c.kind = u"change"_s;
    c.actor = u"manager"_s;
    bool disconnects = false;
    if (job.frequency > 0) {
        c.title = u"Frequency %1 MHz"_s.arg(job.frequency);
        c.props = {{s->brand == u"ubnt" ? u"radio.1.freq"_s : u"frequency"_s, QString::number(job.frequency)}};
        c.old = {{c.props.first().first, QString::number(s->frequency)}};
        disconnects = true;
    }
    QStringList titles;
    for (const QString& id : job.fixIds) {
        for (qsizetype i = 0; i < s->findings.size(); ++i) {
            const SampleFinding& f = s->findings[i];
            if (!f.fix || f.fix->id != id)
                continue;
            titles.append(f.fix->labelEn);
            c.props.append(f.fix->props);
            c.old.append(f.fix->old);
            disconnects = disconnects || f.fix->disconnects;
        }
    }
    if (!titles.isEmpty())
        c.title = titles.join(u", "_s);
    // The sample's one unlucky move: 5260 MHz loses the clients.
    if (job.frequency == 5260 && job.autoRevert) {
        c.ok = false;
        c.kind = u"auto_revert"_s;
        c.revertedAt = now;
        c.detail = u"The clients did not come back; the earlier values were put back."_s;
        s->history.prepend(c);
        result["auto_reverted"] = true;
        result["clients_after"] = job.clientsBefore / 3;
        return;
    }
    if (job.frequency > 0)
        s->frequency = job.frequency;
    s->findings.erase(std::remove_if(s->findings.begin(), s->findings.end(),
                          [&](const SampleFinding& f) { return f.fix && job.fixIds.contains(f.fix->id); }),
        s->findings.end());
    for (SampleChange& earlier : s->history)
        if (earlier.canRevert && earlier.revertedAt == 0)
            for (const auto& [prop, value] : c.props)
                for (const auto& [earlierProp, earlierValue] : earlier.props)
                    if (prop == earlierProp) {
                        earlier.superseded = true;
                        earlier.canRevert = false;
                    }
    c.canRevert = true;
    s->history.prepend(c);
    result["clients_after"] = disconnects && job.clientsBefore >= 5 ? job.clientsBefore - 2 : job.clientsBefore;
    if (s->backupFails)
        result["backup_failed"] = true;
}

json::object jobJson(const SampleSectorJob& job, SectorNetwork& n, qint64 now)
{
    json::object o;
    o["id"] = text(job.id);
    o["kind"] = text(job.kind);
    o["state"] = text(job.state);
    const bool finished = job.stage >= job.steps.size();
    o["step"] = text(finished ? job.steps.value(job.steps.size() - 1) : job.steps.value(job.stage));
    o["progress"] = finished ? 100 : int(100 * job.stage / std::max<qsizetype>(1, job.steps.size()));
    o["eta"] = finished ? 0 : now + 2 * (job.steps.size() - job.stage);
    o["clients_before"] = job.clientsBefore;
    const SampleSector* s = n.sector(job.sectorId);
    const bool watching = !finished && job.steps.value(job.stage) == u"watching";
    o["clients_now"] = watching ? job.clientsBefore / 2 : finished && s ? s->clients : 0;
    o["applied"] = !(job.steps.value(job.stage) == u"applying");
    return o;
}

std::optional<Reply> refuseBadFlag(const Call& call, QStringView name)
{
    const QString v = call.text(name);
    if (v != u"0" && v != u"1")
        return Reply::badRequest(u"\"%1\" must be \"1\" or \"0\"."_s.arg(name));
    return std::nullopt;
}

SectorNetwork& sectorNetworkOf(const Call& call)
{
    return call.world.sectors().networkOf(call.ownerId, call.world.now().toSecsSinceEpoch());
}

json::object sectorEntryJson(const SampleSector& s, const QString& lang)
{
    json::object o;
    o["id"] = text(s.id);
    o["brand"] = text(s.brand);
    o["name"] = text(s.name);
    o["ip"] = text(s.ip);
    o["tower_id"] = text(s.towerId);
    o["tower"] = text(s.tower);
    o["status"] = text(s.status);
    const bool read = s.checkedAt > 0 && s.status == u"online" && s.readError.isEmpty();
    o["clients"] = s.status == u"online" ? s.clients : 0;
    if (read)
        o["health"] = healthOf(s);
    o["issues"] = read ? int(s.findings.size()) : 0;
    if (read && !s.findings.isEmpty()) {
        o["top"] = text(pick(lang, s.findings.first().titleAr, s.findings.first().titleEn));
        o["top_sev"] = text(s.findings.first().sev);
        o["more"] = int(s.findings.size()) - 1;
    }
    o["frequency"] = s.frequency;
    o["width"] = text(s.width);
    if (read && s.ccq)
        o["ccq"] = *s.ccq;
    if (read && s.capacity)
        o["capacity"] = text(QString::number(*s.capacity)); // some backends send it as text
    if (read)
        o["noise"] = s.noise;
    o["noise_sev"] = s.noise >= -85 ? "critical" : s.noise >= -90 ? "warning" : "normal";
    o["checked_at"] = s.checkedAt;
    o["read_error"] = text(s.readError);
    o["busy"] = s.jobId.isEmpty() ? json::value(0) : json::value("1");
    return o;
}

Reply listSectors(const Call& call)
{
    SectorNetwork& n = sectorNetworkOf(call);
    const qint64 now = call.world.now().toSecsSinceEpoch();
    // The read of all sectors reads one more with every list call.
    if (n.read.running) {
        if (n.read.done < n.read.total) {
            SampleSector& s = n.sectors[n.read.done];
            if (s.status == u"online")
                s.checkedAt = now;
            ++n.read.done;
        }
        if (n.read.done >= n.read.total)
            n.read.running = false;
    }
    const QString lang = call.text(u"lang");
    json::array sectors;
    for (const SampleSector& s : n.sectors)
        sectors.push_back(sectorEntryJson(s, lang));
    json::object overview;
    overview["running"] = n.read.running ? json::value("1") : json::value(false);
    overview["done"] = n.read.done;
    overview["total"] = n.read.total;
    overview["started_at"] = n.read.startedAt;
    json::object data;
    data["sectors"] = std::move(sectors);
    data["overview"] = std::move(overview);
    data["now"] = now;
    return Reply::success(std::move(data));
}

Reply diagnose(const Call& call)
{
    SectorNetwork& n = sectorNetworkOf(call);
    SampleSector* s = n.sector(call.text(u"id").trimmed());
    if (!s)
        return Reply::notFound(u"No such sector."_s);
    const qint64 now = call.world.now().toSecsSinceEpoch();
    const QString lang = call.text(u"lang");
    if (call.text(u"cached") == u"1") {
        if (s->checkedAt <= 0) {
            json::object none;
            none["none"] = true;
            return Reply::success(std::move(none));
        }
        return Reply::success(diagnosisJson(n, *s, lang, now, true));
    }
    if (s->status != u"online")
        return Reply::unprocessable(pick(lang, u"السكتر لا يرد."_s, u"The sector does not answer."_s));
    if (!s->readError.isEmpty())
        return Reply::unprocessable(s->readError);
    const QString iface = call.text(u"iface");
    SampleSector shown = *s;
    if (!iface.isEmpty()) {
        if (!s->ifaces.contains(iface))
            return Reply::unprocessable(u"No interface %1 on this sector."_s.arg(iface));
        shown.iface = iface;
    }
    s->checkedAt = now;
    return Reply::success(diagnosisJson(n, shown, lang, now, false));
}

Reply jobState(const Call& call)
{
    SectorNetwork& n = sectorNetworkOf(call);
    const QString id = call.text(u"job_id").trimmed();
    auto it = n.jobs.find(id);
    if (id.isEmpty() || it == n.jobs.end())
        return Reply::notFound(u"No such job."_s);
    SampleSectorJob& job = *it;
    const qint64 now = call.world.now().toSecsSinceEpoch();
    json::object result;
    if (job.state != u"done" && job.state != u"error") {
        ++job.stage;
        if (job.stage >= job.steps.size()) {
            job.state = u"done"_s;
            finishJob(job, n, now, result);
        } else {
            job.state = job.stage == 0 ? u"queued"_s : u"running"_s;
        }
    }
    json::object o = jobJson(job, n, now);
    o["result"] = std::move(result);
    json::object data;
    data["job"] = std::move(o);
    return Reply::success(std::move(data));
}

Reply startJob(const Call& call, SampleSectorJob job)
{
    SectorNetwork& n = sectorNetworkOf(call);
    SampleSector* s = n.sector(job.sectorId);
    if (!s)
        return Reply::notFound(u"No such sector."_s);
    if (!s->jobId.isEmpty())
        return Reply::failure(409, u"Another operation is running on this sector."_s);
    if (s->status != u"online")
        return Reply::unprocessable(u"The sector does not answer."_s);
    job.id = u"job-%1"_s.arg(++n.nextJob);
    job.clientsBefore = s->clients;
    job.lang = call.text(u"lang");
    s->jobId = job.id;
    n.jobs.insert(job.id, job);
    json::object data;
    data["job_id"] = text(job.id);
    return Reply::success(std::move(data));
}

std::optional<Reply> refuseIface(const Call& call, const QString& sectorId)
{
    const QString iface = call.text(u"iface");
    SampleSector* s = sectorNetworkOf(call).sector(sectorId);
    if (s && !iface.isEmpty() && !s->ifaces.contains(iface))
        return Reply::unprocessable(u"No interface %1 on this sector."_s.arg(iface));
    return std::nullopt;
}

Reply startFix(const Call& call)
{
    if (auto bad = refuseBadFlag(call, u"auto_revert"))
        return *bad;
    SampleSectorJob job;
    job.kind = u"fix"_s;
    job.sectorId = call.text(u"id").trimmed();
    if (job.sectorId.isEmpty())
        return Reply::missingField(u"id"_s);
    if (auto bad = refuseIface(call, job.sectorId))
        return *bad;
    const QString ids = call.text(u"fix_ids").trimmed();
    if (ids.isEmpty())
        return Reply::unprocessable(u"Nothing to fix: \"fix_ids\" is empty."_s);
    if (ids.contains(u' '))
        return Reply::badRequest(u"\"fix_ids\" are joined by \",\" without spaces."_s);
    job.fixIds = ids.split(u',');
    job.fixIds.removeAll(u"frequency"_s);
    const QString frequency = call.text(u"frequency");
    if (!frequency.isEmpty()) {
        bool ok = false;
        job.frequency = frequency.toInt(&ok);
        if (!ok || job.frequency <= 0)
            return Reply::badRequest(u"\"frequency\" must be a frequency in MHz."_s);
    }
    const QString txpower = call.text(u"txpower");
    if (!txpower.isEmpty() && txpower.toInt() <= 0)
        return Reply::badRequest(u"\"txpower\" must be above 0."_s);
    job.autoRevert = call.text(u"auto_revert") == u"1";
    job.steps = {u"queued"_s, u"reading"_s, u"backup"_s, u"applying"_s, u"watching"_s};
    return startJob(call, std::move(job));
}

Reply startRevert(const Call& call)
{
    SampleSectorJob job;
    job.kind = u"revert"_s;
    job.sectorId = call.text(u"id").trimmed();
    bool ok = false;
    job.logId = call.text(u"log_id").toLongLong(&ok);
    if (!ok)
        return Reply::badRequest(u"\"log_id\" must be a whole number."_s);
    SampleSector* s = sectorNetworkOf(call).sector(job.sectorId);
    if (!s)
        return Reply::notFound(u"No such sector."_s);
    const auto entry = std::find_if(
        s->history.cbegin(), s->history.cend(), [&](const SampleChange& c) { return c.id == job.logId; });
    if (entry == s->history.cend())
        return Reply::notFound(u"No such change."_s);
    if (!entry->canRevert || entry->revertedAt != 0)
        return Reply::unprocessable(u"This change can no longer be undone."_s);
    job.steps = {u"queued"_s, u"reverting"_s, u"watching"_s};
    return startJob(call, std::move(job));
}

Reply startScan(const Call& call)
{
    for (const QStringView flag : {u"networks", u"usage", u"background"})
        if (auto bad = refuseBadFlag(call, flag))
            return *bad;
    SampleSectorJob job;
    job.kind = u"scan"_s;
    job.sectorId = call.text(u"id").trimmed();
    SampleSector* s = sectorNetworkOf(call).sector(job.sectorId);
    if (!s)
        return Reply::notFound(u"No such sector."_s);
    // A UBNT site survey runs as long as the device takes: the program sends 0 for it.
    bool ok = false;
    const int seconds = call.text(u"seconds").toInt(&ok);
    if (!ok || seconds < 0 || seconds > 300 || (seconds < 5 && !(seconds == 0 && s->brand == u"ubnt")))
        return Reply::badRequest(u"\"seconds\" must lie between 5 and 300."_s);
    if (!call.text(u"radio").isEmpty() && s->brand != u"ubnt")
        return Reply::badRequest(u"\"radio\" is for UBNT sectors only."_s);
    if (auto bad = refuseIface(call, job.sectorId))
        return *bad;
    job.steps = {u"queued"_s, u"scan_networks"_s, u"scan_usage"_s, u"ranking"_s};
    return startJob(call, std::move(job));
}

Reply startOverview(const Call& call)
{
    SectorNetwork& n = sectorNetworkOf(call);
    if (!n.read.running) {
        n.read.running = true;
        n.read.done = 0;
        n.read.total = int(n.sectors.size());
        n.read.startedAt = call.world.now().toSecsSinceEpoch();
    }
    json::object data;
    data["job_id"] = "overview";
    return Reply::success(std::move(data));
}

Reply unknownAction(const Call& call)
{
    return Reply::badRequest(u"Unknown action \"%1\"."_s.arg(call.text(u"action")));
}

Reply readAction(const Call& call)
{
    const QString action = call.text(u"action");
    if (action == u"diagnose")
        return diagnose(call);
    if (action == u"job")
        return jobState(call);
    if (action == u"sectors")
        return listSectors(call);
    return unknownAction(call);
}

Reply startAction(const Call& call)
{
    const QString action = call.text(u"action");
    if (action == u"overview")
        return startOverview(call);
    if (action == u"fix")
        return startFix(call);
    if (action == u"revert")
        return startRevert(call);
    if (action == u"scan")
        return startScan(call);
    return unknownAction(call);
}

} // namespace

SectorNetwork& SectorsWorld::networkOf(qint64 ownerId, qint64 now)
{
    auto it = m_networks.find(ownerId);
    if (it == m_networks.end())
        it = m_networks.insert(ownerId, seedNetwork(now));
    return *it;
}

void addSectorRoutes(Routes& routes)
{
    const QString path = u"orvex-api/devices/sector_fix.php"_s;
    routes.get(path, Access::manager, readAction);
    routes.post(path, Access::manager, startAction);
}

} // namespace orvex::sample
