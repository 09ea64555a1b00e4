// What the views of one sector's screen say and in which colour, as tables: channel widths, the
// interfaces the chips list, the job panel's steps, the likely-cause rules, the issue card's button,
// the apply sheet's notes, the scan sheet's switches and outage, the advice, the ranking's badges and
// detail line, the station figures by brand and the change log's lines.

#include "app/base/bidi_text.h"
#include "app/sectors/sector_fix_views.h"

#include <QTest>

using namespace orvex;
using namespace orvex::sectorview;
using namespace Qt::StringLiterals;

// The advice and change log tables have a column of this enum, and QtTest moves column values
// through the meta-type system. The declaration has to stand at global scope and ahead of the
// first addColumn<Role>.
Q_DECLARE_METATYPE(orvex::sectorview::Role)

namespace {

// Builds a diagnosis from a JSON literal the way the tests need it: only the keys a test cares
// about, the rest left to fromJson's defaults. The text must be a valid JSON object, since the
// parse result is dereferenced without a check.
SectorDiagnosis diagnosisOf(const char* json)
{
    return SectorDiagnosis::fromJson(parseJson(QByteArray(json))->as_object());
}

// Makes Arabic output comparable with text typed in this file. It drops the direction isolates,
// among them U+2066 and U+2069, and turns the no-break space U+00A0 into an ordinary one. Without
// it, two strings that look alike on screen would differ in invisible characters.
QString plain(const QString& text)
{
    QString out = withoutIsolates(text);
    out.remove(QChar(0x2066));
    out.remove(QChar(0x2069));
    out.replace(QChar(0x00A0), u' ');
    return out;
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row. The slots share no members,
// so each can be changed or run by itself.
class TestSectorFixViews : public QObject
{
    Q_OBJECT

private slots:
    void channelWidths_data()
    {
        // The text of a column name is what QFETCH looks up, so it must match the local variable's
        // name and type below. The trailing underscore of "auto_" is there because auto is a
        // keyword.
        QTest::addColumn<QString>("width");
        QTest::addColumn<bool>("widthAuto");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("auto_");
        // The shown width is the last and largest number of the slash list: "20/40/80mhz-Ceee"
        // gives 80 MHz. The letters after the dash do not change the number.
        QTest::newRow("extension Ceee") << u"20/40/80mhz-Ceee"_s << false << u"80 MHz"_s << false;
        QTest::newRow("extension eC") << u"20/40mhz-eC"_s << false << u"40 MHz"_s << false;
        // An XX suffix alone marks the width as automatic, even with widthAuto false. The next two
        // rows show that a Ce suffix does not: there the flag decides.
        QTest::newRow("XX is chosen by itself") << u"20/40mhz-XX"_s << false << u"40 MHz"_s << true;
        QTest::newRow("Ce only when set") << u"20/40mhz-Ce"_s << true << u"40 MHz"_s << true;
        QTest::newRow("Ce not set") << u"20/40mhz-Ce"_s << false << u"40 MHz"_s << false;
        QTest::newRow("digits") << u"20mhz"_s << false << u"20 MHz"_s << false;
        // A width without digits is passed through as it stands, with no unit added.
        QTest::newRow("no digits") << u"turbo"_s << false << u"turbo"_s << false;
        QTest::newRow("empty") << QString() << false << QString() << false;
    }
    void channelWidths()
    {
        QFETCH(QString, width);
        QFETCH(bool, widthAuto);
        QFETCH(QString, shown);
        QFETCH(bool, auto_);
        SectorDiagnosis d;
        d.iface.frequency = 5180;
        d.iface.channelWidth = width;
        d.iface.widthAuto = widthAuto;
        d.iface.running = true;
        QCOMPARE(channelWidthText(d.iface), shown);
        // The frequency is the fourth header figure, at index 3. Its value joins the frequency and
        // the width text, so "20/40mhz-XX" gives "5180 · 40 MHz" with "auto" beneath. This checks
        // that the header uses the same width text as channelWidthText.
        const StatFigure frequency = healthFigures(d, u"en"_s).at(3);
        QCOMPARE(frequency.value, u"5180 · "_s + shown);
        QCOMPARE(frequency.sub, auto_ ? u"auto"_s : QString());
    }

    // The capital C stands for the 20 MHz around the given frequency, and each other letter adds
    // 20 MHz below or above it, by its place. XXCX at 5500 has two letters before and one after:
    // 5500 - 10 - 40 = 5450 and 5500 + 10 + 20 = 5530.
    void spectrumSpans()
    {
        QCOMPARE(spectrumSpan(5500, u"20/40/80mhz-XXCX"_s), std::make_pair(5450.0, 5530.0));
        QCOMPARE(spectrumSpan(5500, u"20/40mhz-Ce"_s), std::make_pair(5490.0, 5530.0));
        // A bare number has no letters to give a side, so the width is centred: 40 MHz around 5500
        // is 5480 to 5520. A text without digits falls back to 20 MHz, also centred.
        QCOMPARE(spectrumSpan(5500, u"40"_s), std::make_pair(5480.0, 5520.0));
        QCOMPARE(spectrumSpan(5500, u"turbo"_s), std::make_pair(5490.0, 5510.0));
    }

    // Two diagnoses are run through the header in turn: one without a CCQ value, then one with it.
    // The second reuses d and f, and its later steps change d in place, so the order of the checks
    // from there on matters.
    void healthHeaderFigures()
    {
        // UBNT without CCQ shows its capacity rounded, the airtime amber from 85.
        SectorDiagnosis d = diagnosisOf(R"J({"brand":"ubnt","health":85,"monitor":{"down_capacity":57.5,
            "airtime":85,"registered_clients":4},"resource":{"version":"WA.ar934x.v8.7.4","board":"LiteAP"},
            "iface":{"name":"ath0","ssid":"EAST","frequency":5500,"channel_width":"40","protocol":"airmax",
            "running":true}})J");
        // The figures come in a fixed order that the indexes rely on: capacity or CCQ, noise
        // floor, clients, frequency. Here the capacity 57.5 is rounded to 58, and an airtime of
        // exactly 85 is already amber.
        QList<StatFigure> f = healthFigures(d, u"en"_s);
        QCOMPARE(f[0].label, u"Capacity"_s);
        QCOMPARE(f[0].value, u"58 Mbps"_s);
        QCOMPARE(f[0].sub, u"airtime 85%"_s);
        QCOMPARE(f[0].subRole, Role::amber);
        QCOMPARE(f[1].value, u"—"_s); // no noise floor: no "set by hand" either
        QCOMPARE(f[1].sub, QString());
        QCOMPARE(f[2].value, u"4"_s);
        // The airOS version is cut from the firmware string, so "WA.ar934x.v8.7.4" becomes "airOS
        // 8.7.4". The board comes first and the network name last. The second diagnosis has
        // neither, and its line holds the version alone, with no stray separators.
        QCOMPARE(identityLine(d), u"LiteAP · airOS 8.7.4 · EAST"_s);
        // The match is case-sensitive: "airmax" is rewritten as airMAX, while "AIRMAX" further
        // down is left as it came. The function gets the interface only, so the brand plays no
        // part.
        QCOMPARE(protocolText(d.iface), u"airMAX"_s);
        // Together with the checks further down this pins both edges of the health bands: 85 is
        // Excellent, 84 and 65 are Fair, 64 is Poor.
        QCOMPARE(healthWord(d.health, u"en"_s), u"Excellent"_s);
        // There is no status line at all when the radio runs, no plan names a cause and nothing is
        // settling.
        QVERIFY(!healthStatusLine(d, u"en"_s));
        QCOMPARE(plain(healthFigures(d, u"ar"_s)[0].sub), u"وقت البث 85%"_s);

        // With CCQ even on UBNT; MikroTik's version stays whole; noise set by hand; clients counted.
        d = diagnosisOf(R"J({"brand":"mikrotik","health":64,"ccq":71,"noise_sev":"warning",
            "monitor":{"noise_floor":-96,"airtime":84},"suspicion":{"nf_real":false},
            "resource":{"version":"7.14.2 (stable)"},"clients":[{},{},{}],
            "iface":{"name":"wlan1","frequency":5180,"protocol":"AIRMAX","running":false},
            "plan":{"cause":{"id":"noise","title":"Noise"}}})J");
        // With a CCQ value the first figure switches from capacity to CCQ. 71 is amber because it
        // lies between 60 and 74, the same bounds stationColoursAndTexts checks.
        f = healthFigures(d, u"en"_s);
        QCOMPARE(f[0].label, u"CCQ"_s);
        QCOMPARE(f[0].valueRole, Role::amber);
        QCOMPARE(f[1].value, u"-96 dBm"_s);
        QCOMPARE(f[1].valueRole, Role::amber);
        QCOMPARE(f[1].sub, u"set by hand"_s);
        // This diagnosis has no registered_clients, so the number comes from the length of the
        // client list, which holds three empty objects.
        QCOMPARE(f[2].value, u"3"_s);
        QCOMPARE(f[3].value, u"5180 · "_s); // an empty width stays empty
        QCOMPARE(identityLine(d), u"RouterOS 7.14.2 (stable)"_s);
        QCOMPARE(protocolText(d.iface), u"AIRMAX"_s);
        QCOMPARE(healthWord(d.health, u"en"_s), u"Poor"_s);
        // A stopped radio is said before the cause.
        QCOMPARE(*healthStatusLine(d, u"en"_s), (Line{u"The radio is not running"_s, Role::red}));
        // The same diagnosis is now stripped step by step to show which line wins: first the
        // stopped radio, then the plan's cause, and only without a plan the settling notice in
        // amber.
        d.iface.running = true;
        QCOMPARE(*healthStatusLine(d, u"en"_s), (Line{u"Noise"_s, Role::primary}));
        d.plan.reset();
        d.settling = true;
        QCOMPARE(healthStatusLine(d, u"en"_s)->role, Role::amber);
        QCOMPARE(healthWord(84, u"en"_s), u"Fair"_s);
        QCOMPARE(healthWord(65, u"en"_s), u"Fair"_s);
    }

    void interfacesThatQualify_data()
    {
        QTest::addColumn<QString>("ifaces");
        QTest::addColumn<QStringList>("listed");
        // The mode is compared without regard to case or surrounding spaces, so " AP-Bridge "
        // counts. The interface being read, wlan0, is not in this list and is not added to the
        // result.
        QTest::newRow("two access points")
            << uR"J([{"name":"wlan1","mode":"ap-bridge"},{"name":"wlan2","mode":" AP-Bridge "}])J"_s
            << QStringList{u"wlan1"_s, u"wlan2"_s};
        QTest::newRow("a station is left out")
            << uR"J([{"name":"wlan1","mode":"ap-bridge"},{"name":"wlan2","mode":"station"}])J"_s
            << QStringList{u"wlan1"_s};
        // wlan0 is the interface the diagnosis was read from, and it is kept whatever its mode, so
        // that the chips can still show where the user is.
        QTest::newRow("unless it is the one read")
            << uR"J([{"name":"wlan0","mode":"station"},{"name":"wlan2","mode":"ap-bridge"}])J"_s
            << QStringList{u"wlan0"_s, u"wlan2"_s};
        // Both disabled access points have the same mode; wlan0 stays because it is the one read,
        // wlan3 goes. "master" counts as an access point mode as well.
        QTest::newRow("a disabled access point only when read")
            << uR"J([{"name":"wlan0","mode":"ap","disabled":true},{"name":"wlan3","mode":"ap","disabled":true},
                  {"name":"wlan4","mode":"master"}])J"_s
            << QStringList{u"wlan0"_s, u"wlan4"_s};
    }
    void interfacesThatQualify()
    {
        QFETCH(QString, ifaces);
        QFETCH(QStringList, listed);
        // Each row supplies just the list. The interface read is fixed as wlan0 here, and that
        // name is what the rows about the one read depend on.
        const SectorDiagnosis d
            = diagnosisOf((u"{\"iface\":{\"name\":\"wlan0\"},\"ifaces\":"_s + ifaces + u"}"_s).toUtf8().constData());
        QStringList names;
        for (const SectorRadioBrief& b : qualifyingInterfaces(d))
            names.append(b.name);
        // Comparing whole lists also pins the order: names come out in the order of the JSON list.
        QCOMPARE(names, listed);
    }

    void jobSteps_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<bool>("ubnt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("clientsOff");
        // "now" is 1000.
        QTest::newRow("usage with 40 s left")
            << uR"J({"kind":"scan","step":"scan_usage","eta":1040})J"_s << true
            << u"Frequency scan: Measuring how busy each frequency is… (about 40 s left)"_s << true;
        // The eta of 990 is already past at 1000, so the suffix is dropped instead of showing a
        // negative time. Scanning the networks cuts clients off on MikroTik; the next row shows
        // the same step leaving them connected on UBNT.
        QTest::newRow("networks on MikroTik") << uR"J({"kind":"scan","step":"scan_networks","eta":990})J"_s << false
                                              << u"Frequency scan: Scanning the networks around…"_s << true;
        QTest::newRow("networks on UBNT") << uR"J({"kind":"scan","step":"scan_networks"})J"_s << true
                                          << u"Frequency scan: Scanning the networks around…"_s << false;
        // This eta would also give 40 s, but the suffix belongs to the scan steps and is ignored
        // for a fix.
        QTest::newRow("no suffix off the scan steps") << uR"J({"kind":"fix","step":"applying","eta":1040})J"_s << false
                                                      << u"Fix: Applying the change…"_s << false;
        // An explicit "applied":false takes precedence over the client count, even though both
        // counts are present. The row "clients coming back" has no such key, and there the count
        // is shown: a missing key does not mean not applied.
        QTest::newRow("not applied yet")
            << uR"J({"kind":"fix","step":"watching","applied":false,"clients_before":12,"clients_now":9})J"_s << false
            << u"Fix: The device is applying the settings and restarting its radio…"_s << false;
        // With no clients before the change there is nothing to count back to, so a general text
        // replaces what would read as "0 of 0".
        QTest::newRow("no clients before") << uR"J({"kind":"revert","step":"watching","clients_before":0})J"_s << false
                                           << u"Undo: Making sure the sector is up…"_s << false;
        QTest::newRow("clients coming back")
            << uR"J({"kind":"fix","step":"watching","clients_before":12,"clients_now":9})J"_s << false
            << u"Fix: Watching the clients come back: 9 of 12"_s << false;
        QTest::newRow("queued") << uR"J({"kind":"fix","step":"queued"})J"_s << false << u"Fix: Starting…"_s << false;
        // An unknown kind is titled as a fix and a missing step as starting, so the panel has a
        // full title even for a job it does not recognise.
        QTest::newRow("empty step") << uR"J({"kind":"other"})J"_s << false << u"Fix: Starting…"_s << false;
    }
    void jobSteps()
    {
        QFETCH(QString, job);
        QFETCH(bool, ubnt);
        QFETCH(QString, title);
        QFETCH(bool, clientsOff);
        const SectorFixJob j = SectorFixJob::fromJson(parseJson(job.toUtf8())->as_object());
        // The current time is passed in rather than read from the clock, which keeps the seconds
        // in the titles the same on each run.
        QCOMPARE(jobTitle(j, 1000, u"en"_s), title);
        QCOMPARE(jobCutsClientsOff(j, ubnt), clientsOff);
    }

    void causeCardRules_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("cause");
        QTest::addColumn<bool>("allClear");
        QTest::addColumn<bool>("fixAll");
        QTest::addColumn<QString>("headline");
        // A cause is enough for the card, even without steps. The two fix ids do not bring up the
        // fix-all button here, while the next row has the same two and does show it.
        QTest::newRow("cause without steps")
            << uR"J({"plan":{"cause":{"id":"cable","title":"A bad cable"}},"fix_all":{"fix_ids":["a","b"]}})J"_s << true
            << false << false << u"Likely cause: A bad cable"_s;
        // A single step without a cause does not earn a cause card. The one finding is mere
        // information, so the all-clear card shows, and the fix-all button can stand beside it.
        QTest::newRow("one step, nothing serious")
            << uR"J({"plan":{"steps":[{"kind":"fix"}]},"fix_all":{"fix_ids":["a","b"]},
                  "findings":[{"sev":"info"}]})J"_s
            << false << true << true << QString();
        // Without a cause it takes two steps to bring up the card, and the headline then says that
        // no single cause is clear.
        QTest::newRow("two steps") << uR"J({"plan":{"steps":[{"kind":"fix"},{"kind":"scan"}]}})J"_s << true << false
                                   << false << u"No single clear cause; these steps, in order:"_s;
        QTest::newRow("settling plan") << uR"J({"plan":{"settling":true}})J"_s << true << false << false
                                       << u"Settling after the change…"_s;
        // Settling is set on the diagnosis and not inside a plan, so there is no cause card, and
        // the warning rules out the all-clear card too. Neither of the two has to show.
        QTest::newRow("no plan, a warning: no top card")
            << uR"J({"settling":true,"findings":[{"sev":"warning"}]})J"_s << false << false << false << QString();
    }
    void causeCardRules()
    {
        QFETCH(QString, json);
        QFETCH(bool, cause);
        QFETCH(bool, allClear);
        QFETCH(bool, fixAll);
        QFETCH(QString, headline);
        const SectorDiagnosis d = diagnosisOf(json.toUtf8().constData());
        QCOMPARE(showsCauseCard(d), cause);
        QCOMPARE(showsAllClear(d), allClear);
        QCOMPARE(showsFixAll(d), fixAll);
        // The headline is made from the plan, which need not exist when the card is hidden. The
        // check keeps *d.plan from being read in the row that has no plan.
        if (cause)
            QCOMPARE(causeHeadline(*d.plan, u"en"_s).text, headline);
    }

    void causeCardTexts()
    {
        QCOMPARE(causeAccent(std::nullopt), Role::secondary);
        QCOMPARE(causeAccent(SectorHypothesis{u"cable"_s, {}, {}, {}, {}}), Role::red);
        QCOMPARE(causeAccent(SectorHypothesis{u"noise"_s, {}, {}, {}, {}}), Role::amber);
        QCOMPARE(confidenceText(u"certain"_s, u"en"_s), u"Confidence: certain"_s);
        QCOMPARE(confidenceText(u"low"_s, u"en"_s), u"Confidence: medium"_s);
        QCOMPARE(confidenceText(QString(), u"en"_s), u"Confidence: medium"_s);
        QCOMPARE(stepButtonLabel(u"visit"_s, u"en"_s), u"Subscribers"_s);
        // A waiting step has nothing to press; the empty label stands for no button.
        QCOMPARE(stepButtonLabel(u"wait"_s, u"en"_s), QString());
        // Nothing more to list means no line. The Arabic checks then cover three forms of the
        // counted noun: one without a number, the plural at 5 and the singular at 11. A change to
        // the wording has to keep these forms apart.
        QCOMPARE(moreLine(0, u"ar"_s), QString());
        QCOMPARE(moreLine(1, u"ar"_s), u"وأمر آخر في القائمة أدناه."_s);
        QCOMPARE(moreLine(5, u"ar"_s), u"و5 أمور أخرى في القائمة أدناه."_s);
        QCOMPARE(moreLine(11, u"ar"_s), u"و11 أمراً آخر في القائمة أدناه."_s);
        QCOMPARE(moreLine(2, u"en"_s), u"And 2 more below."_s);
        // Warning and critical findings are counted in the first tab and the information one is
        // not, hence 2 out of 3. An empty client list still shows its zero, whereas the diagnosis
        // tab drops the bracket when its count is zero.
        const SectorDiagnosis d = diagnosisOf(R"J({"findings":[{"sev":"warning"},{"sev":"critical"},{"sev":"info"}],
            "clients":[]})J");
        QCOMPARE(
            tabLabels(d, u"en"_s), (QStringList{u"Diagnosis (2)"_s, u"Clients (0)"_s, u"Frequency"_s, u"History"_s}));
        QCOMPARE(tabLabels(diagnosisOf(R"J({"findings":[{"sev":"info"}]})J"), u"en"_s).first(), u"Diagnosis"_s);
    }

    void issueCardButton_data()
    {
        QTest::addColumn<bool>("hasFix");
        QTest::addColumn<qint64>("failedAt");
        QTest::addColumn<bool>("fixOnly");
        QTest::addColumn<QString>("label");
        QTest::newRow("no fix") << false << qint64(0) << false << QString();
        QTest::newRow("fix") << true << qint64(0) << false << u"Fix"_s;
        QTest::newRow("part of the plan") << true << qint64(0) << true << u"Fix this one only"_s;
        // A fix that failed before keeps the "Try anyway" label even when it is also part of the
        // plan, so the earlier failure is not hidden by the plan's wording.
        QTest::newRow("tried before beats the plan") << true << qint64(5) << true << u"Try anyway"_s;
    }
    void issueCardButton()
    {
        QFETCH(bool, hasFix);
        QFETCH(qint64, failedAt);
        QFETCH(bool, fixOnly);
        QFETCH(QString, label);
        SectorIssue issue;
        // An empty fix is sufficient, because the button depends on whether there is a fix and not
        // on what it holds.
        if (hasFix)
            issue.fix = SectorFix{};
        issue.failedAt = failedAt;
        QCOMPARE(issueButtonLabel(issueButton(issue, fixOnly), u"en"_s), label);
    }

    void issueCardLines()
    {
        SectorIssue issue;
        // The age is the second argument minus this time: 1045 gives 45 s, and 1090 gives 90 s,
        // rounded down to 1 min. An age of zero reads as 1 s, and a current time of 0 gives no
        // line.
        issue.heldAt = 1000;
        QCOMPARE(
            lastSeenLine(issue, 1045, u"en"_s), u"Last seen 45 s ago; it stays a little until it is surely gone."_s);
        QVERIFY(lastSeenLine(issue, 1090, u"en"_s).startsWith(u"Last seen 1 min ago"_s));
        QVERIFY(lastSeenLine(issue, 1000, u"en"_s).startsWith(u"Last seen 1 s ago"_s));
        QCOMPARE(lastSeenLine(issue, 0, u"en"_s), QString());
        QCOMPARE(formatSecondsAgo(u"ar"_s, 0), u"قبل ثانية"_s);
        // 59 is the last value told in seconds; 180 becomes 3 minutes, with the Arabic plural that
        // goes with three.
        QCOMPARE(formatSecondsAgo(u"ar"_s, 59), u"قبل 59 ثانية"_s);
        QCOMPARE(formatSecondsAgo(u"ar"_s, 180), u"قبل 3 دقائق"_s);
        SectorFix fix;
        // The rows follow the new settings, not the old ones. Setting b has no old value, so its
        // row shows a dash instead of being left out.
        fix.props = {{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}};
        fix.old = {{u"a"_s, u"0"_s}};
        QCOMPARE(fixPreviewRows(fix), (QList<PreviewRow>{{u"a"_s, u"0"_s, u"1"_s}, {u"b"_s, u"—"_s, u"2"_s}}));
        // Only a fix of the plan's "fix" steps shown under the cause card is "this one only".
        const SectorDiagnosis d = diagnosisOf(R"J({"plan":{"cause":{"id":"x"},"steps":[{"kind":"fix","fix_ids":["w"]},
            {"kind":"scan","fix_ids":["n"]}]}})J");
        SectorIssue width;
        width.fix = SectorFix{};
        width.fix->id = u"w"_s;
        QVERIFY(issueIsFixOnly(d, width));
        // The id "n" is in the plan too, but under a scan step, so it does not count as a part of
        // the plan's fixes.
        width.fix->id = u"n"_s;
        QVERIFY(!issueIsFixOnly(d, width));
        // Up to six lines are shown in full; from seven on the list folds to five unless it is
        // expanded. A fold therefore hides at least two lines, never just one.
        QCOMPARE(detailShownCount(6, false), 6);
        QCOMPARE(detailShownCount(7, false), 5);
        QCOMPARE(detailShownCount(7, true), 7);
        QCOMPARE(severityRole(u"Critical"_s), Role::green);
        // One Arabic letter is enough, even after Latin text, so this is not decided by the first
        // letter.
        QVERIFY(readsRightToLeft(u"abc ب"_s));
    }

    void applySheetNotes_data()
    {
        QTest::addColumn<bool>("ubnt");
        QTest::addColumn<bool>("regulatory");
        QTest::addColumn<qint64>("frequency");
        QTest::addColumn<bool>("disconnects");
        QTest::addColumn<QStringList>("starts");
        // The rows hold only the beginnings of the notes, in the order they must appear: restart,
        // scan list, then radar or DFS. The rest of a note can be reworded without touching this
        // table.
        const QString restartUbnt = u"The device applies it"_s;
        const QString restart = u"The radio restarts"_s;
        const QString scanList = u"Make sure the subscribers'"_s;
        const QString radar = u"This frequency is in the weather-radar band"_s;
        const QString dfs = u"This frequency is in the DFS band"_s;
        QTest::newRow("UBNT 5620") << true << false << qint64(5620) << true
                                   << QStringList{restartUbnt, scanList, radar};
        // Off UBNT, the DFS note depends on the regulatory domain being in force: the next row has
        // the same 5260 without it and loses the note.
        QTest::newRow("regulatory 5260") << false << true << qint64(5260) << true
                                         << QStringList{restart, scanList, dfs};
        QTest::newRow("other mode 5260") << false << false << qint64(5260) << true << QStringList{restart, scanList};
        QTest::newRow("5745") << true << false << qint64(5745) << true << QStringList{restartUbnt, scanList};
        // The DFS band includes both of its ends, 5250 and 5725, while 5249 and 5745 fall outside.
        // Inside the weather-radar part the radar note replaces the DFS one, as the 5620 row
        // shows.
        QTest::newRow("5725") << true << false << qint64(5725) << true << QStringList{restartUbnt, scanList, dfs};
        QTest::newRow("5250") << true << false << qint64(5250) << true << QStringList{restartUbnt, scanList, dfs};
        QTest::newRow("5249") << true << false << qint64(5249) << true << QStringList{restartUbnt, scanList};
        // Nothing is disconnected here, so the restart note is missing, but the scan list note
        // stays: it belongs to a change of frequency and not to the restart.
        QTest::newRow("5650 and 5600 are radar")
            << true << false << qint64(5650) << false << QStringList{scanList, radar};
        QTest::newRow("MikroTik, nothing") << false << false << qint64(0) << false << QStringList{};
    }
    void applySheetNotes()
    {
        QFETCH(bool, ubnt);
        QFETCH(bool, regulatory);
        QFETCH(qint64, frequency);
        QFETCH(bool, disconnects);
        QFETCH(QStringList, starts);
        ApplyChangeRequest r;
        r.ubnt = ubnt;
        r.regulatoryDomain = regulatory;
        r.frequency = frequency;
        // A frequency of 0 in the table stands for a change that is not about the frequency, which
        // leaves the last row without notes.
        r.isFrequency = frequency > 0;
        r.disconnects = disconnects;
        r.autoUndoOffered = true;
        // The namespace has to be spelled out because this slot has the same name, and a plain
        // call would find the member function first.
        const QList<Note> notes = sectorview::applySheetNotes(r, u"en"_s);
        // The sizes are compared before the loop. QCOMPARE returns from the slot when they differ,
        // so starts[i] is not read past its end.
        QCOMPARE(notes.size(), starts.size());
        for (qsizetype i = 0; i < notes.size(); ++i)
            QVERIFY2(notes[i].text.startsWith(starts[i]), qPrintable(notes[i].text));
    }

    void applySheetUndoNote()
    {
        ApplyChangeRequest r;
        // Nothing else is set, so the one note returned can only come from this flag.
        r.autoUndoUnavailable = true;
        const QList<Note> notes = sectorview::applySheetNotes(r, u"en"_s);
        QCOMPARE(notes.size(), 1);
        QVERIFY(notes[0].text.startsWith(u"No automatic undo here: "_s));
        QVERIFY(logNoteText(false, u"en"_s).endsWith(u"the device keeps a backup of itself."_s));
        QVERIFY(autoUndoSubtitle(true, u"en"_s).contains(u"4 minutes"_s));
        QVERIFY(autoUndoSubtitle(false, u"en"_s).contains(u"3 minutes"_s));
    }

    void scanSheetSwitchesAndOutage()
    {
        // The steps below build on each other and on the defaults: usage and networks on,
        // background off. Usage and networks together cost 40 s, networks alone 20 s, and networks
        // in the background none.
        FrequencyScanChoices c;
        QCOMPARE(c.outageSeconds(), 40);
        QVERIFY(scanOutageNote(c, u"en"_s).text.contains(u"about 40 seconds"_s));
        c.setUsage(false);
        QCOMPARE(c.outageSeconds(), 20);
        c.setNetworks(false); // the one left on stays on
        QVERIFY(c.networks);
        c.background = true;
        QCOMPARE(c.outageSeconds(), 0);
        QCOMPARE(scanOutageNote(c, u"en"_s).role, Role::green);
        // Background only goes with networks, and only where the radio allows it.
        QVERIFY(c.showsBackground(true));
        QVERIFY(!c.showsBackground(false));
        // Usage has to come back on first; otherwise the rule that one of the two stays on would
        // refuse to switch networks off again.
        c.setUsage(true);
        c.setNetworks(false);
        QVERIFY(!c.networks);
        QVERIFY(!c.showsBackground(true));
        // The background field was set to true above and not cleared by hand. The settings must
        // still leave it out, as it is meaningless once the networks are not scanned.
        QVERIFY(!c.settings().background);
        QCOMPARE(c.settings().radio, u"auto"_s);
        QCOMPARE(siteSurveySettings(false).radio, u"main"_s);
        QCOMPARE(siteSurveySettings(true).radio, u"auto"_s);
        QCOMPARE(siteSurveyNote(false, u"en"_s).role, Role::red);
        QCOMPARE(scanLengthChip(20, u"ar"_s), u"20 ثانية"_s);
        // This comparison deliberately does not go through plain(): the isolates and the no-break
        // space are part of what is checked. They keep the number and its unit together and in
        // order inside Arabic text.
        QCOMPARE(scanLengthChip(20, u"en"_s), u"\u206620\u00A0s\u2069"_s);
    }

    void scanCardTexts()
    {
        QCOMPARE(scanButton(std::nullopt, u"en"_s).second, u"Start a frequency scan"_s);
        SectorScan scan;
        // Only the number of entries matters to the card, so empty ones will do: two networks and
        // three measured frequencies.
        scan.aps = {{}, {}};
        scan.usage = {{}, {}, {}};
        QCOMPARE(
            scanCardText(scan, u"2 h ago"_s, u"en"_s), u"Last scan 2 h ago · 2 networks · 3 frequencies measured"_s);
        QCOMPARE(scanButton(scan, u"en"_s), std::make_pair(ScanButtonKind::outlined, u"New scan"_s));
        // A scan of the current frequency alone has its own wording, and one network takes the
        // Arabic singular without a number.
        scan.scope = u"current"_s;
        scan.aps = {{}};
        QVERIFY(scanCardText(scan, u"منذ ساعتين"_s, u"ar"_s).contains(u"شبكة واحدة على التردد الحالي"_s));
        // Once a scan is marked stale, its own text replaces the summary, which is why the age can
        // be left empty. The title changes and the button becomes the filled one, as scanning
        // again is now the main thing to do.
        scan.stale = u"moved"_s;
        scan.text = u"The sector moved since."_s;
        QCOMPARE(scanCardText(scan, {}, u"en"_s), u"The sector moved since."_s);
        QCOMPARE(scanCardTitle(scan, u"en"_s), u"The last scan no longer describes the sector"_s);
        QCOMPARE(scanButton(scan, u"en"_s), std::make_pair(ScanButtonKind::filled, u"Scan again"_s));
    }

    void advice_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<qint64>("freq");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("warning");
        // The advice is made against a current frequency of 5180, passed in below. The suggestion
        // differs from it, so the unread sibling leads to a warning.
        QTest::newRow("suggestion") << true << qint64(5200) << QString() << true << u"Suggested frequency: 5200 MHz"_s
                                    << Role::green << true;
        // The scan asks for a change, but to 5180, where the sector already is, so the advice is
        // to stay.
        QTest::newRow("suggesting where it is") << true << qint64(5180) << QString() << false
                                                << u"No need to change the frequency"_s << Role::blue << false;
        // The sibling is unread here too, yet there is no warning: with nothing suggested there is
        // no move to warn about.
        QTest::newRow("none left") << false << qint64(0) << u"none-left"_s << true
                                   << u"No cleaner frequency is free now"_s << Role::amber << false;
        QTest::newRow("no data") << false << qint64(0) << u"no-data"_s << false
                                 << u"The scan was not enough to suggest one"_s << Role::amber << false;
    }
    void advice()
    {
        QFETCH(bool, change);
        QFETCH(qint64, freq);
        QFETCH(QString, reason);
        QFETCH(bool, unread);
        QFETCH(QString, title);
        QFETCH(Role, role);
        QFETCH(bool, warning);
        SectorScan scan;
        scan.change = change;
        // In the table 0 means that the scan named no frequency, so the field is left unset
        // instead of being given a zero.
        if (freq > 0)
            scan.freq = freq;
        scan.reason = reason;
        scan.unreadSibling = unread;
        const Advice a = frequencyAdvice(scan, 5180, u"1 h ago"_s, u"en"_s);
        QCOMPARE(a.title, title);
        QCOMPARE(a.role, role);
        QCOMPARE(!a.warning.isEmpty(), warning);
        QCOMPARE(a.age, u"From a scan 1 h ago"_s);
        // The label of the move button and the suggestion must come together: a label without one
        // would offer a move to nowhere.
        QCOMPARE(a.moveLabel.isEmpty(), !a.suggestion);
    }

    void currentOnlyScan()
    {
        SectorScan scan;
        scan.scope = u"current"_s;
        // Without a figure for the current frequency it is not called crowded. With one, the limit
        // is a score of 70: 70 is still fine, 69 is crowded.
        QVERIFY(!currentIsCrowded(scan));
        scan.current = FrequencyRank{};
        scan.current->score = 70;
        QVERIFY(!currentIsCrowded(scan));
        scan.current->score = 69;
        QVERIFY(currentIsCrowded(scan));
        scan.towerFree = {5180, 5200, 5220};
        // A frequency that failed before is not removed from the free ones but moved behind them,
        // and the others keep their order: 5180, 5220, then 5200.
        scan.failed = {{5200, 99}};
        QCOMPARE(freeFrequencies(scan), (QList<qint64>{5180, 5220, 5200}));
    }

    void rankBadgesAndDetail_data()
    {
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("cleanest");
        QTest::addColumn<bool>("suggested");
        QTest::addColumn<QStringList>("badges");
        // "suggested" takes the place of "cleanest", so the two never stand side by side in this
        // row. "current" is kept and follows it in the next one.
        QTest::newRow("cleanest and suggested") << false << true << true << QStringList{u"suggested"_s};
        QTest::newRow("suggested and current") << true << false << true << QStringList{u"suggested"_s, u"current"_s};
        QTest::newRow("cleanest") << false << true << false << QStringList{u"cleanest"_s};
        QTest::newRow("plain") << false << false << false << QStringList{};
    }
    void rankBadgesAndDetail()
    {
        QFETCH(bool, current);
        QFETCH(bool, cleanest);
        QFETCH(bool, suggested);
        QFETCH(QStringList, badges);
        FrequencyRank r;
        // A rank that is not standard gets the "off-grid" badge, as rankDetailLines shows, which
        // would disturb the lists expected here.
        r.standard = true;
        QStringList keys;
        for (const Badge& b : rankBadges(r, current, cleanest, suggested, u"en"_s))
            keys.append(b.key);
        QCOMPARE(keys, badges);
    }

    void rankDetailLines()
    {
        FrequencyRank r;
        r.interferenceDbm = -81.4;
        r.standard = false;
        r.failedAt = 5;
        r.towerClash = true;
        QStringList keys;
        for (const Badge& b : rankBadges(r, false, false, false, u"en"_s))
            keys.append(b.key);
        QCOMPARE(keys, (QStringList{u"off-grid"_s, u"failed"_s, u"clash"_s}));
        // Busy time and overlaps are still unset, and their parts are left out along with their
        // separators. The level is rounded to a whole number, -81.4 to -81, while the busy share
        // added next keeps one decimal, 12.34 to 12.3.
        QCOMPARE(rankDetailLine(r, u"en"_s), u"interference -81 dBm"_s);
        r.use = 12.34;
        r.hits = {{}};
        QCOMPARE(rankDetailLine(r, u"en"_s), u"interference -81 dBm · busy 12.3% · 1 network overlap"_s);
        QVERIFY(plain(rankDetailLine(r, u"ar"_s)).endsWith(u"شبكة واحدة تؤثر"_s));
        // Two networks need the Arabic dual, which carries no number and has its own verb form, so
        // one and two are checked apart.
        r.hits = {{}, {}};
        QVERIFY(rankDetailLine(r, u"en"_s).endsWith(u"2 networks overlap"_s));
        QVERIFY(plain(rankDetailLine(r, u"ar"_s)).endsWith(u"شبكتان تؤثران"_s));
        // The ranking folds by the same numbers as the issue details: six in full, seven down to
        // five.
        QCOMPARE(rankingShownCount(6, false), 6);
        QCOMPARE(rankingShownCount(7, false), 5);
        QCOMPARE(rankingShownCount(7, true), 7);
    }

    void towerRelations()
    {
        QCOMPARE(towerRelation(u"near"_s, 5, u"en"_s).badge, u"Beside it (5 MHz)"_s);
        // A neighbour whose distance is unknown still gets its badge, with 0 MHz. An unknown
        // relation reads as not read, in the secondary colour, and the sector itself gets no
        // badge.
        QCOMPARE(towerRelation(u"near"_s, std::nullopt, u"en"_s).badge, u"Beside it (0 MHz)"_s);
        QCOMPARE(towerRelation(u"odd"_s, std::nullopt, u"en"_s).badge, u"Not read"_s);
        QCOMPARE(towerRelation(u"odd"_s, std::nullopt, u"en"_s).role, Role::secondary);
        QCOMPARE(towerRelation(u"self"_s, std::nullopt, u"en"_s).badge, QString());
        // Without a frequency the width is dropped as well. An empty width, in contrast, leaves
        // the separator at the end, just as in the header's frequency figure.
        QCOMPARE(towerFrequencyText(0, u"20 MHz"_s), u"—"_s);
        QCOMPARE(towerFrequencyText(5180, QString()), u"5180 MHz · "_s);
        // Being near counts as a clash; clear and stale neighbours do not.
        QVERIFY(towerClashes(diagnosisOf(R"J({"tower":[{"relation":"clear"},{"relation":"near"}]})J")));
        QVERIFY(!towerClashes(diagnosisOf(R"J({"tower":[{"relation":"clear"},{"relation":"stale"}]})J")));
    }

    void stationFiguresByBrand_data()
    {
        QTest::addColumn<bool>("ubnt");
        QTest::addColumn<qint64>("airos");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("values");
        // On MikroTik the client's CCQ is the rx value, 74, and the sector's is the tx value, 59.
        QTest::newRow("MikroTik") << false << qint64(0)
                                  << QStringList{u"Signal"_s, u"Client CCQ"_s, u"Sector CCQ"_s, u"SNR"_s}
                                  << QStringList{u"-65 dBm"_s, u"74%"_s, u"59%"_s, u"31 dB"_s};
        // Below airOS 8 a single CCQ is shown, labelled as the client's but taken from the tx
        // value, 59. Swapping the two fields would go unnoticed if the test gave them equal
        // numbers.
        QTest::newRow("airOS 6") << true << qint64(6) << QStringList{u"Signal"_s, u"Client CCQ"_s, u"SNR"_s}
                                 << QStringList{u"-65 dBm"_s, u"59%"_s, u"31 dB"_s};
        QTest::newRow("no airOS counts as below 8")
            << true << qint64(0) << QStringList{u"Signal"_s, u"Client CCQ"_s, u"SNR"_s}
            << QStringList{u"-65 dBm"_s, u"59%"_s, u"31 dB"_s};
        // From airOS 8 on the capacities replace CCQ. The upload of 87.6 is rounded to 88, and the
        // download is never set below, so it shows a dash.
        QTest::newRow("airOS 8") << true << qint64(8) << QStringList{u"Signal"_s, u"Upload"_s, u"Download"_s, u"SNR"_s}
                                 << QStringList{u"-65 dBm"_s, u"88 Mbps"_s, u"—"_s, u"31 dB"_s};
    }
    void stationFiguresByBrand()
    {
        QFETCH(bool, ubnt);
        QFETCH(qint64, airos);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, values);
        SectorStation s;
        s.txSignal = -65;
        s.rxCcq = 74;
        s.txCcq = 59;
        s.snr = 31;
        s.upCapacity = 87.6;
        QStringList gotLabels;
        QStringList gotValues;
        for (const StatFigure& f : stationFigures(s, ubnt, airos, u"en"_s)) {
            gotLabels.append(f.label);
            gotValues.append(f.value);
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotValues, values);
    }

    void stationColoursAndTexts()
    {
        // The signal is green from -72 to -40 only. A stronger one, from -39, turns amber, just
        // like a weak one from -73 to -78; from -79 it is red. A missing value gets the hint
        // colour, whereas a missing CCQ below keeps the primary one.
        const QList<std::pair<std::optional<qint64>, Role>> signal{{-40, Role::green}, {-39, Role::amber},
            {-72, Role::green}, {-73, Role::amber}, {-78, Role::amber}, {-79, Role::red}, {std::nullopt, Role::hint}};
        for (const auto& [dbm, role] : signal)
            QCOMPARE(stationSignalRole(dbm), role);
        const QList<std::pair<std::optional<qint64>, Role>> ccq{
            {75, Role::green}, {74, Role::amber}, {60, Role::amber}, {59, Role::red}, {std::nullopt, Role::primary}};
        for (const auto& [pct, role] : ccq)
            QCOMPARE(ccqRole(pct), role);
        // A whole number of kilometres loses its decimal, and a missing distance is a dash and not
        // zero.
        QCOMPARE(distanceText(3.0), u"3 km"_s);
        QCOMPARE(distanceText(12.4), u"12.4 km"_s);
        QCOMPARE(distanceText(std::nullopt), u"—"_s);
        SectorStation s;
        s.mac = u"AA:BB"_s;
        QCOMPARE(stationDisplayName(s), u"AA:BB"_s);
        // The comment takes over as soon as there is one; the MAC address is the name only while
        // the comment is empty.
        s.comment = u"Roof"_s;
        QCOMPARE(stationDisplayName(s), u"Roof"_s);
    }

    void changeLogLines_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Role>("role");
        QTest::addColumn<QString>("note");
        QTest::newRow("two settings, one without its old value")
            << uR"J({"kind":"change","ok":true,"props":{"frequency":"5200","tx-power":"24"},"old":{"frequency":"5180"}})J"_s
            << QStringList{u"frequency:  5180  →  5200"_s, u"tx-power:  —  →  24"_s} << Role::accent << QString();
        // An old value of null is shown as a dash, the same as a missing one in the row above.
        QTest::newRow("failed change with its detail")
            << uR"J({"kind":"change","ok":false,"props":{"frequency":"5260"},"old":{"frequency":null},
                  "detail":"No answer"})J"_s
            << QStringList{u"frequency:  —  →  5260"_s} << Role::red << u"No answer"_s;
        // An automatic undo is amber although it succeeded, and its detail is shown. A plain
        // change shows its detail when it failed.
        QTest::newRow("automatic undo")
            << uR"J({"kind":"auto_revert","ok":true,"props":{"frequency":"5180"},"old":{"frequency":"5260"},
                  "detail":"Only 9 back"})J"_s
            << QStringList{u"frequency:  5260  →  5180"_s} << Role::amber << u"Only 9 back"_s;
        // The backup succeeded and carries a detail, yet no note is expected: the file name is not
        // repeated as a remark under the entry.
        QTest::newRow("a backup has no value lines") << uR"J({"kind":"backup","ok":true,"detail":"cfg-2026.backup"})J"_s
                                                     << QStringList{} << Role::green << QString();
        QTest::newRow("another kind") << uR"J({"kind":"note","ok":true})J"_s << QStringList{} << Role::secondary
                                      << QString();
    }
    void changeLogLines()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, lines);
        QFETCH(Role, role);
        QFETCH(QString, note);
        const SectorChangeEntry e = SectorChangeEntry::fromJson(parseJson(json.toUtf8())->as_object());
        QCOMPARE(changeValueLines(e), lines);
        QCOMPARE(changeEntryRole(e), role);
        const std::optional<Line> detail = changeDetailNote(e);
        // A missing note is compared as an empty string, so the table cannot tell no note from a
        // note with empty text.
        QCOMPARE(detail ? detail->text : QString(), note);
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSectorFixViews)
#include "tst_sector_fix_views.moc"
