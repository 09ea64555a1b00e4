#!/usr/bin/env bash
# The devices tab with 500 watched devices (300 online, their dots pulsing), opened from the running
# program's frame after the sign-in (bench_devices_tab, one fresh process a round), served by the
# sample backend on 127.0.0.1 (--devices).
#
#   bash bench/devices_tab_figures.sh [build folder...]      (default: build)
#
# Given several build folders it runs them interleaved, round by round. Prints min / median / max
# of each figure with the load average beside the rounds. ROUNDS (default 9) changes the run
# length, DEVICES (default 500) the size, RESULTS a file that keeps the raw lines; NO_BUILD=1 skips
# the build.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
rounds=${ROUNDS:-9}
devices=${DEVICES:-500}
if [ -z "${NO_BUILD:-}" ]; then
    for b in "${builds[@]}"; do ninja -C "$b" -j3 bench_devices_tab orvex_sample_backend >/dev/null; done
fi

work=$(mktemp -d)
results=${RESULTS:-$work/results}
: >"$results"
source bench/tab_rounds.sh
start_backend "${builds[0]}" --devices "$devices"
run_rounds "$devices" "$rounds" bench_devices_tab "${builds[@]}"
stop_backend

summarise devices idle_cpu_pct idle_paints_s idle_full_paints apply_ms apply_median_ms apply_cpu_ms apply_redraws
python3 - "$results" <<'PY'
import sys
for line in open(sys.argv[1]):
    _, build, rest = line.split(" ", 2)
    g = dict(p.split("=", 1) for p in rest.split() if "=" in p)
    print(f"{build:22} largest idle paint {g.get('idle_max_paint')} by {g.get('idle_max_by')}, "
          f"largest of a dot {g.get('idle_dot_paint')}")
PY
