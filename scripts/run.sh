#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program under Wine. Without a display
# it runs in a virtual one, saves a screenshot of the window and ends the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" zhfWinMediforge mkisofs usbwriter  # what the run needs, not the tests

app="$root/build/app"
mkdir -p "$app/Tools"
cp "$root/build/zhfWinMediforge.exe" "$root/build/Hilfe.html" "$app/"
cp "$root/build/src/isowriter/mkisofs.exe" "$app/Tools/"  # the program's own ISO writer
cp "$root/build/src/usbwriter/usbwriter.exe" "$app/Tools/"  # and its own stick writer
cp -n "$root/dist/Tools/ei.cfg" "$app/Tools/"  # the ei.cfg template, unless the user has edited one
# 7-Zip in Tools, as in the release, so an image can be unpacked right away.
bash "$root/scripts/fetch-7zip.sh" "$app/Tools" >/dev/null

if [ -n "${DISPLAY:-}" ]; then
  exec "$root/scripts/wine-run.sh" "$app/zhfWinMediforge.exe"
fi

shot="$root/build/screenshot.png"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$1/scripts/wine-run.sh" "$2/zhfWinMediforge.exe" &
  program=$!
  for i in $(seq 1 60); do
    sleep 1
    xdotool search --name "ZEITHOF Windows-Mediforge 4.0" >/dev/null 2>&1 && break
  done
  sleep 3
  import -window root "$3"
  # Ask the program to close, as the close box does; it then saves its settings.
  "$1/scripts/wine-run.sh" taskkill /im zhfWinMediforge.exe >/dev/null 2>&1 || true
  for i in $(seq 1 20); do kill -0 "$program" 2>/dev/null || break; sleep 1; done
  WINEPREFIX="$1/build/wineprefix" wineserver -k 2>/dev/null || true
' _ "$root" "$app" "$shot" || true
echo "No display: the program ran in a virtual display. Screenshot: $shot"
