#!/usr/bin/env bash
# Start-up and idle figures of the program against a bare Qt Widgets window of the same size.
#
#   bash bench/startup_figures.sh [build folder...]      (default: build)
#
# Builds the program, the bare window and the store fixtures in the first folder, then runs, for
# every round, the bare window and each folder's program in turn (interleaved, so that the load of
# a shared machine falls on all of them alike), offscreen with ORVEX_CLOSE_AFTER_FIRST_FRAME=1, on
# an empty store and on stores of 3,000 subscribers and 1,500 debtors and of 10,000 and 5,000.
# Prints each program's whole-process time as a ratio to the bare window's in the same round:
# min / median / max. Then the CPU share of an idle sign-in screen over a few seconds.
#
# ROUNDS (default 15) and IDLE_SECONDS (default 4) change the run length. Then the sign-in figures of
# bench/signin_figures.sh (its own ROUNDS: SIGNIN_ROUNDS, default 5; NO_SIGNIN=1 leaves them out).
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
rounds=${ROUNDS:-15}
idle_seconds=${IDLE_SECONDS:-4}
first=${builds[0]}
[ -n "${NO_BUILD:-}" ] || ninja -C "$first" -j3 orvex_app app bench_bare_window bench_make_store >/dev/null
for b in "${builds[@]}"; do
    [ -x "$b/bin/orvex_app" ] || { echo "no program in $b/bin" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen ORVEX_CLOSE_AFTER_FIRST_FRAME=1 ORVEX_BASE_URL=http://127.0.0.1:9/
stores=(empty 3MB 10MB)
declare -A sizes=([empty]="0 0" [3MB]="3000 1500" [10MB]="10000 5000")
for s in "${stores[@]}"; do
    dir="$work/$s/Orvex/Orvex Pro"
    mkdir -p "$dir"
    read -r subs debtors <<<"${sizes[$s]}"
    [ "$subs" = 0 ] || "$first/bench/bench_make_store" "$dir/preferences.sqlite" "$subs" "$debtors"
done

# Whole-process wall time in milliseconds.
run_ms() {
    local data=$1
    shift
    local t0 t1
    t0=$(date +%s%N)
    XDG_DATA_HOME="$work/$data" HOME="$work/$data" timeout 60 "$@" >/dev/null 2>&1 || echo "run failed: $*" >&2
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000))
}

results="$work/results"
: >"$results"
for ((r = 0; r < rounds; ++r)); do
    for s in "${stores[@]}"; do
        bare=$(run_ms "$s" "$first/bench/bench_bare_window")
        for b in "${builds[@]}"; do
            app=$(run_ms "$s" "$b/bin/orvex_app")
            echo "$s $b $bare $app" >>"$results"
        done
    done
done

python3 - "$results" "${builds[@]}" <<'PY'
import statistics, sys
path, builds = sys.argv[1], sys.argv[2:]
rows = [l.split() for l in open(path)]
print(f"first frame, whole process, ratio to the bare window ({len(rows)//(3*len(builds))} interleaved rounds)")
print(f"{'store':6} {'build':28} {'min':>6} {'median':>7} {'max':>6}   {'app ms':>7} {'bare ms':>7}")
for store in ("empty", "3MB", "10MB"):
    for b in builds:
        sel = [r for r in rows if r[0] == store and r[1] == b]
        ratios = sorted(int(r[3]) / int(r[2]) for r in sel)
        app = statistics.median(int(r[3]) / 1000 for r in sel)
        bare = statistics.median(int(r[2]) / 1000 for r in sel)
        print(f"{store:6} {b:28} {ratios[0]:6.2f} {statistics.median(ratios):7.2f} {ratios[-1]:6.2f}   {app:7.1f} {bare:7.1f}")
PY

# Idle: CPU time used between the first second and the end, as a share of one core.
echo "idle sign-in screen, share of one core over ${idle_seconds} s"
unset ORVEX_CLOSE_AFTER_FIRST_FRAME
ticks=$(getconf CLK_TCK)
for b in "${builds[@]}"; do
    XDG_DATA_HOME="$work/empty" HOME="$work/empty" "$b/bin/orvex_app" >/dev/null 2>&1 &
    pid=$!
    sleep 1.5
    a=$(awk '{print $14 + $15}' /proc/$pid/stat)
    sleep "$idle_seconds"
    z=$(awk '{print $14 + $15}' /proc/$pid/stat)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    python3 -c "print(f'{\"$b\":28} {100 * ($z - $a) / $ticks / $idle_seconds:5.1f} %')"
done

# Signing in with a large reseller's data: the stall, the time to disk and the memory after it.
[ -n "${NO_SIGNIN:-}" ] || ROUNDS=${SIGNIN_ROUNDS:-5} bash bench/signin_figures.sh "${builds[@]}"
