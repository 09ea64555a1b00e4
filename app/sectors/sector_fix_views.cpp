/*
 * Turns sector diagnoses, scans, fix jobs and change-log entries into what a view shows: Arabic or
 * English text, a colour role and yes/no display choices. The functions keep no state between
 * calls beyond compiled patterns, so they can be called in any order and the result follows from
 * the arguments. Small predicates such as the cause-card and stale-scan tests feed several larger
 * functions, so changing one moves several parts of the view together. Times are passed in as
 * seconds or ready-made text; no clock is read here.
 */
#include "app/sectors/sector_fix_views.h"

#include "app/devices/device_texts.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex::sectorview {

namespace {

// Anything but exactly "ar" gives English. Both texts are arguments, so both are built before one
// is picked; keep them cheap and free of side effects.
QString choose(const QString& language, const QString& ar, const QString& en)
{
    return language == u"ar" ? ar : en;
}

// Captures the channel layout letters at the very end of a width, without the dash: "20/40mhz-Ce"
// gives "Ce". Each letter stands for one 20 MHz block, which is what spectrumSpan and
// channelWidthText count on.
const QRegularExpression& extensionLetters()
{
    static const QRegularExpression pattern(u"-([CeX]+)$"_s);
    return pattern;
}

// Matches when an X appears among the layout letters, the mark of a layout left to the device.
// "20/40mhz-XX" matches, "20/40mhz-Ce" does not.
const QRegularExpression& autoWidthPattern()
{
    static const QRegularExpression pattern(u"-[CeX]*X"_s);
    return pattern;
}

// Rounds to the nearest whole number, so 86.5 reads "87 Mbps".
QString mbps(double value)
{
    return u"%1 Mbps"_s.arg(std::llround(value));
}

// Scans in order, so the first entry wins if a name appears twice. The empty optional means the
// property is absent, which stays distinct from a property whose earlier value was an empty
// string.
std::optional<QString> oldValueOf(const OptionalTextMap& old, const QString& prop)
{
    for (const auto& [name, value] : old)
        if (name == prop)
            return value;
    return std::nullopt;
}

// Arabic wording only: it hands over the singular, dual, few and many forms. English callers write
// their own count, so a change here does not reach them.
QString networksPhrase(qint64 n)
{
    return arabicCount(n, u"شبكة واحدة"_s, u"شبكتان"_s, u"شبكات"_s, u"شبكة"_s);
}

} // namespace

// Any severity outside the three tested, the empty string included, falls through to green.
Role severityRole(const QString& sev)
{
    if (sev == u"critical")
        return Role::red;
    if (sev == u"warning")
        return Role::amber;
    if (sev == u"info")
        return Role::blue;
    return Role::green;
}

// The shared line between findings that need attention and mere information. The Diagnosis tab
// count and the all-clear test both use it, so the two agree on what counts.
bool isSerious(const QString& sev)
{
    return sev == u"warning" || sev == u"critical";
}

// 85 and up is green, 65 to 84 amber, below 65 red, and no score is neutral. healthWord uses the
// same two limits, so move them together or the colour and the word will disagree.
Role healthRole(std::optional<qint64> score)
{
    if (!score)
        return Role::secondary;
    return *score > 84 ? Role::green : *score < 65 ? Role::red : Role::amber;
}

// Up to six items are shown whole; from seven on, the list is cut to five. The cut therefore hides
// at least two: 6 shows 6, 7 shows 5 and hides 2.
int detailShownCount(int total, bool showAll)
{
    return showAll || total <= 6 ? total : 5;
}

// One character from U+0600 to U+06FF is enough, even in a mostly Latin text. Empty text, and
// letters from other right-to-left blocks, give false.
bool readsRightToLeft(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return true;
    return false;
}

// Minutes are cut down, not rounded, and there is no larger unit: 119 seconds reads 1 minute and
// 7200 reads 120 minutes. The Arabic dual is in the form that follows the word for "ago", so it
// differs from the dual used elsewhere for plain counts.
QString formatSecondsAgo(const QString& language, qint64 seconds)
{
    if (seconds >= 60) {
        const qint64 n = seconds / 60;
        return choose(language, u"قبل "_s + arabicCount(n, u"دقيقة"_s, u"دقيقتين"_s, u"دقائق"_s, u"دقيقة"_s),
            u"%1 min ago"_s.arg(n));
    }
    // Zero and negative ages become 1, so a time stamp slightly ahead of the caller's clock still
    // gives a sensible text.
    const qint64 n = std::max<qint64>(1, seconds);
    return choose(
        language, u"قبل "_s + arabicCount(n, u"ثانية"_s, u"ثانيتين"_s, u"ثوانٍ"_s, u"ثانية"_s), u"%1 s ago"_s.arg(n));
}

// Returns the low and high edge in MHz. The frequency is the centre of the control block when the
// width carries layout letters, but the centre of the whole channel when it does not, hence the
// two calculations.
std::pair<double, double> spectrumSpan(qint64 frequency, const QString& channelWidth)
{
    const QRegularExpressionMatch m = extensionLetters().match(channelWidth);
    if (m.hasMatch()) {
        const QString letters = m.captured(1);
        // The position of C tells how many 20 MHz blocks lie below the control block. For 5180
        // with "Ce" it is 0, giving 5170 to 5210; with "eC" it is 1, giving 5150 to 5190. Without
        // a C, as in "XX", indexOf returns -1 and the clamp treats the control block as the
        // lowest.
        const qsizetype c = std::max<qsizetype>(0, letters.indexOf(u'C'));
        const double low = double(frequency) - 10 - 20.0 * double(c);
        return {low, low + 20.0 * double(letters.size())};
    }
    // With no letters, the first run of digits is the width, split evenly: "40" at 5200 gives 5180
    // to 5220. A text without digits counts as 20 MHz.
    static const QRegularExpression digits(u"\\d+"_s);
    const QRegularExpressionMatch d = digits.match(channelWidth);
    const double width = d.hasMatch() ? d.captured(0).toDouble() : 20;
    return {double(frequency) - width / 2, double(frequency) + width / 2};
}

// The letters must be tried before the digits: "20/40/80mhz-Ceee" has four letters and so gives 80
// MHz, while its first number would give 20. A text with neither letters nor digits is returned
// unchanged.
QString channelWidthText(const QString& width)
{
    const QRegularExpressionMatch m = extensionLetters().match(width);
    if (m.hasMatch())
        return u"%1 MHz"_s.arg(m.captured(1).size() * 20);
    static const QRegularExpression digits(u"\\d+"_s);
    const QRegularExpressionMatch d = digits.match(width);
    if (d.hasMatch())
        return d.captured(0) + u" MHz"_s;
    return width;
}

