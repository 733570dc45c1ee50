#!/usr/bin/env bash
# Starts the program in a virtual display, clicks through it as a user does, and saves
# screenshots into docs/screenshots: the main window, the ISO page, the Tools menu, the log
# after unpacking an image with the shipped 7-Zip, the CPU-Check page after the Windows 11
# check, and the CPU-Info window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

out="$root/docs/screenshots"
app="$root/build/screenshots/zhfWinMediforge"
export WINEPREFIX="$root/build/screenshots/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
rm -rf "$app" && mkdir -p "$app/Tools" "$out"
cp "$root/build/zhfWinMediforge.exe" "$root/build/Hilfe.html" "$app/"
bash "$root/scripts/fetch-7zip.sh" "$app/Tools" >/dev/null
cp "$root/build/tests/iso/umlaut.iso" "$app/Windows10.iso"
winpath() { echo "Z:${1//\//\\}"; }
# The image as the source, as a user would have chosen it before.
cat > "$app/Tools/zhfWinMediforge_settings.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Configuration><Form1><RadioButton_Checked>2</RadioButton_Checked><edtISOFolder_Text>$(winpath "$app/Windows10.iso")</edtISOFolder_Text></Form1></Configuration>
XML

xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  set -euo pipefail
  app="$1" out="$2"
  [ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
  wine "$app/zhfWinMediforge.exe" >/dev/null 2>&1 &
  for i in $(seq 1 60); do
    sleep 1
    window=$(xdotool search --name "ZEITHOF Windows-Mediforge 4.0" 2>/dev/null | head -1) && [ -n "$window" ] && break
  done
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$window")"
  click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 1.5; }
  shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"; }
  # Points in the window at 96 DPI: the menu buttons lie at x 70, 40 pixels apart.
  shot hauptfenster
  click 70 131; shot iso-seite
  click 70 331; shot tools-menue
  click 70 91; click 261 322; sleep 6; click 70 371; shot log-nach-entpacken
  click 70 331; click 175 208; click 493 287; sleep 2; shot windows11-pruefung
  click 493 207; sleep 2
  info=$(xdotool search --name "^CPU-Info$" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$info")"
  shot cpu-info
  wine taskkill /im zhfWinMediforge.exe >/dev/null 2>&1 || true
  sleep 2
  wineserver -k 2>/dev/null || true
' _ "$app" "$out"
ls -l "$out"
