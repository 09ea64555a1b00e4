#!/usr/bin/env bash
# The first 2,000-row Arabic debts report of a process and the one after it (bench_reports with
# BENCH_FIRST, one fresh process a round), cold and after the debts tab's warm-up.
#
#   bash bench/reports_first_figures.sh [build folder...]      (default: build)
#
# Several build folders run interleaved, round by round. Prints min / median / max with the load
# average beside the rounds; ROUNDS (default 9) changes the run length, NO_BUILD=1 skips the build.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
rounds=${ROUNDS:-9}
if [ -z "${NO_BUILD:-}" ]; then
    for b in "${builds[@]}"; do ninja -C "$b" -j3 bench_reports >/dev/null; done
fi
work=$(mktemp -d)
results=${RESULTS:-$work/results}
: >"$results"
source bench/tab_rounds.sh
for mode in cold warm; do
    for ((r = 0; r < rounds; ++r)); do
        for b in "${builds[@]}"; do
            load=$(cut -d' ' -f1 /proc/loadavg)
            line=$(BENCH_FIRST=$mode "$b/bench/bench_reports" 2>/dev/null | tail -n 1) || echo "round failed in $b" >&2
            echo "$mode $b load=$load $line" | tee -a "$results"
        done
    done
done >/dev/null
summarise mode first_ms first_cpu_ms second_ms second_cpu_ms kb
