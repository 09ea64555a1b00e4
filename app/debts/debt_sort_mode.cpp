/*
 * Converts sort modes to and from their preference text; an empty name skips the case change,
 * having no first letter.
 */
#include "app/debts/debt_sort_mode.h"

namespace orvex {

QString sortModeStoredText(SortMode mode)
{
    QString name = enumName(mode);
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

SortMode sortModeFromStoredText(QStringView stored)
{
    QString name = stored.toString();
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    return enumFromName(name, SortMode::debtDesc);
}

} // namespace orvex