QString channelWidthText(const SectorRadioConfig& iface)
{
    return channelWidthText(iface.channelWidth);
}

// Takes the first "v" followed by at least two dotted numbers, so "XW.v6.3.11" gives "6.3.11". If
// nothing matches, the whole text is returned, so the caller still has something to show.
QString firmwareVersionOf(const QString& version)
{
    static const QRegularExpression pattern(u"v(\\d+(?:\\.\\d+)+)"_s);
    const QRegularExpressionMatch m = pattern.match(version);
    return m.hasMatch() ? m.captured(1) : version;
}

// The limits 85 and 65 mirror those in healthRole; keep the two in step.
QString healthWord(qint64 score, const QString& language)
{
    if (score >= 85)
        return choose(language, u"ممتازة"_s, u"Excellent"_s);
    if (score >= 65)
        return choose(language, u"مقبولة"_s, u"Fair"_s);
    return choose(language, u"ضعيفة"_s, u"Poor"_s);
}

// The first condition that holds wins: a stopped radio hides any cause, and a known cause hides
// the settling notice. An empty result means there is nothing to say beyond the score.
std::optional<Line> healthStatusLine(const SectorDiagnosis& d, const QString& language)
{
    if (!d.iface.running)
        return Line{choose(language, u"الكرت لا يعمل"_s, u"The radio is not running"_s), Role::red};
    if (d.plan && d.plan->cause)
        return Line{d.plan->cause->title, Role::primary};
    if (!d.settling)
        return std::nullopt;
    return Line{choose(language, u"يستقر بعد التعديل…"_s, u"Settling after the change…"_s), Role::amber};
}

// Empty parts are left out before joining, so no stray separators appear; if all three are empty,
// the result is empty. The airOS version is shortened, while the RouterOS one is shown as stored.
QString identityLine(const SectorDiagnosis& d)
{
    QStringList parts;
    if (!d.board.isEmpty())
        parts.append(d.board);
    if (!d.version.isEmpty())
        parts.append(d.isUbnt() ? u"airOS "_s + firmwareVersionOf(d.version) : u"RouterOS "_s + d.version);
    if (!d.iface.ssid.isEmpty())
        parts.append(d.iface.ssid);
    return parts.join(u" · "_s);
}

QString protocolText(const SectorRadioConfig& iface)
{
    return iface.protocol == u"airmax" ? u"airMAX"_s : iface.protocol;
}

// Gives four figures in a fixed order: link quality or capacity, noise, clients, frequency.
// Missing readings show a dash instead of dropping the figure, so the positions hold.
QList<StatFigure> healthFigures(const SectorDiagnosis& d, const QString& language)
{
    QList<StatFigure> out;
    // Capacity takes the first place only when a UBNT device reports no CCQ but does report
    // downlink capacity. In every other case CCQ stays there, with a dash when it is missing.
    if (d.isUbnt() && !d.ccq && d.downCapacity) {
        StatFigure f{choose(language, u"السعة"_s, u"Capacity"_s), mbps(*d.downCapacity)};
        if (d.airtime) {
            const QString pct = u"%1%"_s.arg(*d.airtime);
            f.sub = choose(language, u"وقت البث "_s + isolateLtr(pct), u"airtime "_s + pct);
            // Airtime of 85% or more turns the small text amber; the capacity itself keeps its
            // default colour.
            f.subRole = *d.airtime >= 85 ? Role::amber : Role::hint;
        }
        out.append(f);
    } else {
        out.append({u"CCQ"_s, d.ccq ? u"%1%"_s.arg(*d.ccq) : u"—"_s, d.ccq ? healthRole(d.ccq) : Role::primary});
    }
    StatFigure noise{choose(language, u"الضجيج"_s, u"Noise"_s), d.noiseFloor ? u"%1 dBm"_s.arg(*d.noiseFloor) : u"—"_s,
        d.noiseSev == u"critical"      ? Role::red
            : d.noiseSev == u"warning" ? Role::amber
                                       : Role::primary};
    // The hint needs a noise value to refer to, so a missing reading gets the dash alone.
    if (d.noiseFloor && !d.nfReal)
        noise.sub = choose(language, u"مثبّت يدوياً"_s, u"set by hand"_s);
    out.append(noise);
    // The registered count is preferred; the length of the client list stands in only when that
    // count is absent.
    out.append({choose(language, u"المشتركون"_s, u"Clients"_s),
        QString::number(d.registeredClients.value_or(d.clients.size()))});
    StatFigure freq{choose(language, u"التردد"_s, u"Frequency"_s),
        QString::number(d.iface.frequency) + u" · "_s + channelWidthText(d.iface), Role::teal};
    // Either sign is enough: the explicit flag, or an X among the layout letters of the configured
    // width.
    if (d.iface.widthAuto || autoWidthPattern().match(d.iface.channelWidth).hasMatch())
        freq.sub = choose(language, u"تلقائي"_s, u"auto"_s);
    out.append(freq);
    return out;
}

// Keeps enabled radios that work in an access point mode, in their original order. The radio the
// diagnosis is about passes by name even when it is disabled or in another mode, so a choice built
// from this list does not lose the one on display.
QList<SectorRadioBrief> qualifyingInterfaces(const SectorDiagnosis& d)
{
    static const QStringList accessPointModes{
        u"ap-bridge"_s, u"bridge"_s, u"wds-slave"_s, u"ap"_s, u"ap-ptmp"_s, u"ap-ptp"_s, u"master"_s};
    QList<SectorRadioBrief> out;
    for (const SectorRadioBrief& b : d.ifaces)
        if ((!b.disabled && accessPointModes.contains(b.mode.trimmed().toLower())) || b.name == d.iface.name)
            out.append(b);
    return out;
}

// Any kind other than scan or revert is worded as a fix.
QString jobKindWord(const QString& kind, const QString& language)
{
    if (kind == u"scan")
        return choose(language, u"فحص الترددات"_s, u"Frequency scan"_s);
    if (kind == u"revert")
        return choose(language, u"تراجع"_s, u"Undo"_s);
    return choose(language, u"إصلاح"_s, u"Fix"_s);
}

