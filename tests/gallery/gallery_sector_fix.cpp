// One sector's screen in its states: the likely cause with a held and a tried-before issue, the notes
// opened, all clear and settling; MikroTik and UBNT stations of airOS 6 and 8; no scan, a stale one,
// a fresh one with its map and ranking, one of the current frequency only; a change log with failed,
// undone and superseded entries; the job panel during a scan; the apply sheet with its DFS notes and
// both scan sheets.

#include "app/base/clock.h"
#include "app/base/json.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/net/backend_client.h"
#include "app/sectors/sector_fix_state.h"
#include "app/sectors/ui/sector_fix_screen.h"
#include "app/sectors/ui/sector_fix_sheets.h"
#include "tests/gallery/gallery.h"
#include "tests/support/fake_backend.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QRegularExpression>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace orvex::gallery {

namespace {

using test::FakeBackend;
using test::FakeReply;
using test::RecordedRequest;

// "@-300" stands for five minutes before now.
JsonObject parsedWithTimes(QString text)
{
    // The clock is read once, so all stamps in one text count from the same second.
    const qint64 now = appClock().now().toSecsSinceEpoch();
    static const QRegularExpression stamp(u"@(-?\\d+)"_s);
    QRegularExpressionMatch m;
    // Each pass replaces the first stamp left, with its "@" and sign, then searches from the start
    // again. The replacement has no "@", so the loop ends. With now at 1000000, "@-300" becomes
    // 999700 and "@40" becomes 1000040. Stamps stand outside quotes in the fixtures and so turn
    // into JSON numbers.
    while ((m = stamp.match(text)).hasMatch())
        text.replace(m.capturedStart(), m.capturedLength(), QString::number(now + m.captured(1).toLongLong()));
    // The text must be valid JSON with an object at the top level, so a new fragment in
    // diagnosisText has to keep its commas and brackets balanced.
    return parseJson(text.toUtf8())->as_object();
}

// Picks the Arabic text when the flag is set, otherwise the English one. Both are decoded as
// UTF-8.
QString ar(bool arabic, const char* a, const char* e)
{
    return QString::fromUtf8(arabic ? a : e);
}

// The switches diagnosisText turns into one backend answer. The defaults give a MikroTik sector
// with a cause, serious findings and a fresh scan, so a page sets only what differs.
struct Variant
{
    QString brand = u"mikrotik"_s;
    // Written into the answer for both brands, as 0 for MikroTik. With the ubnt brand, values from
    // 8 up also turn the sector's ccq into null.
    int airos = 0;
    // Decides whether the answer has a plan at all.
    bool cause = true;
    // Adds the width, legacy and noise findings and lowers the health from 92 to 58.
    bool serious = true;
    bool settling = false;
    // A value that matches no branch in diagnosisText, as "none" does, leaves last_scan out of the
    // answer.
    QString scan = u"fresh"_s; // "none", "stale", "fresh", "current"
    bool job = false;
};

// Joins the answer from text fragments: an opening part that ends inside the findings array, the
// findings, the clients, the tower and the history. The scan, plan and job come last and are
// optional. Each of these starts with its own comma, so an empty string in its place still leaves
// valid JSON. Times stay as "@" stamps, so the result must go through parsedWithTimes before it
// can be parsed.
QString diagnosisText(const Variant& v)
{
    // Read on each call, so the texts follow the language in force when the request is answered.
    const bool a = LanguageScope::current().code() == u"ar";
    const bool ubnt = v.brand == u"ubnt";
    QString findings;
    // The block ends with a comma, which is valid only because the txpower and dfs findings are
    // always appended after it. One arg call with nine strings fills %1 to %9 in a single pass,
    // and the second call fills %10 and %11. That second call also scans the text already
    // inserted, so a percent sign followed by a digit in the first nine strings would be taken for
    // a placeholder.
    if (v.serious)
        findings
            += uR"J({"id":"width","sev":"critical","title":"%1","detail":"%2",
            "items":[{"name":"%3","value":"20 MHz","sev":"critical"},{"name":"%4","value":"81%","sev":"warning"}],
            "fix":{"id":"width","label":"%5","disconnects":true,"props":{"%6":"40"},"old":{"%6":"20"},
            "preview":"x"},"held_at":0,"failed_at":0},
            {"id":"legacy","sev":"warning","title":"%7","detail":"%8","held_at":@-150,
             "fix":{"id":"legacy","label":"%9","disconnects":false,"props":{"rate-set":"configured",
             "basic-rates-a/g":"6Mbps"},"old":{"rate-set":"default"},"preview":"y"},"failed_at":@-86400},
            {"id":"noise","sev":"warning","title":"%10","detail":"%11","action":"scan"},)J"_s
                   .arg(ar(a, "القناة ضيقة على 5 مشتركين", "The channel is too narrow for 5 clients"),
                       ar(a, "القناة الأعرض تعطي كل مشترك مجالاً أوسع.", "A wider channel gives each client more room."),
                       ar(a, "عرض القناة", "Channel width"), ar(a, "وقت البث", "Air time"),
                       ar(a, "توسيع القناة إلى 40 MHz", "Widen the channel to 40 MHz"),
                       ubnt ? u"radio.1.chanbw"_s : u"channel-width"_s,
                       ar(a, "السرعات القديمة مفعّلة", "Old data rates are on"),
                       ar(a, "المشتركون البطيئون يشغلون الهواء أطول.", "Slow clients hold the air longer."),
                       ar(a, "إيقاف السرعات القديمة", "Turn off the old rates"))
                   .arg(ar(a, "الضجيج مرتفع على 5180 MHz", "The noise is high on 5180 MHz"),
                       ar(a, "شبكات قريبة تشارك القناة.", "Networks nearby share the channel."));
    // These two close the array, so no comma follows. Without the serious block they are the only
    // findings, one "info" and one "ok".
    findings += uR"J({"id":"txpower","sev":"info","title":"%1","detail":"%2",
        "items":[{"name":"TX power","value":"27 dBm","sev":"info"}]},
        {"id":"dfs","sev":"ok","title":"%3","detail":"%4"})J"_s.arg(
        ar(a, "قوة الإرسال أعلى مما يحتاجه المشتركون", "The transmit power is above what the clients need"),
        ar(a, "قوة أقل تعني ضجيجاً أقل للبرج.", "Lower power makes less noise for the tower."),
        ar(a, "التردد خارج نطاق الرادار", "The frequency is outside the radar band"),
        ar(a, "لا انتظار عند إعادة التشغيل.", "No wait when the radio restarts."));
    QString stations;
    // The first three stations fall off evenly and the fourth is the weak one: the signal runs
    // -58, -62, -66 and then -80 dBm, the uptime 3600, 8040, 12480 and 16920 seconds. The fourth
    // is named client-4, and the visit step of the plan repeats that name and its -80 dBm, so a
    // change here has to be made there too.
    for (int i = 0; i < 4; ++i) {
        const bool weak = i == 3;
        // The comma goes in front of each station but the first, so the array never ends with one.
        // The distance is passed as a string so that MikroTik can get a bare null where UBNT gets
        // a number, such as 1.7 for the second station.
        stations += (i ? u","_s : QString())
            + uR"J({"name":"%1","comment":"","mac":"DC:2C:6E:1%2:A0:0%2","last_ip":"10.99.1.%2",
                "tx_signal":%3,"snr":%4,"tx_ccq":%5,"rx_ccq":%6,"up_capacity":%7,"down_capacity":%8,
                "tx_rate":"130Mbps-20MHz/2S","rx_rate":"117Mbps","uptime":%9,"distance":%10,
                "diag":{"sev":"%11","notes":["%12"]}})J"_s
                  .arg(i == 1 ? ar(a, "محل الزاوية", "Corner shop") : u"client-%1"_s.arg(i + 1))
                  .arg(i + 10)
                  .arg(weak ? -80 : -58 - i * 4)
                  .arg(weak ? 14 : 31 - i)
                  .arg(weak ? 48 : 92 - i * 9)
                  .arg(weak ? 55 : 88 - i * 12)
                  .arg(weak ? 6.0 : 42.4 - i)
                  .arg(weak ? 12.5 : 87.6 - i)
                  .arg(3600 * (i + 1) + 840 * i)
                  .arg(ubnt ? u"%1"_s.arg(0.4 + i * 1.3) : u"null"_s)
                  .arg(weak ? u"warning"_s : u"ok"_s)
                  .arg(ar(a, "إشارة ضعيفة", "Weak signal"));
    }
    // The "current" scan holds a single ranked frequency, 5805, with no usage figures and no
    // advice to change. The sector's own frequency further down switches from 5180 to 5805 with
    // it, so the scan still describes the frequency in use.
    QString scan;
    // Fresh and stale share the same data and the same time, two hours ago; only the "stale" and
    // "text" strings differ. The seven ranked rows each cover another case: 5200 has no hits, 5260
    // failed four days ago, 5220 clashes with the tower, 5310 is not standard, 5240 has two hits,
    // 5320 lacks a use figure, and 5180 is the current frequency in last place. The failure time
    // of 5260 is repeated in the "failed" map, and the score of 5180 in "current".
    if (v.scan == u"fresh" || v.scan == u"stale")
        scan = uR"J(,"last_scan":{"at":@-7200,"aps":[{"lo":5170,"hi":5190,"signal":-61},{"lo":5230,"hi":5250,
            "signal":-70},{"lo":5280,"hi":5320,"signal":-82},{"lo":5150,"hi":5170,"signal":-77}],
            "usage":[{"freq":5180,"use":34},{"freq":5200,"use":8},{"freq":5220,"use":12},{"freq":5240,"use":27},
            {"freq":5260,"use":4},{"freq":5300,"use":18},{"freq":5320,"use":9}],
            "ranking":[{"freq":5200,"lo":5190,"hi":5210,"score":91,"interference_dbm":-95,"use":8,"standard":true,
              "rank":1,"hits":[]},
             {"freq":5260,"lo":5250,"hi":5270,"score":88,"interference_dbm":-93,"use":4.5,"standard":true,"rank":2,
              "hits":[],"failed_at":@-345600},
             {"freq":5220,"lo":5210,"hi":5230,"score":80,"interference_dbm":-88,"use":12,"standard":true,"rank":3,
              "hits":[{"signal":-70}],"tower_clash":true},
             {"freq":5310,"lo":5300,"hi":5320,"score":74,"interference_dbm":-86,"use":18,"standard":false,"rank":4,
              "hits":[{"signal":-82}]},
             {"freq":5240,"lo":5230,"hi":5250,"score":66,"interference_dbm":-80,"use":27,"standard":true,"rank":5,
              "hits":[{"signal":-70},{"signal":-75}]},
             {"freq":5320,"lo":5310,"hi":5330,"score":63,"interference_dbm":-79,"standard":true,"rank":6,"hits":[]},
             {"freq":5180,"lo":5170,"hi":5190,"score":46,"interference_dbm":-70,"use":34,"standard":true,"rank":7,
              "hits":[{"signal":-61}]}],
            "best":{"freq":5200},"current":{"freq":5180,"score":46},
            "recommendation":{"change":true,"freq":5200,"reason":"cleaner","text":"%1"},
            "errors":[],"radio":{"source":"survey"},"scope":"full","tower_free":[5200,5260],"failed":{"5260":@-345600},
            "stale":"%2","text":"%3","unread_sibling":true})J"_s.arg(
            ar(a, "تردد أنظف متاح على 5200 MHz", "A cleaner frequency is free at 5200 MHz"),
            v.scan == u"stale" ? ar(a, "تغيّر التردد منذ هذا الفحص.", "The frequency changed since this scan.")
                               : QString(),
            v.scan == u"stale"
                ? ar(a, "تغيّر تردد السكتر منذ هذا الفحص، فلم يعد يصفه.", "The sector moved since this scan was taken.")
                : ar(a, "تردد أنظف متاح على 5200 MHz", "A cleaner frequency is free at 5200 MHz"));
    else if (v.scan == u"current")
        scan = uR"J(,"last_scan":{"at":@-1800,"aps":[{"lo":5795,"hi":5815,"signal":-71}],"usage":[],
            "ranking":[{"freq":5805,"lo":5795,"hi":5815,"score":58,"interference_dbm":-78,"standard":true,"rank":1,
              "hits":[{"signal":-71}]}],"current":{"freq":5805,"score":58},
            "recommendation":{"change":false,"reason":"no-data","text":"%1"},"errors":["%2"],"scope":"current",
            "tower_free":[5745,5765,5785],"failed":{"5765":@-90000},"stale":"","unread_sibling":true})J"_s.arg(
            ar(a, "قيس التردد الحالي فقط.", "Only the current frequency was measured."),
            ar(a, "الجهاز لا يفحص وهو برج", "The device does not scan while it serves"));
    // The first step names the fixes "width" and "legacy", whose findings exist only when serious
    // is set. The pages that turn serious off therefore turn cause off as well. As in the
    // findings, nine strings go in first and the last two fill %10 and %11.
    const QString plan = !v.cause
        ? QString()
        : uR"J(,"plan":{"cause":{"id":"width","title":"%1","confidence":"certain","evidence":["%2","%3",
            "%4","%5"],"items":[]},"settling":false,"steps":[{"kind":"fix","title":"%6","sub":"%7","note":"",
            "fix_ids":["width","legacy"],"items":[]},{"kind":"scan","title":"%8","sub":"%9","note":"%10",
            "fix_ids":[]},{"kind":"visit","title":"%11","sub":"","note":"","fix_ids":[],
            "items":[{"name":"client-4","value":"-80 dBm","sev":"warning"}]}],"more":2})J"_s
              .arg(ar(a, "القناة ضيقة على عدد المشتركين", "The channel is too narrow for the clients"),
                  ar(a, "وقت البث 81% على 20 MHz", "Air time is 81% on 20 MHz"),
                  ar(a, "5 مشتركين نشطين", "5 clients are busy"),
                  ar(a, "السرعة تنخفض مساءً", "The rates fall in the evening"), ar(a, "دليل رابع", "A fourth sign"),
                  ar(a, "طبّق الإصلاحات المقترحة", "Apply the proposed fixes"),
                  ar(a, "مع تراجع تلقائي إن لم يرجع المشتركون",
                      "With an automatic undo if the clients do not come back"),
                  ar(a, "افحص الترددات", "Scan the frequencies"),
                  ar(a, "لمعرفة أنظف تردد", "To find the cleanest frequency"))
              .arg(ar(a, "ينقطع المشتركون 40 ثانية", "The clients drop for 40 seconds"),
                  ar(a, "زر المشترك الضعيف", "Visit the weak client"));
    // Entries run from newest to oldest. Only id 9 can be reverted. Id 7 failed and was undone 120
    // seconds after it was made (86400 - 86280). Id 6 was superseded, and its tx-power has a new
    // value but no old one, so a missing old value is covered too.
    const QString history = uR"J([
        {"id":9,"at":@-600,"kind":"change","actor":"manager","title":"%1","props":{"frequency":"5200"},
         "old":{"frequency":"5180"},"ok":true,"can_revert":true},
        {"id":8,"at":@-3600,"kind":"backup","actor":"system","title":"%2","ok":true,
         "detail":"sector-north-2026-12-19.backup"},
        {"id":7,"at":@-86400,"kind":"auto_revert","actor":"system","title":"%3","props":{"frequency":"5260"},
         "old":{"frequency":"5180"},"ok":false,"detail":"%4","reverted_at":@-86280},
        {"id":6,"at":@-172800,"kind":"change","actor":"manager","title":"%5","props":{"channel-width":"20/40mhz-XC",
         "tx-power":"24"},"old":{"channel-width":"20mhz"},"ok":true,"superseded":true,"reverted_at":@-100000},
        {"id":5,"at":@-259200,"kind":"scan","actor":"manager","title":"%6","ok":true}])J"_s.arg(
        ar(a, "التردد 5200 MHz", "Frequency 5200 MHz"), ar(a, "نسخة احتياطية", "Configuration backup"),
        ar(a, "التردد 5260 MHz", "Frequency 5260 MHz"),
        ar(a, "رجع 9 من 23 فقط؛ أُعيدت القيم السابقة.",
            "Only 9 of 23 clients came back; the earlier values were put back."),
        ar(a, "عرض القناة 20/40 MHz", "Channel width 20/40 MHz"), ar(a, "فحص الطيف", "Spectrum scan"));
    // The same job as in the answer fixPage gives to the "job" action: same id, step and progress.
    // Change both together, or the job would differ between the two answers. The stamp "@40" puts
    // the expected end forty seconds ahead.
    const QString job = v.job ? uR"J(,"active_job":{"id":"j1","kind":"scan","state":"working","step":"scan_usage",
        "progress":45,"eta":@40})J"_s
                              : QString();
    // The arg calls bind tighter than the +, so only this opening part is searched for
    // placeholders, and percent signs in the fragments joined later stay as they are. %7 occurs
    // twice and gives the sector and its first interface the same frequency. The numbers go in as
    // strings because this form of arg takes only strings, and they stay unquoted in the JSON. In
    // a raw string the "\n" of the preview remains a JSON escape. The gaps of the tower rows count
    // from 5180: 5500 gives 320 and 5190 gives 10.
    return uR"J({"read_at":@-4,"cached":false,"brand":"%1","airos":%2,"airview":false,"health":%3,"ccq":%4,
        "resource":{"board":"%5","version":"%6"},
        "iface":{"name":"wlan1","ssid":"ORVEX-North","frequency":%7,"channel_width":"%8","protocol":"%9",
          "frequency_mode":"regulatory-domain","running":true,"width_auto":false},
        "ifaces":[{"name":"wlan1","mode":"ap-bridge","frequency":%7,"running":true},
          {"name":"wlan2","mode":"ap-bridge","frequency":2437,"running":false}],
        "monitor":{"noise_floor":-88,"registered_clients":4,"down_capacity":87.5,"airtime":86},
        "suspicion":{"nf_real":true},"noise_sev":"warning","settling":%10,
        "fix_all":{"fix_ids":["width","legacy"],"preview":"x\ny","params":{}},
        "findings":[)J"_s
               .arg(v.brand, QString::number(v.airos), QString::number(v.serious ? 58 : 92),
                   ubnt && v.airos >= 8 ? u"null"_s : u"71"_s, ubnt ? u"LiteAP AC"_s : u"RB921GS-5HPacD"_s,
                   ubnt ? u"WA.v8.7.11"_s : u"7.14.2 (stable)"_s, v.scan == u"current" ? u"5805"_s : u"5180"_s,
                   u"20/40mhz-XC"_s, ubnt ? u"airmax"_s : u"nv2"_s)
               .arg(v.settling ? u"true"_s : u"false"_s)
        + findings + u"],\"clients\":["_s + stations
        + uR"J(],"tower":[{"name":"Sector East","frequency":5500,"width":"40","relation":"clear","gap":320,"read_at":@-200},
          {"name":"North 5G B","frequency":5190,"width":"20/40mhz-Ce","relation":"near","gap":10,"read_at":@-100},
          {"name":"قطاع الجنوب","frequency":5220,"width":"20mhz","relation":"stale","read_at":@-7200},
          {"name":"North 2G","frequency":0,"width":"","relation":"unknown"}],"history":)J"_s
        + history + scan + plan + job + u"}"_s;
}

