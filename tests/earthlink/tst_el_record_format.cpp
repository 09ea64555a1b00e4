// How plain EarthLink rows are shown, as tables: field labels, value texts, status labels and
// tones, and the card and details sheet that a page's alias keys make of a row.

#include "app/earthlink/el_record_format.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// The text has to be a JSON object. It is returned by value, because the parsed value it comes
// from is a temporary.
JsonObject row(const char* text)
{
    return parseJson(std::string_view(text)).value().get_object();
}

// Takes JSON of any kind, so a text value must bring its own quotes: 12 is a number and "\"12\""
// is text.
JsonValue value(const char* text)
{
    return parseJson(std::string_view(text)).value();
}

// Wraps a text in the Unicode marks U+2066 (left-to-right isolate) and U+2069 (end of isolate),
// which keep it in order inside right-to-left text. Expected values need the same invisible marks,
// or a comparison fails with two texts that look alike.
QString ltr(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace

class TestElRecordFormat : public QObject
{
    Q_OBJECT

private slots:
    void labels_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        // The look-up of a key ignores case, so a capitalised spelling still finds its label.
        QTest::newRow("known, any case") << u"ResellerPrice"_s << u"Reseller price"_s << u"سعر الوكيل"_s;
        // The look-up has to match this very spelling. If it were corrected only here, or only in
        // the label table, the key would no longer get this label.
        QTest::newRow("misspelt key kept") << u"invoinceId"_s << u"Invoice no."_s << u"رقم الفاتورة"_s;
        QTest::newRow("MAC in capitals") << u"MAC"_s << u"MAC"_s << u"MAC"_s;
        // A key without a label is split where a small letter meets a capital, and its letters
        // keep their case. Both languages get the same text, since there is nothing to translate
        // it with.
        QTest::newRow("unknown camel case") << u"lastLoginDate"_s << u"last Login Date"_s << u"last Login Date"_s;
        // A run of capitals has no small letter before a capital, so it is not split into single
        // letters.
        QTest::newRow("unknown capitals stay") << u"IPTV"_s << u"IPTV"_s << u"IPTV"_s;
    }

    void labels()
    {
        QFETCH(QString, key);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        QCOMPARE(recordFieldLabel(u"en"_s, key), english);
        QCOMPARE(recordFieldLabel(u"ar"_s, key), arabic);
    }

    // The json column holds JSON source, so text values carry escaped quotes. English values are
    // expected inside the isolate marks, Arabic ones without them, and status labels have none in
    // either language.
    void values_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("shown");
        QTest::newRow("yes") << u"en"_s << u"isCustomPrice"_s << u"true"_s << ltr(u"Yes"_s);
        QTest::newRow("no in Arabic") << u"ar"_s << u"isCustomPrice"_s << u"false"_s << u"لا"_s;
        // The key decides the format: 25000 under a price key gets commas and the currency, while
        // 12 under "quantity" further down stays a bare number.
        QTest::newRow("money number") << u"en"_s << u"resellerPrice"_s << u"25000"_s << ltr(u"25,000 IQD"_s);
        QTest::newRow("money in Arabic") << u"ar"_s << u"totalPrice"_s << u"1500000"_s << u"1,500,000 د.ع"_s;
        // Only numbers are formatted as money. A price that comes as text is shown as sent,
        // without the currency.
        QTest::newRow("money text stays text") << u"en"_s << u"userPrice"_s << u"\"25,000\""_s << ltr(u"25,000"_s);
        QTest::newRow("plain number") << u"en"_s << u"quantity"_s << u"12"_s << ltr(u"12"_s);
        QTest::newRow("html paragraph") << u"en"_s << u"description"_s << u"\"<p>Fibre <b>plan</b></p>\""_s
                                        << ltr(u"Fibre plan"_s);
        // A "<" followed by a space does not open a tag, so the rest of the note must not be
        // dropped as markup.
        QTest::newRow("a comparison is no tag") << u"en"_s << u"notes"_s << u"\"a < b\""_s << ltr(u"a < b"_s);
        // The spaces around the text are still trimmed; it is the words that stay as they are.
        QTest::newRow("Arabic text unchanged") << u"ar"_s << u"notes"_s << u"\" ملاحظة \""_s << u"ملاحظة"_s;
        QTest::newRow("status label") << u"ar"_s << u"invoiceStatus"_s << u"\"Not Paid\""_s << u"غير مدفوعة"_s;
        // A status without a label is shown in its own word, again without the isolate marks.
        QTest::newRow("status outside the table") << u"en"_s << u"orderStatus"_s << u"\"Shipped\""_s << u"Shipped"_s;
    }

    void values()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, json);
        QFETCH(QString, shown);
        QCOMPARE(formatRecordValue(lang, key, value(json.toUtf8().constData())), shown);
    }

    void statuses_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("english");
        QTest::addColumn<int>("tone");
        // This row and the next differ in case and in the space, and both give the same label and
        // tone.
        QTest::newRow("Not Paid") << u"Not Paid"_s << u"Not paid"_s << int(ElRecordTone::red);
        QTest::newRow("NOTPAID") << u"NOTPAID"_s << u"Not paid"_s << int(ElRecordTone::red);
        // "Unpaid" contains "paid", so a search for "paid" must not be what decides its tone, or
        // it would turn green.
        QTest::newRow("unpaid contains paid") << u"Unpaid"_s << u"Unpaid"_s << int(ElRecordTone::red);
        QTest::newRow("Refunded") << u"Refunded"_s << u"Refunded"_s << int(ElRecordTone::amber);
        QTest::newRow("In Progress") << u"In Progress"_s << u"In progress"_s << int(ElRecordTone::alert);
        QTest::newRow("Completed") << u"Completed"_s << u"Completed"_s << int(ElRecordTone::green);
        QTest::newRow("Paid") << u"paid"_s << u"Paid"_s << int(ElRecordTone::green);
        // An unknown status keeps its own word and takes the alert tone, the same as "In
        // Progress", and not the red of an unpaid one.
        QTest::newRow("word outside") << u"Shipped"_s << u"Shipped"_s << int(ElRecordTone::alert);
    }

    void statuses()
    {
        QFETCH(QString, status);
        QFETCH(QString, english);
        QFETCH(int, tone);
        QCOMPARE(recordStatusLabel(u"en"_s, status), english);
        QCOMPARE(int(recordStatusTone(status)), tone);
    }

    void displayable()
    {
        const JsonObject r = row(
            R"({"userIndex":7,"affiliateIndex":11,"name":"  ","note":null,"o":{"a":1},"l":[1],"plan":"Plus","n":0})");
        QStringList keys;
        for (const auto& [key, v] : displayableEntries(r))
            keys.append(key);
        QCOMPARE(keys, (QStringList{u"affiliateIndex"_s, u"plan"_s, u"n"_s}));
    }

    void cards_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("extras");
        QTest::addColumn<QString>("statusLabel");
        // The prices page's keys: title "accountName", subtitle "accountDescription", amount
        // "resellerPrice", extras "userPrice" and the orders' "quantity", "itemsCount", "batchNo".
        QTest::newRow("priced plan") << uR"({"accountName":"Plus","accountDescription":"<p>35 Mbps</p>",
            "resellerPrice":"22,000","userPrice":25000})"_s
                                     << ltr(u"Plus"_s) << ltr(u"35 Mbps"_s) << ltr(u"22,000 IQD"_s)
                                     << QStringList{u"Subscriber price: "_s + ltr(u"25,000 IQD"_s)} << QString();
        // None of the title keys is in the row, so the first text becomes the title. The count
        // comes earlier but is a number and is passed over, and the status goes to its own label.
        QTest::newRow("no title key: first text")
            << uR"({"count":4,"where":"Karrada","status":"Not Paid"})"_s << ltr(u"Karrada"_s) << QString() << QString()
            << QStringList() << u"Not paid"_s;
        // A number cannot stand in for the title, so the card shows a dash.
        QTest::newRow("numbers only") << uR"({"count":4})"_s << ltr(u"—"_s) << QString() << QString() << QStringList()
                                      << QString();
        // The extras come in the order of the row and not of extraKeys: quantity, itemsCount and
        // accountName fill the three places, so userPrice is cut although it is the first extra
        // key. "notes" is no extra key and takes no place, and the two equal values of 5 are both
        // shown.
        QTest::newRow("three extras at most, subtitle not twice")
            << uR"({"batchNo":"B-7","quantity":5,"itemsCount":5,"notes":"x","accountName":"Plus","userPrice":1,"extra":2})"_s
            << ltr(u"B-7"_s) << QString() << QString()
            << QStringList{u"Quantity: "_s + ltr(u"5"_s), u"Count: "_s + ltr(u"5"_s), u"Plan: "_s + ltr(u"Plus"_s)}
            << QString();
        // accountName is an extra key too, but its "Plus" already stands on the card, so only the
        // price is left as an extra.
        QTest::newRow("extra equal to the subtitle left out")
            << uR"({"accountName":"Plus","accountDescription":"Plus","userPrice":3000})"_s << ltr(u"Plus"_s)
            << ltr(u"Plus"_s) << QString() << QStringList{u"Subscriber price: "_s + ltr(u"3,000 IQD"_s)} << QString();
    }

    void cards()
    {
        QFETCH(QString, json);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, amount);
        QFETCH(QStringList, extras);
        QFETCH(QString, statusLabel);
        ElRecordKeys keys;
        // The order matters here: batchNo is tried first, so a row holding both keys is titled by
        // its batch, and its accountName becomes free to appear as an extra.
        keys.titleKeys = {u"batchNo"_s, u"accountName"_s};
        keys.subtitleKeys = {u"accountDescription"_s};
        // An amount sent as text is shown as money on a card: "22,000" gets the currency, where
        // formatRecordValue leaves text under a price key without it.
        keys.amountKeys = {u"resellerPrice"_s};
        keys.statusKeys = {u"status"_s};
        keys.extraKeys = {u"userPrice"_s, u"quantity"_s, u"itemsCount"_s, u"accountName"_s, u"extra"_s};
        const ElRecordCard card = buildRecordCard(u"en"_s, row(json.toUtf8().constData()), keys);
        QCOMPARE(card.title, title);
        QCOMPARE(card.subtitle, subtitle);
        QCOMPARE(card.amount, amount);
        QStringList shown;
        // Joins each label and value into one string, so that a table column of plain strings can
        // hold the expected extras.
        for (const auto& [label, text] : card.extras)
            shown.append(label + u": "_s + text);
        QCOMPARE(shown, extras);
        QCOMPARE(card.statusLabel, statusLabel);
    }

    // The sheet lists every shown field and a box per object of a list; an empty list gets nothing.
    void details()
    {
        const ElRecordDetails d = buildRecordDetails(u"en"_s,
            row(R"({"ticketSummary":"Slow","responses":[{"message":"On it","userIndex":3},"x"],"attachments":[]})"));
        // Only the summary makes a line; the two lists are kept out of the lines.
        QCOMPARE(d.lines.size(), 1);
        QCOMPARE(d.lines.first().first, u"Subject"_s);
        QCOMPARE(d.lists.size(), 1);
        QCOMPARE(d.lists.first().label, u"Replies"_s);
        // The "x" in the list is no object and gets no box, so two entries make one box.
        QCOMPARE(d.lists.first().boxes.size(), 1);
        // The hidden keys are left out inside a box too: userIndex is dropped and only the message
        // remains.
        QCOMPARE(d.lists.first().boxes.first(), (QList<ElRecordLine>{{u"Message"_s, ltr(u"On it"_s)}}));
    }
};

QTEST_GUILESS_MAIN(TestElRecordFormat)
#include "tst_el_record_format.moc"
