/*
 * Turns what is known about a device into a picture file. Texts are squeezed to lower-case letters
 * and digits and matched against ordered tables that give a slug; the slug and the device type
 * then become candidate file names, which DeviceIconResolver looks up in its folder. In the tables
 * the first matching row wins, so row order is part of the rules. detectDeviceModel() trusts the
 * backend's model texts before the user's name and notes. Candidate lists and resolved pictures
 * are remembered between calls, while firstExisting() looks at the files each time.
 */
#include "app/devices/device_models.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <vector>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A rule of the token tables: `tokens` holds alternatives split by '|', each a set of tokens joined
// by '&' that must all be in the text; `unless` lists tokens that keep the rule from matching.
struct TokenRule
{
    // Tokens must be written as compactModelText() leaves a text, in lower-case letters and
    // digits: one with a hyphen, space or capital could never be found. '&' binds tighter than
    // '|', so "lap120|l5c&120" means "lap120", or both "l5c" and "120". An empty token, as a
    // doubled '|' would give, is contained in every text and would make its row match everything.
    const char* tokens;
    // The picture's file name without its ending: deviceIconCandidates() adds ".png", ".webp" and
    // ".svg" to it, so a slug and its file must be renamed together.
    const char* slug;
    // Split at '|' only; '&' has no meaning here. For "sxtsq5ac" the "sxtsq5" row is barred by
    // this list, so the text goes on to the MikroTik codes and ends as "mikrotik-sxtsq-5-ac".
    const char* unless = nullptr;
};

// What the backend's model texts say, in order.
constexpr TokenRule kModelRules[] = {
    {"r5acprism|rp5acgen2|rp5ac", "ubnt-rocket-prism-5ac"},
    {"r2acprism", "ubnt-rocket-2ac-prism"},
    {"r5aclite|r5acptmp|r5ac", "ubnt-rocket-5ac-lite"},
    {"pbe5ac620", "ubnt-powerbeam-5ac-620"},
    {"pbe5ac500", "ubnt-powerbeam-5ac-500"},
    {"pbe5aciso|pbe5acgen2iso", "ubnt-powerbeam-5ac-iso"},
    {"pbe5ac|pbe5acgen2", "ubnt-powerbeam-5ac"},
    {"pbe2ac400|pbe2ac|pbe2acgen2", "ubnt-powerbeam-2ac-400"},
    {"nbe5ac|nbe5acgen2", "ubnt-nanobeam-5ac"},
    {"nbe2ac", "ubnt-nanobeam-2ac"},
    {"liteap|lapgps|lapac|lap120|l5c&120", "ubnt-liteap-ac-gps"},
    {"lbe5acxr", "ubnt-litebeam-5ac-xr"},
    {"lbe5aclr|lbe5acgen2lr", "ubnt-litebeam-5ac-lr"},
    {"lbe5ac|lbe5acgen2|l5c", "ubnt-litebeam-5ac"},
    {"ns5acloco|n5acl", "ubnt-nanostation-5ac-loco"},
    {"ns5ac|n5ac", "ubnt-nanostation-5ac"},
    {"is5ac|isostation5ac", "ubnt-isostation-5ac"},
    {"prismstation|ps5ac", "ubnt-prismstation-5ac"},
    {"bdbacip67|bulletacip67", "ubnt-bullet-ac-ip67"},
    {"bdbac|bulletac", "ubnt-bullet-ac"},
    {"aghp", "ubnt-airgrid"},
    {"af5xhd", "ubnt-airfiber-5xhd"},
    {"af2x", "ubnt-airfiber-2x"},
    {"af24hd", "ubnt-airfiber-24hd"},
    {"af24", "ubnt-airfiber-24"},
    {"af11fx|af11", "ubnt-airfiber-11"},
    // A text with "ltu" stops here: the last of the five takes every other one.
    {"ltu&rocket", "ubnt-ltu-rocket"},
    {"ltu&pro", "ubnt-ltu-pro"},
    {"ltu&lr", "ubnt-ltu-lr"},
    {"ltu&xr", "ubnt-ltu-xr"},
    {"ltu", "ubnt-ltu-pro"},
    {"wavemlo6", "ubnt-wave-mlo6"},
    {"wavemlo5", "ubnt-wave-mlo5"},
    {"pb5|pbm5|powerbridge", "ubnt-powerbridge-m5"},
    {"pbem5620", "ubnt-powerbeam-m5-620"},
    {"pbem5400", "ubnt-powerbeam-m5-400"},
    {"pbem5300", "ubnt-powerbeam-m5-300"},
    {"pbem5|powerbeamm5", "ubnt-powerbeam-m5-400"},
    {"pbem2|powerbeamm2", "ubnt-powerbeam-m2-400"},
    {"p5b|p5r", "ubnt-powerbeam-m5-400"},
    {"p2b", "ubnt-powerbeam-m2-400"},
    {"nbem519", "ubnt-nanobeam-m5-19"},
    {"nbem516|nbem5|nanobeamm5|nb5n|n5b|n2b", "ubnt-nanobeam-m5-16"},
    {"lbem5|litebeamm5|lb5|lm5", "ubnt-litebeam-m5"},
    {"rocketm5|rm5|r5b", "ubnt-rocket-m5"},
    {"rocketm2|rm2|r2b", "ubnt-rocket-m2"},
    {"rocketm3|rm3", "ubnt-rocket-m3"},
    {"rocketm900|rocketm9|rm900|r9b", "ubnt-rocket-m900"},
    {"locom5|lm5l|l5l", "ubnt-nanostation-loco-m5"},
    {"locom2|lm2l|l2l", "ubnt-nanostation-loco-m2"},
    {"locom9|lm9l", "ubnt-nanostation-loco-m9"},
    {"nsm5|nanostationm5|n5n", "ubnt-nanostation-m5"},
    {"nsm2|nanostationm2|n2n", "ubnt-nanostation-m2"},
    {"nsm3|nanostationm3", "ubnt-nanostation-m3"},
    {"bm5ti|bm2ti", "ubnt-bullet-ti"},
    {"bm5hp|bulletm5", "ubnt-bullet-m5"},
    {"bm2hp|bulletm2", "ubnt-bullet-m2"},
    {"ism5|isostationm5", "ubnt-isostation-m5"},
    {"airgrid|agm", "ubnt-airgrid"},
    {"r5c", "ubnt-rocket-5ac-lite"},
    {"sxtsq5", "mikrotik-rbsxtsq5nd", "sxtsq5ac|sxtsq5ax"},
    {"rbsxtg5hpnd|sxtsa5", "mikrotik-rbsxtg-5hpacd-sar2"},
    {"gbeplus|gigabeamplus|gbe", "ubnt-gigabeam-plus"},
    {"c6xlite|c6xle", "mimosa-c6x-lite-edition"},
    {"n5360|n5x360", "mimosa-legacy-n5-360"},
    {"n545|n5x45", "mimosa-legacy-n5-45"},
    {"n5xseries|n5x", "mimosa-n5-x-series"},
    {"c5c", "mimosa-c5c"},
    {"c5x", "mimosa-c5x"},
    {"c6x", "mimosa-c6x"},
    {"a5c", "mimosa-a5c"},
    {"a5x", "mimosa-a5x"},
    {"b5x", "mimosa-b5x"},
    {"b6x", "mimosa-b6x"},
    {"b11", "mimosa-b11"},
    {"b24", "mimosa-b24"},
    {"mimosaa6", "mimosa-a6"},
    {"mimosac6", "mimosa-c6"},
    {"mimosa&a5", "mimosa-legacy-a5"},
    {"mimosa&b5", "mimosa-legacy-b5"},
    {"airmetro460g|am460g", "ruijie-airmetro-460g"},
    {"airmetro460f|am460f", "ruijie-airmetro-460f"},
    {"airmetro550g|am550g|airmetro", "ruijie-airmetro-460g"},
    {"rgrap62od|rap62od", "ruijie-rg-rap62-od"},
};

