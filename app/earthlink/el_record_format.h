#pragma once

// How one plain EarthLink row is shown: the labels of its fields, the texts of their values, the
// labels and tones of statuses, and the card and details sheet made of a row by the alias keys its
// page gives for each role. Latin texts are isolated so that they keep their order in Arabic.

#include "app/base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace orvex {

// The alias keys, in order, by which a page picks each part of its rows' cards.
struct ElRecordKeys
{
    QStringList titleKeys;
    QStringList subtitleKeys;
    QStringList amountKeys;
    QStringList statusKeys;
    QStringList dateKeys;
    // Further fields shown on the card (at most three), exact keys.
    QStringList extraKeys;
};

enum class ElRecordTone { red, amber, green, alert };

// The first key with a value that is not null and, for a text, not blank; nullptr when none.
const JsonValue* recordFirstField(const JsonObject& row, const QStringList& keys, QString* foundKey = nullptr);
// That value as trimmed text; empty when none.
QString recordText(const JsonObject& row, const QStringList& keys);

// The entries a row shows, in its order: no null, object, list or blank text, no key ending in
// "index" but "affiliateIndex".
QList<std::pair<QString, const JsonValue*>> displayableEntries(const JsonObject& row);
bool isMoneyField(QStringView key);
// The label of a key in `lang`; an unknown key in its own spelling with a blank before each
// capital that follows a small letter.
QString recordFieldLabel(const QString& lang, const QString& key);
// The label of a status value (compared in small letters without blanks); an unknown value as it is.
QString recordStatusLabel(const QString& lang, const QString& value);
ElRecordTone recordStatusTone(const QString& value);
// A text without Arabic letters inside a left-to-right isolate; others unchanged.
QString isolateNonArabic(const QString& text);
// Yes/No, dinars for a number under a money key, HTML as plain text, status labels for keys ending
// in "status", the rest isolated.
QString formatRecordValue(const QString& lang, const QString& key, const JsonValue& value);

using ElRecordLine = std::pair<QString, QString>; // label, value

struct ElRecordCard
{
    QString title;
    QString subtitle;
    // Empty when no amount key has a value.
    QString amount;
    QList<ElRecordLine> extras;
    // The status as sent, its label and tone; empty when none.
    QString status;
    QString statusLabel;
    ElRecordTone statusTone = ElRecordTone::alert;
    // As sent, not reformatted.
    QString date;
};
ElRecordCard buildRecordCard(const QString& lang, const JsonObject& row, const ElRecordKeys& keys);

struct ElRecordListSection
{
    QString label;
    // One box per object of the list, its lines in the object's order.
    QList<QList<ElRecordLine>> boxes;
};

struct ElRecordDetails
{
    QList<ElRecordLine> lines;
    QList<ElRecordListSection> lists;
};
ElRecordDetails buildRecordDetails(const QString& lang, const JsonObject& row);

} // namespace orvex