// Builds the real screen and its state over a fake local backend, so a page goes through the same
// requests and parsing as live data. The optional step is handed to whenSettled, to run on the
// screen once the diagnosis is there.
QWidget* fixPage(Variant v, std::function<void(SectorFixScreen*)> then = {})
{
    auto* backend = new FakeBackend;
    // The variant is captured by value because requests arrive after this function has returned.
    // Only the "job" action has an answer of its own; every other request gets the whole
    // diagnosis. Each answer is built anew with current times, so the job stays at 45 percent with
    // its end forty seconds away however often it is asked for.
    backend->setResponder([v](const RecordedRequest& r) -> std::optional<FakeReply> {
        if (r.queryValue(u"action"_s) == u"job")
            return FakeReply::success(JsonObject{{"job",
                parsedWithTimes(
                    uR"J({"id":"j1","kind":"scan","state":"working","step":"scan_usage","progress":45,"eta":@40})J"_s)}});
        return FakeReply::success(parsedWithTimes(diagnosisText(v)));
    });
    // The backend has to exist by now, since the client is configured with its address.
    auto client = BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; });
    // The state gets functions instead of values: the client is captured by copy and outlives this
    // call, and the language is looked up each time it is asked for.
    auto* state = new SectorFixScreenState(
        u"11"_s, u"Sector North 5G"_s, u"10.10.1.11"_s, [client] { return client; },
        [] { return LanguageScope::current().code(); }, false);
    auto* screen = new SectorFixScreen(state);
    // The backend was created without a parent. From here the screen owns it, so it lasts as long
    // as the screen that sends it requests and is deleted with it.
    backend->setParent(screen);
    whenSettled(
        screen,
        [screen, then] {
            // whenSettled is called even when no step was given, so the empty case is caught here;
            // calling an empty std::function would throw.
            if (then)
                then(screen);
        },
        [state] { return state->diagnosis() && !state->diagnosis()->cached; });
    // The condition above asks for a diagnosis that is not cached, so an answer kept from earlier
    // does not count as ready.
    return screen;
}

