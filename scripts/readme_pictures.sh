#!/usr/bin/env bash
# Takes the README's pictures of the running program against the sample backend: the sign-in screen in
# Arabic, the own system's dashboard, the subscribers list and the debts tab, into docs/pictures/.
# Needs the test build of the program (build-test/e2e/bin/orvex_app, made by scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/pictures

# walk <language> <theme> <steps...>: a fresh program, the sample manager in that language and theme.
walk() {
  local lang=$1 theme=$2
  shift 2
  {
    echo "account manager manager123 $lang $theme"
    printf '%s\n' "$@"
  } | python3 scripts/drive_app.py --lang "$lang" --theme "$theme" --out "$out" \
    --tours-seen "1:_intro,chooser,orvex_dashboard,subscribers_card,debts,debts_card" > /dev/null
}

sign_in=("wait page = login" "set usernameEdit manager" "set passwordEdit manager123" "click submitButton"
  "wait page = systemChoice" "click systemCard_orvex" "wait page = ownSystemShell" "until click backupEmailLater ~ ok"
  "wait toast = none")

walk ar light "wait page = login" "shot sign-in-arabic"
walk en light "${sign_in[@]}" "click shell.tab.reseller" "shot dashboard"
walk ar dark "${sign_in[@]}" "route /subscribers" "wait page = ownSystemShell /subscribers" "shot subscribers"
walk en dark "${sign_in[@]}" "click shell.tab.debts" "shot debts"
ls -1 "$out"
