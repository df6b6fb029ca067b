#!/usr/bin/env bash
# Installs what is missing, builds the test build and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The command line and the engine build and pass where Qt is not installed.
"$root/scripts/build.sh" commands tozuk kermit_tests
"$root/build/commands/bin/kermit_tests" --gtest_brief=1
"$root/build/commands/bin/tozuk" --version
"$root/scripts/build.sh" test
cd "$root/build/test"
ctest --output-on-failure --parallel "$(nproc)" "$@"