// What the user's name and notes say when the backend's texts know no model, in order.
constexpr TokenRule kNameRules[] = {
    {"p5b|p5r", "ubnt-powerbeam-m5-400"},
    {"p2b", "ubnt-powerbeam-m2-400"},
    {"nb5n|n5b|n2b", "ubnt-nanobeam-m5-16"},
    {"lm5|lb5", "ubnt-litebeam-m5"},
    {"r5b", "ubnt-rocket-m5"},
    {"r2b", "ubnt-rocket-m2"},
    {"r9b", "ubnt-rocket-m900"},
    {"n5n", "ubnt-nanostation-m5"},
    {"n2n", "ubnt-nanostation-m2"},
    {"lm5l|l5l", "ubnt-nanostation-loco-m5"},
    {"lm2l|l2l", "ubnt-nanostation-loco-m2"},
    {"lm9l", "ubnt-nanostation-loco-m9"},
    {"r5acprism|rp5ac|rp5acgen2", "ubnt-rocket-prism-5ac"},
    {"r2acprism", "ubnt-rocket-2ac-prism"},
    {"r5aclite|r5acptmp|r5ac", "ubnt-rocket-5ac-lite"},
    {"pbe5acgen2iso|pbe5acisogen2|pbe5aciso", "ubnt-powerbeam-5ac-iso"},
    {"pbe5acgen2|pbeac5", "ubnt-powerbeam-5ac"},
    {"pbe2acgen2", "ubnt-powerbeam-2ac-400"},
    {"nbe5acgen2", "ubnt-nanobeam-5ac"},
    {"lbe5acgen2", "ubnt-litebeam-5ac"},
    {"aghp|agmhp", "ubnt-airgrid"},
    {"bdbac", "ubnt-bullet-ac"},
    {"af11fx", "ubnt-airfiber-11"},
    {"wavemlo6", "ubnt-wave-mlo6"},
    {"wavemlo5", "ubnt-wave-mlo5"},
    {"ltu&rocket", "ubnt-ltu-rocket"},
    {"ltu&pro", "ubnt-ltu-pro"},
    {"ltu&lr", "ubnt-ltu-lr"},
    {"ltulongrange", "ubnt-ltu-lr"},
    {"ltu&xr", "ubnt-ltu-xr"},
    {"ltuextremerange", "ubnt-ltu-xr"},
    {"ltu", "ubnt-ltu-pro"},
    {"rocket&prism&5ac", "ubnt-rocket-prism-5ac"},
    {"rocket&prism", "ubnt-rocket-prism-5ac"},
    {"rocket&2ac", "ubnt-rocket-2ac-prism"},
    {"rocket&5ac&lite", "ubnt-rocket-5ac-lite"},
    {"rocket&5ac", "ubnt-rocket-5ac-lite"},
    {"rocketm5|rm5", "ubnt-rocket-m5"},
    {"rocketm2|rm2", "ubnt-rocket-m2"},
    {"rocketm3|rm3", "ubnt-rocket-m3"},
    {"rocketm900|rocketm9|rm900|rm9", "ubnt-rocket-m900"},
    {"rocket&m5", "ubnt-rocket-m5"},
    {"rocket&m2", "ubnt-rocket-m2"},
    {"rocket&m3", "ubnt-rocket-m3"},
    {"rocket&m900", "ubnt-rocket-m900"},
    {"powerbeam&5ac&iso", "ubnt-powerbeam-5ac-iso"},
    {"powerbeam&5ac&620", "ubnt-powerbeam-5ac-620"},
    {"powerbeam&5ac&500", "ubnt-powerbeam-5ac-500"},
    {"powerbeam&5ac", "ubnt-powerbeam-5ac"},
    {"pbe5aciso", "ubnt-powerbeam-5ac-iso"},
    {"pbe5ac620", "ubnt-powerbeam-5ac-620"},
    {"pbe5ac500", "ubnt-powerbeam-5ac-500"},
    {"pbe5ac", "ubnt-powerbeam-5ac"},
    {"powerbeam&2ac", "ubnt-powerbeam-2ac-400"},
    {"pbe2ac400|pbe2ac", "ubnt-powerbeam-2ac-400"},
    {"powerbeam&m5&620", "ubnt-powerbeam-m5-620"},
    {"powerbeam&m5&400", "ubnt-powerbeam-m5-400"},
    {"powerbeam&m5&300", "ubnt-powerbeam-m5-300"},
    {"pbem5620", "ubnt-powerbeam-m5-620"},
    {"pbem5400", "ubnt-powerbeam-m5-400"},
    {"pbem5300", "ubnt-powerbeam-m5-300"},
    {"pbem5|powerbeamm5", "ubnt-powerbeam-m5-400"},
    {"powerbeam&m2", "ubnt-powerbeam-m2-400"},
    {"pbem2|powerbeamm2", "ubnt-powerbeam-m2-400"},
    {"powerbeam", "ubnt-powerbeam-m5-400"},
    {"nanostation&5ac&loco", "ubnt-nanostation-5ac-loco"},
    {"nanostation&5ac", "ubnt-nanostation-5ac"},
    {"ns5acloco", "ubnt-nanostation-5ac-loco"},
    {"ns5ac", "ubnt-nanostation-5ac"},
    {"loco&m5", "ubnt-nanostation-loco-m5"},
    {"loco&m2", "ubnt-nanostation-loco-m2"},
    {"loco&m9", "ubnt-nanostation-loco-m9"},
    {"locom5", "ubnt-nanostation-loco-m5"},
    {"locom2", "ubnt-nanostation-loco-m2"},
    {"locom9", "ubnt-nanostation-loco-m9"},
    {"nsm5|nanostationm5", "ubnt-nanostation-m5"},
    {"nsm2|nanostationm2", "ubnt-nanostation-m2"},
    {"nsm3|nanostationm3", "ubnt-nanostation-m3"},
    {"nanostation&m5", "ubnt-nanostation-m5"},
    {"nanostation&m2", "ubnt-nanostation-m2"},
    {"nanostation&m3", "ubnt-nanostation-m3"},
    {"nanostation", "ubnt-nanostation-m5"},
    {"nanobeam&5ac", "ubnt-nanobeam-5ac"},
    {"nanobeam&2ac", "ubnt-nanobeam-2ac"},
    {"nbe5ac", "ubnt-nanobeam-5ac"},
    {"nbe2ac", "ubnt-nanobeam-2ac"},
    {"nanobeam&m5&19", "ubnt-nanobeam-m5-19"},
    {"nanobeam&m5&16", "ubnt-nanobeam-m5-16"},
    {"nbem519", "ubnt-nanobeam-m5-19"},
    {"nbem516", "ubnt-nanobeam-m5-16"},
    {"nbem5|nanobeamm5", "ubnt-nanobeam-m5-16"},
    {"nanobeam", "ubnt-nanobeam-m5-16"},
    {"litebeam&5ac&xr", "ubnt-litebeam-5ac-xr"},
    {"litebeam&5ac&lr", "ubnt-litebeam-5ac-lr"},
    {"litebeam5aclr|lbe5aclr|lbe5acgen2", "ubnt-litebeam-5ac-lr"},
    {"litebeam&5ac", "ubnt-litebeam-5ac"},
    {"lbe5ac", "ubnt-litebeam-5ac"},
    {"lbem5|litebeamm5", "ubnt-litebeam-m5"},
    {"litebeam&m5", "ubnt-litebeam-m5"},
    {"litebeam", "ubnt-litebeam-m5"},
    {"isostation&5ac", "ubnt-isostation-5ac"},
    {"isostation&m5", "ubnt-isostation-m5"},
    {"isostation", "ubnt-isostation-m5"},
    {"prismstation|prism5ac", "ubnt-prismstation-5ac"},
    {"bullet&ac&ip67", "ubnt-bullet-ac-ip67"},
    {"bullet&ac", "ubnt-bullet-ac"},
    {"bulletm5|bm5hp", "ubnt-bullet-m5"},
    {"bulletm2|bm2hp", "ubnt-bullet-m2"},
    {"bm5ti|bm2ti|bullettitanium", "ubnt-bullet-ti"},
    {"bullet&titanium", "ubnt-bullet-ti"},
    {"bullet&ti", "ubnt-bullet-ti"},
    {"bullet&m5", "ubnt-bullet-m5"},
    {"bullet&m2", "ubnt-bullet-m2"},
    {"bullet", "ubnt-bullet-m5"},
    {"airgrid|agm", "ubnt-airgrid"},
    {"airfiber5xhd|af5xhd", "ubnt-airfiber-5xhd"},
    {"airfiber2x|af2x|airfiber3x|af3x|airfiber4x|af4x|airfiber5x|af5x", "ubnt-airfiber-2x"},
    {"airfiber24hd|af24hd", "ubnt-airfiber-24hd"},
    {"airfiber24|af24", "ubnt-airfiber-24"},
    {"airfiber11|af11", "ubnt-airfiber-11"},
    {"airfiber|airfibre", "ubnt-airfiber-5xhd"},
};

