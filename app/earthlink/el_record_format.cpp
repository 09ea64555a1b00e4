/*
 * Turns EarthLink's JSON rows into text for display: a short card by buildRecordCard, or the full
 * details by buildRecordDetails. Both walk a row through displayableEntries, which drops empty and
 * nested values, then name each field with recordFieldLabel and write its value with
 * formatRecordValue. The card first picks its title, subtitle, amount, status and date from the
 * key lists it is given, taking the first key that has a value. No state is kept between calls
 * except constant tables and patterns built on first use.
 */
#include "app/earthlink/el_record_format.h"

#include "app/base/json_read.h"
#include "app/earthlink/el_texts.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Points at string literals, which live as long as the program and end in the zero that
// QString::fromUtf16 needs when it gets no length.
struct RecordLabel
{
    const char16_t* arabic;
    const char16_t* english;
};

// The keys must be lower case, since recordFieldLabel lower-cases a field's key before it looks
// here; an entry with a capital would never be found. Several spellings of one field may share a
// label.
const QHash<QString, RecordLabel>& fieldLabels()
{
    static const QHash<QString, RecordLabel> table = {
        {u"userid"_s, {u"اليوزر", u"User"}},
        {u"displayname"_s, {u"الاسم", u"Name"}},
        {u"customername"_s, {u"اسم الزبون", u"Customer"}},
        {u"accountname"_s, {u"الباقة", u"Plan"}},
        {u"packagename"_s, {u"الباقة", u"Plan"}},
        {u"saleprice"_s, {u"سعر البيع", u"Sale price"}},
        {u"retailprice"_s, {u"سعر المفرد", u"Retail price"}},
        {u"resellerprice"_s, {u"سعر الوكيل", u"Reseller price"}},
        {u"userprice"_s, {u"سعر المشترك", u"Subscriber price"}},
        {u"price"_s, {u"السعر", u"Price"}},
        {u"accountcost"_s, {u"الكلفة", u"Cost"}},
        {u"invoicestatus"_s, {u"حالة الفاتورة", u"Invoice status"}},
        {u"recorddate"_s, {u"التاريخ", u"Date"}},
        {u"date"_s, {u"التاريخ", u"Date"}},
        {u"paymentdate"_s, {u"تاريخ الدفع", u"Payment date"}},
        {u"invoicedate"_s, {u"تاريخ الفاتورة", u"Invoice date"}},
        {u"referencerecord"_s, {u"المرجع", u"Reference"}},
        {u"invoinceid"_s, {u"رقم الفاتورة", u"Invoice no."}},
        {u"invoiceid"_s, {u"رقم الفاتورة", u"Invoice no."}},
        {u"period"_s, {u"المدة", u"Period"}},
        {u"testcount"_s, {u"عدد التجارب", u"Tests"}},
        {u"lastdateused"_s, {u"آخر استخدام", u"Last used"}},
        {u"affiliatename"_s, {u"الوكيل", u"Affiliate"}},
        {u"affiliateindex"_s, {u"رقم الوكيل", u"Affiliate no."}},
        {u"balance"_s, {u"الرصيد", u"Balance"}},
        {u"batchno"_s, {u"رقم الدفعة", u"Batch"}},
        {u"status"_s, {u"الحالة", u"Status"}},
        {u"orderstatus"_s, {u"حالة الطلب", u"Order status"}},
        {u"createdat"_s, {u"أُنشئ", u"Created"}},
        {u"orderdate"_s, {u"تاريخ الطلب", u"Order date"}},
        {u"amount"_s, {u"المبلغ", u"Amount"}},
        {u"total"_s, {u"المجموع", u"Total"}},
        {u"totalprice"_s, {u"المجموع", u"Total"}},
        {u"quantity"_s, {u"العدد", u"Quantity"}},
        {u"itemscount"_s, {u"العدد", u"Count"}},
        {u"notes"_s, {u"ملاحظات", u"Notes"}},
        {u"description"_s, {u"الوصف", u"Description"}},
        {u"invoicedescription"_s, {u"الوصف", u"Description"}},
        {u"accountdescription"_s, {u"الوصف", u"Description"}},
        {u"message"_s, {u"الرسالة", u"Message"}},
        {u"error"_s, {u"الخطأ", u"Error"}},
        {u"errormessage"_s, {u"الخطأ", u"Error"}},
        {u"callermac"_s, {u"MAC", u"MAC"}},
        {u"mac"_s, {u"MAC", u"MAC"}},
        {u"usermac"_s, {u"MAC", u"MAC"}},
        {u"logdate"_s, {u"الوقت", u"Time"}},
        {u"errortime"_s, {u"الوقت", u"Time"}},
        {u"activeusers"_s, {u"المشتركون الفعّالون", u"Active users"}},
        {u"testcredit"_s, {u"رصيد التجارب", u"Test credit"}},
        {u"testscredit"_s, {u"رصيد التجارب", u"Test credit"}},
        {u"mobilenumber"_s, {u"الهاتف", u"Phone"}},
        {u"invoicetype"_s, {u"نوع الفاتورة", u"Invoice type"}},
        {u"invoiceduration"_s, {u"المدة", u"Duration"}},
        {u"retailpricecurrency"_s, {u"العملة", u"Currency"}},
        {u"laststatuschanged"_s, {u"آخر تغيير للحالة", u"Status changed"}},
        {u"paidprice"_s, {u"المدفوع", u"Paid"}},
        {u"discountedprice"_s, {u"بعد الخصم", u"Discounted"}},
        {u"paymentduedate"_s, {u"موعد الدفع", u"Payment due"}},
        {u"username"_s, {u"اليوزر", u"User"}},
        {u"errorcode"_s, {u"كود الخطأ", u"Error code"}},
        {u"pointid"_s, {u"النقطة", u"Point"}},
        {u"affiliatehierarchy"_s, {u"التسلسل", u"Hierarchy"}},
        {u"depositbalance"_s, {u"رصيد الإيداع", u"Deposit balance"}},
        {u"online"_s, {u"المتصلون", u"Online"}},
        {u"offline"_s, {u"غير المتصلين", u"Offline"}},
        {u"defaultuserprice"_s, {u"سعر المشترك الافتراضي", u"Default subscriber price"}},
        {u"minuserprice"_s, {u"أقل سعر للمشترك", u"Min subscriber price"}},
        {u"maxuserprice"_s, {u"أعلى سعر للمشترك", u"Max subscriber price"}},
        {u"iscustomprice"_s, {u"سعر مخصّص", u"Custom price"}},
        {u"ticketsummary"_s, {u"الموضوع", u"Subject"}},
        {u"ticketbody"_s, {u"نص التذكرة", u"Message"}},
        {u"createdate"_s, {u"أُنشئت", u"Created"}},
        {u"lastedupdate"_s, {u"آخر تحديث", u"Last update"}},
        {u"closedate"_s, {u"أُغلقت", u"Closed"}},
        {u"department"_s, {u"القسم", u"Department"}},
        {u"ticketrating"_s, {u"التقييم", u"Rating"}},
        {u"attachmentsno"_s, {u"المرفقات", u"Attachments"}},
        {u"attachments"_s, {u"المرفقات", u"Attachments"}},
        {u"responses"_s, {u"الردود", u"Replies"}},
        {u"id"_s, {u"الرقم", u"No."}},
    };
    return table;
}

