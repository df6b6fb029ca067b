#!/usr/bin/env bash
# build.sh run|test: configures (once) and builds one of the two builds.
#   run:  build/run,  optimised, for using the program
#   test: build/test, warnings as errors, AddressSanitizer and UBSan, tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=$1
case "$kind" in
  run) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF) ;;
  test) options=(-DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DTOZUK_SANITIZE=ON
                 -DCMAKE_COMPILE_WARNING_AS_ERROR=ON) ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
build="$root/build/$kind"
# Configured each time, so that a build made by an older script gets its options.
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" --parallel
