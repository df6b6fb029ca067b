#!/usr/bin/env bash
# Installs what is missing, builds ToZUK and starts it; arguments go to tozuk.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" run >/dev/null
exec "$root/build/run/shell/tozuk" "$@"
