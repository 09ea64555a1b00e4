#pragma once

// EarthLink's plans as the screens group and colour them: the main tiers (names without digits)
// first, then the promotional families, and each plan's colour by its tier word. The plan prices
// that the backend uses for the debts are read here too.

#include "app/base/json.h"
#include "app/earthlink/el_records.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

struct ElPlanGroup
{
    QString title;
    QList<ElAccountType> plans;
};

struct ElGroupedPlans
{
    QList<ElAccountType> main;
    QList<ElPlanGroup> groups;
};

// `lang` picks the groups' titles ("ar" for Arabic).
ElGroupedPlans groupEarthlinkPlans(const QString& lang, const QList<ElAccountType>& plans);
bool isUnnumberedPlanName(const QString& name);
// The position of the trimmed, lower-cased name among the tier words; 6 when it is none of them.
int planTierRank(const QString& name);
// The first number standing at the start or after a blank ("1,500" reads 1500); 0 when none.
double planNumberOf(const QString& name);
// Where the plan's name before its months count stands among `bases` (the main plans' names,
// trimmed and lower-cased); `bases.size()` when it stands nowhere.
int planBaseIndex(const QString& name, const QStringList& bases);
// `accent` is the theme's accent colour.
QColor planTierColor(const QString& name, bool dark, const QColor& accent);

// One plan's debt price as the backend sends it.
struct ElPlanPrice
{
    QString plan;
    // The value's own text (a number's digits); empty when absent, for the editor.
    QString priceText;
    // Whole dinars by the display rule: a number truncated, a text read as an integer, else 0.
    qint64 price = 0;
    // Only a JSON number counts (the grouping's rule); 0 otherwise.
    double priceNumber = 0;
    qint64 companyPrice = 0;
    bool edited = false;

    bool operator==(const ElPlanPrice&) const = default;
};

// The "plans" list of a reply's data object; elements that are not objects are skipped, a
// missing or non-list "plans" gives an empty list.
QList<ElPlanPrice> planPricesFromData(const JsonObject& data);
// "25,000 IQD" or "25,000 د.ع".
QString planPriceText(const QString& lang, qint64 value);
// A typed price: commas removed, Arabic-Indic digits read, a whole number above 0; none otherwise
// ("12.5", "0", "-3", "").
std::optional<qint64> typedPlanPrice(const QString& text);

} // namespace orvex