// The eta is a point in time on the same clock as nowSecs, not a duration. An eta below 1 means
// none is set and gives 0. Once the eta has passed the result is negative, so callers must test
// for at least 1, as jobStepText does.
qint64 jobSecondsLeft(const SectorFixJob& job, qint64 nowSecs)
{
    return job.eta >= 1 ? job.eta - nowSecs : 0;
}

// Words the step the job is on. An empty or unknown step falls through to the starting text, so a
// new step needs its own branch here to be shown.
QString jobStepText(const SectorFixJob& job, qint64 nowSecs, const QString& language)
{
    const qint64 left = jobSecondsLeft(job, nowSecs);
    // Built up front but added only to the two scan steps. It stays empty when no eta is set or
    // the time has run out, so no zero or negative countdown appears.
    const QString suffix = left >= 1
        ? choose(language, u" (متبقٍ نحو %1 ثانية)"_s.arg(left), u" (about %1 s left)"_s.arg(left))
        : QString();
    const QString& s = job.step;
    if (s == u"reading")
        return choose(language, u"قراءة السكتر…"_s, u"Reading the sector…"_s);
    if (s == u"scan_networks")
        return choose(language, u"فحص الشبكات المجاورة…"_s, u"Scanning the networks around…"_s) + suffix;
    if (s == u"scan_usage")
        return choose(language, u"قياس ازدحام الترددات…"_s, u"Measuring how busy each frequency is…"_s) + suffix;
    if (s == u"ranking")
        return choose(language, u"ترتيب الترددات…"_s, u"Ranking the frequencies…"_s);
    if (s == u"backup")
        return choose(language, u"نسخة احتياطية على الجهاز…"_s, u"Backing up on the device…"_s);
    if (s == u"applying")
        return choose(language, u"تطبيق التعديل…"_s, u"Applying the change…"_s);
    if (s == u"watching") {
        // Watching has three stages. Until the change is applied there is nobody to wait for;
        // after that, a sector that had no clients before cannot be judged by their return, so
        // only its being up is mentioned; otherwise the count is shown, such as 7 of 12.
        if (!job.applied)
            return choose(language, u"الجهاز يطبّق الإعدادات ويعيد تشغيل الراديو…"_s,
                u"The device is applying the settings and restarting its radio…"_s);
        if (job.clientsBefore < 1)
            return choose(language, u"التأكد من عمل السكتر…"_s, u"Making sure the sector is up…"_s);
        // The numbers are filled in after the language is chosen, so both texts must keep %1 for
        // the clients now and %2 for the clients before.
        return choose(language, u"متابعة رجوع المشتركين: %1 من %2"_s, u"Watching the clients come back: %1 of %2"_s)
            .arg(job.clientsNow)
            .arg(job.clientsBefore);
    }
    if (s == u"reverting")
        return choose(language, u"لم يرجع المشتركون، إعادة القيم السابقة…"_s,
            u"The clients did not come back; putting the earlier values back…"_s);
    return choose(language, u"بانتظار البدء…"_s, u"Starting…"_s);
}

QString jobTitle(const SectorFixJob& job, qint64 nowSecs, const QString& language)
{
    return jobKindWord(job.kind, language) + u": "_s + jobStepText(job, nowSecs, language);
}

// Measuring usage cuts the clients off on either kind of device, while the network scan does so
// only on devices that are not UBNT.
bool jobCutsClientsOff(const SectorFixJob& job, bool ubnt)
{
    return job.step == u"scan_usage" || (job.step == u"scan_networks" && !ubnt);
}

QString jobClientsOffText(const QString& language)
{
    return choose(language, u"المشتركون منفصلون أثناء الفحص ويعودون وحدهم بعده."_s,
        u"The clients are off during the scan and come back by themselves after it."_s);
}

// The order sets the priority: a followed job hides a refresh error, and an error hides whether
// the data is cached. Failures during a job therefore read as work in progress, not as a silent
// device.
ReadingMode readingMode(const SectorDiagnosis& d, bool jobFollowed, const QString& refreshError)
{
    if (jobFollowed)
        return ReadingMode::paused;
    if (!refreshError.isEmpty())
        return ReadingMode::failed;
    return d.cached ? ReadingMode::kept : ReadingMode::live;
}

// The failed case leaves the switch so that its label is also the final return. With no default
// branch, a compiler can warn when a new mode is added without a label.
Line readingModeLabel(ReadingMode mode, const QString& language)
{
    switch (mode) {
    case ReadingMode::live:
        return {choose(language, u"مباشر"_s, u"Live"_s), Role::green};
    case ReadingMode::kept:
        return {choose(language, u"آخر قراءة"_s, u"Last reading"_s), Role::secondary};
    case ReadingMode::paused:
        return {choose(language, u"عملية جارية"_s, u"Working"_s), Role::accent};
    case ReadingMode::failed:
        break;
    }
    return {choose(language, u"لا يرد"_s, u"No answer"_s), Role::red};
}

// The labels come in tab order: diagnosis, clients, frequency, history. Only serious findings are
// counted and a zero is not shown, while the clients tab shows the length of the client list even
// when it is 0.
QStringList tabLabels(const SectorDiagnosis& d, const QString& language)
{
    const auto serious
        = std::count_if(d.findings.cbegin(), d.findings.cend(), [](const SectorIssue& i) { return isSerious(i.sev); });
    QString diagnosis = choose(language, u"التشخيص"_s, u"Diagnosis"_s);
    if (serious > 0)
        diagnosis += u" (%1)"_s.arg(serious);
    return {diagnosis, choose(language, u"المشتركون"_s, u"Clients"_s) + u" (%1)"_s.arg(d.clients.size()),
        choose(language, u"التردد"_s, u"Frequency"_s), choose(language, u"السجل"_s, u"History"_s)};
}

// A plan gets the card if it names a cause, has at least two steps or is settling; a single step
// without a cause does not. showsAllClear, showsFixAll and issueIsFixOnly build on this, so
// changing it also moves those.
bool showsCauseCard(const SectorDiagnosis& d)
{
    return d.plan && (d.plan->cause || d.plan->steps.size() >= 2 || d.plan->settling);
}

// Informational findings do not stop the all-clear, but a cause card does, so the two are not
// shown together.
bool showsAllClear(const SectorDiagnosis& d)
{
    return !showsCauseCard(d)
        && std::none_of(d.findings.cbegin(), d.findings.cend(), [](const SectorIssue& i) { return isSerious(i.sev); });
}

