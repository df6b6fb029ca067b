#!/usr/bin/env bash
# build.sh run|test|commands|optimized [TARGET...]: configures and builds one of the builds.
#   run:      build/run,  optimised, for using the program
#   test:     build/test, warnings as errors, AddressSanitizer and UBSan, tests
#   commands: build/commands, without the desktop and with Qt out of sight:
#             the command line and the Kermit engine's tests build without Qt
#   optimized: build/optimized, optimised as build/run and the package are,
#             with the tests: the desktop and the programs tested as users get them
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=$1
case "$kind" in
  run) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF) ;;
  test) options=(-DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DTOZUK_SANITIZE=ON
                 -DCMAKE_COMPILE_WARNING_AS_ERROR=ON) ;;
  commands) options=(-DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DTOZUK_DESKTOP=OFF
                     -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON) ;;
  optimized) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
                      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON) ;;
  *) echo "usage: $0 run|test|commands|optimized [TARGET...]" >&2; exit 2 ;;
esac
shift
targets=()
for target in "$@"; do targets+=(--target "$target"); done
build="$root/build/$kind"
# Configured each time, so that a build made by an older script gets its options.
cmake -S "$root" -B "$build" -G Ninja --no-warn-unused-cli "${options[@]}" >/dev/null
cmake --build "$build" --parallel "${targets[@]}"
