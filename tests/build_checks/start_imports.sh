#!/usr/bin/env bash
# The program must reach its window without mapping the libraries it loads on first use
# (file dialogs, the shell, COM): they are delay-loaded. A function of theirs that is not
# listed for delay loading lands in the import table, and this check names it.
set -euo pipefail
objdump="$1" program="$2"
imports="$("$objdump" -p "$program" | awk '/DLL Name:/ { print tolower($3) }')"
echo "imported at start:" $imports
status=0
for late in comdlg32.dll shell32.dll ole32.dll; do
  if grep -qx "$late" <<<"$imports"; then
    echo "$late is imported at start; list the function in cmake/delay-load/${late%.dll}.def:"
    "$objdump" -p "$program" | awk -v dll="$late" 'tolower($0) ~ "dll name: " dll { on = 1; next } /DLL Name:/ { on = 0 } on && NF >= 3 && $3 !~ /^(Member-Name|0+)$/ { print "  " $3 }'
    status=1
  fi
done
exit $status