// Joins the ids of the plan's fix steps in step order and passes over the other kinds. Repeated
// ids are kept, so the length is not a count of distinct fixes.
QStringList planFixIds(const SectorDiagnosis& d)
{
    QStringList ids;
    if (d.plan)
        for (const SectorPlanStep& step : d.plan->steps)
            if (step.kind == u"fix")
                ids.append(step.fixIds);
    return ids;
}

// Yields to the cause card, and needs at least two fixes, since one fix has nothing to be combined
// with.
bool showsFixAll(const SectorDiagnosis& d)
{
    return !showsCauseCard(d) && d.fixIds.size() >= 2;
}

QString fixAllLabel(const SectorDiagnosis& d, const QString& language)
{
    return choose(language, u"إصلاح الكل (%1) بتعديل واحد"_s, u"Fix all (%1) in one change"_s).arg(d.fixIds.size());
}

// Only these three cause ids give red. Any other cause is amber, and a plan without one is
// neutral.
Role causeAccent(const std::optional<SectorHypothesis>& cause)
{
    if (!cause)
        return Role::secondary;
    if (cause->id == u"radio" || cause->id == u"cable" || cause->id == u"tower")
        return Role::red;
    return Role::amber;
}

// Any value other than certain or high, empty included, reads as medium.
QString confidenceText(const QString& confidence, const QString& language)
{
    if (confidence == u"certain")
        return choose(language, u"الثقة: مؤكدة"_s, u"Confidence: certain"_s);
    if (confidence == u"high")
        return choose(language, u"الثقة: عالية"_s, u"Confidence: high"_s);
    return choose(language, u"الثقة: متوسطة"_s, u"Confidence: medium"_s);
}

// A named cause wins over settling, the same priority as in healthStatusLine. The flag is true
// only for the settling text.
Headline causeHeadline(const SectorPlan& plan, const QString& language)
{
    if (plan.cause)
        return {choose(language, u"السبب الأرجح: "_s, u"Likely cause: "_s) + plan.cause->title, false};
    if (!plan.settling)
        return {choose(language, u"لا يظهر سبب واحد واضح؛ هذه الخطوات بالترتيب:"_s,
                    u"No single clear cause; these steps, in order:"_s),
            false};
    return {choose(language, u"يستقر بعد التعديل…"_s, u"Settling after the change…"_s), true};
}

// An unknown kind gives an empty label, which a caller has to handle as having no text for a
// button.
QString stepButtonLabel(const QString& kind, const QString& language)
{
    if (kind == u"fix")
        return choose(language, u"إصلاح"_s, u"Fix"_s);
    if (kind == u"move")
        return choose(language, u"نقل"_s, u"Move"_s);
    if (kind == u"try")
        return choose(language, u"اختر تردداً"_s, u"Pick one"_s);
    if (kind == u"scan")
        return choose(language, u"افحص"_s, u"Scan"_s);
    if (kind == u"visit")
        return choose(language, u"المشتركون"_s, u"Subscribers"_s);
    return {};
}

// Zero or a negative count gives an empty text, so a caller can pass total minus shown without
// checking it first.
QString moreLine(qint64 more, const QString& language)
{
    if (more <= 0)
        return {};
    return choose(language,
        u"و"_s + arabicCount(more, u"أمر آخر"_s, u"أمران آخران"_s, u"أمور أخرى"_s, u"أمراً آخر"_s)
            + u" في القائمة أدناه."_s,
        u"And %1 more below."_s.arg(more));
}

// While settling, the role stays neutral instead of green, because there are too few readings
// since the change to call the sector healthy.
AllClear allClearTexts(bool settling, const QString& language)
{
    if (settling)
        return {Role::secondary, choose(language, u"يستقر بعد التعديل…"_s, u"Settling after the change…"_s),
            choose(language, u"القراءات بعد التعديل ما زالت قليلة للحكم؛ تتضح خلال دقائق."_s,
                u"Too few readings since the change to judge by; it shows within minutes."_s)};
    return {Role::green, choose(language, u"لا شيء يحتاج إصلاحاً"_s, u"Nothing needs fixing"_s),
        choose(language, u"إعدادات السكتر وقراءات آخر 3 دقائق سليمة."_s,
            u"The settings and the last 3 minutes of readings are sound."_s)};
}

// lastReadText goes in as it is, so it must already be worded in the same language.
QString footerLine(const QString& lastReadText, const QString& language)
{
    return choose(language, u"آخر قراءة "_s + lastReadText + u" · تتحدّث وحدها، والحكم من قراءات آخر 3 دقائق"_s,
        u"Last read "_s + lastReadText + u" · updates by itself; judged on the last 3 minutes"_s);
}

// Without a fix there is no button. An earlier failure outranks fixOnly, so an issue whose fix has
// failed before says so even when it belongs to a plan. The fixOnly value comes from
// issueIsFixOnly.
IssueButton issueButton(const SectorIssue& issue, bool fixOnly)
{
    if (!issue.fix)
        return IssueButton::none;
    if (issue.failedAt > 0)
        return IssueButton::tryAnyway;
    return fixOnly ? IssueButton::fixOnlyThis : IssueButton::fix;
}

QString issueButtonLabel(IssueButton button, const QString& language)
{
    switch (button) {
    case IssueButton::tryAnyway:
        return choose(language, u"جرّب مع ذلك"_s, u"Try anyway"_s);
    case IssueButton::fixOnlyThis:
        return choose(language, u"إصلاح هذا فقط"_s, u"Fix this one only"_s);
    case IssueButton::fix:
        return choose(language, u"إصلاح"_s, u"Fix"_s);
    case IssueButton::none:
        break;
    }
    return {};
}

// The age is measured against the time of the reading, not the present: heldAt 880 and readAt 1000
// give 120 seconds, shown as 2 minutes. If either stamp is missing there is no age to show, so the
// result is empty.
QString lastSeenLine(const SectorIssue& issue, qint64 readAt, const QString& language)
{
    if (issue.heldAt <= 0 || readAt <= 0)
        return {};
    const QString age = formatSecondsAgo(language, readAt - issue.heldAt);
    return choose(language, u"آخر ظهور "_s + age + u"؛ يبقى ظاهراً قليلاً حتى يثبت غيابه."_s,
        u"Last seen "_s + age + u"; it stays a little until it is surely gone."_s);
}

