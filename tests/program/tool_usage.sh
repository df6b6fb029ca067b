#!/usr/bin/env bash
# Every tool answers --help with its usage and exit 0, and refuses a bad
# argument with its usage and exit 2, doing nothing else.
# usage: tool_usage.sh TOOL...
set -uo pipefail
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
for tool in "$@"; do
  name=$(basename "$tool")
  timeout 20 "$tool" --help >out.txt 2>err.txt
  status=$?
  if [ $status != 0 ] || ! grep -q "usage" out.txt; then
    echo "FAIL: $name --help: exit $status: $(cat out.txt err.txt)"
    failures=$((failures + 1))
  fi
  timeout 20 "$tool" --no-such-option >out.txt 2>err.txt
  status=$?
  if [ $status != 2 ] || ! grep -q "usage" err.txt; then
    echo "FAIL: $name --no-such-option: exit $status: $(cat out.txt err.txt)"
    failures=$((failures + 1))
  fi
  if [ -n "$(ls -A | grep -v -x -e out.txt -e err.txt)" ]; then
    echo "FAIL: $name wrote $(ls -A)"
    failures=$((failures + 1))
  fi
done
[ $failures = 0 ] && echo "tool usage: all passed"
exit $((failures > 0))
