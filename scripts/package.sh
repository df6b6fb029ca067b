#!/usr/bin/env bash
# Builds the Debian packages build/package/tozuk_VERSION_ARCH.deb and
# tozuk-simulator_VERSION_ARCH.deb, with Debian's hardening flags;
# `sudo apt install ./build/package/tozuk_*.deb` installs ToZUK with what it needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/package"
# Fortify (from the preprocessor flags, which CMake does not read), stack
# protection, PIE, relro and bind-now.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" --parallel
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/*.deb