// The MikroTik product codes, longest first so that the most specific code a text holds wins:
// one row per slug (the slug without "mikrotik-" and its hyphens), then other written forms of
// the same products (without "plus", since "+" falls out of a compact text; long names).
constexpr ModelCodeRow kMikrotikCodes[] = {
    {"crs35448g4splus2qplusrm", "mikrotik-crs354-48g-4splus2qplusrm"},
    {"crs4188p8g2s5axq2axqrm", "mikrotik-crs418-8p-8g-2s-wifi"},
    {"rb1100ahx4dudeedition", "mikrotik-rb1100dx4"},
    {"rb4011igs5hacq2hndin", "mikrotik-rb4011igs-5hacq2hnd-in"},
    {"ccr10097g1c1spluspc", "mikrotik-ccr1009-7g-1c-1spluspc"},
    {"ccr10098g1s1spluspc", "mikrotik-ccr1009-8g-1s-1spluspc"},
    {"crs2121g10s1splusin", "mikrotik-crs212-1g-10s-1splusin"},
    {"wirelesswirecubepro", "mikrotik-wireless-wire-cube-pro"},
    {"crs3181fi15fr2sout", "mikrotik-crs318-1fi-15fr-2s-out"},
    {"ltapminiltekit2024", "mikrotik-ltap-mini-lte-kit-2024"},
    {"rb921uags5shpacdnm", "mikrotik-rb921uags-5shpacd-nm"},
    {"rb921uags5shpactnm", "mikrotik-rb921uags-5shpact-nm"},
    {"rb962uigs5hact2hnt", "mikrotik-rb962uigs-5hact2hnt"},
    {"rbdynadishg5hacdr3", "mikrotik-rbdynadishg-5hacdr3"},
    {"rbomnitikupa5hndr2", "mikrotik-rbomnitikupa-5hndr2"},
    {"sxtsqemblte4global", "mikrotik-sxtsq-emb-lte4-global"},
    {"rbd25g5hpacqd2hpnd", "mikrotik-audience"},
    {"ccr10097g1c1splus", "mikrotik-ccr1009-7g-1c-1splus"},
    {"ccr10098g1s1splus", "mikrotik-ccr1009-8g-1s-1splus"},
    {"ccr10368g2splusem", "mikrotik-ccr1036-8g-2splusem"},
    {"crs12524g1s2hndin", "mikrotik-crs125-24g-1s-2hnd-in"},
    {"crs22624g2splusin", "mikrotik-crs226-24g-2splusin"},
    {"crs22624g2splusrm", "mikrotik-crs226-24g-2splusrm"},
    {"crs32624g2splusrm", "mikrotik-crs326-24g-2splusrm"},
    {"css32624g2splusrm", "mikrotik-css326-24g-2splusrm"},
    {"knotemblte4global", "mikrotik-knot-emb-lte4-global"},
    {"l23ugsr5haxd2haxd", "mikrotik-l23ugsr-5haxd2haxd"},
    {"rb922uags5hpacdnm", "mikrotik-rb922uags-5hpacd-nm"},
    {"rb922uags5hpactnm", "mikrotik-rb922uags-5hpact-nm"},
    {"rbgroovega52hpacn", "mikrotik-rbgroovega-52hpacn"},
    {"rbwapg5hact2hndbe", "mikrotik-rbwapg-5hact2hnd-be"},
    {"rosedataserverrds", "mikrotik-rds2216"},
    {"c53uigs5haxd2haxd", "mikrotik-hap-ax3"},
    {"ccr101612s1splus", "mikrotik-ccr1016-12s-1splus"},
    {"ccr200416g2splus", "mikrotik-ccr2004-16g-2splus"},
    {"ccr20041g2xspcie", "mikrotik-ccr2004-1g-2xs-pcie"},
    {"ccr211612g4splus", "mikrotik-ccr2116-12g-4splus"},
    {"ccr22161g12xs2xq", "mikrotik-ccr2216-1g-12xs-2xq"},
    {"chateaulte122025", "mikrotik-chateau-lte12-2025"},
    {"crs1098g1s2hndin", "mikrotik-crs109-8g-1s-2hnd-in"},
    {"crs2108g2splusin", "mikrotik-crs210-8g-2splusin"},
    {"crs4188p8g2swifi", "mikrotik-crs418-8p-8g-2s-wifi"},
    {"knotembeddedlte4", "mikrotik-knot-embedded-lte4"},
    {"ltapminiltekitus", "mikrotik-ltap-mini-lte-kit-us"},
    {"rb2011uias2hndin", "mikrotik-rb2011uias-2hnd-in"},
    {"rb912uag2hpndout", "mikrotik-rb912uag-2hpnd-out"},
    {"rb912uag5hpndout", "mikrotik-rb912uag-5hpnd-out"},
    {"rb921gs5hpacd15s", "mikrotik-rb921gs-5hpacd-15s"},
    {"rb921gs5hpacd19s", "mikrotik-rb921gs-5hpacd-19s"},
    {"rbgroovea52hpnr2", "mikrotik-rbgroovea-52hpnr2"},
    {"rbgrooveg52hpacn", "mikrotik-rbgrooveg-52hpacn"},
    {"rbmetalg52shpacn", "mikrotik-rbmetalg-52shpacn"},
    {"rbomnitikpg5hacd", "mikrotik-rbomnitikpg-5hacd"},
    {"rbomnitiku5hndr2", "mikrotik-rbomnitiku-5hndr2"},
    {"rbsxtg5hpacdhgr2", "mikrotik-rbsxtg-5hpacd-hgr2"},
    {"rbsxtg5hpacdsar2", "mikrotik-rbsxtg-5hpacd-sar2"},
    {"wirelesswirecube", "mikrotik-wireless-wire-cube"},
    {"wirelesswiredish", "mikrotik-wireless-wire-dish"},
    {"wirelesswirenray", "mikrotik-wireless-wire-nray"},
    {"rbd53ig5hacd2hnd", "mikrotik-hap-ac3"},
    {"c52igs5haxd2haxd", "mikrotik-hap-ax2"},
    {"audiencelte6kit", "mikrotik-audience-lte6-kit"},
    {"ccr103612g4s149", "mikrotik-ccr1036-12g-4s-149"},
    {"ccr10368g2splus", "mikrotik-ccr1036-8g-2splus"},
    {"ccr10721g8splus", "mikrotik-ccr1072-1g-8splus"},
    {"ccr20041g12s2xs", "mikrotik-ccr2004-1g-12s-2xs"},
    {"crs3264c20g2qrm", "mikrotik-crs326-4c-20g-2q-rm"},
    {"crs3284c20s4srm", "mikrotik-crs328-4c-20s-4s-rm"},
    {"crs35448p4s2qrm", "mikrotik-crs354-48p-4s-2q-rm"},
    {"crs5204xs16xqrm", "mikrotik-crs520-4xs-16xq-rm"},
    {"l009uigs2haxdin", "mikrotik-l009uigs-2haxd-in"},
    {"ltaplr8glte6kit", "mikrotik-ltap-lr8g-lte6-kit"},
    {"ltaplte6kit2023", "mikrotik-ltap-lte6-kit-2023"},
    {"rb911g5hpacdqrt", "mikrotik-rb911g-5hpacd-qrt"},
    {"rb922uags5hpacd", "mikrotik-rb922uags-5hpacd"},
    {"rb952ui5ac2ndtc", "mikrotik-rb952ui-5ac2nd-tc"},
    {"rbgroove52hpnr2", "mikrotik-rbgroove52hpnr2"},
    {"rbomnitikg5hacd", "mikrotik-rbomnitikg-5hacd"},
    {"rbsextantg5hpnd", "mikrotik-rbsextantg-5hpnd"},
    {"rbsxtg2hndr2168", "mikrotik-rbsxtg-2hndr2-168"},
    {"rbsxtg5hpndhgr2", "mikrotik-rbsxtg-5hpnd-hgr2"},
    {"rbsxtg5hpndsar2", "mikrotik-rbsxtg-5hpnd-sar2"},
    {"rbwapg5hact2hnd", "mikrotik-rbwapg-5hact2hnd"},
    {"sxtsq5highpower", "mikrotik-sxtsq-5-high-power"},
    {"ccr10097g1c1spc", "mikrotik-ccr1009-7g-1c-1spluspc"},
    {"ccr10098g1s1spc", "mikrotik-ccr1009-8g-1s-1spluspc"},
    {"crs2121g10s1sin", "mikrotik-crs212-1g-10s-1splusin"},
    {"crs35448g4s2qrm", "mikrotik-crs354-48g-4splus2qplusrm"},
    {"rbd52g5hacd2hnd", "mikrotik-hap-ac2"},
    {"ccr103612g4sem", "mikrotik-ccr1036-12g-4s-em"},
    {"ccr200416g2spc", "mikrotik-ccr2004-16g-2s-pc"},
    {"chateau5gr17ax", "mikrotik-chateau-5g-r17-ax"},
    {"chateaulte18ax", "mikrotik-chateaulte18-ax"},
    {"crs3101g5s4sin", "mikrotik-crs310-1g-5s-4s-in"},
    {"crs3208p8b4srm", "mikrotik-crs320-8p-8b-4s-rm"},
    {"crs4188p8g2srm", "mikrotik-crs418-8p-8g-2s-rm"},
    {"crs5108xs2xqin", "mikrotik-crs510-8xs-2xq-in"},
    {"ltapminiltekit", "mikrotik-ltap-mini-lte-kit"},
    {"netpowerlite7r", "mikrotik-netpower-lite-7r"},
    {"rb2011uias2hnd", "mikrotik-rb2011uias-2hnd"},
    {"rb911g5hpacdnb", "mikrotik-rb911g-5hpacd-nb"},
    {"rb911g5hpndqrt", "mikrotik-rb911g-5hpnd-qrt"},
    {"rbqrtg2shpndr2", "mikrotik-rbqrtg-2shpndr2"},
    {"rbsxt5hacd2nr2", "mikrotik-rbsxt5hacd2nr2"},
    {"rbsxtg5hpacdr2", "mikrotik-rbsxtg-5hpacdr2"},
    {"rbcapgi5acd2nd", "mikrotik-cap-ac"},
    {"ccr10097g1cpc", "mikrotik-ccr1009-7g-1c-pc"},
    {"ccr10098g1spc", "mikrotik-ccr1009-8g-1s-pc"},
    {"chateaulte6ax", "mikrotik-chateau-lte6-ax"},
    {"chateaulte6us", "mikrotik-chateau-lte6-us"},
    {"chateaulte7ax", "mikrotik-chateau-lte7-ax"},
    {"crs12524g1sin", "mikrotik-crs125-24g-1s-in"},
    {"crs12524g1srm", "mikrotik-crs125-24g-1s-rm"},
    {"crs3124c8xgrm", "mikrotik-crs312-4c-8xg-rm"},
    {"crs3171g16srm", "mikrotik-crs317-1g-16s-rm"},
    {"crs32624g2sin", "mikrotik-crs326-24g-2s-in"},
    {"crs32624s2qrm", "mikrotik-crs326-24s-2q-rm"},
    {"crs32824p4srm", "mikrotik-crs328-24p-4s-rm"},
    {"crs51816xs2xq", "mikrotik-crs518-16xs-2xq"},
    {"css31816g2sin", "mikrotik-css318-16g-2s-in"},
    {"cubesa60proac", "mikrotik-cubesa-60pro-ac"},
    {"hapac3lte6kit", "mikrotik-hap-ac3-lte6-kit"},
    {"hapaxlitelte6", "mikrotik-hap-ax-lite-lte6"},
    {"ltaplr8ltekit", "mikrotik-ltap-lr8-lte-kit"},
    {"ltapmini4gkit", "mikrotik-ltap-mini-4g-kit"},
    {"rb912uag2hpnd", "mikrotik-rb912uag-2hpnd"},
    {"rb912uag5hpnd", "mikrotik-rb912uag-5hpnd"},
    {"rb952ui5ac2nd", "mikrotik-rb952ui-5ac2nd"},
    {"rb953gs5hntrp", "mikrotik-rb953gs-5hnt-rp"},
    {"wapacltekit24", "mikrotik-wap-ac-lte-kit24"},
    {"wapltekit2024", "mikrotik-wap-lte-kit-2024"},
    {"ccr10097g1c1s", "mikrotik-ccr1009-7g-1c-1splus"},
    {"ccr10098g1s1s", "mikrotik-ccr1009-8g-1s-1splus"},
    {"ccr10368g2sem", "mikrotik-ccr1036-8g-2splusem"},
    {"crs22624g2sin", "mikrotik-crs226-24g-2splusin"},
    {"crs22624g2srm", "mikrotik-crs226-24g-2splusrm"},
    {"crs32624g2srm", "mikrotik-crs326-24g-2splusrm"},
    {"css32624g2srm", "mikrotik-css326-24g-2splusrm"},
    {"ccr101612gbu", "mikrotik-ccr1016-12g-bu"},
    {"chateaulte12", "mikrotik-chateau-lte12"},
    {"chateauproax", "mikrotik-chateau-pro-ax"},
    {"chateau5gr16", "mikrotik-chateau5gr16"},
    {"crs1128g4sin", "mikrotik-crs112-8g-4s-in"},
    {"crs1128p4sin", "mikrotik-crs112-8p-4s-in"},
    {"crs3051g4sin", "mikrotik-crs305-1g-4s-in"},
    {"crs3091g8sin", "mikrotik-crs309-1g-8s-in"},
    {"crs3108g2sin", "mikrotik-crs310-8g-2s-in"},
    {"crs5044xqout", "mikrotik-crs504-4xq-out"},
    {"css6108g2sin", "mikrotik-css610-8g-2s-in"},
    {"css6108p2sin", "mikrotik-css610-8p-2s-in"},
    {"fiberboxplus", "mikrotik-fiberboxplus"},
    {"mantbox5215s", "mikrotik-mantbox-52-15s"},
    {"mantboxax15s", "mikrotik-mantbox-ax-15s"},
    {"rb1100ahx2lm", "mikrotik-rb1100ahx2-lm"},
    {"rb2011uiasin", "mikrotik-rb2011uias-in"},
    {"rb2011uiasrm", "mikrotik-rb2011uias-rm"},
    {"rb3011uiasrm", "mikrotik-rb3011uias-rm"},
    {"rb5009uprsin", "mikrotik-rb5009upr-s-in"},
    {"rb911g5hpacd", "mikrotik-rb911g-5hpacd"},
    {"rbcapl2nd307", "mikrotik-rbcapl-2nd-307"},
    {"rblhg5hpndxl", "mikrotik-rblhg-5hpnd-xl"},
    {"rbmetal2shpn", "mikrotik-rbmetal2shpn"},
    {"rbmetal5shpn", "mikrotik-rbmetal5shpn"},
    {"rbsxt5hpndr2", "mikrotik-rbsxt5hpndr2"},
    {"sxtlte6kitus", "mikrotik-sxt-lte6-kit-us"},
    {"sxtsqemblte4", "mikrotik-sxtsq-emb-lte4"},
    {"wapaclte6kit", "mikrotik-wap-ac-lte6-kit"},
    {"wirelesswire", "mikrotik-wireless-wire"},
    {"ccr101612s1s", "mikrotik-ccr1016-12s-1splus"},
    {"ccr200416g2s", "mikrotik-ccr2004-16g-2splus"},
    {"ccr211612g4s", "mikrotik-ccr2116-12g-4splus"},
    {"crs2108g2sin", "mikrotik-crs210-8g-2splusin"},
    {"rbsxtsq5hpnd", "mikrotik-sxtsq-5-high-power"},
    {"rbsxtsqg5acd", "mikrotik-sxtsq-5-ac"},
    {"rblhgg5acdxl", "mikrotik-lhg-xl-5-ac"},
    {"ccr10098g1s", "mikrotik-ccr1009-8g-1s"},
    {"chateau5gax", "mikrotik-chateau-5g-ax"},
    {"chateaulte6", "mikrotik-chateau-lte6"},
    {"chateaulte7", "mikrotik-chateau-lte7"},
    {"crs3044xgin", "mikrotik-crs304-4xg-in"},
    {"crs5044xqin", "mikrotik-crs504-4xq-in"},
    {"cube60proac", "mikrotik-cube-60pro-ac"},
    {"disclite5ac", "mikrotik-disc-lite5-ac"},
    {"hapbe3media", "mikrotik-hap-be3-media"},
    {"knotlr8gkit", "mikrotik-knot-lr8g-kit"},
    {"knotlr9gkit", "mikrotik-knot-lr9g-kit"},
    {"lhgltekitus", "mikrotik-lhg-lte-kit-us"},
    {"lhgglte6kit", "mikrotik-lhgg-lte6-kit"},
    {"ltaplte6kit", "mikrotik-ltap-lte6-kit"},
    {"ltaplte7kit", "mikrotik-ltap-lte7-kit"},
    {"mantbox212s", "mikrotik-mantbox-2-12s"},
    {"netmetalac2", "mikrotik-netmetal-ac2"},
    {"netpower16p", "mikrotik-netpower-16p"},
    {"rb2011ilsin", "mikrotik-rb2011ils-in"},
    {"rb4011igsrm", "mikrotik-rb4011igs-rm"},
    {"rb5009ugsin", "mikrotik-rb5009ug-s-in"},
    {"rb711ga5hnd", "mikrotik-rb711ga-5hnd"},
    {"rb911g2hpnd", "mikrotik-rb911g-2hpnd"},
    {"rb911g5hpnd", "mikrotik-rb911g-5hpnd"},
    {"rb951ui2hnd", "mikrotik-rb951ui-2hnd"},
    {"rbmetal9hpn", "mikrotik-rbmetal9hpn"},
    {"rbsxtg6hpnd", "mikrotik-rbsxtg-6hpnd"},
    {"sxtltekitus", "mikrotik-sxt-lte-kit-us"},
    {"sxtlte62023", "mikrotik-sxt-lte6-2023"},
    {"sxtsqlite60", "mikrotik-sxtsq-lite60"},
    {"wapacltekit", "mikrotik-wap-ac-lte-kit"},
    {"wapltekitus", "mikrotik-wap-lte-kit-us"},
    {"ccr10368g2s", "mikrotik-ccr1036-8g-2splus"},
    {"ccr10721g8s", "mikrotik-ccr1072-1g-8splus"},
    {"rbdiscg5acd", "mikrotik-disc-lite5-ac"},
    {"caplte12ax", "mikrotik-cap-lte12-ax"},
    {"ccr101612g", "mikrotik-ccr1016-12g"},
    {"crs1061c5s", "mikrotik-crs106-1c-5s"},
    {"cubelite60", "mikrotik-cube-lite60"},
    {"l009uigsrm", "mikrotik-l009uigs-rm"},
    {"l11ug5haxd", "mikrotik-l11ug-5haxd"},
    {"ldflte6kit", "mikrotik-ldf-lte6-kit"},
    {"lhglte6kit", "mikrotik-lhg-lte6-kit"},
    {"ltapltekit", "mikrotik-ltap-lte-kit"},
    {"netmetalax", "mikrotik-netmetal-ax"},
    {"rb1100ahx2", "mikrotik-rb1100ahx2"},
    {"rb1100ahx4", "mikrotik-rb1100ahx4"},
    {"rb2011ilin", "mikrotik-rb2011il-in"},
    {"rb2011ilrm", "mikrotik-rb2011il-rm"},
    {"rb433gl130", "mikrotik-rb433gl-130"},
    {"rb711a5hnm", "mikrotik-rb711a-5hn-m"},
    {"rb750ppbr2", "mikrotik-rb750p-pbr2"},
    {"rb751g2hnd", "mikrotik-rb751g-2hnd"},
    {"rb751u2hnd", "mikrotik-rb751u-2hnd"},
    {"rb9115hacd", "mikrotik-rb911-5hacd"},
    {"rb9412ndtc", "mikrotik-rb941-2nd-tc"},
    {"rb951g2hnd", "mikrotik-rb951g-2hnd"},
    {"rb951ui2nd", "mikrotik-rb951ui-2nd"},
    {"rb960pgspb", "mikrotik-rb960pgs-pb"},
    {"rblhg5hpnd", "mikrotik-rblhg-5hpnd"},
    {"rbsxt2ndr3", "mikrotik-rbsxt2ndr3"},
    {"rbsxt5ndr2", "mikrotik-rbsxt5ndr2"},
    {"rbsxtg5hnd", "mikrotik-rbsxtg-5hnd"},
    {"rbsxtlte37", "mikrotik-rbsxtlte3-7"},
    {"rbsxtsq5nd", "mikrotik-rbsxtsq5nd"},
    {"rbwap2ndbe", "mikrotik-rbwap2nd-be"},
    {"sxtlte6kit", "mikrotik-sxt-lte6-kit"},
    {"sxtlte7kit", "mikrotik-sxt-lte7-kit"},
    {"sxtsqlite2", "mikrotik-sxtsq-lite2"},
    {"wap60gx3ap", "mikrotik-wap-60gx3-ap"},
    {"wapac4gkit", "mikrotik-wap-ac-4g-kit"},
    {"waplr8gkit", "mikrotik-wap-lr8g-kit"},
    {"waplr9gkit", "mikrotik-wap-lr9g-kit"},
    {"wsapaclite", "mikrotik-wsap-ac-lite"},
    {"rbldfg5acd", "mikrotik-ldf-5-ac"},
    {"rblhgg5acd", "mikrotik-lhg-5-ac"},
    {"chateau5g", "mikrotik-chateau-5g"},
    {"crs804ddq", "mikrotik-crs804-ddq"},
    {"crs812ddq", "mikrotik-crs812-ddq"},
    {"cube60gac", "mikrotik-cube-60g-ac"},
    {"dynadish6", "mikrotik-dynadish-6"},
    {"hapaxlite", "mikrotik-hap-ax-lite"},
    {"lhglite60", "mikrotik-lhg-lite60"},
    {"lhgltekit", "mikrotik-lhg-lte-kit"},
    {"lhgxl52ac", "mikrotik-lhg-xl-52-ac"},
    {"ltap4gkit", "mikrotik-ltap-4g-kit"},
    {"mantlte5o", "mikrotik-mant-lte-5o"},
    {"netbox5ax", "mikrotik-netbox-5-ax"},
    {"netfiber9", "mikrotik-netfiber-9"},
    {"rb1100dx4", "mikrotik-rb1100dx4"},
    {"rb1100hx2", "mikrotik-rb1100hx2"},
    {"rb411uahl", "mikrotik-rb411uahl"},
    {"rb411uahr", "mikrotik-rb411uahr"},
    {"rb433uahl", "mikrotik-rb433uahl"},
    {"rb5009out", "mikrotik-rb5009-out"},
    {"rb7115hnm", "mikrotik-rb711-5hn-m"},
    {"rb7115hnu", "mikrotik-rb711-5hn-u"},
    {"rb750upr2", "mikrotik-rb750upr2"},
    {"rb9115hnd", "mikrotik-rb911-5hnd"},
    {"rbdisc5nd", "mikrotik-rbdisc-5nd"},
    {"rbmapl2nd", "mikrotik-rbmapl-2nd"},
    {"rbwapr2nd", "mikrotik-rbwapr-2nd"},
    {"sxtltekit", "mikrotik-sxt-lte-kit"},
    {"wapaxlte7", "mikrotik-wap-ax-lte7"},
    {"waplr9kit", "mikrotik-wap-lr9-kit"},
    {"wapltekit", "mikrotik-wap-lte-kit"},
    {"atl5gr16", "mikrotik-atl-5g-r16"},
    {"audience", "mikrotik-audience"},
    {"basebox6", "mikrotik-basebox-6"},
    {"fiberbox", "mikrotik-fiberbox"},
    {"hexs2025", "mikrotik-hex-s-2025"},
    {"lhg4gkit", "mikrotik-lhg-4g-kit"},
    {"lhg5axxl", "mikrotik-lhg-5-ax-xl"},
    {"lhglte18", "mikrotik-lhg-lte18"},
    {"lhgxl5ac", "mikrotik-lhg-xl-5-ac"},
    {"lhgglte6", "mikrotik-lhgg-lte6"},
    {"lhgglte7", "mikrotik-lhgg-lte7"},
    {"ltapmini", "mikrotik-ltap-mini"},
    {"pl7510gi", "mikrotik-pl7510gi"},
    {"rb1100ah", "mikrotik-rb1100ah"},
    {"rb2011ls", "mikrotik-rb2011ls"},
    {"rb260gsp", "mikrotik-rb260gsp"},
    {"rb433uah", "mikrotik-rb433uah"},
    {"rb450gx4", "mikrotik-rb450gx4"},
    {"rb7112hn", "mikrotik-rb711-2hn"},
    {"rb7115hn", "mikrotik-rb711-5hn"},
    {"rb750gr3", "mikrotik-rb750gr3"},
    {"rb850gx2", "mikrotik-rb850gx2"},
    {"rb9112hn", "mikrotik-rb911-2hn"},
    {"rb9115hn", "mikrotik-rb911-5hn"},
    {"rb9312nd", "mikrotik-rb931-2nd"},
    {"rb9412nd", "mikrotik-rb941-2nd"},
    {"rb960pgs", "mikrotik-rb960pgs"},
    {"rbcap2nd", "mikrotik-rbcap2nd"},
    {"rbldf5nd", "mikrotik-rbldf-5nd"},
    {"rblhg5nd", "mikrotik-rblhg-5nd"},
    {"rbmap2nd", "mikrotik-rbmap2nd"},
    {"rbsxtkit", "mikrotik-rbsxtkit"},
    {"rbwap2nd", "mikrotik-rbwap2nd"},
    {"sxt4gkit", "mikrotik-sxt-4g-kit"},
    {"sxtsq5ac", "mikrotik-sxtsq-5-ac"},
    {"sxtsq5ax", "mikrotik-sxtsq-5ax"},
    {"wap4gkit", "mikrotik-wap-4g-kit"},
    {"wap60gap", "mikrotik-wap-60g-ap"},
    {"rb760igs", "mikrotik-hex-s"},
    {"capxlac", "mikrotik-cap-xl-ac"},
    {"hex2024", "mikrotik-hex-2024"},
    {"hgoltew", "mikrotik-hgo-lte-w"},
    {"knotlr8", "mikrotik-knot-lr8"},
    {"knotlr9", "mikrotik-knot-lr9"},
    {"rb1000u", "mikrotik-rb1000u"},
    {"rb2011l", "mikrotik-rb2011l"},
    {"rb250gs", "mikrotik-rb250gs"},
    {"rb260gs", "mikrotik-rb260gs"},
    {"rb411ah", "mikrotik-rb411ah"},
    {"rb411ar", "mikrotik-rb411ar"},
    {"rb411gl", "mikrotik-rb411gl"},
    {"rb433ah", "mikrotik-rb433ah"},
    {"rb433ul", "mikrotik-rb433ul"},
    {"rb493ah", "mikrotik-rb493ah"},
    {"rb750gl", "mikrotik-rb750gl"},
    {"rb750r2", "mikrotik-rb750r2"},
    {"rb750up", "mikrotik-rb750up"},
    {"rb9512n", "mikrotik-rb951-2n"},
    {"rds2216", "mikrotik-rds2216"},
    {"wapacbe", "mikrotik-wap-ac-be"},
    {"gperx4", "mikrotik-gperx4"},
    {"gperx6", "mikrotik-gperx6"},
    {"hapac2", "mikrotik-hap-ac2"},
    {"hapac3", "mikrotik-hap-ac3"},
    {"hapaxs", "mikrotik-hap-ax-s"},
    {"hapax2", "mikrotik-hap-ax2"},
    {"hapax3", "mikrotik-hap-ax3"},
    {"ldf5ac", "mikrotik-ldf-5-ac"},
    {"lhg5ac", "mikrotik-lhg-5-ac"},
    {"lhg5ax", "mikrotik-lhg-5-ax"},
    {"lhg60g", "mikrotik-lhg-60g"},
    {"lhgxl2", "mikrotik-lhg-xl-2"},
    {"rb1000", "mikrotik-rb1000"},
    {"rb1100", "mikrotik-rb1100"},
    {"rb1200", "mikrotik-rb1200"},
    {"rb14eu", "mikrotik-rb14eu"},
    {"rb411a", "mikrotik-rb411a"},
    {"rb411l", "mikrotik-rb411l"},
    {"rb411r", "mikrotik-rb411r"},
    {"rb411u", "mikrotik-rb411u"},
    {"rb433l", "mikrotik-rb433l"},
    {"rb435g", "mikrotik-rb435g"},
    {"rb44ge", "mikrotik-rb44ge"},
    {"rb450g", "mikrotik-rb450g"},
    {"rb493g", "mikrotik-rb493g"},
    {"rb600a", "mikrotik-rb600a"},
    {"rb750g", "mikrotik-rb750g"},
    {"rblhgr", "mikrotik-rblhgr"},
    {"rbm33g", "mikrotik-rbm33g"},
    {"wap60g", "mikrotik-wap-60g"},
    {"waplr2", "mikrotik-wap-lr2"},
    {"waprac", "mikrotik-wap-r-ac"},
    {"rb5009", "mikrotik-rb5009ug-s-in"},
    {"rb3011", "mikrotik-rb3011uias-rm"},
    {"rb4011", "mikrotik-rb4011igs-rm"},
    {"rb2011", "mikrotik-rb2011uias-rm"},
    {"atl18", "mikrotik-atl18"},
    {"capac", "mikrotik-cap-ac"},
    {"capax", "mikrotik-cap-ax"},
    {"rb14e", "mikrotik-rb14e"},
    {"rb411", "mikrotik-rb411"},
    {"rb433", "mikrotik-rb433"},
    {"rb450", "mikrotik-rb450"},
    {"rb493", "mikrotik-rb493"},
    {"rb502", "mikrotik-rb502"},
    {"rb604", "mikrotik-rb604"},
    {"rb800", "mikrotik-rb800"},
    {"rbsxt", "mikrotik-rbsxt"},
    {"wapac", "mikrotik-wap-ac"},
    {"wapax", "mikrotik-wap-ax"},
    {"gper", "mikrotik-gper"},
    {"hexs", "mikrotik-hex-s"},
    {"knot", "mikrotik-knot"},
    {"ldf2", "mikrotik-ldf-2"},
    {"lhg2", "mikrotik-lhg-2"},
    {"ltap", "mikrotik-ltap"},
    {"m11g", "mikrotik-m11g"},
    {"sxtr", "mikrotik-sxt-r"},
};

