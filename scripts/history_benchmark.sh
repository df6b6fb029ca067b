#!/usr/bin/env bash
# The order history at scale: a history of ORDERS orders (each of two
# files), listed by tozuk history and by sqlite3 itself (the same columns,
# newest first), and opened as a Send opens it; medians of 3.
#   history_benchmark.sh [ORDERS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
orders=${1:-100000}
bin=$root/build/run/bin
[ -x "$bin/tozuk" ] || "$root/scripts/build.sh" run tozuk >/dev/null
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" HOME="$work" LC_ALL=C
mkdir -p "$work/config/tozuk" "$work/data/tozuk" "$work/out" "$work/slides"
"$root/scripts/modem_profile.sh" "$work/config/tozuk" /dev/null 19200 none
printf '%%!PS\n' >"$work/slides/a.cps"
printf '%%!PS\n' >"$work/slides/b.cps"
# One real order makes the schema; SQL copies it to the count.
"$bin/tozuk" send --no-preflight --via diskette --to "$work/out" "$work/slides/a.cps" \
  "$work/slides/b.cps" >/dev/null 2>&1 || true
db=$work/data/tozuk/history.sqlite
sqlite3 "$db" "
  WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < $orders - 1)
  INSERT INTO orders (started, way, outcome, destination, summary)
    SELECT strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-' || (k % 300) || ' days'), way, outcome,
           destination, summary FROM orders, n WHERE orders.id = 1;
  INSERT INTO files (order_id, position, name, path, size, sha256, mix, arrived)
    SELECT o.id, f.position, f.name, f.path, f.size, f.sha256, f.mix, f.arrived
    FROM orders o, files f WHERE f.order_id = 1 AND o.id > 1;" 2>/dev/null ||
  { echo "the history's schema differs from what this script copies"; exit 1; }
median() { sort -n | sed -n 2p; }
timed() {  # timed COMMAND...: seconds of the median of 3 runs
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc
  done | median
}
echo "order history of $(sqlite3 "$db" 'SELECT count(*) FROM orders') orders (medians of 3)"
ours=$(timed "$bin/tozuk" history)
theirs=$(timed sqlite3 "$db" "SELECT o.id, o.started, o.way, o.order_number,
  (SELECT count(*) FROM files f WHERE f.order_id = o.id), o.outcome FROM orders o
  ORDER BY o.started DESC, o.id DESC")
printf '  tozuk history:               %6.3f s\n' "$ours"
printf '  sqlite3, the same listing:   %6.3f s  (ours %.1fx)\n' "$theirs" \
  "$(echo "$ours / $theirs" | bc -l)"
