#!/usr/bin/env bash
# The layers as the build keeps them: each folder includes only itself and
# the folders below it, however the include is written (quotes or angle
# brackets, "# include", a path up with ".."); Qt is seen only in
# platform/qt (and the desktop program above it); every folder of the source
# has its place, a new one too; and the Kermit engine's tests run without Qt
# and OpenSSL.
# usage: build_layers.sh SOURCE_ROOT KERMIT_TESTS
set -euo pipefail
root=${1:?usage: build_layers.sh SOURCE_ROOT KERMIT_TESTS}
kermit_tests=${2:?usage: build_layers.sh SOURCE_ROOT KERMIT_TESTS}
if [ ! -d "$root/platform" ]; then
  echo "no source tree at $root"
  exit 1
fi
failures=0
fail() {
  echo "$*"
  failures=$((failures + 1))
}

# What each folder may include, besides itself.
declare -A allowed=(
  [platform]=""
  [orderdata]=""
  [resources]="platform"
  [kermit]="platform"
  [tozukzip]="platform"
  [base]="platform resources"
  [frontend]="base platform"
  [printing]="base platform"
  [line]="base orderdata kermit platform resources"
  [comms]="base orderdata line platform resources"
  [filelist]="base orderdata comms platform resources"
  [order]="base orderdata filelist platform resources"
  [preview]="base orderdata platform resources"
  [convert]="base orderdata platform preview"
  [history]="base orderdata filelist order platform resources"
  [session]="base frontend orderdata comms kermit line order platform resources"
  [dispatch]="base frontend orderdata comms convert history order platform preview resources session"
  [shell/app]="base frontend orderdata comms convert dispatch filelist history kermit line order platform preview printing resources session tozukzip"
)
# What stands outside the layers.
outside=" tests tools docs scripts build "

# The folder a path of the tree belongs to: its first part, shell's two.
folder_of() {
  local path=$1
  if [[ $path == shell/* ]]; then
    local rest=${path#shell/}
    echo "shell/${rest%%/*}"
  else
    echo "${path%%/*}"
  fi
}

while IFS= read -r -d '' file; do
  relative=${file#"$root"/}
  folder=$(folder_of "$relative")
  [[ $outside == *" ${relative%%/*} "* || ${relative%%/*} == build* ]] && continue
  if [[ -z ${allowed[$folder]+known} ]]; then
    fail "$relative lies in $folder, which has no place among the layers"
    continue
  fi
  while IFS= read -r line; do
    number=${line%%:*}
    included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1/' <<<"${line#*:}")
    where="$relative:$number: ${line#*:}"
    # Qt, and the desktop's own platform, only where the desktop is.
    if [[ $included =~ ^Q[A-Za-z]*(/|$) || $included == platform/qt/* ]] &&
      [[ $relative != platform/qt/* && $folder != shell/app ]]; then
      fail "$folder reaches the desktop's toolkit: $where"
      continue
    fi
    if [[ $included == ../* || $included == */../* || $included == ./* ]]; then
      fail "$folder includes by a relative path: $where"
      continue
    fi
    [[ $included == */* ]] || continue  # the system's, or a neighbour in the folder
    target=$(folder_of "$included")
    [[ -e "$root/$included" ]] || continue  # a system header with a folder (sys/, QtCore/)
    [[ $target == "$folder" ]] && continue
    case " ${allowed[$folder]} " in *" $target "*) continue ;; esac
    fail "$folder reaches up to $target: $where"
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
done < <(find "$root" -path "$root/.git" -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0)

# The line's headers speak plain types: nothing of the session's messages.
if grep -nE '#[[:space:]]*include[[:space:]]*[<"](base|shell)/' "$root"/line/*.h; then
  fail "a header of line/ includes the program's base or shell"
fi

# The command line runs without the desktop: nothing tozuk send and its
# front end include, however deep, is the desktop's context or a window.
declare -A seen=()
reach() {
  local file=$1 included
  [[ -n ${seen[$file]+known} || ! -f "$root/$file" ]] && return
  seen[$file]=1
  while IFS= read -r included; do
    reach "$included"
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*\/[^>"]*)[>"].*/\1/p' "$root/$file")
}
for file in shell/app/send_command.cpp shell/app/console_front.cpp; do reach "$file"; done
for file in "${!seen[@]}"; do
  case $file in
    shell/app/app_context.h | shell/app/main_window.h | shell/app/desktop_front.h | \
      shell/app/status_window.h | platform/window.h | platform/windowing.h | platform/headless/*)
      fail "tozuk send includes the desktop's $file" ;;
  esac
done

# The engine's tests load no desktop and no TLS library.
if ldd "$kermit_tests" | grep -E 'libQt|libssl|libcrypto|libicu'; then
  fail "kermit_tests loads the libraries above"
fi
exit $((failures > 0))
