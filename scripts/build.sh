#!/usr/bin/env bash
# build.sh run|test: configures (once) and builds one of the two builds.
#   run:  build/run,  optimised, for using the program
#   test: build/test, warnings as errors, AddressSanitizer and UBSan, tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=$1
case "$kind" in
  run) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  test) options=(-DCMAKE_BUILD_TYPE=Debug -DTOZUK_TEST_BUILD=ON) ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
build="$root/build/$kind"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
fi
cmake --build "$build" --parallel