// A token rule made ready for matching: alternatives of tokens that must all be present.
struct CompiledRule
{
    // The outer list is an "or", each inner list an "and": "liteap|lapgps|lapac|lap120|l5c&120"
    // becomes five entries, of which the last holds two tokens.
    QList<QStringList> alternatives;
    // Empty for a rule without bans, and then it blocks nothing.
    QStringList unless;
    QString slug;

    // Tokens are searched as substrings, at any place and in any order, so "ltu&rocket" accepts
    // "rocketltu" as well as "lturocket". Being substrings, short tokens can also turn up inside
    // longer words, which is worth checking before adding one.
    bool matches(const QString& text) const
    {
        // A single banned token rejects the rule, whichever alternative would have matched, so the
        // bans are checked first.
        for (const QString& banned : unless)
            if (text.contains(banned))
                return false;
        for (const QStringList& all : alternatives) {
            // Stays true unless a token is missing. One complete alternative is enough, and the
            // remaining ones are then not looked at.
            bool every = true;
            for (const QString& token : all)
                if (!text.contains(token)) {
                    every = false;
                    break;
                }
            if (every)
                return true;
        }
        return false;
    }
};

// Prepares a whole table once, so that matching does no splitting or conversion per call. Taking
// the array by reference lets the compiler supply its length, and the output keeps the table's
// order, on which firstMatch() depends.
template <std::size_t N> std::vector<CompiledRule> compileRules(const TokenRule (&rules)[N])
{
    std::vector<CompiledRule> out;
    out.reserve(N);
    for (const TokenRule& rule : rules) {
        CompiledRule compiled;
        // The order of the two splits gives '&' its tighter binding: first the text is cut at '|'
        // into alternatives, then each alternative at '&' into tokens.
        for (const QString& alternative : QString::fromLatin1(rule.tokens).split(u'|'))
            compiled.alternatives.append(alternative.split(u'&'));
        // The null check matters: splitting an empty string gives a list with one empty token,
        // every text contains that token, and the rule would be banned for all of them.
        if (rule.unless)
            compiled.unless = QString::fromLatin1(rule.unless).split(u'|');
        compiled.slug = QString::fromLatin1(rule.slug);
        out.push_back(std::move(compiled));
    }
    return out;
}

