#!/usr/bin/env bash
# Fails when an include in app/, host/ or plugins/ runs upward through the layers that
# docs/layers.md draws. Each layer may include itself and the layers below it:
#   platform < base < net, store < kit (base only) < session < areas < areas' ui < shell < main.cpp
# The areas and what each uses come from their orvex_area(<name> DEPS ...) lines in
# app/CMakeLists.txt, each after the areas it names: an area's logic may include the logic of the
# areas it uses (and of those they use), its screens their screens too; no other area's.
set -euo pipefail
cd "$(dirname "$0")/.."

areas=()
declare -A deps_of=()
while read -r name rest; do
  areas+=("$name")
  deps_of[$name]=""
  for dep in ${rest#DEPS}; do
    if [[ -z "${deps_of[$dep]+set}" ]]; then
      echo "check-layers: area $name uses $dep, which is no area declared before it" >&2
      exit 2
    fi
    # The areas an area uses include those its dependencies use.
    deps_of[$name]+=" $dep ${deps_of[$dep]}"
  done
done < <(sed -n 's/^orvex_area(\([a-z0-9_]*\)\(.*\))$/\1 \2/p' app/CMakeLists.txt)
if [[ ${#areas[@]} -eq 0 ]]; then
  echo "check-layers: no orvex_area(...) line in app/CMakeLists.txt" >&2
  exit 2
fi

# The layers a folder may include, as folder names under app/ ("<area>/ui" for screens).
allowed() {
  local layer=$1 dep
  case $layer in
    platform) echo platform ;;
    base) echo platform base ;;
    net) echo platform base net ;;
    store) echo platform base store ;;
    kit) echo platform base kit ;;
    session) echo platform base net store session ;;
    shell | main) echo '*' ;;
    host | plugins) echo platform ;;
    */ui)
      local area=${layer%/ui}
      echo platform base net store kit session "$area" "$layer"
      for dep in ${deps_of[$area]}; do echo "$dep" "$dep/ui"; done ;;
    *)
      echo platform base net store session "$layer"
      for dep in ${deps_of[$layer]}; do echo "$dep"; done ;;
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
    echo "$file: folder app/${from} is no layer; declare it with orvex_area(...) in app/CMakeLists.txt" >&2
    status=1; continue ;;
  esac
  ok=" $(allowed "$from" | tr '\n' ' ') "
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
