#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes of it (.clang-format).
# With a git revision as argument, only the files changed since that revision are checked.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

paths=('app/*.h' 'app/*.cpp' 'host/*.h' 'host/*.cpp' 'plugins/*.h' 'plugins/*.cpp' 'tests/*.h' 'tests/*.cpp'
       'bench/*.h' 'bench/*.cpp' 'sample_backend/*.h' 'sample_backend/*.cpp')
if [[ $# -gt 0 ]]; then
  mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$1" -- "${paths[@]}")
  mapfile -t -O "${#files[@]}" files < <(git ls-files --others --exclude-standard -- "${paths[@]}")
else
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- "${paths[@]}")
fi

# clang-format names each file it would change; the files run in parallel batches.
mapfile -t bad < <(printf '%s\0' "${files[@]}" \
  | xargs -0 -r -n 16 -P "$(nproc)" sh -c 'for f; do [ -f "$f" ] && { clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; }; done' sh)

if [[ ${#bad[@]} -gt 0 ]]; then
  echo "check-format: not in the house format (run: clang-format -i <file>):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files in the house format"
