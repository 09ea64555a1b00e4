#!/usr/bin/env bash
# Installs what is missing, builds and starts Orvex Pro. Arguments go to the application.
# When no backend is named (ORVEX_BASE_URL unset and backend_base_url empty in the deployment
# settings), the sample backend is started on a free local port for the run, the program is
# pointed at it and the sample sign-ins are printed; it stops when the window closes.
# ORVEX_SAMPLE_BACKEND_ARGS passes options to it, e.g. "--subscribers 20000 --delay-ms 300".
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "run: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open." >&2
  echo "run: start this from a desktop session, or under a virtual display:" >&2
  echo "       xvfb-run -a -s '-screen 0 1920x1080x24' bash scripts/run.sh" >&2
  exit 1
fi

app=build/bin/orvex_app

# A backend is named by ORVEX_BASE_URL (set, even to an empty text, it wins over the file) or by
# backend_base_url in the settings file the program reads.
backend_named() {
  if [[ -n "${ORVEX_BASE_URL+set}" ]]; then
    return 0
  fi
  local ini="${ORVEX_DEPLOYMENT_FILE:-build/bin/data/deployment.ini}"
  [[ -f "$ini" ]] || return 1
  local value
  value=$(sed -n 's/^[[:space:]]*backend_base_url[[:space:]]*=\(.*\)$/\1/p' "$ini" | tail -n 1 | tr -d '[:space:]"')
  [[ -n "$value" ]]
}

if backend_named; then
  exec "$app" "$@"
fi

log=$(mktemp -t orvex-sample-backend.XXXXXX)
# shellcheck disable=SC2086 # the options are words on purpose
# The store-review sign-in of the sample world: a review manager, and the EarthLink pair he types to
# work on sample data answered inside the program. Values already set in the environment stay.
export ORVEX_REVIEW_BACKEND_USERS="${ORVEX_REVIEW_BACKEND_USERS-storereview}"
export ORVEX_REVIEW_EARTHLINK_USER="${ORVEX_REVIEW_EARTHLINK_USER-demo@tamiq7.iq}"
export ORVEX_REVIEW_EARTHLINK_PASSWORD="${ORVEX_REVIEW_EARTHLINK_PASSWORD-Tamiq-26}"
review_user="${ORVEX_REVIEW_BACKEND_USERS%%,*}"
# The sample SAS4 panels read the program's encrypted bodies with the deployment's passphrase.
if [[ -z "${ORVEX_SAS4_PAYLOAD_PASSPHRASE:-}" ]]; then
  ORVEX_SAS4_PAYLOAD_PASSPHRASE=$(sed -n 's/^[[:space:]]*sas4_payload_passphrase[[:space:]]*=\(.*\)$/\1/p' \
    "${ORVEX_DEPLOYMENT_FILE:-build/bin/data/deployment.ini}" 2>/dev/null | tail -n 1 | tr -d '[:space:]"' || true)
fi
export ORVEX_SAS4_PAYLOAD_PASSPHRASE
# The SAS4 company VPN sheet imports a profile from a file: the sample's is written here for the run.
vpn_dir=$(mktemp -d -t orvex-company-vpn.XXXXXX)
build/bin/orvex_sample_backend --port 0 --review-user "$review_user" --review-password review123 \
  --review-pair "$ORVEX_REVIEW_EARTHLINK_USER / $ORVEX_REVIEW_EARTHLINK_PASSWORD" --vpn-sample-dir "$vpn_dir" \
  ${ORVEX_SAMPLE_BACKEND_ARGS:-} >"$log" 2>&1 &
backend_pid=$!
stop_backend() {
  kill "$backend_pid" 2>/dev/null || true
  wait "$backend_pid" 2>/dev/null || true
  rm -f "$log"
  rm -rf "$vpn_dir"
}
trap stop_backend EXIT
trap 'exit 130' INT TERM

# The backend's first line names its address; wait for it (at most 20 s), or for its end.
port=""
for _ in $(seq 1 200); do
  port=$(sed -n 's#^orvex_sample_backend listening on http://127\.0\.0\.1:\([0-9][0-9]*\)/$#\1#p' "$log" | head -n 1)
  [[ -n "$port" ]] && break
  if ! kill -0 "$backend_pid" 2>/dev/null; then
    echo "run: the sample backend stopped before it listened:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
if [[ -z "$port" ]]; then
  echo "run: the sample backend did not report its port:" >&2
  cat "$log" >&2
  exit 1
fi

echo "run: no backend is set (backend_base_url is empty), so the program uses the sample backend:"
sed -n '1,/^  staff/p' "$log"
# The sample backend draws plain labelled map tiles too, so the maps show without the Internet;
# tile addresses set in the environment stay.
export ORVEX_MAP_TILE_URL="${ORVEX_MAP_TILE_URL-http://127.0.0.1:$port/sample-tiles/{z}/{x}/{y}.png}"
export ORVEX_MAP_SATELLITE_TILE_URL="${ORVEX_MAP_SATELLITE_TILE_URL-http://127.0.0.1:$port/sample-tiles/satellite/{z}/{x}/{y}.png}"
export ORVEX_MAP_ATTRIBUTION="${ORVEX_MAP_ATTRIBUTION-Sample tiles}"
# The sample backend answers as EarthLink's reseller API too, under a path of its own.
export ORVEX_EARTHLINK_API_BASE="${ORVEX_EARTHLINK_API_BASE-http://127.0.0.1:$port/earthlink/api/reseller/}"
export ORVEX_HELP_CENTRE_URL="${ORVEX_HELP_CENTRE_URL-http://127.0.0.1:$port/earthlink/help/}"
export ORVEX_EARTHLINK_PORTAL_URL="${ORVEX_EARTHLINK_PORTAL_URL-http://127.0.0.1:$port/earthlink/portal/}"
export ORVEX_EARTHLINK_CHAT_HOST="${ORVEX_EARTHLINK_CHAT_HOST-http://127.0.0.1:$port/earthlink}"
# Online means reaching this machine's sample backend, not a name look-up on the Internet.
export ORVEX_PROBE_HOST="${ORVEX_PROBE_HOST-localhost}"
status=0
ORVEX_BASE_URL="http://127.0.0.1:$port/" "$app" "$@" || status=$?
exit "$status"
