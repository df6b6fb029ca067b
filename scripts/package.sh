#!/usr/bin/env bash
# Builds the Debian package: build/package/tozuk_VERSION_ARCH.deb, which
# `sudo apt install ./build/package/tozuk_*.deb` installs with what it needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/package"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" --parallel
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/tozuk_*.deb
