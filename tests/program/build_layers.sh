#!/usr/bin/env bash
# The layers as the build keeps them: each folder includes only the folders
# below it, and the Kermit engine's tests run without Qt and OpenSSL.
# usage: build_layers.sh SOURCE_ROOT KERMIT_TESTS
set -euo pipefail
root=$1
kermit_tests=$2
failures=0

# What each folder may include, besides itself.
declare -A allowed=(
  [platform]=""
  [resources]="platform"
  [kermit]="platform"
  [tozukzip]="platform"
  [shell/core]="platform resources"
  [line]="kermit platform resources shell/core"
  [comms]="line platform resources shell/core"
  [filelist]="comms platform resources shell/core"
  [order]="filelist platform resources shell/core"
  [preview]="platform resources shell/core"
  [convert]="platform preview shell/core"
  [history]="filelist order platform resources shell/core"
  [session]="comms kermit line order platform resources shell/core"
  [dispatch]="comms convert filelist history order platform preview resources session shell/core"
)
for folder in "${!allowed[@]}"; do
  while IFS= read -r hit; do
    path=${hit#*#include \"}
    path=${path%%\"*}
    included=${path%%/*}
    if [[ $included == shell ]]; then
      rest=${path#shell/}
      included=shell/${rest%%/*}
    fi
    [[ $included == "$folder" ]] && continue
    case " ${allowed[$folder]} " in *" $included "*) continue ;; esac
    echo "$folder reaches up to $included: $hit"
    failures=$((failures + 1))
  done < <(grep -rnE '^#include "[a-z_]+/' "$root/$folder" --include='*.cpp' --include='*.h' || true)
done

# The line's headers speak plain types: nothing of the session's messages.
if grep -n '#include "shell/' "$root"/line/*.h; then
  echo "a header of line/ includes the shell"
  failures=$((failures + 1))
fi

# The engine's tests load no desktop and no TLS library.
if ldd "$kermit_tests" | grep -E 'libQt|libssl|libcrypto|libicu'; then
  echo "kermit_tests loads the libraries above"
  failures=$((failures + 1))
fi
exit $((failures > 0))
