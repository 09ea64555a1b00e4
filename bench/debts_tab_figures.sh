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
if [ -z "${NO_BUILD:-}" ]; then
    for b in "${builds[@]}"; do ninja -C "$b" -j3 bench_debts_tab orvex_sample_backend >/dev/null; done
fi

work=$(mktemp -d)
results=${RESULTS:-$work/results}
: >"$results"
source bench/tab_rounds.sh
for n in $sizes; do
    # The first router holds 55 % of the subscribers; a subscriber in ten may owe nothing.
    subscribers=$(((n * 100 / 55) * 13 / 10 + 1000))
    start_backend "${builds[0]}" --subscribers "$subscribers" --debtors "$n"
    run_rounds "$n" "$rounds" bench_debts_tab "${builds[@]}" >/dev/null
    stop_backend
done

summarise debtors open_ms open_stall_ms key_ms key_cpu_ms key_instr_k key_instr_med_k key_rows_ms key_paced_ms key_paced_med_ms key_paced_cpu_ms key_paced_wait_ms key_paced_drawn scroll_ms scroll_med_ms scroll_cpu_ms rss_mb pay_stall_ms pay_cpu_ms pdf_first_ms pdf_stall_ms pdf_ms
