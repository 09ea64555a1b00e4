#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Orvex Pro need.
# A quick no-op when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  # lld links the debug builds several times faster than ld.bfd (CMake's ORVEX_LINKER).
  lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev qt6-pdf-dev qt6-positioning-dev
  qt6-httpserver-dev
  qcoro-qt6-dev libssl-dev qtkeychain-qt6-dev libboost-json1.81-dev libbenchmark-dev libgl-dev
  # qtkeychain loads the Secret Service client at run time and talks to the keyring over the
  # session bus; without them every secret is kept in memory for one run only.
  libsecret-1-0 libqt6dbus6
  # The notification test starts a private session bus of its own; a real notification daemon
  # shows a reminder for its picture (docs/end-to-end-tests.md).
  dbus-daemon dunst
  fonts-noto-core fonts-material-design-icons-iconfont
  # The announcement editor's emoji are drawn in colour.
  fonts-noto-color-emoji
  # The toolkit's own texts (the print dialog, a field's context menu) in Arabic.
  qt6-translations-l10n
  xvfb xauth clang-format
  # The test command's name check of the batched build (scripts/check-unity-names.py).
  python3
  # The SAS4 tests read the encrypted bodies back with `openssl enc -d`.
  openssl
  # pdftotext and pdfinfo read back the PDF reports in their tests.
  poppler-utils
  # Optional compiler cache for developers' repeated builds (cmake -DORVEX_CCACHE=ON).
  ccache
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
