#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine in a virtual display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

export WINEPREFIX="$root/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# Create the test prefix once, before the tests start in it.
"$root/scripts/wine-run.sh" cmd.exe /c exit 0 >/dev/null 2>&1 || true

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  wineserver -p 2>/dev/null || true
  ctest --test-dir "$1/build" --output-on-failure --timeout 300
  rc=$?
  wineserver -k 2>/dev/null || true
  exit $rc
' _ "$root"
