// The display texts of a radio's raw values, the MAC comparison and the check messages.

#include "app/nano/nano_text.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

// Checks the pure text functions for Nano readings, mostly as tables in which a _data function
// supplies rows and its partner runs once per row. The cases pin what happens to raw device values
// that are blank, already carry a unit or are not numbers, and how MACs are compared whatever
// their writing. Messages are matched word for word in English and only loosely in Arabic. No
// widget or backend is involved.
class TestNanoText : public QObject
{
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Builds the row name from the kind and the input, so a failure names the exact case, and
        // stores the kind as a column for formats() to dispatch on.
        const auto row = [](const char* kind, const QString& in, const QString& out) {
            QTest::addRow("%s '%s'", kind, qPrintable(in)) << QString::fromLatin1(kind) << in << out;
        };
        row("rate", u"65"_s, u"65 Mbps"_s);
        // Surrounding spaces are dropped and the number is cut to one decimal, 72.25 becoming
        // 72.3. Text that already has a unit, or is no number, passes through unchanged; blank
        // text becomes a dash.
        row("rate", u" 72.25 "_s, u"72.3 Mbps"_s);
        row("rate", u"78Mbps-HT"_s, u"78Mbps-HT"_s);
        row("rate", u"130 MB/s"_s, u"130 MB/s"_s);
        row("rate", u"  "_s, u"-"_s);
        row("rate", u"-"_s, u"-"_s);
        row("rate", u"auto"_s, u"auto"_s);
        row("percent", u"87"_s, u"87%"_s);
        row("percent", u"87.0"_s, u"87%"_s);
        row("percent", u"91 %"_s, u"91 %"_s);
        row("percent", u"n/a"_s, u"n/a"_s);
        row("percent", u""_s, u"-"_s);
        row("dbm", u"-96"_s, u"-96 dBm"_s);
        row("dbm", u"-61.5 dBm"_s, u"-61.5 dBm"_s);
        row("dbm", u"unknown"_s, u"unknown"_s);
        row("dbm", u" "_s, u"-"_s);
        // A device row packs model and firmware around a bar. Only the version is taken from the
        // firmware: v6.3.11 out of the longer string, a v put before a bare 2.2.3, and nothing at
        // all for beta.
        row("device", u"NanoStation M5|XM.ar7240.v6.3.11.33396"_s, u"NanoStation M5 · v6.3.11"_s);
        row("device", u"CPE510|2.2.3 Build 2021"_s, u"CPE510 · v2.2.3"_s);
        row("device", u"|v8.7"_s, u"v8.7"_s);
        row("device", u"LiteBeam|beta"_s, u"LiteBeam"_s);
    }
    void formats()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QString out;
        // Kinds other than the three named fall through to the device text, so a misspelt kind in
        // a row would be tested against the wrong function.
        if (kind == u"rate"_s)
            out = formatNanoRate(input);
        else if (kind == u"percent"_s)
            out = formatNanoPercent(input);
        else if (kind == u"dbm"_s)
            out = formatNanoDbm(input);
        else
            out = nanoDeviceText(input.section(u'|', 0, 0), input.section(u'|', 1));
        QTEST(out, "expected");
    }

    void macs_data()
    {
        QTest::addColumn<QString>("callerId");
        QTest::addColumn<QString>("nanoMac");
        QTest::addColumn<QString>("mismatch"); // "caller|nano", empty when none
        QTest::newRow("same digits, other writing") << u"4C-5E-0C-AA-BB-CC"_s << u"4c:5e:0c:aa:bb:cc"_s << QString();
        QTest::newRow("differs") << u"4C:5E:0C:AA:BB:CC"_s << u"f4:92:bf:01:02:03"_s
                                 << u"4c:5e:0c:aa:bb:cc|f4:92:bf:01:02:03"_s;
        // A caller id may hold several MACs, and one match is enough to rule out a mismatch. With
        // no full MAC on either side there is nothing to compare, so the next two rows expect no
        // warning either.
        QTest::newRow("second MAC of the caller matches")
            << u"4c5e0caabbcc / F4:92:BF:01:02:03"_s << u"f492bf010203"_s << QString();
        QTest::newRow("no MAC in caller id") << u"10.0.0.2"_s << u"f4:92:bf:01:02:03"_s << QString();
        QTest::newRow("short Nano MAC") << u"4C:5E:0C:AA:BB:CC"_s << u"f4:92:bf"_s << QString();
    }
    void macs()
    {
        QFETCH(QString, callerId);
        QFETCH(QString, nanoMac);
        const auto pair = nanoMacMismatch(callerId, nanoMac);
        // The optional pair is flattened to one string to fit a single column; the empty string
        // stands for no mismatch.
        QTEST(pair ? pair->first + u'|' + pair->second : QString(), "mismatch");
    }

    void macsInFindsEachOnce()
    {
        // The first two spellings are the same address and give one entry; results keep the order
        // of first appearance, without separators and in lower case.
        QCOMPARE(macsIn(u"AA:BB:CC:DD:EE:FF aabbccddeeff 00-11-22-33-44-55 zz"_s),
            (QStringList{u"aabbccddeeff"_s, u"001122334455"_s}));
        // Normalizing checks no length: three valid pairs give six digits, and the z's are dropped
        // with the separators.
        QCOMPARE(normalizeMac(u"AA:bb-CC.zz"_s), u"aabbcc"_s);
    }

    // The expected counts agree with a straight scale from -95 dBm (0 blocks) to -50 dBm (6). For
    // -72 that is 23 / 45 * 6 = 3.07, so 3; -80 gives exactly 2. Values outside the range are
    // clamped.
    void meterBlocks_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("blocks");
        QTest::newRow("none") << u"-"_s << 0;
        QTest::newRow("strong") << u"-50 dBm"_s << 6;
        QTest::newRow("stronger") << u"-40"_s << 6;
        QTest::newRow("weakest") << u"-95"_s << 0;
        QTest::newRow("below") << u"-99"_s << 0;
        QTest::newRow("-72") << u"-72"_s << 3;
        QTest::newRow("-80") << u"-80"_s << 2;
    }
    void meterBlocks()
    {
        QFETCH(QString, signal);
        QTEST(nanoMeterBlocks(signal), "blocks");
    }

    void directionAndAge()
    {
        QCOMPARE(directionOfText(u"قطاع الجنوب"_s), Qt::RightToLeft);
        QCOMPARE(directionOfText(u"Sector-North 5G"_s), Qt::LeftToRight);
        QCOMPARE(nanoAgeText(u"en", 59), u"59s ago"_s);
        // Ages round down: 3599 seconds are still 59 minutes, and 7300 seconds, a little over two
        // hours, read as 2.
        QCOMPARE(nanoAgeText(u"en", 3599), u"59m ago"_s);
        QCOMPARE(nanoAgeText(u"ar", 7300), u"قبل 2 س"_s);
    }

    void checkMessages_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("english");
        QTest::newRow("working") << u"online"_s << QString() << u"airos"_s << QString();
        // A known reason wins over the status: this reading is online and still gets a message.
        // Only online without a reason yields an empty text.
        QTest::newRow("reason first")
            << u"online"_s << u"tp_busy"_s << u"tplink"_s
            << u"The TP-Link is busy with another admin session (its page is open elsewhere) — try again shortly."_s;
        QTest::newRow("refused")
            << u"auth_error"_s << QString() << u"airos"_s
            << u"The device refused your Nano login — this one has a different user or password."_s;
        QTest::newRow("foreign")
            << u"unsupported"_s << QString() << u"mikrotik"_s
            << u"The address answers, but not as a MikroTik device — usually the subscriber's own router, or another make."_s;
        QTest::newRow("no address") << u"no_address"_s << QString() << u"airos"_s
                                    << u"No Nano address now — the subscriber is offline, or no Nano IP was typed."_s;
        QTest::newRow("anything else") << u"timeout"_s << QString() << u"airos"_s
                                       << u"Nothing answers at this address."_s;
    }
    void checkMessages()
    {
        QFETCH(QString, status);
        QFETCH(QString, reason);
        QFETCH(QString, brand);
        NanoReading r;
        r.status = status;
        r.reason = reason;
        r.brand = brand;
        QTEST(nanoCheckMessage(u"en", r), "english");
        // Looks for the letter alef as a sign that an Arabic text came back, without fixing its
        // wording. The working reading is left out because its message is empty.
        if (status != u"online"_s || !reason.isEmpty())
            QVERIFY(nanoCheckMessage(u"ar", r).contains(QChar(0x0627)));
    }
};

// Starts a QCoreApplication only; a test here that needs widgets or fonts would require QTEST_MAIN
// instead.
QTEST_GUILESS_MAIN(TestNanoText)
#include "tst_nano_text.moc"