// Presses the button with this object name. If there is none, nothing happens and the page is
// shown unpressed, so a renamed button has to be renamed in the calls here as well.
void tapNamed(QWidget* root, const QString& name)
{
    if (auto* button = root->findChild<QAbstractButton*>(name))
        button->click();
}

// Makes a step for fixPage that opens the tab at the index and then, if given, runs a further
// step. Both arguments are captured by value because the step runs long after this function has
// returned.
std::function<void(SectorFixScreen*)> tab(int index, std::function<void(SectorFixScreen*)> more = {})
{
    return [index, more](SectorFixScreen* s) {
        s->selectTab(index);
        // The further step gets a wait of its own, because it may look for a widget that appears
        // only after the tab has changed.
        if (more)
            whenSettled(s, [s, more] { more(s); });
    };
}

// Shows a sheet in a bottom sheet frame by itself, with no screen, state or backend behind it.
QWidget* sheetPage(QWidget* sheet)
{
    auto* frame = new BottomSheetFrame(appColors().surface, 22);
    // The search goes through all descendants and gives the first scroll area found, or null if
    // the sheet has none.
    frame->setContent(sheet, sheet->findChild<QAbstractScrollArea*>());
    return frame;
}

// The sizes stand above the registrars that read them, since objects at namespace scope in one
// file are initialised in the order of their definition.
const QSize kFixSize{420, 1500};
const QSize kSheetSize{420, 900};