// True when the cause card is up and one of its fix steps already includes this fix; the button
// then says that it applies this one alone. Testing issue.fix first also guards the access to its
// id.
bool issueIsFixOnly(const SectorDiagnosis& d, const SectorIssue& issue)
{
    return showsCauseCard(d) && issue.fix && planFixIds(d).contains(issue.fix->id);
}

// Rows follow the order of the new values. A property with no recorded earlier value shows a dash,
// while an empty earlier value stays empty.
QList<PreviewRow> fixPreviewRows(const SectorFix& fix)
{
    QList<PreviewRow> rows;
    for (const auto& [prop, value] : fix.props)
        rows.append({prop, oldValueOf(fix.old, prop).value_or(u"—"_s), value});
    return rows;
}

// Each block tests its own condition, so several notes can appear, in this order: outage,
// frequency, radar, undo. The two outage notes exclude each other through the ubnt flag, as the
// length of the outage differs.
QList<Note> applySheetNotes(const ApplyChangeRequest& r, const QString& language)
{
    QList<Note> notes;
    if (r.disconnects && r.ubnt)
        notes.append({Role::amber,
            choose(language,
                u"يطبّق الجهاز الإعدادات كما يفعل زر Apply في واجهته: يعيد تشغيل الراديو، فينقطع المشتركون نصف دقيقة تقريباً ثم يعودون وحدهم، وتُتابَع عودتهم بعد التطبيق."_s,
                u"The device applies it the way its own Apply button does: the radio restarts, so the stations drop for about half a minute and come back by themselves. The fixer watches them return."_s)});
    if (r.disconnects && !r.ubnt)
        notes.append({Role::amber,
            choose(language,
                u"يعيد الكرت تشغيل البث، فينقطع المشتركون بضع ثوانٍ ثم يعودون وحدهم، وتُتابَع عودتهم بعد التطبيق."_s,
                u"The radio restarts, so the clients drop for a few seconds and come back by themselves. The fixer watches them return."_s)});
    if (r.isFrequency)
        notes.append({Role::red,
            choose(language,
                u"تأكد أن أجهزة المشتركين تقبل التردد الجديد: إن كانت قائمة الترددات ("_s
                    + isolateLtr(u"Frequency Scan List"_s) + u") فيها محصورة فأضفه إليها أولاً، وإلا لن تعود."_s,
                u"Make sure the subscribers' devices accept the new frequency: if their Frequency Scan List is narrowed, add it there first, or they will not come back."_s)});
    // The radar notes depend on the frequency in the request, not on isFrequency, so another kind
    // of change on such a frequency gets one too.
    if (r.ubnt || r.regulatoryDomain) {
        const qint64 f = r.frequency;
        // The narrow range lies inside the wider one and must be tested first. 5620 gets the
        // ten-minute note; with the order reversed it would get the one-minute note. 5500 falls
        // through to the second test, and 5745 gets neither.
        if (f >= 5600 && f <= 5650)
            notes.append({Role::amber,
                choose(language,
                    u"هذا التردد في نطاق رادار الطقس (DFS): إن كان DFS مفعّلاً يصغي الجهاز 10 دقائق قبل أن يبث، والمشتركون منقطعون طوالها."_s,
                    u"This frequency is in the weather-radar band (DFS): with DFS on, the device listens for 10 minutes before it transmits, and the stations are off all that time."_s)});
        else if (f >= 5250 && f <= 5725)
            notes.append({Role::amber,
                choose(language, u"هذا التردد ضمن نطاق DFS: إن كان DFS مفعّلاً يصغي الجهاز دقيقة للرادار قبل أن يبث."_s,
                    u"This frequency is in the DFS band: with DFS on, the device listens for radar for a minute before it transmits."_s)});
    }
    // Explains the absence only when the undo is both not offered and marked unavailable.
    if (!r.autoUndoOffered && r.autoUndoUnavailable)
        notes.append({Role::secondary,
            choose(language, u"لا تراجع تلقائي هنا: يحتاج إلى مشتركَين متصلَين على الأقل ليحكم برجوعهما."_s,
                u"No automatic undo here: it needs at least two connected subscribers to judge by."_s)});
    return notes;
}

// The half and the minutes are wording only; nothing here enforces them, so they must match the
// rule that decides on the undo.
QString autoUndoSubtitle(bool ubnt, const QString& language)
{
    if (ubnt)
        return choose(language, u"إذا لم يرجع نصف المشتركين على الأقل خلال 4 دقائق، تُعاد القيم السابقة تلقائياً."_s,
            u"If fewer than half the stations are back within 4 minutes, the fixer puts the earlier values back by itself."_s);
    return choose(language, u"إذا لم يرجع نصف المشتركين على الأقل خلال 3 دقائق، تُعاد القيم السابقة تلقائياً."_s,
        u"If fewer than half the clients are back within 3 minutes, the fixer puts the earlier values back by itself."_s);
}

QString logNoteText(bool ubnt, const QString& language)
{
    if (ubnt)
        return choose(language,
            u"يُحفظ التعديل في سجل السكتر مع القيم السابقة، ويمكن التراجع عنه. وقبل أول تعديل في اليوم تُحفظ نسخة من إعدادات الجهاز على الخادم، بلا كلمات السر."_s,
            u"The change goes in the sector's log with the earlier values, and can be undone. Before the first change of the day a copy of the device's settings is kept on the server, without its passwords."_s);
    return choose(language,
        u"يُحفظ التعديل في سجل السكتر مع القيم السابقة، ويمكن التراجع عنه. وقبل أول تعديل في اليوم تُحفظ نسخة احتياطية على الجهاز نفسه."_s,
        u"The change goes in the sector's log with the earlier values, and can be undone. Before the first change of the day the device keeps a backup of itself."_s);
}

// Background is passed on only together with the network scan: with usage alone selected, a ticked
// background choice becomes false. The values are matched by position and three neighbours are
// booleans, so a swap would compile without complaint.
ScanSettings FrequencyScanChoices::settings() const
{
    return {seconds, networks, usage, background && networks, u"auto"_s};
}

// A survey of networks only: usage and background are off. Give siteSurveyNote the same flag, or
// the warning will describe a different scan from the one that runs.
ScanSettings siteSurveySettings(bool useAnalyser)
{
    return {0, true, false, false, useAnalyser ? u"auto"_s : u"main"_s};
}

QString scanLengthChip(int seconds, const QString& language)
{
    return language == u"ar" ? u"%1 ثانية"_s.arg(seconds) : isolateLtr(u"%1 s"_s.arg(seconds));
}