// The keys must be lower case and without blanks, the form recordStatusLabel reduces a value to:
// "Not Paid" is looked up as "notpaid".
const QHash<QString, RecordLabel>& statusLabels()
{
    static const QHash<QString, RecordLabel> table = {
        {u"paid"_s, {u"مدفوعة", u"Paid"}},
        {u"notpaid"_s, {u"غير مدفوعة", u"Not paid"}},
        {u"refunded"_s, {u"مُرجعة", u"Refunded"}},
        {u"closed"_s, {u"مغلقة", u"Closed"}},
        {u"open"_s, {u"مفتوحة", u"Open"}},
        {u"new"_s, {u"جديدة", u"New"}},
        {u"inprogress"_s, {u"قيد المعالجة", u"In progress"}},
        {u"pending"_s, {u"بانتظار الرد", u"Pending"}},
        {u"resolved"_s, {u"محلولة", u"Resolved"}},
        {u"cancelled"_s, {u"ملغاة", u"Cancelled"}},
        {u"active"_s, {u"فعّال", u"Active"}},
        {u"used"_s, {u"مستخدمة", u"Used"}},
    };
    return table;
}

// Any language other than "ar" reads English.
QString labelIn(const QString& lang, const RecordLabel& label)
{
    return QString::fromUtf16(lang == u"ar"_s ? label.arabic : label.english);
}

const JsonValue* recordMember(const JsonObject& row, const QString& key)
{
    // The temporary std::string lives until the end of this full expression, so the view is valid
    // during the call but must not be kept.
    return member(row, std::string_view(key.toStdString()));
}

// Case-sensitive, so callers lower-case the text first and pass lower-case words.
bool containsAny(const QString& text, std::initializer_list<QStringView> words)
{
    for (QStringView w : words)
        if (text.contains(w))
            return true;
    return false;
}

QList<ElRecordLine> recordLines(const QString& lang, const JsonObject& row)
{
    QList<ElRecordLine> lines;
    for (const auto& [key, value] : displayableEntries(row))
        lines.append({recordFieldLabel(lang, key), formatRecordValue(lang, key, *value)});
    return lines;
}

} // namespace