// All other switches keep their defaults, so a UBNT page also has the cause, the serious findings
// and the fresh scan unless it changes them.
Variant ubnt(int airos)
{
    Variant v;
    v.brand = u"ubnt"_s;
    v.airos = airos;
    return v;
}

// The registrar is built at program start but receives only a function. The page, with its backend
// and language, comes into being when that function is called.
GalleryRegistrar cause{{u"sector-fix-cause"_s, [] { return fixPage({}); }, kFixSize}};
// The header can be pressed only once the diagnosis has filled the screen, so the press is passed
// as a step and not made here directly.
GalleryRegistrar notesOpen{{u"sector-fix-notes-open"_s,
    [] { return fixPage({}, [](SectorFixScreen* s) { tapNamed(s, u"sf-notes-header"_s); }); }, kFixSize}};
GalleryRegistrar allClear{{u"sector-fix-all-clear"_s,
    [] {
        Variant v;
        // Both switches are needed: cause removes the plan, and serious removes the three findings
        // and raises the health to 92.
        v.cause = false;
        v.serious = false;
        return fixPage(v);
    },
    kFixSize}};
GalleryRegistrar settling{{u"sector-fix-settling"_s,
    [] {
        Variant v;
        v.cause = false;
        v.serious = false;
        // Sets the flag at the top of the answer. The plan is left out here, as its text has a
        // "settling" of its own that is fixed at false.
        v.settling = true;
        return fixPage(v);
    },
    kFixSize}};