// The outage length comes from the choices themselves, so the note follows what is selected. Zero
// gives the green note, and any other value goes into the red one.
Note scanOutageNote(const FrequencyScanChoices& choices, const QString& language)
{
    const int outage = choices.outageSeconds();
    if (outage == 0)
        return {Role::green,
            choose(
                language, u"لن ينقطع المشتركون أثناء هذا الفحص."_s, u"The clients stay connected during this scan."_s)};
    return {Role::red,
        choose(language,
            u"يتوقف بث السكتر وينفصل كل المشتركين نحو %1 ثانية أثناء الفحص، ثم يعودون وحدهم. نفّذه في وقت هادئ."_s,
            u"The sector stops transmitting and every client drops for about %1 seconds during the scan, then they come back by themselves. Run it at a quiet time."_s)
            .arg(outage)};
}

Note siteSurveyNote(bool useAnalyser, const QString& language)
{
    if (useAnalyser)
        return {Role::green,
            choose(language, u"لن ينقطع المشتركون أثناء هذا الفحص."_s,
                u"The stations stay connected during this scan."_s)};
    return {Role::red,
        choose(language,
            u"يفحص الراديو الرئيسي الترددات واحداً واحداً، فقد ينقطع المشتركون لحظات خلال 10 إلى 20 ثانية. بعض أجهزة "_s
                + isolateLtr(u"airOS 6"_s) + u" لا تفحص وهي تعمل كبرج، ويظهر ذلك في النتيجة."_s,
            u"The main radio visits the frequencies one by one, so the stations may drop for moments over 10 to 20 seconds. Some airOS 6 devices cannot scan while they work as an access point; the fixer tells you if so."_s)};
}

// A non-empty stale text marks the scan as outdated. A missing scan is not stale, so callers that
// care must test for that separately.
bool scanIsStale(const std::optional<SectorScan>& scan)
{
    return scan && !scan->stale.isEmpty();
}

QString scanCardTitle(const std::optional<SectorScan>& scan, const QString& language)
{
    if (scanIsStale(scan))
        return choose(
            language, u"الفحص الأخير لا يصف السكتر الآن"_s, u"The last scan no longer describes the sector"_s);
    return choose(language, u"فحص الطيف"_s, u"Spectrum scan"_s);
}

// The order of the tests matters. A missing scan comes first because the rest read its fields; a
// stale one shows its own text, since its counts no longer apply; then the source and the scope
// are tested before the plain counts.
QString scanCardText(const std::optional<SectorScan>& scan, const QString& age, const QString& language)
{
    if (!scan)
        return choose(language, u"افحص الطيف لمعرفة الشبكات المحيطة وازدحام كل تردد، ثم يُرشَّح أنظف تردد."_s,
            u"Scan the spectrum so the fixer learns the networks around and how busy each frequency is, then suggests the cleanest."_s);
    if (scanIsStale(scan))
        return scan->text;
    const qsizetype n = scan->aps.size();
    const qsizetype u = scan->usage.size();
    if (scan->source == u"airview")
        return choose(language,
            u"آخر فحص "_s + age + u" · من محلّل الطيف (airView) والمشتركون متصلون · الترددات المقاسة: "_s
                + QString::number(u),
            u"Last scan "_s + age + u" · from the spectrum analyser (airView), the stations still on · "_s
                + QString::number(u) + u" frequencies measured"_s);
    // Tested before the usage count, so such a scan is described as covering the current frequency
    // even if it also holds usage values.
    if (scan->scope == u"current")
        return choose(language,
            u"آخر فحص "_s + age + u" · "_s + networksPhrase(n)
                + u" على التردد الحالي (لا يقيس هذا الجهاز غيره وهو برج)"_s,
            u"Last scan "_s + age
                + u" · %1 networks on the current frequency (it measures no other as an access point)"_s.arg(n));
    if (u > 0)
        return choose(language,
            u"آخر فحص "_s + age + u" · "_s + networksPhrase(n) + u" · الترددات المقاسة: "_s + QString::number(u),
            u"Last scan "_s + age + u" · %1 networks · %2 frequencies measured"_s.arg(n).arg(u));
    return choose(language, u"آخر فحص "_s + age + u" · "_s + networksPhrase(n),
        u"Last scan "_s + age + u" · %1 networks"_s.arg(n));
}

// The button is filled when a scan is missing or stale, and outlined when a usable one already
// exists.
std::pair<ScanButtonKind, QString> scanButton(const std::optional<SectorScan>& scan, const QString& language)
{
    if (!scan)
        return {ScanButtonKind::filled, choose(language, u"ابدأ فحص الترددات"_s, u"Start a frequency scan"_s)};
    if (scanIsStale(scan))
        return {ScanButtonKind::filled, choose(language, u"افحص من جديد"_s, u"Scan again"_s)};
    return {ScanButtonKind::outlined, choose(language, u"فحص جديد"_s, u"New scan"_s)};
}

QString unreadSiblingLine(const QString& language)
{
    return choose(language, u"سكتر في البرج لم يُقرأ بعد؛ تأكد من تردده قبل النقل."_s,
        u"A sector of the tower was never read: check its frequency before the move."_s);
}

// Chooses between three outcomes: a suggested move, no usable suggestion, or no need to change.
// The frequency and the move label are filled in only for a suggestion, so check that flag before
// using them.
Advice frequencyAdvice(const SectorScan& scan, qint64 current, const QString& age, const QString& language)
{
    Advice a;
    // All three conditions are needed. A scan that suggests 5500 while the sector is already on
    // 5500 is no suggestion, and falls through to the other titles.
    a.suggestion = scan.change && scan.freq && *scan.freq != current;
    // The title branches below test the same two reasons. A new blocking reason must be added in
    // both places, or it will be amber under the title that no change is needed.
    a.blocked = !a.suggestion && (scan.reason == u"none-left" || scan.reason == u"no-data");
    a.role = a.suggestion ? Role::green : a.blocked ? Role::amber : Role::blue;
    if (a.suggestion) {
        a.freq = *scan.freq;
        const QString mhz = u"%1 MHz"_s.arg(a.freq);
        a.title = choose(language, u"التردد المقترح "_s + isolateLtr(mhz), u"Suggested frequency: "_s + mhz);
        a.moveLabel = choose(language, u"انقل إلى "_s + isolateLtr(mhz), u"Move to "_s + mhz);
        if (scan.unreadSibling)
            a.warning = unreadSiblingLine(language);
    } else if (scan.reason == u"none-left") {
        a.title = choose(language, u"لا تردد أنظف متاح الآن"_s, u"No cleaner frequency is free now"_s);
    } else if (scan.reason == u"no-data") {
        a.title = choose(language, u"لم يكفِ الفحص لاقتراح تردد"_s, u"The scan was not enough to suggest one"_s);
    } else {
        a.title = choose(language, u"لا حاجة لتغيير التردد"_s, u"No need to change the frequency"_s);
    }
    a.text = scan.text;
    // An empty age leaves the line out, avoiding a sentence without its end.
    if (!age.isEmpty())
        a.age = choose(language, u"من فحص أُجري "_s, u"From a scan "_s) + age;
    return a;
}

