// Which model a device is and which picture it gets: the rule families and their precedence, the
// Cisco port counts, the bounded candidate memo, the fall-through of candidates over a small set
// of test pictures, and the avatar drawing a picture, a broken raster's glyph and the decode size.

#include "app/devices/device_models.h"
#include "app/devices/ui/device_picture.h"
#include "app/devices/ui/device_pieces.h"

#include <QImage>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// The id is the same for each device made here, so tests that need separate memo entries must set
// their own.
MonitoredDevice device(const QString& type, const QString& name = {}, const QString& notes = {})
{
    MonitoredDevice d;
    d.id = u"7"_s;
    d.type = type;
    d.name = name;
    d.notes = notes;
    return d;
}

DeviceStatus reported(const QString& model, const QString& modelLong = {})
{
    DeviceStatus s;
    s.status = u"online"_s;
    s.model = model;
    s.modelLong = modelLong;
    return s;
}

// Ends with a slash because file names are appended to it directly.
const QString kTestFolder = u":/test_devices/"_s;

} // namespace

class TestDeviceModels : public QObject
{
    Q_OBJECT

private slots:
    // With hasStatus false the detector gets a null status, and the model columns of that row play
    // no part. An empty slug means that no model may be found.
    void detection_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("hasStatus");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("modelLong");
        QTest::addColumn<QString>("slug"); // empty: none
        // Cisco: its own table, port counts from the captured digits.
        QTest::newRow("cisco 2960X 48") << u"cisco"_s << ""
                                        << "" << true << u"WS-C2960X-48FPS-L"_s << "" << u"cisco-c2960x-48"_s;
        // Same family as the row above, but the digits after the dash are 24 instead of 48, and
        // they alone change the slug.
        QTest::newRow("cisco 2960X 24") << u"cisco"_s << ""
                                        << "" << true << u"WS-C2960X-24PS-L"_s << "" << u"cisco-c2960x-24"_s;
        QTest::newRow("cisco c1000 8") << u"cisco"_s << ""
                                       << "" << true << u"C1000-8T-2G-L"_s << "" << u"cisco-c1000-8t"_s;
        // The slug ends in "t" although the model says 48P: only the port count is taken over, not
        // the letter behind it.
        QTest::newRow("cisco c1000 48") << u"cisco"_s << ""
                                        << "" << true << u"C1000-48P-4G-L"_s << "" << u"cisco-c1000-48t"_s;
        // 16 ports have no slug of their own in this family and end at the 24 port one.
        QTest::newRow("cisco c1000 16 is 24") << u"cisco"_s << ""
                                              << "" << true << u"C1000-16T-2G-L"_s << "" << u"cisco-c1000-24t"_s;
        // "2960CX" also contains "2960", so the narrower rule has to be tried first or this switch
        // would get the wrong family.
        QTest::newRow("cisco 2960CX before 2960")
            << u"cisco"_s << ""
            << "" << true << u"WS-C2960CX-8TC-L"_s << "" << u"cisco-c2960cx-8tc"_s;
        QTest::newRow("cisco 2960 plus 48") << u"cisco"_s << ""
                                            << "" << true << u"WS-C2960+48TC-L"_s << "" << u"cisco-c2960-48tt"_s;
        QTest::newRow("cisco sg350 pattern") << u"cisco"_s << ""
                                             << "" << true << u"SG350-28P"_s << "" << u"cisco-sg350-28"_s;
        // Without a status the name is searched instead. It gives the family but no port count,
        // and the result is the 48 port slug.
        QTest::newRow("cisco from its name") << u"cisco"_s << u"Catalyst 3750X core"_s << "" << false << ""
                                             << "" << u"cisco-c3750x-48"_s;
        // The name would match the Rocket M5 rule, but a device of type cisco never leaves its own
        // table, so nothing is found.
        QTest::newRow("cisco table only") << u"cisco"_s << u"Rocket M5"_s << "" << true << u"Unknown"_s << ""
                                          << "";
        // A capital letter leaves the Cisco branch.
        QTest::newRow("Cisco is not cisco") << u"Cisco"_s << ""
                                            << "" << true << u"RB4011iGS+RM"_s << "" << u"mikrotik-rb4011igs-rm"_s;
        // TP-Link wins over the model rules.
        QTest::newRow("tplink cpe") << u"tplink"_s << ""
                                    << "" << true << u"CPE510 v3"_s << "" << u"tplink-cpe510"_s;
        // The word Outdoor decides: the next row has the same EAP225 without it and must find
        // nothing.
        QTest::newRow("tplink eap outdoor") << u"tplink"_s << ""
                                            << "" << true << u"EAP225-Outdoor"_s << "" << u"tplink-eap225-outdoor"_s;
        QTest::newRow("tplink eap indoor") << u"tplink"_s << ""
                                           << "" << true << u"EAP225"_s << ""
                                           << "";
        // Model rules in their order.
        QTest::newRow("prism before rocket 5ac") << u"ubnt"_s << ""
                                                 << "" << true << u"R5AC-PRISM"_s << "" << u"ubnt-rocket-prism-5ac"_s;
        // The model has its own LTU slug, unlike the bare word "ltu" in the notes row further
        // down, which ends at ubnt-ltu-pro.
        QTest::newRow("ltu stops the rules") << u"ubnt"_s << ""
                                             << "" << true << u"LTU-LR"_s << "" << u"ubnt-ltu-lr"_s;
        // A pair with the next row: without "ac" a model rule answers with rbsxtsq5nd, and with
        // "ac" that rule must step aside so that the code table can give sxtsq-5-ac.
        QTest::newRow("sxtsq5 without ac") << u"mikrotik"_s << ""
                                           << "" << true << u"SXTsq 5"_s << "" << u"mikrotik-rbsxtsq5nd"_s;
        QTest::newRow("sxtsq5 ac goes to the codes") << u"mikrotik"_s << ""
                                                     << "" << true << u"SXTsq 5 ac"_s << "" << u"mikrotik-sxtsq-5-ac"_s;
        QTest::newRow("mimosa legacy b5") << u"mimosa"_s << ""
                                          << "" << true << u"Mimosa B5"_s << "" << u"mimosa-legacy-b5"_s;
        QTest::newRow("ruijie airmetro") << u"ruijie"_s << ""
                                         << "" << true << u"AirMetro 460F"_s << "" << u"ruijie-airmetro-460f"_s;
        // MikroTik codes: the longest code the text holds wins; "+" written or not.
        QTest::newRow("mikrotik with plus")
            << u"mikrotik"_s << ""
            << "" << true << u"CRS354-48G-4S+2Q+RM"_s << "" << u"mikrotik-crs354-48g-4splus2qplusrm"_s;
        // A shorter code that is also part of this text must lose, or the "-QRT" ending would be
        // dropped from the slug.
        QTest::newRow("mikrotik longest code")
            << u"mikrotik"_s << ""
            << "" << true << u"RB911G-5HPacD-QRT"_s << "" << u"mikrotik-rb911g-5hpacd-qrt"_s;
        // The text does not contain the code the slug is made of, so this match needs an entry of
        // its own that points to rds2216.
        QTest::newRow("mikrotik alias") << u"mikrotik"_s << ""
                                        << "" << true << u"ROSE Data server (RDS)"_s << "" << u"mikrotik-rds2216"_s;
        // The backend's model wins over the user's name.
        QTest::newRow("model over name") << u"ubnt"_s << u"Rocket M5 north"_s << "" << true << u"NanoBeam 5AC"_s
                                         << u"NBE-5AC-Gen2"_s << u"ubnt-nanobeam-5ac"_s;
        // Name rules once the model tables know nothing.
        QTest::newRow("litebeam gen2 by name rules")
            << u"ubnt"_s << ""
            << "" << true << u"LiteBeam 5AC Gen2"_s << "" << u"ubnt-litebeam-5ac"_s;
        // No status at all, so the name alone has to give the model. The extra word "north" does
        // not disturb the match.
        QTest::newRow("rocket m5 from the name") << u"ubnt"_s << u"Rocket M5 north"_s << "" << false << ""
                                                 << "" << u"ubnt-rocket-m5"_s;
        // Neither the type, the name nor the model says anything, so the match can come only from
        // the notes, where "ltu" stands in the middle of the text.
        QTest::newRow("ltu in the notes")
            << u"other"_s << u"Roof"_s << u"old ltu unit"_s << true << u"XYZ"_s << "" << u"ubnt-ltu-pro"_s;
        // The name reads like a model, but without a backend model the MikroTik codes are not
        // searched, so a name alone gives nothing.
        QTest::newRow("mikrotik only from the backend") << u"mikrotik"_s << u"hAP ac2 kitchen"_s << "" << false << ""
                                                        << ""
                                                        << "";
        // An unknown model gives no slug, not even one for the brand. The brand's picture is added
        // later, from the type, in the candidate list.
        QTest::newRow("nothing known") << u"ubnt"_s << u"Tower 4"_s << "" << true << u"Unknown box"_s << ""
                                       << "";
        QTest::newRow("all empty") << QString() << ""
                                   << "" << false << ""
                                   << ""
                                   << "";
    }
    void detection()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, notes);
        QFETCH(bool, hasStatus);
        QFETCH(QString, model);
        QFETCH(QString, modelLong);
        QFETCH(QString, slug);
        const DeviceStatus status = reported(model, modelLong);
        const std::optional<QString> found
            = detectDeviceModel(device(type, name, notes), hasStatus ? &status : nullptr);
        // A null QString equals an empty one, so rows that expect nothing can write either form.
        QCOMPARE(found.value_or(QString()), slug);
    }

    // The longest code can win by being met first only if no row is followed by a longer one.
    // Neighbours of equal length are allowed. The size check keeps a table that lost its rows from
    // passing, since the loop would then have nothing to compare.
    void codeTableSearchesLongestFirst()
    {
        const std::span<const ModelCodeRow> rows = mikrotikModelCodes();
        QVERIFY(rows.size() > 360);
        for (std::size_t i = 1; i < rows.size(); ++i)
            QVERIFY2(std::strlen(rows[i - 1].code) >= std::strlen(rows[i].code), rows[i].code);
    }

    void candidatesListModelThenLowerCasedType()
    {
        // The model's names come first as png, webp, svg, then the type's as svg, png. Note that
        // the svg is last for a model but first for a brand.
        const DeviceStatus status = reported(u"Rocket M5"_s);
        QCOMPARE(deviceIconCandidates(device(u"UBNT"_s), &status),
            QStringList({u"ubnt-rocket-m5.png"_s, u"ubnt-rocket-m5.webp"_s, u"ubnt-rocket-m5.svg"_s, u"ubnt.svg"_s,
                u"ubnt.png"_s}));
        // With no status and no model in the name only the brand's files are left, and with no
        // type either the list is empty.
        QCOMPARE(deviceIconCandidates(device(u"Cisco"_s), nullptr), QStringList({u"cisco.svg"_s, u"cisco.png"_s}));
        QVERIFY(deviceIconCandidates(device(QString()), nullptr).isEmpty());
        // A changed model is a new key: detected again.
        const DeviceStatus other = reported(u"NanoStation M2"_s);
        QCOMPARE(deviceIconCandidates(device(u"ubnt"_s), &other).first(), u"ubnt-nanostation-m2.png"_s);
    }

    void memoIsBoundedAndResolutionsStay()
    {
        DeviceIconResolver resolver(kTestFolder);
        const DeviceStatus status = reported(u"Rocket M5"_s);
        // Puts a first entry in the memo and a first result in the resolver. With this entry
        // present, a memo size of 1 inside the loop can only mean that the memo was emptied.
        resolver.resolve(deviceIconCandidates(device(u"ubnt"_s), &status));
        bool emptied = false;
        // More new ids than the memo can hold, so it must overflow at least once, however many
        // entries earlier tests left in it.
        for (int i = 0; i < kDeviceIconMemoLimit + 50; ++i) {
            MonitoredDevice d = device(u"ubnt"_s);
            d.id = QString::number(10000 + i);
            // Read before the call, because the call that finds the memo full empties it and then
            // adds its own entry: the size goes from the limit straight to 1.
            const qsizetype before = deviceIconMemoSize();
            deviceIconCandidates(d, &status);
            QVERIFY(deviceIconMemoSize() <= kDeviceIconMemoLimit);
            if (deviceIconMemoSize() == 1) {
                // Emptied only once it was full.
                QCOMPARE(before, kDeviceIconMemoLimit);
                emptied = true;
            }
        }
        QVERIFY(emptied);
        // The candidates may have to be worked out again after the emptying, but the list comes
        // out the same, and the resolver still knows its result because it does not depend on the
        // memo.
        QVERIFY(resolver.cached(deviceIconCandidates(device(u"ubnt"_s), &status)).has_value());
    }

    void candidatesFallThrough_data()
    {
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("shown"); // empty: none
        QTest::newRow("svg when the png is missing") << QStringList{u"ubnt-rocket-m5.png"_s, u"ubnt-rocket-m5.webp"_s,
            u"ubnt-rocket-m5.svg"_s, u"ubnt.svg"_s} << u"ubnt-rocket-m5.svg"_s;
        QTest::newRow("brand svg before brand png") << QStringList{u"ubnt-bullet-m5.png"_s, u"ubnt-bullet-m5.webp"_s,
            u"ubnt.svg"_s, u"ubnt.png"_s} << u"ubnt.svg"_s;
        // An empty name joined to the folder would be the folder's own path, so it must be passed
        // over and not looked up.
        QTest::newRow("empty names skipped") << QStringList{QString(), u"cisco.png"_s} << u"cisco.png"_s;
        QTest::newRow("nothing exists") << QStringList{u"airmax.svg"_s, u"airmax.png"_s} << QString();
        QTest::newRow("no candidates") << QStringList{} << QString();
    }
    void candidatesFallThrough()
    {
        QFETCH(QStringList, candidates);
        QFETCH(QString, shown);
        DeviceIconResolver resolver(kTestFolder);
        // cached() only reads: it has nothing until resolve() has run for the same list, and
        // afterwards gives the very icon that resolve() returned.
        QVERIFY(!resolver.cached(candidates));
        const ResolvedDeviceIcon icon = resolver.resolve(candidates);
        // The resolved path includes the folder, while firstExisting() below returns the bare file
        // name. If nothing exists, the path is unset and isSvg is false.
        QCOMPARE(icon.path.value_or(QString()), shown.isEmpty() ? QString() : kTestFolder + shown);
        QCOMPARE(icon.isSvg, shown.endsWith(u".svg"_s));
        QCOMPARE(resolver.cached(candidates), icon);
        QCOMPARE(resolver.firstExisting(candidates).value_or(QString()), shown);
    }

    void rastersDecodeAtOneHeight()
    {
        // The counter runs on through the whole process, so only the difference counts. It comes
        // to 1 because no earlier test here draws cisco.png; they only look up names.
        const int before = devicePictureDecodes();
        const QPixmap small = devicePicturePixmap(kTestFolder + u"cisco.png"_s, false, {68, 68}, 1.0);
        const QPixmap large = devicePicturePixmap(kTestFolder + u"cisco.png"_s, false, {68, 68}, 3.0);
        precacheDevicePicture(kTestFolder + u"cisco.png"_s);
        // One decode for both sizes and the precache: the card at any ratio shares it.
        QCOMPARE(devicePictureDecodes(), before + 1);
        // The picture is twice as wide as high, so the 68 by 68 box gives 68 by 34. At a ratio of
        // 3 that is 204 by 102 real pixels, still laid out as 68 by 34.
        QCOMPARE(small.size(), QSize(68, 34));
        QCOMPARE(large.size(), QSize(204, 102));
        QCOMPARE(large.deviceIndependentSize(), QSizeF(68, 34));
        // A raster that cannot be drawn gives a null pixmap, which the caller can test for, and
        // not a blank one of the requested size.
        QVERIFY(devicePicturePixmap(kTestFolder + u"mimosa.png"_s, false, {68, 68}, 1.0).isNull());
    }

    void svgDrawsItsCurrentColourWhite()
    {
        // ARGB32 stores colours without premultiplied alpha, so the pixels below can be compared
        // directly.
        const QImage image = devicePicturePixmap(kTestFolder + u"ubnt.svg"_s, true, {40, 40}, 1.0)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(40, 40));
        // A QColor made from a pixel value ignores its alpha, so this checks the colour alone. The
        // corner's alpha is read separately and must be 0, as the drawing may not fill its
        // background.
        QCOMPARE(QColor(image.pixel(20, 20)), QColor(Qt::white));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }
};

QTEST_MAIN(TestDeviceModels)
#include "tst_device_models.moc"