// The three client pages open the same tab with the same four stations. MikroTik has null
// distances, airOS 6 has distances and a sector ccq of 71, and airOS 8 has distances and a null
// ccq.
GalleryRegistrar clientsMikrotik{{u"sector-fix-clients-mikrotik"_s, [] { return fixPage({}, tab(1)); }, kFixSize}};
GalleryRegistrar clientsAiros6{{u"sector-fix-clients-airos6"_s, [] { return fixPage(ubnt(6), tab(1)); }, kFixSize}};
GalleryRegistrar clientsAiros8{{u"sector-fix-clients-airos8"_s, [] { return fixPage(ubnt(8), tab(1)); }, kFixSize}};
GalleryRegistrar noScan{{u"sector-fix-frequency-no-scan"_s,
    [] {
        Variant v;
        // Leaves out last_scan while the sector keeps its 5180 MHz, so the tab has a current
        // frequency but no measurement.
        v.scan = u"none"_s;
        return fixPage(v, tab(2));
    },
    kFixSize}};
GalleryRegistrar staleScan{{u"sector-fix-frequency-stale"_s,
    [] {
        Variant v;
        // The figures are those of the fresh scan, so any difference between the two pages comes
        // from the stale texts.
        v.scan = u"stale"_s;
        return fixPage(v, tab(2));
    },
    kFixSize}};