// Returns the slug of the first rule that fits, so a specific row must stand above a general one.
// With the name rules "powerbeamm5620" stops at "powerbeam&m5&620" and gives
// "ubnt-powerbeam-m5-620"; were the bare "powerbeam" row higher up, it would give
// "ubnt-powerbeam-m5-400".
std::optional<QString> firstMatch(const std::vector<CompiledRule>& rules, const QString& text)
{
    for (const CompiledRule& rule : rules)
        if (rule.matches(text))
            return rule.slug;
    return std::nullopt;
}

// Compiled on the first call and kept until the program ends; the language makes the
// initialisation of a local static safe when several threads arrive at once. The rules are only
// read afterwards.
const std::vector<CompiledRule>& modelRules()
{
    static const std::vector<CompiledRule> rules = compileRules(kModelRules);
    return rules;
}

// Built like modelRules(), but for text written by people: it has loose rows such as "nanostation"
// or "bullet" that settle on one default model. Its slugs are all "ubnt-" ones, so MikroTik,
// Mimosa and Ruijie pictures need a text from the backend.
const std::vector<CompiledRule>& nameRules()
{
    static const std::vector<CompiledRule> rules = compileRules(kNameRules);
    return rules;
}

// A table row with both texts already converted to QString, so a search through the long list
// converts nothing.
struct CompiledCode
{
    QString code;
    QString slug;
};

