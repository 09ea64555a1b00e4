#!/usr/bin/env bash
# The debts tab with 5,000 and 20,000 debtors, opened from the running program's frame after the
# sign-in (bench_debts_tab, one fresh process a round), served by the sample backend on 127.0.0.1.
#
#   bash bench/debts_tab_figures.sh [build folder...]      (default: build)
#
# Given several build folders it runs them interleaved, round by round. Prints min / median / max
# of each figure with the load average beside the rounds. ROUNDS (default 9) changes the run
# length, DEBTORS (default "5000 20000") the sizes, RESULTS a file that keeps the raw lines; NO_BUILD=1
# skips the build.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
rounds=${ROUNDS:-9}
sizes=${DEBTORS:-5000 20000}
first=${builds[0]}
if [ -z "${NO_BUILD:-}" ]; then
    for b in "${builds[@]}"; do ninja -C "$b" -j3 bench_debts_tab orvex_sample_backend >/dev/null; done
fi

work=$(mktemp -d)
backend_pid=
cleanup() {
    [ -z "$backend_pid" ] || kill "$backend_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
results=${RESULTS:-$work/results}
: >"$results"
for n in $sizes; do
    # The first router holds 55 % of the subscribers; a subscriber in ten may owe nothing.
    subscribers=$(((n * 100 / 55) * 13 / 10 + 1000))
    "$first/bin/orvex_sample_backend" --subscribers "$subscribers" --debtors "$n" >"$work/backend.txt" &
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
                "$b/bench/bench_debts_tab" 2>/dev/null | tail -n 1) || echo "round failed in $b: $line" >&2
            echo "$n $b load=$load $line" >>"$results"
        done
    done
    kill "$backend_pid" 2>/dev/null || true
    wait "$backend_pid" 2>/dev/null || true
    backend_pid=
done

python3 - "$results" <<'PY'
import statistics, sys
rows = []
for line in open(sys.argv[1]):
    n, build, rest = line.split(" ", 2)
    rows.append((int(n), build, dict(p.split("=", 1) for p in rest.split() if "=" in p)))
names = ["open_ms", "open_stall_ms", "key_ms", "key_cpu_ms", "scroll_ms", "scroll_cpu_ms", "rss_mb", "pay_stall_ms", "pdf_ms", "load"]
print(f"{'debtors':>7} {'build':22} {'figure':14} {'min':>9} {'median':>9} {'max':>9} {'rounds':>6}")
for n in sorted({r[0] for r in rows}):
    for build in dict.fromkeys(r[1] for r in rows):
        got = [r[2] for r in rows if r[0] == n and r[1] == build]
        for name in names:
            values = sorted(float(g[name]) for g in got if name in g)
            if values:
                print(f"{n:>7} {build:22} {name:14} {values[0]:>9.2f} {statistics.median(values):>9.2f} "
                      f"{values[-1]:>9.2f} {len(values):>6}")
PY
