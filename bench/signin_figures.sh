#!/usr/bin/env bash
# Signing in with a large reseller's data: 10,000 subscribers on the first router (nine views of
# them) and 5,000 debtors, served by the sample backend on 127.0.0.1.
#
#   bash bench/signin_figures.sh [build folder...]      (default: build)
#
# Every round, for each build in turn (interleaved): a fresh data folder, the program signs in and
# lets the downloads and cache writes finish (bench_signin signin), then starts again on the same
# folder with the backend out of reach (bench_signin restart). Prints min / median / max of
#   - the longest stall of the event loop during the sign-in (a 10 ms heartbeat's worst lateness),
#     and the most processor time the UI thread itself used between two ticks (the stall that a
#     loaded machine, which leaves the thread waiting for a core, does not explain),
#   - the time from the last cache reply until the caches are on disk in their final form,
#   - the memory (RSS) after the sign-in as a ratio to the restart's on the same store.
#
# ROUNDS (default 5) changes the run length; NO_BUILD=1 skips the build.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
rounds=${ROUNDS:-5}
first=${builds[0]}
if [ -z "${NO_BUILD:-}" ]; then
    for b in "${builds[@]}"; do ninja -C "$b" -j3 bench_signin orvex_sample_backend >/dev/null; done
fi

work=$(mktemp -d)
backend_pid=
cleanup() {
    [ -z "$backend_pid" ] || kill "$backend_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# 18,182 subscribers in all: the first router holds 55 % of them, 10,000.
"$first/bin/orvex_sample_backend" --subscribers 18182 --debtors 5000 >"$work/backend.txt" &
backend_pid=$!
for _ in $(seq 100); do
    grep -q listening "$work/backend.txt" 2>/dev/null && break
    sleep 0.1
done
url=$(awk '/listening on/ {print $NF; exit}' "$work/backend.txt")
[ -n "$url" ] || { echo "the sample backend did not start" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
results="$work/results"
: >"$results"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < rounds; ++r)); do
    for b in "${builds[@]}"; do
        home="$work/home-$r-$(basename "$b")"
        mkdir -p "$home"
        signin=$(XDG_DATA_HOME="$home" HOME="$home" ORVEX_BASE_URL="$url" timeout 180 \
            "$b/bench/bench_signin" signin 2>/dev/null | tail -n 1) || echo "sign-in failed in $b: $signin" >&2
        restart=$(XDG_DATA_HOME="$home" HOME="$home" ORVEX_BASE_URL=http://127.0.0.1:9/ timeout 120 \
            "$b/bench/bench_signin" restart 2>/dev/null | tail -n 1) || echo "restart failed in $b: $restart" >&2
        echo "$b $signin | $restart" >>"$results"
        rm -rf "$home"
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$results" "${builds[@]}" <<'PY'
import statistics, sys
path, builds = sys.argv[1], sys.argv[2:]

def fields(text):
    return dict(p.split("=", 1) for p in text.split() if "=" in p)

rows = []
for line in open(path):
    build, rest = line.split(" ", 1)
    signin, _, restart = rest.partition("|")
    rows.append((build, fields(signin), fields(restart)))
print(f"sign-in with 10,000 subscribers and 5,000 debtors ({len(rows) // len(builds)} interleaved rounds)")
print(f"{'figure':34} {'build':20} {'min':>8} {'median':>8} {'max':>8}")
def show(name, build, values):
    if not values:
        print(f"{name:34} {build:20} {'-':>8}")
        return
    v = sorted(values)
    print(f"{name:34} {build:20} {v[0]:8.2f} {statistics.median(v):8.2f} {v[-1]:8.2f}")
for b in builds:
    sel = [(s, r) for build, s, r in rows if build == b and s.get("settled") == "1"]
    show("longest stall, ms (goal <= 50)", b, [float(s["stall_ms"]) for s, _ in sel])
    show("  of it the UI thread's own work, ms", b, [float(s["busy_ms"]) for s, _ in sel])
    show("stalls over 50 ms", b, [float(s["stalls_over_50"]) for s, _ in sel])
    show("last reply to disk, ms (goal <= 1000)", b, [float(s["disk_ms"]) for s, _ in sel])
    ratios = [float(s["rss_mb"]) / float(r["rss_mb"]) for s, r in sel if r.get("shown") == "1"]
    show("RSS after / restart (goal <= 1.5)", b, ratios)
    show("RSS after sign-in, MB", b, [float(s["rss_mb"]) for s, _ in sel])
    show("RSS after restart, MB", b, [float(r["rss_mb"]) for _, r in sel if r.get("shown") == "1"])
    show("heap in use after sign-in, MB", b, [float(s["heap_mb"]) for s, _ in sel])
    show("heap in use after restart, MB", b, [float(r["heap_mb"]) for _, r in sel if r.get("shown") == "1"])
    if sel:
        s = sel[0][0]
        print(f"  downloaded: {s['views']} views, {s['users']} subscribers, {s['debtors']} debtors; "
              f"caches {int(s['caches_kb']) / 1024:.1f} MB")
PY