// Keeps the table's order from longest to shortest code, because matchModelTexts() takes the first
// code it finds. A new row belongs among codes of its own length, not at the end.
const std::vector<CompiledCode>& mikrotikCodes()
{
    static const std::vector<CompiledCode> codes = [] {
        std::vector<CompiledCode> out;
        for (const ModelCodeRow& row : kMikrotikCodes)
            out.push_back({QString::fromLatin1(row.code), QString::fromLatin1(row.slug)});
        return out;
    }();
    return codes;
}

// A Cisco rule: a pattern searched anywhere (or a plain substring), its slug, and up to two port
// counts of the captured digits that give other slugs.
struct CiscoRule
{
    // Applied to a compacted text, so it has no hyphens, spaces or capitals to allow for:
    // "WS-C2960X-48FPD-L" arrives as "wsc2960x48fpdl".
    const char* pattern;
    // Chooses how the pattern is read: true runs it as a regular expression, false looks for it as
    // plain text. A plain row has no captured digits and so gives its main slug.
    bool regex;
    // Used when the port count is absent or is neither of the two counts below.
    const char* slug;
    // Compared as text with the count taken from the first captured group. A null count switches
    // the comparison off, and its slug is read only when the count is set, so the two must be
    // filled in together.
    const char* count1 = nullptr;
    const char* slug1 = nullptr;
    const char* count2 = nullptr;
    const char* slug2 = nullptr;
};