// A stale scan gives nothing, whatever it once suggested. Unlike frequencyAdvice, this does not
// compare with the current frequency, so the result can equal it.
std::optional<qint64> suggestedFrequency(const std::optional<SectorScan>& scan)
{
    if (!scan || scanIsStale(scan) || !scan->change)
        return std::nullopt;
    return scan->freq;
}

// A score below 70 counts as crowded. With no entry for the current frequency the answer is false,
// which means unknown, not quiet.
bool currentIsCrowded(const SectorScan& scan)
{
    return scan.current && scan.current->score < 70;
}

bool frequencyFailed(const SectorScan& scan, qint64 freq)
{
    return std::any_of(scan.failed.cbegin(), scan.failed.cend(), [freq](const auto& f) { return f.first == freq; });
}

// Frequencies that failed before are moved to the end, not dropped, and each group keeps its
// order. With 5180, 5500 and 5745 free and 5180 failed, the result is 5500, 5745, 5180.
QList<qint64> freeFrequencies(const SectorScan& scan)
{
    QList<qint64> clear;
    QList<qint64> failed;
    for (qint64 f : scan.towerFree)
        (frequencyFailed(scan, f) ? failed : clear).append(f);
    return clear + failed;
}

// Suggested replaces Cleanest when both hold, while the other badges are added independently. The
// last field of each badge is the same in both languages, unlike its label.
QList<Badge> rankBadges(
    const FrequencyRank& r, bool isCurrent, bool isCleanest, bool isSuggested, const QString& language)
{
    QList<Badge> out;
    if (isSuggested)
        out.append({choose(language, u"المقترح"_s, u"Suggested"_s), Role::green, u"suggested"_s});
    if (isCleanest && !isSuggested)
        out.append({choose(language, u"الأنظف"_s, u"Cleanest"_s), Role::green, u"cleanest"_s});
    if (isCurrent)
        out.append({choose(language, u"الحالي"_s, u"Current"_s), Role::teal, u"current"_s});
    if (!r.standard)
        out.append({choose(language, u"غير قياسي"_s, u"Off-grid"_s), Role::amber, u"off-grid"_s});
    if (r.failedAt > 0)
        out.append({choose(language, u"لم يرجع إليه المشتركون"_s, u"Subscribers did not come back"_s), Role::red,
            u"failed"_s});
    if (r.towerClash)
        out.append({choose(language, u"يتعارض مع البرج"_s, u"Clashes with the tower"_s), Role::amber, u"clash"_s});
    return out;
}

// Interference is present on every line; the busy share is added only if it was measured, and the
// overlap only if there are networks to count.
QString rankDetailLine(const FrequencyRank& r, const QString& language)
{
    const bool ar = language == u"ar";
    QStringList parts;
    const QString dbm = u"%1 dBm"_s.arg(std::llround(r.interferenceDbm));
    parts.append(ar ? u"التداخل "_s + isolateLtr(dbm) : u"interference "_s + dbm);
    if (r.use) {
        const QString pct = QString::number(*r.use, 'f', 1) + u"%"_s;
        parts.append(ar ? u"ازدحام "_s + isolateLtr(pct) : u"busy "_s + pct);
    }
    const qsizetype n = r.hits.size();
    // Arabic needs a separate verb form for exactly two networks, and English drops the plural
    // ending for one.
    if (n >= 1)
        parts.append(ar ? networksPhrase(n) + (n == 2 ? u" تؤثران"_s : u" تؤثر"_s)
                        : u"%1 network%2 overlap"_s.arg(n).arg(n == 1 ? QString() : u"s"_s));
    return parts.join(u" · "_s);
}

// Follows the same rule as detailShownCount: six are shown whole, seven are cut to five.
int rankingShownCount(int total, bool expanded)
{
    return expanded || total <= 6 ? total : 5;
}

// The sector itself gets a colour but no text. The gap matters only for a near sibling, where a
// missing one reads as 0 MHz. An unknown relation is shown as not read.
Relation towerRelation(const QString& relation, std::optional<qint64> gap, const QString& language)
{
    if (relation == u"self")
        return {Role::teal, {}};
    if (relation == u"overlap")
        return {Role::red, choose(language, u"يتداخل"_s, u"Overlaps"_s)};
    if (relation == u"near") {
        const QString mhz = u"%1 MHz"_s.arg(gap.value_or(0));
        return {
            Role::amber, choose(language, u"ملاصق ("_s + isolateLtr(mhz) + u")"_s, u"Beside it ("_s + mhz + u")"_s)};
    }
    if (relation == u"clear")
        return {Role::green, choose(language, u"بعيد"_s, u"Clear"_s)};
    if (relation == u"stale")
        return {Role::hint, choose(language, u"قراءة قديمة"_s, u"Old reading"_s)};
    return {Role::secondary, choose(language, u"لم يُقرأ"_s, u"Not read"_s)};
}

// Near counts as a clash as well as overlap. Siblings with an old or missing reading do not count.
bool towerClashes(const SectorDiagnosis& d)
{
    return std::any_of(d.tower.cbegin(), d.tower.cend(),
        [](const TowerSibling& t) { return t.relation == u"overlap" || t.relation == u"near"; });
}

QString towerExplanation(bool clashes, const QString& language)
{
    if (!clashes)
        return choose(language, u"لا يتداخل هذا السكتر مع سكاتر البرج الأخرى، وتُحسب تردداتها عند ترتيب الترددات."_s,
            u"This sector overlaps none of the tower's other sectors. The fixer counts their frequencies when it ranks the channels."_s);
    return choose(language,
        u"سكتران في البرج نفسه على ترددين متداخلين أو متلاصقين يقطع كل منهما على الآخر. اترك بين حافتي القناتين "_s
            + isolateLtr(u"10 MHz"_s) + u" على الأقل."_s,
        u"Two sectors of one tower on overlapping or touching channels talk over each other. Leave at least 10 MHz between the channels' edges."_s);
}

