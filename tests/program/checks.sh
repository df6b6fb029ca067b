# The checks of the program tests, sourced: each failure is told and
# counted, and finish ends the test with the count.
failures=0

# expect STATUS WHAT COMMAND...: runs it, keeps its output in out.txt and err.txt
expect() {
  local status=$1 what=$2
  shift 2
  local got=0
  "$@" >out.txt 2>err.txt </dev/null || got=$?
  if [ "$got" != "$status" ]; then
    echo "FAIL: $what: exit status $got, expected $status"
    sed 's/^/  stderr: /' err.txt
    failures=$((failures + 1))
  fi
}
contains() {  # FILE TEXT WHAT
  if ! grep -qF -- "$2" "$1"; then
    echo "FAIL: $3: $1 lacks \"$2\""
    sed 's/^/  : /' "$1"
    failures=$((failures + 1))
  fi
}
same() {  # A B WHAT
  if ! cmp -s "$1" "$2"; then
    echo "FAIL: $3: $1 and $2 differ"
    failures=$((failures + 1))
  fi
}

finish() {  # WHAT
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1 ok"
}
