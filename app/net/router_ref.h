#pragma once

#include <QString>

namespace orvex {

// The management system a router id belongs to.
enum class RouterSystem { orvex, earthlink, sas4 };

// A router as the session names it: its id and the system the id's prefix says ("el-" for an
// EarthLink account, "s4-" for a SAS4 one). The prefix is read here and nowhere else.
struct RouterRef
{
    QString id;
    RouterSystem system = RouterSystem::orvex;

    static RouterRef fromId(const QString& id);

    bool isEmpty() const { return id.isEmpty(); }
    bool isPanel() const { return system != RouterSystem::orvex; }
    // "orvex", "earthlink" or "sas4": the system header of a request about this router.
    QString systemName() const;
    // "orvex", "el" or "s4": the short form the Nano readings key their scopes with.
    QString scope() const;
    bool operator==(const RouterRef&) const = default;
};

} // namespace orvex