GalleryRegistrar freshScan{{u"sector-fix-frequency-fresh"_s, [] { return fixPage({}, tab(2)); }, {420, 2300}}};
// Three stages in a row: the diagnosis arrives, the tab opens and settles, and then the button for
// the whole ranking is pressed.
GalleryRegistrar allRanked{{u"sector-fix-frequency-all-ranked"_s,
    [] { return fixPage({}, tab(2, [](SectorFixScreen* s) { tapNamed(s, u"sf-rank-all"_s); })); }, {420, 2500}}};
GalleryRegistrar currentScan{{u"sector-fix-frequency-current"_s,
    [] {
        // Starts from airOS 8, which fits the error text of this scan, that the device does not
        // scan while it serves.
        Variant v = ubnt(8);
        v.scan = u"current"_s;
        return fixPage(v, tab(2));
    },
    kFixSize}};
// The change log is part of every diagnosis, so the default variant is enough.
GalleryRegistrar history{{u"sector-fix-history"_s, [] { return fixPage({}, tab(3)); }, kFixSize}};
GalleryRegistrar scanJob{{u"sector-fix-job-scan"_s,
    [] {
        Variant v;
        // Puts the job into the diagnosis itself. The fake backend never finishes it, so the panel
        // has a running job for as long as the page is open.
        v.job = true;
        return fixPage(v);
    },
    {420, 900}}};