// Special series stand above the general ones, since "2960" is also part of "2960cx", "2960x" and
// "2960s"; the same goes for "3560cx", "3560x" and "3560". A regular expression that wants digits
// is followed by a plain row where texts without a count should still match: "2960x" alone gives
// "cisco-c2960x-24". The first two rows refuse a digit right before "2960", so it cannot be the
// tail of a longer number.
constexpr CiscoRule kCiscoRules[] = {
    {R"((?:wsc|^|[^0-9])2960cx)", true, "cisco-c2960cx-8tc"},
    {R"((?:wsc|^|[^0-9])2960c\d)", true, "cisco-c2960cx-8tc"},
    {R"(2960xr?(\d+))", true, "cisco-c2960x-24", "48", "cisco-c2960x-48"},
    {"2960x", false, "cisco-c2960x-24"},
    {R"(2960s(\d+))", true, "cisco-c2960s-24", "48", "cisco-c2960s-48"},
    {R"(2960g\d)", true, "cisco-c2960g-24tc"},
    {R"(2960(?:plus)?(\d+))", true, "cisco-c2960-24tt", "48", "cisco-c2960-48tt"},
    {"2960", false, "cisco-c2960-24tt"},
    {"3560cx", false, "cisco-c3560cx-12"},
    {"3560x", false, "cisco-c3560x-24"},
    {"3560", false, "cisco-c3560g-24"},
    {"3750x", false, "cisco-c3750x-48"},
    {"3750", false, "cisco-c3750g-24"},
    {"3850", false, "cisco-c3850-24"},
    {"c9200", false, "cisco-c9200l-24"},
    {"c9300", false, "cisco-c9300-24"},
    {R"(c1000(?:fe)?(\d+))", true, "cisco-c1000-24t", "8", "cisco-c1000-8t", "48", "cisco-c1000-48t"},
    {"c1200", false, "cisco-c1200-24t"},
    {"c1300", false, "cisco-c1300-24t"},
    {"cbs350", false, "cisco-cbs350-24"},
    {"cbs250", false, "cisco-cbs250-24"},
    {"sg[35]50|sg300|sf300|sf350|sx350", true, "cisco-sg350-28"},
};

// One entry per row of kCiscoRules at the same index, compiled once on first use.
// matchCiscoModel() walks the table and this list side by side.
const std::vector<QRegularExpression>& ciscoPatterns()
{
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> out;
        // Plain rows get an empty pattern just to keep the indexes in step. An empty pattern
        // matches any text, so such an entry must not be used for matching; the row's regex flag
        // guards that.
        for (const CiscoRule& rule : kCiscoRules)
            out.emplace_back(rule.regex ? QString::fromLatin1(rule.pattern) : QString());
        return out;
    }();
    return patterns;
}

// Joins the parts and compacts the result. The space between them falls out again, so a token may
// span two parts: "Rocket" and "M5" together give "rocketm5". Empty parts add nothing, and if no
// part has a Latin letter or digit the result is empty.
QString joinedCompact(std::initializer_list<QString> parts)
{
    QString text;
    for (const QString& part : parts) {
        if (!text.isEmpty())
            text += u' ';
        text += part;
    }
    return compactModelText(text);
}

} // namespace

// The common form in which all the tables are matched. "Rocket M5", "rocket-m5" and "ROCKET_M5"
// all become "rocketm5", so one token covers every spelling. Changing what is kept here means
// changing the tokens in the tables as well.
QString compactModelText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.toLower().unicode();
        // The ranges are ASCII on purpose of the match: Arabic letters, accented letters, other
        // scripts' digits and signs such as '+' or '-' are dropped. A name in Arabic alone
        // therefore compacts to nothing.
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            out += QChar(u);
    }
    return out;
}

// Expects a text already compacted. The lists are tried in turn, and the slug is built from the
// token found, so adding a plain model takes one list entry and a picture named after it: "cpe510"
// gives "tplink-cpe510".
std::optional<QString> matchTplinkModel(const QString& compact)
{
    static const char* const plain[]
        = {"cpe210", "cpe220", "cpe510", "cpe520", "cpe605", "cpe610", "cpe710", "wbs210", "wbs510"};
    for (const char* token : plain)
        if (compact.contains(QLatin1StringView(token)))
            return u"tplink-"_s + QLatin1StringView(token);
    // These count only with "outdoor" directly behind the number. "EAP225-Outdoor" becomes
    // "eap225outdoor" and gives "tplink-eap225-outdoor", while "eap225" alone gives no slug here.
    static const char* const outdoor[] = {"eap110", "eap113", "eap225", "eap610", "eap650"};
    for (const char* token : outdoor)
        if (compact.contains(QLatin1StringView(token) + u"outdoor"_s))
            return u"tplink-"_s + QLatin1StringView(token) + u"-outdoor"_s;
    // Listed with full slugs because theirs carry an extra "tl-" that the searched token lacks.
    static const std::pair<const char*, const char*> wa[]
        = {{"wa5210g", "tplink-tl-wa5210g"}, {"wa7210n", "tplink-tl-wa7210n"}, {"wa7510n", "tplink-tl-wa7510n"}};
    for (const auto& [token, slug] : wa)
        if (compact.contains(QLatin1StringView(token)))
            return QString::fromLatin1(slug);
    return std::nullopt;
}

// Walks the Cisco table from the top and returns at the first row whose pattern fits; the port
// count then only picks among that row's slugs and never sends the search on to a later row.
// Expects compacted text.
std::optional<QString> matchCiscoModel(const QString& compact)
{
    if (compact.isEmpty())
        return std::nullopt;
    // Takes the port count from the front of the captured digits, since further digits may follow
    // it once the separators are gone: a capture of "4810" still counts as "48".
    static const QRegularExpression countPattern(u"^(8|12|16|24|48)"_s);
    const std::vector<QRegularExpression>& patterns = ciscoPatterns();
    for (std::size_t i = 0; i < std::size(kCiscoRules); ++i) {
        const CiscoRule& rule = kCiscoRules[i];
        QString count;
        if (rule.regex) {
            const QRegularExpressionMatch m = patterns[i].match(compact);
            if (!m.hasMatch())
                continue;
            // A pattern without a group captures nothing here, the count stays empty, and the row
            // falls to its main slug.
            const QRegularExpressionMatch c = countPattern.match(m.captured(1));
            if (c.hasMatch())
                count = c.captured(1);
        } else if (!compact.contains(QLatin1StringView(rule.pattern))) {
            continue;
        }
        // For "wsc2960x48fpdl" the row "2960xr?(\d+)" captures "48", which equals count1, and
        // gives "cisco-c2960x-48". In "c10008t2gl" the digits after "c1000" are "8", which gives
        // "cisco-c1000-8t".
        if (rule.count1 && count == QLatin1StringView(rule.count1))
            return QString::fromLatin1(rule.slug1);
        if (rule.count2 && count == QLatin1StringView(rule.count2))
            return QString::fromLatin1(rule.slug2);
        // Reached for any other count as well: "wsc29608tcl" captures "8", the row knows only
        // "48", and the answer is "cisco-c2960-24tt".
        return QString::fromLatin1(rule.slug);
    }
    return std::nullopt;
}

