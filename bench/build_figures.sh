#!/usr/bin/env bash
# What a clean build costs: copies the work tree (tracked and new files, as they are now) to a fresh
# folder, configures it as the test command does and builds it, then reports the wall and CPU time
# (user and sys) of the build, the slowest compile and link steps from ninja's log, the number of
# units and the sizes of the precompiled headers. Extra arguments go to CMake (-DORVEX_DEBUG_INFO=full:
# the users' debug information).
#
#   ORVEX_JOBS=N                  limit the build's parallel jobs (taskset -c 0,1 for a 2-core run)
#   BUILD_FIGURES_TIME_REPORT=N   compile the N slowest units again, alone, with GCC's -ftime-report
#   BUILD_FIGURES_TESTS=1         run the tests afterwards as the test command does, and time them
#   BUILD_FIGURES_EDIT="file:test" after the build, touch one source file and time the rebuild of one test
#                                 (the edit loop: app/debts/ui/debts_screen.cpp:tst_debts_pages)
#   BUILD_FIGURES_KEEP=1          keep the folder (its path is printed)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)

work=$(mktemp -d /tmp/orvex-build-figures.XXXXXX)
if [[ -z "${BUILD_FIGURES_KEEP:-}" ]]; then
  trap 'rm -rf "$work"' EXIT
fi
(cd "$src" && git ls-files -z -co --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$work"
cd "$work"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_WERROR=ON -DORVEX_BUILD_BENCH=OFF \
  -DORVEX_DEBUG_INFO=lines "$@" \
  > configure.log
jobs=()
if [[ -n "${ORVEX_JOBS:-}" ]]; then
  jobs=(-j "$ORVEX_JOBS")
fi

# Reports below cut sorted lists short; a closed pipe there is no failure.
set +o pipefail
seconds() { awk -v t="$1" 'BEGIN { printf "%.0f", t }'; }
TIMEFORMAT='%R %U %S'
# On a shared machine the other builds' load moves the figures: it is printed beside them.
load() { cut -d' ' -f1-3 /proc/loadavg; }
load_before=$(load)
if ! { time ninja -C build "${jobs[@]}" > build.log; } 2> build.time; then
  tail -30 build.log
  exit 1
fi
read -r wall user sys < build.time
echo "clean build: $(seconds "$wall") s wall, $(seconds "$user") s user, $(seconds "$sys") s sys" \
  "($(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", (u + s) / 60 }') CPU-minutes), $(nproc) cores," \
  "jobs ${ORVEX_JOBS:-default}; load $load_before before, $(load) after"

# .ninja_log: start and end in ms, then the output; the last entry of each output counts.
log=build/.ninja_log
units=$(awk -F'\t' 'NR > 1 && $4 ~ /\.o$/' "$log" | wc -l)
echo "compile units: $units"
echo "slowest steps (s, output):"
awk -F'\t' 'NR > 1 { t[$4] = ($2 - $1) / 1000 } END { for (o in t) printf "%8.1f  %s\n", t[o], o }' "$log" \
  | sort -rn | head -20
echo "time by kind (s summed over steps):"
awk -F'\t' 'NR > 1 {
    d = ($2 - $1) / 1000
    if ($4 ~ /cmake_pch\.hxx\.gch$/) k = "precompiled headers"
    else if ($4 ~ /mocs_compilation\.cpp\.o$/) k = "moc units"
    else if ($4 ~ /Unity\/unity_.*\.o$/) k = "batched library units"
    else if ($4 ~ /\.o$/) k = "single units"
    else if ($4 ~ /\.(so|a)$/ || $4 !~ /\./) k = "libraries and links"
    else k = "other"
    s[k] += d; n[k]++
  } END { for (k in s) printf "%8.1f  %4d  %s\n", s[k], n[k], k }' "$log" | sort -rn
gch=$(find build -name '*.gch' -printf '%s %p\n' | sort -rn)
if [[ -n "$gch" ]]; then
  echo "precompiled headers (MB):"
  awk '{ printf "%8.1f  %s\n", $1 / 1048576, $2 }' <<< "$gch"
else
  echo "precompiled headers: none"
fi
echo "build folder: $(du -sm build | cut -f1) MB"

n=${BUILD_FIGURES_TIME_REPORT:-0}
if (( n > 0 )); then
  echo "where the slowest units spend (GCC -ftime-report, TOTAL and phases over 10 %):"
  awk -F'\t' 'NR > 1 && $4 ~ /\.o$/ { t[$4] = ($2 - $1) / 1000 } END { for (o in t) printf "%s %s\n", t[o], o }' \
    "$log" | sort -rn | head -"$n" | while read -r _ obj; do
    # The unit's own command without its dependency file and output.
    cmd=$(ninja -C build -t commands "$obj" | tail -1 | sed -E 's/ -MD\b//; s/ -M[TF] [^ ]+//g; s/ -o [^ ]+//')
    echo "  $obj"
    (cd build && eval "$cmd -ftime-report -o /dev/null" 2>&1) \
      | awk '/^ phase|^ TOTAL/ { p = ""; for (i = 1; i <= NF && p == ""; i++) if ($i ~ /%\)$/) { p = $i; gsub(/[(%)]/, "", p) }
                                 if ($0 ~ /TOTAL/ || p + 0 >= 10) print "    " $0 }'
  done
fi

if [[ -n "${BUILD_FIGURES_EDIT:-}" ]]; then
  file=${BUILD_FIGURES_EDIT%%:*}
  test=${BUILD_FIGURES_EDIT##*:}
  touch "$file"
  load_before=$(load)
  { time ninja -C build "${jobs[@]}" "$test" > edit.log; } 2> edit.time
  read -r wall user sys < edit.time
  { time ctest --test-dir build -R "^$test\$" > edit-test.log; } 2> edit-test.time || true
  read -r twall _ _ < edit-test.time
  echo "edit loop ($file, then $test): rebuilt in $(seconds "$wall") s wall ($(grep -c '^\[' edit.log) steps)," \
    "test ran in $(seconds "$twall") s; load $load_before before, $(load) after"
fi

if [[ -n "${BUILD_FIGURES_TESTS:-}" ]]; then
  load_before=$(load)
  { time ctest --test-dir build --timeout 300 -j "${ORVEX_TEST_JOBS:-2}" > test.log; } 2> test.time || true
  read -r wall user sys < test.time
  echo "tests: $(grep -E "tests passed" test.log) in $(seconds "$wall") s wall," \
    "$(seconds "$user") s user, $(seconds "$sys") s sys; load $load_before before, $(load) after"
fi
if [[ -n "${BUILD_FIGURES_KEEP:-}" ]]; then
  echo "kept: $work"
fi