// Null and blank strings are passed over, but 0 and false count as values: with the keys "a" and
// "b", {"a": " ", "b": 0} gives b. The pointer leads into the row, which must outlive it, and
// foundKey is written only when a field is found.
const JsonValue* recordFirstField(const JsonObject& row, const QStringList& keys, QString* foundKey)
{
    for (const QString& key : keys) {
        const JsonValue* v = recordMember(row, key);
        if (!v || v->is_null())
            continue;
        if (v->is_string() && textOf(v).trimmed().isEmpty())
            continue;
        if (foundKey)
            *foundKey = key;
        return v;
    }
    return nullptr;
}

QString recordText(const JsonObject& row, const QStringList& keys)
{
    return textOf(recordFirstField(row, keys)).trimmed();
}

// The simple, non-blank fields in the row's own order. The returned pointers lead into the row, so
// it must neither change nor go away while the list is in use.
QList<std::pair<QString, const JsonValue*>> displayableEntries(const JsonObject& row)
{
    QList<std::pair<QString, const JsonValue*>> out;
    for (const auto& entry : row) {
        const JsonValue& v = entry.value();
        if (v.is_null() || v.is_object() || v.is_array())
            continue;
        if (v.is_string() && textOf(&v).trimmed().isEmpty())
            continue;
        const QString key = QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
        const QString lower = key.toLower();
        // Keys ending in "index" are left out except the affiliate's, which has a label of its
        // own. Unlike prepaidFieldShown, keys ending in "id" stay.
        if (lower.endsWith(u"index"_s) && lower != u"affiliateindex"_s)
            continue;
        out.append({key, &v});
    }
    return out;
}

bool isMoneyField(QStringView key)
{
    const QString lower = key.toString().toLower();
    // "total" must match whole, the other words anywhere in the key: "totalPrice" is money through
    // "price", while "totalCount" is not money.
    return lower == u"total"_s || containsAny(lower, {u"price", u"cost", u"amount", u"balance"});
}

QString recordFieldLabel(const QString& lang, const QString& key)
{
    // Keys missing from the table fall through to their own spelling, split before each capital
    // that follows a small letter: "serverName" reads "server Name".
    if (const auto it = fieldLabels().constFind(key.toLower()); it != fieldLabels().constEnd())
        return labelIn(lang, *it);
    static const QRegularExpression capitalAfterSmall(u"(?<=[a-z])([A-Z])"_s);
    QString spelled = key;
    return spelled.replace(capitalAfterSmall, u" \\1"_s);
}

QString recordStatusLabel(const QString& lang, const QString& value)
{
    QString key = value.toLower();
    key.remove(QRegularExpression(u"\\s"_s));
    if (const auto it = statusLabels().constFind(key); it != statusLabels().constEnd())
        return labelIn(lang, *it);
    // An unknown status comes back as it was sent, with its capitals and blanks, not in the
    // reduced form used for the lookup.
    return value;
}

ElRecordTone recordStatusTone(const QString& value)
{
    const QString lower = value.toLower();
    // The order of the tests decides: "notpaid" and "unpaid" both contain "paid" and would come
    // out green if the red words were not tried first. A status matching no list, such as
    // "Closed", gets the alert tone.
    if (containsAny(lower, {u"not", u"unpaid", u"fail", u"error", u"reject"}))
        return ElRecordTone::red;
    if (containsAny(lower, {u"refund", u"pending", u"wait"}))
        return ElRecordTone::amber;
    if (containsAny(lower, {u"paid", u"done", u"success", u"complete", u"active"}))
        return ElRecordTone::green;
    return ElRecordTone::alert;
}

