#!/usr/bin/env bash
# The devices tab with 500 watched devices (300 online, their dots pulsing), opened from the running
# program's frame after the sign-in (bench_devices_tab, one fresh process a round), served by the
# sample backend on 127.0.0.1 (--devices).
#
#   bash bench/devices_tab_figures.sh [build folder...]      (default: build)
#
# Prints min / median / max of each figure with the load average beside the rounds. ROUNDS
# (default 5) changes the run length, DEVICES (default 500) the size; NO_BUILD=1 skips the build.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
rounds=${ROUNDS:-5}
devices=${DEVICES:-500}
first=${builds[0]}
if [ -z "${NO_BUILD:-}" ]; then
    for b in "${builds[@]}"; do ninja -C "$b" -j3 bench_devices_tab orvex_sample_backend >/dev/null; done
fi

work=$(mktemp -d)
backend_pid=
cleanup() {
    [ -z "$backend_pid" ] || kill "$backend_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
results=$work/results
: >"$results"
"$first/bin/orvex_sample_backend" --devices "$devices" >"$work/backend.txt" &
backend_pid=$!
for _ in $(seq 300); do
    grep -q listening "$work/backend.txt" 2>/dev/null && break
    sleep 0.1
done
url=$(awk '/listening on/ {print $NF; exit}' "$work/backend.txt")
[ -n "$url" ] || { echo "the sample backend did not start" >&2; exit 1; }
for ((r = 0; r < rounds; ++r)); do
    for b in "${builds[@]}"; do
        home="$work/home"
        rm -rf "$home" && mkdir -p "$home"
        load=$(cut -d' ' -f1 /proc/loadavg)
        line=$(XDG_DATA_HOME="$home" HOME="$home" ORVEX_BASE_URL="$url" timeout 300 \
            "$b/bench/bench_devices_tab" 2>/dev/null | tail -n 1) || echo "round failed in $b: $line" >&2
        echo "$b load=$load $line" | tee -a "$results"
    done
done

python3 - "$results" <<'PY'
import statistics, sys
rows = []
for line in open(sys.argv[1]):
    build, rest = line.split(" ", 1)
    rows.append((build, dict(p.split("=", 1) for p in rest.split() if "=" in p)))
names = ["idle_cpu_pct", "idle_paints_s", "idle_full_paints", "apply_ms", "apply_median_ms", "apply_cpu_ms", "apply_redraws", "load"]
print(f"{'build':22} {'figure':16} {'min':>9} {'median':>9} {'max':>9} {'rounds':>6}")
for build in dict.fromkeys(r[0] for r in rows):
    got = [r[1] for r in rows if r[0] == build]
    for name in names:
        values = sorted(float(g[name]) for g in got if name in g)
        if values:
            print(f"{build:22} {name:16} {values[0]:>9.2f} {statistics.median(values):>9.2f} "
                  f"{values[-1]:>9.2f} {len(values):>6}")
    for g in got:
        print(f"{build:22} largest idle paint {g.get('idle_max_paint')} by {g.get('idle_max_by')}, "
              f"largest of a dot {g.get('idle_dot_paint')}")
PY
