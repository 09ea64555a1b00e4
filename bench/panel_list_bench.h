#pragma once

// What the panel list benchmarks share: the session's keys kept in memory, the figures with their
// median, worst and budget, and the rounds a user works a subscriber list page with (search
// keystrokes, every ready-made list, every sort).

#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/ui/el_subscriber_list_page.h"
#include "bench/el_bench_timing.h"
#include "tests/earthlink/el_memory_host.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace orvex::bench {

// The session's keys in memory, as the tests keep them.
using KeysInMemory = test::MemoryElHost;

// Five rounds of words typed a letter at a time and taken back, of every ready-made list and of
// every sort; each figure against `budget` when one is given. False when one is over it.
inline bool timeListPage(ElSubscriberListPage& page, const QStringList& words, std::optional<double> budget,
    const char* listsLabel = "ready-made list")
{
    bool within = true;
    Figures keystrokes;
    for (int round = 0; round < 5; ++round)
        for (const QString& word : words) {
            for (qsizetype n = 1; n <= word.size(); ++n)
                keystrokes.add(timedMs([&] { page.setQuery(word.left(n)); }));
            for (qsizetype n = word.size() - 1; n >= 0; --n)
                keystrokes.add(timedMs([&] { page.setQuery(word.left(n)); }));
        }
    within &= keystrokes.print("search keystroke", budget);

    Figures lists;
    for (int round = 0; round < 5; ++round)
        for (ElUsersFilter f : kElFilterChipOrder)
            lists.add(timedMs([&] { page.setFilter(f); }));
    page.setFilter(ElUsersFilter::all);
    within &= lists.print(listsLabel, budget);

    Figures sorts;
    for (int round = 0; round < 5; ++round)
        for (const ElListPrefs::ExpirySort order :
            {ElListPrefs::ExpirySort::asc, ElListPrefs::ExpirySort::desc, ElListPrefs::ExpirySort::none})
            for (const bool byPlan : {false, true}) {
                ElListPrefs prefs;
                prefs.sort = order;
                prefs.byPlan = byPlan;
                sorts.add(timedMs([&] { page.applyPrefs(prefs); }));
            }
    page.applyPrefs({});
    within &= sorts.print("sort", budget);
    return within;
}

} // namespace orvex::bench
