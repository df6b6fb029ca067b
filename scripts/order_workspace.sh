# Sourced by the order benchmarks: the optimised build, and a workspace of
# their own (a home, a profile directory, slides) removed at the end with
# the bureau simulator they start as $bureau.
"$root/scripts/install-deps.sh" >/dev/null
"$root/scripts/build.sh" run >/dev/null
bin="$root/build/run/bin"
work=$(mktemp -d)
bureau=
trap '[ -z "$bureau" ] || kill "$bureau" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work" LC_ALL=C TMPDIR="$work/tmp"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$work/slides" "$work/tmp"

# The Kermit program's side of an order's dialogue with the bureau, as lines
# of a Kermit script: from the modem's connection to the host's Kermit
# server (the login, the account, the order number), and from the server's
# finish to the logout.
kermit_login() {
  cat <<'KSC'
output \13
input 20 Username:
output ZUK\13
input 20 Password:
output DEMO\13
input 20 $
output GTACC\13
input 20 ACCOUNT:
output 1234567\13
input 20 $
output STAT\13
input 20 ACCTOK
output GTORD\13
input 20 $
output STAT\13
input 20 *
output GTKER\13
input 20 >
output SET FILE TYPE BINARY\13
input 20 >
output SERVER\13
KSC
}
kermit_logout() {
  cat <<'KSC'
finish
input 20 >
output EXIT\13
input 20 $
output LOGOUT\13
KSC
}