QString isolateNonArabic(const QString& text)
{
    // Empty text stays empty instead of becoming two invisible marks, so a later isEmpty() still
    // works.
    if (text.isEmpty())
        return text;
    for (const QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return text;
    // The left-to-right isolate and its closing mark keep a date, number or Latin name in its own
    // order inside a right-to-left line. One character of the Arabic block is enough to leave the
    // text unwrapped.
    return QChar(0x2066) + text + QChar(0x2069);
}

QString formatRecordValue(const QString& lang, const QString& key, const JsonValue& value)
{
    QString shown;
    if (value.is_bool()) {
        shown = value.get_bool() ? (lang == u"ar"_s ? u"نعم"_s : u"Yes"_s) : (lang == u"ar"_s ? u"لا"_s : u"No"_s);
    } else if (value.is_number() && isMoneyField(key)) {
        shown = formatIqdForLang(lang, realNumberOr(&value));
    } else {
        shown = textOf(&value).trimmed();
        // A letter must follow "<" or "</", so "a < b" stays as it is while "<p>text</p>" is
        // turned into plain text. The contains test saves running the pattern on the many values
        // without "<".
        static const QRegularExpression tag(u"</?[a-zA-Z][^>]*>"_s);
        if (shown.contains(u'<') && tag.match(shown).hasMatch())
            shown = htmlToPlainText(shown);
    }
    // Any key ending in "status", such as "invoiceStatus", gets the translated label, returned
    // without the direction marks.
    if (key.toLower().endsWith(u"status"_s))
        return recordStatusLabel(lang, shown);
    return isolateNonArabic(shown);
}

ElRecordCard buildRecordCard(const QString& lang, const JsonObject& row, const ElRecordKeys& keys)
{
    ElRecordCard card;
    QString titleKey;
    card.title = textOf(recordFirstField(row, keys.titleKeys, &titleKey)).trimmed();
    if (card.title.isEmpty()) {
        // A titleKey left from a field whose text came out empty would keep that field out of the
        // extras below. The fallback then takes the first displayable string; numbers and booleans
        // are never used as a title here.
        titleKey.clear();
        for (const auto& [key, value] : displayableEntries(row)) {
            if (value->is_string()) {
                card.title = textOf(value).trimmed();
                titleKey = key;
                break;
            }
        }
    }
    card.title = isolateNonArabic(card.title.isEmpty() ? u"—"_s : card.title);

    // Kept unformatted because the extras are compared with it below; the formatted copy may carry
    // direction marks and would not match.
    const QString subtitle = recordText(row, keys.subtitleKeys);
    // The empty key matches neither the money nor the status rule, so the subtitle is written as
    // plain text.
    if (!subtitle.isEmpty())
        card.subtitle = formatRecordValue(lang, QString(), JsonValue(subtitle.toStdString()));

    QString amountKey;
    if (const JsonValue* amount = recordFirstField(row, keys.amountKeys, &amountKey)) {
        JsonValue read = *amount;
        // Text such as "1,500" loses its comma and becomes the number 1500, which
        // formatRecordValue writes as money if amountKey is a money field. Text that does not
        // parse, such as "N/A", is kept as sent.
        if (amount->is_string()) {
            QString text = textOf(amount);
            text.remove(u',');
            bool ok = false;
            const double d = text.trimmed().toDouble(&ok);
            if (ok)
                read = d;
        }
        card.amount = formatRecordValue(lang, amountKey, read);
    }

    // Every candidate key for the subtitle, amount, status and date is barred from the extras,
    // even those that were not chosen. Of the title keys only the one used is barred, so another
    // title key can still appear if extraKeys lists it.
    QStringList used = keys.subtitleKeys + keys.amountKeys + keys.statusKeys + keys.dateKeys;
    if (!titleKey.isEmpty())
        used.append(titleKey);
    // Extras come in the row's order, not that of extraKeys, and stop at three. Key comparison is
    // case-sensitive.
    for (const auto& [key, value] : displayableEntries(row)) {
        if (card.extras.size() == 3)
            break;
        if (!keys.extraKeys.contains(key) || used.contains(key))
            continue;
        // A second field repeating the subtitle's text under another key is skipped. An empty
        // subtitle removes no string, since displayableEntries has already dropped the blank ones.
        if (textOf(value).trimmed() == subtitle)
            continue;
        card.extras.append({recordFieldLabel(lang, key), formatRecordValue(lang, key, *value)});
    }

    // card.status keeps the sent text, from which the label and tone are derived; without a status
    // both keep their defaults.
    card.status = recordText(row, keys.statusKeys);
    if (!card.status.isEmpty()) {
        card.statusLabel = recordStatusLabel(lang, card.status);
        card.statusTone = recordStatusTone(card.status);
    }
    // The date is passed on as trimmed text, neither parsed nor given direction marks.
    card.date = recordText(row, keys.dateKeys);
    return card;
}

// Simple fields become lines, and each non-empty list becomes a section with one box per object in
// it. The nesting stops there: recordLines leaves out lists and objects inside a box, and an
// object standing directly in the row appears nowhere.
ElRecordDetails buildRecordDetails(const QString& lang, const JsonObject& row)
{
    ElRecordDetails details;
    details.lines = recordLines(lang, row);
    for (const auto& entry : row) {
        if (!entry.value().is_array() || entry.value().get_array().empty())
            continue;
        const QString key = QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
        ElRecordListSection section{recordFieldLabel(lang, key), {}};
        for (const JsonValue& element : entry.value().get_array())
            if (element.is_object())
                section.boxes.append(recordLines(lang, element.get_object()));
        details.lists.append(std::move(section));
    }
    return details;
}

} // namespace orvex
