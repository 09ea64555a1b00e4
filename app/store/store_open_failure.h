#pragma once

#include <QString>

namespace orvex {

// Why the preferences did not open: `inUse` (another running instance holds them), `locked`
// (another program holds the database's lock), `full` (no room on the disk), `damaged` (the file
// holds no readable database) or `unreadable` (anything else: a folder in its place, no
// permission). Only `damaged` says anything is wrong with the file itself.
enum class StoreOpenFailure { none, inUse, locked, full, damaged, unreadable };

// What an open that failed found.
struct StoreOpenReport
{
    StoreOpenFailure failure = StoreOpenFailure::none;
    QString error; // the database's own words
};

} // namespace orvex
