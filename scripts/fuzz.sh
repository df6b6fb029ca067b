#!/usr/bin/env bash
# fuzz.sh [seconds]: runs each fuzz target under libFuzzer (clang) for a while,
# starting from its corpus; new inputs that find faults go into the corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
"$root/scripts/install-deps.sh"
for package in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
    { if [ "$(id -u)" -eq 0 ]; then apt-get install -y -q "$package"; else sudo apt-get install -y -q "$package"; fi; }
done
build="$root/build/fuzz"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOZUK_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target packet_fuzzer profile_fuzzer roundtrip_fuzzer
# Coverage and AddressSanitizer must reach the code under test, not only the
# fuzz harnesses.
for library in kermit/libkermit.a platform/libplatform.a shell/libshell_core.a; do
  symbols=$(nm "$build/$library" 2>/dev/null || true)
  for mark in __sanitizer_cov __asan_report; do
    grep -q "$mark" <<<"$symbols" ||
      { echo "fuzz.sh: $library is built without $mark instrumentation" >&2; exit 1; }
  done
done
for target in ${FUZZ_TARGETS:-packet profile roundtrip}; do
  work=$(mktemp -d)
  "$build/bin/${target}_fuzzer" -max_total_time="$seconds" -artifact_prefix="$root/tests/fuzz/corpus/$target/crash-" \
    "$work" "$root/tests/fuzz/corpus/$target"
  rm -rf "$work"
done
