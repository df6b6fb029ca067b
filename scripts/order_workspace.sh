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