// A frequency below 1 means there is none, so the width is left out too. Otherwise the width is
// added as given, so it must already be worded for display.
QString towerFrequencyText(qint64 frequency, const QString& width)
{
    if (frequency < 1)
        return u"—"_s;
    return u"%1 MHz · "_s.arg(frequency) + width;
}

// The three strengths and the sector itself are listed for every scan. The busy and suggested
// entries appear only when the scan holds such data, so the legend does not explain marks that are
// absent.
QList<Badge> spectrumLegend(const SectorScan& scan, const QString& language)
{
    QList<Badge> out{{choose(language, u"شبكة قوية"_s, u"Strong network"_s), Role::red, u"strong"_s},
        {choose(language, u"متوسطة"_s, u"Medium"_s), Role::amber, u"medium"_s},
        {choose(language, u"ضعيفة"_s, u"Weak"_s), Role::slate, u"weak"_s}};
    if (!scan.usage.isEmpty())
        out.append({choose(language, u"ازدحام (الشريط السفلي)"_s, u"Busy (the lane below)"_s), Role::pink, u"busy"_s});
    out.append({choose(language, u"هذا السكتر"_s, u"This sector"_s), Role::teal, u"self"_s});
    if (scan.change && scan.freq)
        out.append({choose(language, u"المقترح"_s, u"Suggested"_s), Role::green, u"suggested"_s});
    return out;
}

QString stationDisplayName(const SectorStation& s)
{
    if (!s.name.isEmpty())
        return s.name;
    if (!s.comment.isEmpty())
        return s.comment;
    return s.mac;
}

// A signal can also be too strong: -72 to -40 is green, but -35 is amber. On the weak side, -73 to
// -78 is amber and -79 is red.
Role stationSignalRole(std::optional<qint64> dbm)
{
    if (!dbm)
        return Role::hint;
    if (*dbm >= -72 && *dbm <= -40)
        return Role::green;
    if (*dbm < -78)
        return Role::red;
    return Role::amber;
}

// These limits are looser than in healthRole: 80% is green for a single station but would be amber
// for the sector. A missing value keeps the normal text colour.
Role ccqRole(std::optional<qint64> percent)
{
    if (!percent)
        return Role::primary;
    return *percent >= 75 ? Role::green : *percent >= 60 ? Role::amber : Role::red;
}

// The whole-number test looks at the exact value before rounding: 3 gives "3 km" and 2.37 gives
// "2.4 km", but 2.98 gives "3.0 km".
QString distanceText(std::optional<double> km)
{
    if (!km)
        return u"—"_s;
    const bool whole = std::floor(*km) == *km;
    return QString::number(*km, 'f', whole ? 0 : 1) + u" km"_s;
}

// Signal comes first and SNR last; what lies between depends on the device. The airOS major
// version matters only when ubnt is true, and a missing reading shows a dash.
QList<StatFigure> stationFigures(const SectorStation& s, bool ubnt, qint64 airosMajor, const QString& language)
{
    const auto withUnit
        = [](const auto& value, const QString& unit) { return value ? QString::number(*value) + unit : u"—"_s; };
    const auto capacity = [](std::optional<double> v) { return v ? u"%1 Mbps"_s.arg(std::llround(*v)) : u"—"_s; };
    QList<StatFigure> out{{choose(language, u"إشارة المشترك"_s, u"Signal"_s), withUnit(s.txSignal, u" dBm"_s),
        stationSignalRole(s.txSignal)}};
    const QString clientCcq = choose(language, u"CCQ المشترك"_s, u"Client CCQ"_s);
    // The client's CCQ is read from rxCcq here but from txCcq in the airOS branch below, under the
    // same label. Do not merge the branches without keeping that difference.
    if (!ubnt) {
        out.append({clientCcq, withUnit(s.rxCcq, u"%"_s), ccqRole(s.rxCcq)});
        out.append({choose(language, u"CCQ السكتر"_s, u"Sector CCQ"_s), withUnit(s.txCcq, u"%"_s), ccqRole(s.txCcq)});
    } else if (airosMajor < 8) {
        out.append({clientCcq, withUnit(s.txCcq, u"%"_s), ccqRole(s.txCcq)});
    } else {
        out.append({choose(language, u"سعة الرفع"_s, u"Upload"_s), capacity(s.upCapacity)});
        out.append({choose(language, u"سعة التنزيل"_s, u"Download"_s), capacity(s.downCapacity)});
    }
    out.append({u"SNR"_s, withUnit(s.snr, u" dB"_s)});
    return out;
}

// Decides which log entries carry old and new values. changeValueLines and changeDetailNote both
// rely on it, so a new kind of settings change must be added here to show either.
bool isSettingsChange(const SectorChangeEntry& e)
{
    return e.kind == u"change" || e.kind == u"revert" || e.kind == u"auto_revert";
}

// Failure is tested first, so a failed entry is red whatever its kind. An automatic undo that
// worked is still amber, because the change before it did not last.
Role changeEntryRole(const SectorChangeEntry& e)
{
    if (!e.ok)
        return Role::red;
    if (e.kind == u"change" || e.kind == u"revert" || e.kind == u"scan")
        return Role::accent;
    if (e.kind == u"auto_revert")
        return Role::amber;
    if (e.kind == u"backup")
        return Role::green;
    return Role::secondary;
}

// Entries that are not settings changes give no lines. A property without a recorded earlier value
// shows a dash before the arrow, as in fixPreviewRows.
QStringList changeValueLines(const SectorChangeEntry& e)
{
    QStringList lines;
    if (!isSettingsChange(e))
        return lines;
    for (const auto& [prop, value] : e.props) {
        const std::optional<QString> old = oldValueOf(e.old, prop);
        lines.append(prop + u":  "_s + (old ? *old : u"—"_s) + u"  →  "_s + value);
    }
    return lines;
}

// A detail is shown for failures, in red, and for an automatic undo that worked, in amber. A
// change or manual undo that went through returns nothing even if it carries a detail.
std::optional<Line> changeDetailNote(const SectorChangeEntry& e)
{
    if (!isSettingsChange(e) || e.detail.isEmpty() || (e.ok && e.kind != u"auto_revert"))
        return std::nullopt;
    return Line{e.detail, e.ok ? Role::amber : Role::red};
}

} // namespace orvex::sectorview
