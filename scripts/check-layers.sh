#!/usr/bin/env bash
# Fails when an include in app/, host/ or plugins/ runs upward through the layers that
# docs/layers.md draws. Each layer may include itself and the layers below it:
#   platform < base < net, store < kit (base only) < areas < session < areas' ui < shell < main.cpp
# Areas are ordered as app/CMakeLists.txt lists them (ORVEX_AREAS): an area may use the areas
# before it, never one after it; the same holds for their screens.
set -euo pipefail
cd "$(dirname "$0")/.."

read -r -a areas <<<"$(sed -n 's/^set(ORVEX_AREAS \(.*\))$/\1/p' app/CMakeLists.txt)"
if [[ ${#areas[@]} -eq 0 ]]; then
  echo "check-layers: no ORVEX_AREAS list in app/CMakeLists.txt" >&2
  exit 2
fi

# The layers a folder may include, as folder names under app/ ("<area>/ui" for screens).
allowed() {
  local layer=$1 before=() a
  case $layer in
    platform) echo platform ;;
    base) echo platform base ;;
    net) echo platform base net ;;
    store) echo platform base store ;;
    kit) echo platform base kit ;;
    session) echo platform base net store "${areas[@]}" session ;;
    shell | main) echo '*' ;;
    host | plugins) echo platform ;;
    */ui)
      for a in "${areas[@]}"; do
        before+=("$a" "$a/ui")
        [[ "$a/ui" == "$layer" ]] && break
      done
      echo platform base net store kit session "${areas[@]}" "${before[@]}" ;;
    *)
      for a in "${areas[@]}"; do
        before+=("$a")
        [[ "$a" == "$layer" ]] && break
      done
      echo platform base net store "${before[@]}" ;;
  esac
}

layer_of() {
  local path=$1 rest
  case $path in
    host/*) echo host; return ;;
    plugins/*) echo plugins; return ;;
    app/main.cpp) echo main; return ;;
  esac
  rest=${path#app/}
  local first=${rest%%/*} second
  second=${rest#*/}
  if [[ $second == ui/* ]]; then echo "$first/ui"; else echo "$first"; fi
}

known=" platform base net store kit session shell "
for a in "${areas[@]}"; do known+="$a $a/ui "; done

status=0
while IFS= read -r file; do
  from=$(layer_of "$file")
  case " $known main host plugins " in *" $from "*) ;; *)
    echo "$file: folder app/${from} is no layer; add it to ORVEX_AREAS in app/CMakeLists.txt" >&2
    status=1; continue ;;
  esac
  ok=" $(allowed "$from") "
  while IFS= read -r inc; do
    [[ -z "$inc" ]] && continue
    to=$(layer_of "$inc")
    if [[ "$ok" != *" * "* && "$ok" != *" $to "* ]]; then
      echo "$file includes \"$inc\": $from may not include $to (includes run downward only)" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(app\/[^"]*\)".*/\1/p' "$file")
done < <(git ls-files --cached --others --exclude-standard -- 'app/*.h' 'app/*.cpp' 'host/*.h' 'host/*.cpp' \
           'plugins/*.h' 'plugins/*.cpp')

if [[ $status -eq 0 ]]; then
  echo "check-layers: every include runs downward"
fi
exit $status
