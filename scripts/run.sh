#!/usr/bin/env bash
# Installs what is missing, builds and starts Orvex Pro. Arguments go to the application.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "run: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open." >&2
  echo "run: start this from a desktop session, or under a virtual display:" >&2
  echo "       xvfb-run -a -s '-screen 0 1920x1080x24' build/bin/orvex_app" >&2
  exit 1
fi
exec build/bin/orvex_app "$@"
