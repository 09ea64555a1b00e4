#!/usr/bin/env bash
# The debt-reminder composer over 5,000 debtors (bench_campaign, one fresh process a round), served
# by the sample backend on 127.0.0.1: opening it, "select all" and composing the start request.
#
#   bash bench/campaign_figures.sh [build folder...]      (default: build)
#
# Prints min / median / max of each figure with the load average beside the rounds. ROUNDS
# (default 7) changes the run length, DEBTORS (default 5000) the size; NO_BUILD=1 skips the build.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
rounds=${ROUNDS:-7}
sizes=${DEBTORS:-5000}
if [ -z "${NO_BUILD:-}" ]; then
    for b in "${builds[@]}"; do ninja -C "$b" -j3 bench_campaign orvex_sample_backend >/dev/null; done
fi

work=$(mktemp -d)
results=${RESULTS:-$work/results}
: >"$results"
source bench/tab_rounds.sh
for n in $sizes; do
    subscribers=$(((n * 100 / 55) * 13 / 10 + 1000))
    start_backend "${builds[0]}" --subscribers "$subscribers" --debtors "$n"
    run_rounds "$n" "$rounds" bench_campaign "${builds[@]}" >/dev/null
    stop_backend
done

summarise debtors debtors open_ms open_stall_ms open_busy_ms select_all_ms compose_ms
echo "cores: $(nproc)"
