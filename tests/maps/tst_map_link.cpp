/*
 * Checks two conversions at either end of a LocationDraft: parseMapLink turns pasted text into a
 * draft or into nothing, and pickedLocationFields turns a draft into the ordered name and value
 * pairs of a form. Each test runs once per row of its _data slot. Texts that must be refused have
 * a table of their own, so their rows carry no expected place.
 */
#include "app/base/location_draft.h"
#include "app/maps/map_link.h"

#include <QTest>

#include <optional>

using namespace orvex;
using namespace Qt::StringLiterals;

// Places read from pasted map links, and the form fields a picked place is saved with.
class TestMapLink : public QObject
{
    Q_OBJECT

private slots:
    void readsTheCommonLinkForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("accuracy"); // -1: none
        QTest::newRow("plain pair") << u" 33.31522, 44.36610 "_s << 33.31522 << 44.3661 << -1.0;
        QTest::newRow("geo uri") << u"geo:33.3,44.4"_s << 33.3 << 44.4 << -1.0;
        // The scheme is accepted in capitals, the altitude of 120 is passed over, and u=35.5
        // becomes the accuracy.
        QTest::newRow("geo uri, altitude and uncertainty")
            << u"GEO:-33.3,44.4,120;u=35.5;crs=wgs84"_s << -33.3 << 44.4 << 35.5;
        // The 0,0 is a placeholder here: the pair in q wins over it, and the label in parentheses
        // is dropped.
        QTest::newRow("geo uri naming its place in the query")
            << u"geo:0,0?q=33.3,44.4(Ali%27s%20house)"_s << 33.3 << 44.4 << -1.0;
        QTest::newRow("q") << u"https://maps.example.com/?q=33.3152,44.3661"_s << 33.3152 << 44.3661 << -1.0;
        QTest::newRow("q, encoded comma and plus")
            << u"https://maps.example.com/maps?q=33.3%2C+44.4&z=15"_s << 33.3 << 44.4 << -1.0;
        // The plus, an encoded space, is all that stands between the numbers, so a pair must be
        // readable without a comma.
        QTest::newRow("q with loc: prefix") << u"http://maps.example.com/?q=loc:33.3+44.4"_s << 33.3 << 44.4 << -1.0;
        QTest::newRow("ll") << u"https://maps.example.org/?ll=-12.5,130.25&spn=0.1"_s << -12.5 << 130.25 << -1.0;
        QTest::newRow("query") << u"https://www.example.com/maps/search/?api=1&query=33.3,44.4"_s << 33.3 << 44.4
                               << -1.0;
        QTest::newRow("destination") << u"https://www.example.com/maps/dir/?api=1&destination=33.3,44.4"_s << 33.3
                                     << 44.4 << -1.0;
        QTest::newRow("at path") << u"https://www.example.com/maps/@33.3152234,44.3661,17z"_s << 33.3152234 << 44.3661
                                 << -1.0;
        // Both pairs are valid, but the one after the @ is the camera while !3d and !4d carry the
        // marked place. Taking the first pair found would give 33.30, 44.30 instead of 33.3152,
        // 44.3661.
        QTest::newRow("place mark before the camera")
            << u"https://www.example.com/maps/place/Shop/@33.30,44.30,17z/data=!3m1!4b1!4m5!3m4!1s0x0:0x0!8m2!3d33.3152!4d44.3661"_s
            << 33.3152 << 44.3661 << -1.0;
        QTest::newRow("shared with a name before it")
            << u"Ali's shop\nhttps://maps.example.com/?q=33.3,44.4"_s << 33.3 << 44.4 << -1.0;
        // A q without numbers must not end the reading; the pair after the @ is used instead.
        QTest::newRow("a name in q, the camera in the path")
            << u"https://www.example.com/maps/search/cafe/@33.3,44.4,14z?q=cafe"_s << 33.3 << 44.4 << -1.0;
    }
    void readsTheCommonLinkForms()
    {
        QFETCH(QString, text);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, accuracy);
        const std::optional<LocationDraft> place = parseMapLink(text);
        // Ends the row here if nothing was read, before the optional is dereferenced.
        QVERIFY(place);
        QCOMPARE(place->latitude, latitude);
        QCOMPARE(place->longitude, longitude);
        QCOMPARE(place->accuracy, accuracy < 0 ? std::nullopt : std::optional<double>(accuracy));
        QCOMPARE(place->source, u"link"_s);
    }

    void refusesWhatNamesNoPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << u"  "_s;
        QTest::newRow("words") << u"near the mosque"_s;
        QTest::newRow("short link") << u"https://maps.example.app/AbCdEf123"_s;
        QTest::newRow("search by name") << u"https://maps.example.com/?q=Baghdad+mall"_s;
        // The placeholder 0,0 must not become the place when q holds just words, or a search by
        // name would be saved as a point in the ocean.
        QTest::newRow("geo search by name") << u"geo:0,0?q=Baghdad+mall"_s;
        QTest::newRow("latitude out of range") << u"https://maps.example.com/?q=91,44"_s;
        QTest::newRow("longitude out of range at") << u"https://www.example.com/maps/@33.3,181,17z"_s;
        QTest::newRow("geo out of range") << u"geo:-90.5,44"_s;
        // The range check covers a bare pair too: -180.01 is just past the limit of 180 degrees.
        QTest::newRow("plain pair out of range") << u"33.3, -180.01"_s;
        QTest::newRow("other scheme") << u"ftp://maps.example.com/?q=33.3,44.4"_s;
        QTest::newRow("no host") << u"https:///?q=33.3,44.4"_s;
        QTest::newRow("key not read") << u"https://maps.example.com/?near=33.3,44.4"_s;
        QTest::newRow("one number") << u"https://maps.example.com/?q=33.3"_s;
    }
    void refusesWhatNamesNoPlace()
    {
        QFETCH(QString, text);
        QVERIFY(!parseMapLink(text));
    }

    void savesAPlaceWithItsFields_data()
    {
        using Fields = QList<std::pair<QString, QString>>;
        QTest::addColumn<LocationDraft>("place");
        QTest::addColumn<QString>("sourceField");
        QTest::addColumn<Fields>("fields");
        // 33.31522345678 rounds up to 33.3152235, and 44.3661 is padded to seven decimals. Unknown
        // accuracy adds no field, whereas the landmark is sent even when empty, as the next row
        // shows.
        QTest::newRow("seven decimals, no accuracy")
            << LocationDraft{33.31522345678, 44.3661, std::nullopt, u"gate"_s, u"map"_s} << u"source"_s
            << Fields{{u"latitude"_s, u"33.3152235"_s}, {u"longitude"_s, u"44.3661000"_s}, {u"landmark"_s, u"gate"_s},
                   {u"source"_s, u"map"_s}};
        // -179.99999996 rounds to -180.0000000, which is still a valid longitude. The source is
        // stored under the name the caller passes, here location_source.
        QTest::newRow("south and west, accuracy rounded to one decimal")
            << LocationDraft{-33.00000004, -179.99999996, 8.26, QString(), u"gps"_s} << u"location_source"_s
            << Fields{{u"latitude"_s, u"-33.0000000"_s}, {u"longitude"_s, u"-180.0000000"_s},
                   {u"landmark"_s, QString()}, {u"location_source"_s, u"gps"_s}, {u"accuracy_m"_s, u"8.3"_s}};
        QTest::newRow("an accuracy of zero is still known")
            << LocationDraft{1, 2, 0.0, QString(), u"link"_s} << u"source"_s
            << Fields{{u"latitude"_s, u"1.0000000"_s}, {u"longitude"_s, u"2.0000000"_s}, {u"landmark"_s, QString()},
                   {u"source"_s, u"link"_s}, {u"accuracy_m"_s, u"0.0"_s}};
    }
    void savesAPlaceWithItsFields()
    {
        using Fields = QList<std::pair<QString, QString>>;
        QFETCH(LocationDraft, place);
        QFETCH(QString, sourceField);
        // The alias hides the comma of the pair type, which would otherwise split the macro's
        // arguments. The lists are compared item by item, so the order of the fields counts as
        // well.
        QFETCH(Fields, fields);
        QCOMPARE(pickedLocationFields(place, sourceField), fields);
    }
};

QTEST_GUILESS_MAIN(TestMapLink)
#include "tst_map_link.moc"
