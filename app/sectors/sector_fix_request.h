#pragma once

#include <QString>

namespace orvex {

// What the sector fix screen is opened for: the sector's id, which every request sends, and the
// name and address it shows until the first reading comes.
struct SectorFixRequest
{
    QString id;
    QString name;
    QString ip;
};

} // namespace orvex