// Matches the backend's two model texts as one. The order is TP-Link, the token rules, then the
// MikroTik codes, so a token rule wins over a MikroTik code found in the same text. Gives no slug
// when both texts are empty or nothing fits.
std::optional<QString> matchModelTexts(const QString& model, const QString& modelLong)
{
    const QString c = joinedCompact({model, modelLong});
    if (c.isEmpty())
        return std::nullopt;
    if (auto slug = matchTplinkModel(c))
        return slug;
    if (auto slug = firstMatch(modelRules(), c))
        return slug;
    // The longest code comes first, so the most exact product wins: "rb750gr3" also contains
    // "rb750g", but its own row is met earlier and gives "mikrotik-rb750gr3". The search is linear
    // over the table; deviceIconCandidates() spares repeated calls through its memo.
    for (const CompiledCode& row : mikrotikCodes())
        if (c.contains(row.code))
            return row.slug;
    return std::nullopt;
}

// A view of the constant table in matching order, without a copy. The table lives as long as the
// program, so the span cannot dangle.
std::span<const ModelCodeRow> mikrotikModelCodes()
{
    return kMikrotikCodes;
}

// Finds a slug from the device and, if there is one, its status; a null status is treated like
// empty model texts. What the backend reports is tried alone before the user's words are mixed in,
// so a name cannot override a recognised model. No match is a normal result, and the caller then
// falls back on the device type.
std::optional<QString> detectDeviceModel(const MonitoredDevice& device, const DeviceStatus* status)
{
    const QString model = status ? status->model : QString();
    const QString modelLong = status ? status->modelLong : QString();
    // A Cisco device stays on its own table whatever the outcome, so its texts are not tried
    // against the other makers' rules.
    if (device.type == u"cisco") {
        // The first pass leaves out name and notes. With model "C9300-24T" and name "SW 2960" it
        // gives "cisco-c9300-24"; the joined text would meet the "2960" row first and give
        // "cisco-c2960-24tt".
        if (auto slug = matchCiscoModel(joinedCompact({model, modelLong})))
            return slug;
        return matchCiscoModel(joinedCompact({model, modelLong, device.name, device.notes}));
    }
    const QString m = model.trimmed();
    const QString ml = modelLong.trimmed();
    // Same priority for the other makers. Model "NanoStation M5" under the name "Rocket tower" is
    // settled here as "ubnt-nanostation-m5"; in the joined text the name rule "rocket&m5" would
    // come first and choose a Rocket.
    if (!m.isEmpty() || !ml.isEmpty())
        if (auto slug = matchModelTexts(m, ml))
            return slug;
    // The backend's texts stay in the mix, as an unrecognised model can still complete a name:
    // name "Rocket" with notes "M5 roof" gives "rocketm5roof" and so "ubnt-rocket-m5".
    const QString c = joinedCompact({m, ml, device.name, device.notes});
    if (c.isEmpty())
        return std::nullopt;
    if (auto slug = matchTplinkModel(c))
        return slug;
    // The MikroTik codes are left out of this fallback, so a name like "hAP ac2" gives no slug
    // until the backend reports a model text.
    return firstMatch(nameRules(), c);
}

namespace {

// One memo for the whole program, created on first use. It has no lock, so its users,
// deviceIconCandidates() and deviceIconMemoSize(), must be called from one thread or be guarded
// from outside.
QHash<QString, QStringList>& candidateMemo()
{
    static QHash<QString, QStringList> memo;
    return memo;
}

} // namespace

// Lists the file names to try, best first, without checking that they exist; that is the
// resolver's part. The memo saves running the tables again for the same device and texts, and a
// changed model text makes a new key, so the list follows the status.
QStringList deviceIconCandidates(const MonitoredDevice& device, const DeviceStatus* status)
{
    // A control character that typed text is not expected to contain keeps the fields apart: name
    // "ab" with notes "c" and name "a" with notes "bc" give different keys.
    const QChar sep(0x0001);
    // The key must hold everything detectDeviceModel() reads. If detection starts using another
    // field, it has to be added here, or a change in that field would keep returning the old list.
    const QString key = device.id + sep + device.type + sep + device.name + sep + device.notes + sep
        + (status ? status->model : QString()) + sep + (status ? status->modelLong : QString());
    QHash<QString, QStringList>& memo = candidateMemo();
    if (auto it = memo.constFind(key); it != memo.constEnd())
        return *it;
    QStringList list;
    // Model pictures come before the type's picture. For a "cisco" device with slug
    // "cisco-c2960x-48" the list is that slug with ".png", ".webp" and ".svg", then "cisco.svg"
    // and "cisco.png".
    if (const std::optional<QString> slug = detectDeviceModel(device, status))
        list << *slug + u".png"_s << *slug + u".webp"_s << *slug + u".svg"_s;
    // Lower-cased to fit the file names. With an empty type nothing is added, since a bare ".svg"
    // names no picture; without a slug too, the list is empty, and that is remembered as well.
    const QString type = device.type.toLower();
    if (!type.isEmpty())
        list << type + u".svg"_s << type + u".png"_s;
    // Bounded: the new key never makes it hold more than the limit.
    if (memo.size() >= kDeviceIconMemoLimit)
        memo.clear();
    // Inserted after the limit check, so after a clearing the memo holds this one entry. Clearing
    // costs only the repeated matching, as every list can be computed again from its inputs.
    memo.insert(key, list);
    return list;
}

// Counts the lists held at present, not those made so far: it falls back to one when the limit
// clears the memo.
qsizetype deviceIconMemoSize()
{
    return candidateMemo().size();
}

// Gives the path of the first candidate that exists and remembers it under the candidate list. A
// miss is remembered too, with the path left at its default, so a device without a picture does
// not cost file checks on every call.
ResolvedDeviceIcon DeviceIconResolver::resolve(const QStringList& candidates)
{
    // The order of names is part of the key, as it must be, since the same names in another order
    // can give another picture.
    const QString key = candidates.join(u'|');
    if (auto it = m_resolved.constFind(key); it != m_resolved.constEnd())
        return *it;
    ResolvedDeviceIcon result;
    if (const std::optional<QString> name = firstExisting(candidates)) {
        result.path = m_folder + *name;
        // The ending decides, in lower case, which is how deviceIconCandidates() writes it.
        result.isSvg = name->endsWith(u".svg"_s);
    }
    m_resolved.insert(key, result);
    return result;
}

// Looks only at remembered results and touches no files. No value means that resolve() has not run
// for this list yet; a value with an empty path means that it ran and found no picture. Callers
// need to keep the two apart.
std::optional<ResolvedDeviceIcon> DeviceIconResolver::cached(const QStringList& candidates) const
{
    const auto it = m_resolved.constFind(candidates.join(u'|'));
    if (it == m_resolved.constEnd())
        return std::nullopt;
    return *it;
}

// Checks the files anew on each call and stores nothing, which is why the diagnostics use it
// directly. It returns the bare file name, not the path, so the caller can compare it with a slug.
std::optional<QString> DeviceIconResolver::firstExisting(const QStringList& candidates) const
{
    for (const QString& name : candidates) {
        // An empty name would leave just the folder to be checked.
        if (name.isEmpty())
            continue;
        // The name is appended as it is, so the folder must end with a slash. A folder or an empty
        // file does not count as a picture, and the search goes on to the next candidate.
        const QFileInfo file(m_folder + name);
        if (file.isFile() && file.size() > 0)
            return name;
    }
    return std::nullopt;
}

// The shared resolver for the pictures in the Qt resources, made on first use. The cards and other
// users of this instance share its remembered results, and because it lives until the program
// ends, objects may hold a reference to it.
DeviceIconResolver& deviceIconResolver()
{
    static DeviceIconResolver resolver(u":/assets/images/devices/"_s);
    return resolver;
}

} // namespace orvex