GalleryRegistrar applySheet{{u"sector-fix-apply-sheet"_s,
    [] {
        ApplyChangeRequest r;
        r.title = LanguageScope::current().code() == u"ar" ? u"تغيير التردد إلى \u20665620\u00A0MHz\u2069"_s
                                                           : u"Change the frequency to 5620 MHz"_s;
        // The row holds the setting, its old value and its new one. The new value stands again in
        // the title, the preview and the frequency field, and all four have to agree.
        r.rows = {{u"radio.1.freq"_s, u"5500"_s, u"5620"_s}};
        r.preview = u"radio.1.freq=5620"_s;
        r.disconnects = true;
        r.isFrequency = true;
        r.ubnt = true;
        // 5620 MHz lies in the range where radar detection (DFS) applies, which 5180 MHz does not.
        r.frequency = 5620;
        r.autoUndoOffered = true;
        return sheetPage(new sectorui::ApplyChangeSheet(r, LanguageScope::current().code()));
    },
    kSheetSize}};
GalleryRegistrar applyNoUndo{{u"sector-fix-apply-sheet-no-undo"_s,
    [] {
        ApplyChangeRequest r;
        r.title = LanguageScope::current().code() == u"ar" ? u"توسيع القناة إلى 40 MHz"_s
                                                           : u"Widen the channel to 40 MHz"_s;
        // The second row has no old value, so the sheet is also shown with a setting whose earlier
        // value is not known.
        r.rows = {{u"channel-width"_s, u"20mhz"_s, u"20/40mhz-XC"_s}, {u"tx-power"_s, std::nullopt, u"24"_s}};
        r.preview = u"/interface wireless set wlan1 channel-width=20/40mhz-XC tx-power=24"_s;
        r.disconnects = true;
        r.regulatoryDomain = true;
        // The counterpart of autoUndoOffered on the sheet above; each page sets just one of the
        // two.
        r.autoUndoUnavailable = true;
        return sheetPage(new sectorui::ApplyChangeSheet(r, LanguageScope::current().code()));
    },
    kSheetSize}};
// Like the apply sheets, both scan sheets are built directly from their arguments, so no diagnosis
// has to arrive first.
GalleryRegistrar siteSurvey{{u"sector-fix-site-survey"_s,
    [] { return sheetPage(new sectorui::SiteSurveySheet(true, LanguageScope::current().code())); }, kSheetSize}};
GalleryRegistrar frequencyScan{{u"sector-fix-frequency-scan-sheet"_s,
    [] { return sheetPage(new sectorui::FrequencyScanSheet(true, LanguageScope::current().code())); }, kSheetSize}};

} // namespace

} // namespace orvex::gallery
