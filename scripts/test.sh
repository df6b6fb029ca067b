#!/usr/bin/env bash
# Installs what is missing, builds the test build and runs every test; then
# the desktop's and the programs' tests against the optimised build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The tests run in a home of their own: the user's settings, history and
# cache stay as they were, whatever XDG variables the session sets.
isolated="$root/scripts/isolated.sh"
# The command line and the engine build and pass where Qt is not installed.
"$root/scripts/build.sh" commands tozuk kermit_tests
"$isolated" "$root/build/commands/bin/kermit_tests" --gtest_brief=1
"$isolated" "$root/build/commands/bin/tozuk" --version
"$root/scripts/build.sh" test
(cd "$root/build/test" && "$isolated" ctest --output-on-failure --parallel "$(nproc)" "$@")
# The desktop and the programs once more as users get them: optimised, as
# run.sh and the package build them.
"$root/scripts/build.sh" optimized tozuk zukhost far_kermit latency_relay tozukzip pkzip desktop_files \
  desktop_tests
cd "$root/build/optimized"
"$isolated" ctest --output-on-failure --parallel "$(nproc)" -R '^(DesktopTest|OrderElsewhereTest|desktop_|tozuk_|zukhost_)' "$@"
