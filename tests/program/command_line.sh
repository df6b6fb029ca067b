#!/usr/bin/env bash
# The command line as git's and curl's users expect it: help and version on
# every command, an unknown command named, commands that only read writing
# nothing, the desktop's files only when asked for, and bash completion.
set -euo pipefail
# shellcheck source=tests/program/checks.sh
source "$(dirname "$0")/checks.sh"
tozuk=$1
completion=$(cd "$(dirname "$0")/../.." && pwd)/resources/install/tozuk.bash-completion
fresh_home
# What the machine has installed stays out: the desktop's files are this
# copy's alone.
export XDG_DATA_HOME="$home/data" XDG_DATA_DIRS="$home/system/share" XDG_CONFIG_DIRS="$home/system/xdg"

# Reading commands in a fresh home: nothing is made, not even the profile.
for command in "config show" "config destinations" "config destinations list" "history" \
  "history --json" "--help" "help" "help -h" "help send" "send -h" "history -h" "config -h" \
  "config set -h" "config show -h" "config destinations -h" "--version"; do
  # shellcheck disable=SC2086
  expect 0 "$command" "$tozuk" $command
  [ ! -s err.txt ] || failed "$command told: $(cat err.txt)"
done
# Every help fits a terminal of 80 columns.
for command in "--help" "send --help" "config --help" "history --help"; do
  # shellcheck disable=SC2086
  expect 0 "$command" "$tozuk" $command
  wide=$(awk 'length > 80' out.txt)
  [ -z "$wide" ] || failed "$command has lines wider than 80 columns: $wide"
done
made=$(find "$home" -mindepth 1 ! -path "$home/tmp" ! -path "$home/cache" ! -path "$home/run" \
  ! -path "$home/locks" ! -name out.txt ! -name err.txt)
[ -z "$made" ] || failed "reading commands made $made"

# Help and version, however asked.
expect 0 "send -h" "$tozuk" send -h
contains out.txt "usage: tozuk send" "send -h"
expect 0 "help history" "$tozuk" help history
contains out.txt "usage: tozuk history" "help history"
for command in send config history; do
  expect 0 "$command --version" "$tozuk" "$command" --version
  contains out.txt "tozuk " "$command --version"
done

# Unknown commands and words are named, with where help is (exit status 2).
expect 2 "tozuk bogus" "$tozuk" bogus
contains err.txt "tozuk: 'bogus' is not a tozuk command; see tozuk --help" "tozuk bogus"
expect 2 "help bogus" "$tozuk" help bogus
contains err.txt "'bogus' is not a tozuk command" "help bogus"
expect 2 "a missing file" "$tozuk" missing.cps
contains err.txt "missing.cps: no such file or directory" "a missing file"
expect 2 "history bogus" "$tozuk" history bogus
contains err.txt "'bogus' is not a history command" "history bogus"
expect 2 "history show without an ID" "$tozuk" history show
contains err.txt "show takes the number of one order" "history show"

# The desktop's entry, type and icon are written when asked for, for this
# copy; the default it sets is the program's own type alone (PDF and
# presentations are offered in Open With, never made its defaults).
expect 0 "--install-desktop-files" "$tozuk" --install-desktop-files
entry="$XDG_DATA_HOME/applications/tozuk.desktop"
[ -s "$entry" ] || failed "no desktop entry"
contains "$entry" "Exec=$tozuk %f" "the entry's program"
contains "$entry" "MimeType=application/x-zukora-presentation;application/pdf;" "the entry's types"
[ "$(grep -c = "$home/config/mimeapps.list")" = 1 ] || failed "defaults: $(cat "$home/config/mimeapps.list")"
contains "$home/config/mimeapps.list" "application/x-zukora-presentation=tozuk.desktop" "default"

# Completion: commands, options read from --help, config keys and values.
complete_line() {  # complete_line WORDS...: what completing the last word offers
  bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; shift
           COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
           _tozuk; printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$@"
}
if [ -f /usr/share/bash-completion/bash_completion ]; then
  PATH="$(dirname "$tozuk"):$PATH"
  [ "$(complete_line tozuk h | sort)" = "$(printf 'help\nhistory')" ] || failed "tozuk h: $(complete_line tozuk h)"
  complete_line tozuk send --no- | grep -qx -- --no-preflight || failed "send --no-: $(complete_line tozuk send --no-)"
  complete_line tozuk config set pre | grep -qx prefixing || failed "config set pre"
  [ "$(complete_line tozuk config set batch o)" = "$(printf 'on\noff')" ] || failed "batch o"
  complete_line tozuk history --j | grep -qx -- --json || failed "history --j"
  # Each command's own options, --help among them, and none its text only mentions.
  complete_line tozuk send -- | grep -qx -- --help || failed "send --: $(complete_line tozuk send --)"
  complete_line tozuk send -- | grep -qx -- --courier-account || failed "send -- lacks --courier-account"
  ! complete_line tozuk history -- | grep -qx -- --again || failed "history -- offers --again"
  complete_line tozuk history -- | grep -qx -- --yes || failed "history -- lacks --yes"
  complete_line tozuk send --mix op | grep -qx option3= || failed "--mix op: $(complete_line tozuk send --mix op)"
else
  failed "bash-completion is not installed (scripts/install-deps.sh installs it)"
fi
finish "command line"
