#!/usr/bin/env bash
# The layering test fails on each include that climbs, however it is
# written, planted in a copy of the source tree; the copy as it is passes.
# usage: build_layers_planted.sh SOURCE_ROOT
set -euo pipefail
source "$(dirname "$0")/checks.sh"
root=$1
check=$root/tests/program/build_layers.sh
fresh_home
tree=$home/tree
mkdir "$tree"
for folder in "$root"/*/; do
  name=$(basename "$folder")
  case " tests tools docs scripts " in *" $name "*) continue ;; esac
  [[ $name == build* ]] && continue
  cp -r "$folder" "$tree/$name"
done
engine=$tree/kermit/engine.cpp
cp "$engine" engine.kept

"$check" "$tree" /bin/true >out.txt 2>&1 || failed "the copy as it is: $(cat out.txt)"
for planted in '#include <dispatch/pipeline.h>' '# include "dispatch/pipeline.h"' \
  '#include "../dispatch/pipeline.h"' '#include "platform/qt/qt_window.h"' \
  '#include <QtCore/QString>' '#include <QString>'; do
  { echo "$planted"; cat engine.kept; } >"$engine"
  if "$check" "$tree" /bin/true >out.txt 2>&1; then failed "passed with $planted in kermit/"; fi
  contains out.txt "engine.cpp:1:" "the planted line named: $planted"
done
cp engine.kept "$engine"
mkdir "$tree/newpart"
echo '#include "shell/app/main_window.h"' >"$tree/newpart/part.cpp"
if "$check" "$tree" /bin/true >out.txt 2>&1; then failed "passed with a folder of no layer"; fi
contains out.txt "newpart/part.cpp lies in newpart" "the new folder named"
rm -r "$tree/newpart"
# The command line reaching the desktop through a header of its own folder.
command=$tree/shell/app/send_command.cpp
cp "$command" command.kept
{ echo '#include "shell/app/startup.h"'; cat command.kept; } >"$command"
if "$check" "$tree" /bin/true >out.txt 2>&1; then failed "passed with tozuk send on the desktop"; fi
contains out.txt "tozuk send includes the desktop's shell/app/app_context.h" "the desktop named"
cp command.kept "$command"
if "$check" "$home/nowhere" /bin/true >out.txt 2>&1; then failed "passed without a source tree"; fi
finish "the layering test's test"
