# The loop both tab benchmarks run (sourced by bench/debts_tab_figures.sh and
# bench/devices_tab_figures.sh): the sample backend on 127.0.0.1, one fresh process a round with a
# data folder of its own, the load average beside each round, and min / median / max of each
# figure. The caller sets `work` (a temporary folder, removed on exit) and `results` (a file).

backend_pid=
tab_rounds_cleanup() {
    [ -z "$backend_pid" ] || kill "$backend_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap tab_rounds_cleanup EXIT
export QT_QPA_PLATFORM=offscreen
# The program stays online as a user's would: the sandbox resolves no outside name.
export ORVEX_PROBE_HOST=${ORVEX_PROBE_HOST:-localhost}

# start_backend BUILD ARGS...: starts the sample backend of BUILD with ARGS and sets `url`.
start_backend() {
    local build=$1
    shift
    "$build/bin/orvex_sample_backend" "$@" >"$work/backend.txt" &
    backend_pid=$!
    for _ in $(seq 300); do
        grep -q listening "$work/backend.txt" 2>/dev/null && break
        sleep 0.1
    done
    url=$(awk '/listening on/ {print $NF; exit}' "$work/backend.txt")
    [ -n "$url" ] || { echo "the sample backend did not start" >&2; exit 1; }
}

stop_backend() {
    kill "$backend_pid" 2>/dev/null || true
    wait "$backend_pid" 2>/dev/null || true
    backend_pid=
}

# run_rounds GROUP ROUNDS PROGRAM BUILD...: ROUNDS rounds, the builds interleaved in each, every
# figure line appended to `results` as "GROUP BUILD load=... name=value...".
run_rounds() {
    local group=$1 rounds=$2 program=$3
    shift 3
    local r b home load line
    for ((r = 0; r < rounds; ++r)); do
        for b in "$@"; do
            home="$work/home"
            rm -rf "$home" && mkdir -p "$home"
            load=$(cut -d' ' -f1 /proc/loadavg)
            line=$(XDG_DATA_HOME="$home" HOME="$home" ORVEX_BASE_URL="$url" timeout 300 \
                "$b/bench/$program" 2>/dev/null | tail -n 1) || echo "round failed in $b: $line" >&2
            echo "$group $b load=$load $line" | tee -a "$results"
        done
    done
}

# summarise GROUP_TITLE NAME...: min / median / max of the named figures by group and build.
summarise() {
    python3 - "$results" "$@" <<'PY'
import statistics, sys
path, title, names = sys.argv[1], sys.argv[2], sys.argv[3:] + ["load"]
rows = []
for line in open(path):
    group, build, rest = line.split(" ", 2)
    rows.append((group, build, dict(p.split("=", 1) for p in rest.split() if "=" in p)))
print(f"{title:>7} {'build':22} {'figure':16} {'min':>9} {'median':>9} {'max':>9} {'rounds':>6}")
for group in dict.fromkeys(r[0] for r in rows):
    for build in dict.fromkeys(r[1] for r in rows):
        got = [r[2] for r in rows if r[0] == group and r[1] == build]
        for name in names:
            values = sorted(float(g[name]) for g in got if name in g)
            if values:
                print(f"{group:>7} {build:22} {name:16} {values[0]:>9.2f} {statistics.median(values):>9.2f} "
                      f"{values[-1]:>9.2f} {len(values):>6}")
PY
}
