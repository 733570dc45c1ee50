#!/usr/bin/env bash
# Starts the program in a virtual display, clicks through it as a user does, and saves
# screenshots into docs/screenshots: the main window, the ISO page, the Tools menu, the log
# while and after unpacking an image with the shipped 7-Zip, the log after building the image
# with the shipped ISO writer, the CPU-Check page after the Windows 11 check, the CPU-Info
# window, the menu's focus mark moved with the keyboard, the page "Installationsmedium
# anpassen" after reading the editions and writing the answer file, the focus mark on a
# Downloads link and on the Setup-Medium page's last button, and the page "Installations-Stick
# schreiben" with the log while the shipped stick writer writes an image file of the unpacked
# files. The program runs from C:\zhfWinMediforge, where a user would unpack the release.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

out="$root/docs/screenshots"
export WINEPREFIX="$root/build/screenshots/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1 || true; wineserver -w || true; }
# The program folder where a user would unpack the release: C:\zhfWinMediforge.
app="$WINEPREFIX/drive_c/zhfWinMediforge"
rm -rf "$app" && mkdir -p "$app/Tools" "$out"
cp "$root/build/zhfWinMediforge.exe" "$root/build/Hilfe.html" "$app/"
cp "$root/build/src/isowriter/mkisofs.exe" "$root/build/src/usbwriter/usbwriter.exe" "$root/dist/Tools/ei.cfg" \
  "$app/Tools/"
bash "$root/scripts/fetch-7zip.sh" "$app/Tools" >/dev/null
# An installation image with boot programs and a large install.wim, so the unpack takes a
# moment and the image can be built again.
tree="$root/build/screenshots/tree"
rm -rf "$tree" && mkdir -p "$tree/boot" "$tree/efi/microsoft/boot" "$tree/sources/de-de"
head -c 4096 /dev/urandom > "$tree/boot/etfsboot.com"
{ head -c 510 /dev/zero; printf '\x55\xAA'; head -c 1474048 /dev/zero; } > "$tree/efi/microsoft/boot/efisys.bin"
head -c 30000000 /dev/urandom > "$tree/sources/boot.wim"
# install.wim made by wimlib-imagex: two editions with their descriptions, stored without
# compression, so it keeps its size.
mkdir -p "$tree/wim-inhalt"
head -c 300000000 /dev/urandom > "$tree/wim-inhalt/daten.bin"
wimlib-imagex capture "$tree/wim-inhalt" "$tree/sources/install.wim" "Windows 11 Pro" --compress=none \
  --image-property WINDOWS/EDITIONID=Professional --image-property WINDOWS/ARCH=9 \
  --image-property WINDOWS/LANGUAGES/LANGUAGE=de-DE --image-property WINDOWS/LANGUAGES/DEFAULT=de-DE \
  --image-property WINDOWS/VERSION/MAJOR=10 --image-property WINDOWS/VERSION/MINOR=0 \
  --image-property WINDOWS/VERSION/BUILD=26100 --image-property WINDOWS/VERSION/SPBUILD=4349 >/dev/null
wimlib-imagex append "$tree/wim-inhalt" "$tree/sources/install.wim" "Windows 11 Home" \
  --image-property WINDOWS/EDITIONID=Core --image-property WINDOWS/ARCH=9 \
  --image-property WINDOWS/LANGUAGES/LANGUAGE=de-DE --image-property WINDOWS/LANGUAGES/DEFAULT=de-DE \
  --image-property WINDOWS/VERSION/MAJOR=10 --image-property WINDOWS/VERSION/MINOR=0 \
  --image-property WINDOWS/VERSION/BUILD=26100 --image-property WINDOWS/VERSION/SPBUILD=4349 >/dev/null
rm -rf "$tree/wim-inhalt"
# Many packages after it, so that the unpack fills its folder step by step.
mkdir -p "$tree/sources/pakete"
head -c 15000000 /dev/urandom > "$tree/sources/pakete/paket-00.cab"
for n in $(seq -w 1 159); do cp "$tree/sources/pakete/paket-00.cab" "$tree/sources/pakete/paket-$n.cab"; done
printf 'Setup' > "$tree/setup.exe"
printf 'Grüße' > "$tree/sources/de-de/Übersicht.txt"
xorriso -as mkisofs -quiet -J -joliet-long -r -V WIN11 -o "$app/Windows11.iso" "$tree" 2>/dev/null
# The image as the source, as a user would have chosen it before.
cat > "$app/Tools/zhfWinMediforge_settings.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Configuration><Form1><RadioButton_Checked>2</RadioButton_Checked><edtISOFolder_Text>C:\zhfWinMediforge\Windows11.iso</edtISOFolder_Text><RadioGroup1_ItemIndex>2</RadioGroup1_ItemIndex></Form1></Configuration>
XML

xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  set -euo pipefail
  app="$1" out="$2"
  cd "$app" && wine "C:\\zhfWinMediforge\\zhfWinMediforge.exe" >/dev/null 2>&1 &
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
  # The menu has the focus now: Down moves the focus mark to the next item without opening it.
  xdotool key Down; sleep 1; shot tastatur-menue
  click 70 331; shot tools-menue
  # Unpacking: the log page while 7-Zip works, then when it has finished.
  # A picture while the bar fills, at least seven seconds in: from five seconds of the run on the
  # remaining time stands beside the percentage.
  click 70 91; xdotool mousemove $((X + 261)) $((Y + 322)) click 1
  empty() { case "$1" in srgb\(255,255,255\)|white|"srgb(240,240,240)") return 0 ;; *) return 1 ;; esac; }
  clicked=$SECONDS
  for i in $(seq 1 150); do
    sleep 0.2
    shot log-beim-entpacken
    start=$(convert "$out/log-beim-entpacken.png" -format "%[pixel:p{170,108}]" info:)
    end=$(convert "$out/log-beim-entpacken.png" -format "%[pixel:p{680,108}]" info:)
    if ! empty "$start" && empty "$end" && [ $((SECONDS - clicked)) -ge 7 ]; then break; fi
  done
  sleep 25; click 70 371; shot log-nach-entpacken
  # The image built again with the shipped ISO writer; the end step shows the ISO page.
  click 70 131; click 278 303; sleep 30; click 70 371; shot log-nach-iso
  click 70 331; click 175 208; click 493 267; sleep 2; shot windows11-pruefung
  click 493 207; sleep 2
  info=$(xdotool search --name "^CPU-Info$" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$info")"
  shot cpu-info
  # "Installationsmedium anpassen": back to the Tools menu, its last link, the editions of
  # the unpacked install.wim, four boxes ticked, a name typed and the answer file written.
  click 72 266  # "Schließen"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  click 179 99; click 175 328; click 314 110
  click 264 303; click 264 327; click 264 353; click 264 401
  click 619 327; xdotool key End shift+Home; xdotool type --delay 80 "Anna Berg"; sleep 1
  click 324 436; shot installationsmedium
  # Focus marks by keyboard: from the menu, Tab reaches "Hilfe", the tabs and then the first
  # link of the Downloads page; on "Setup-Medium" the button "Installationsmedium anpassen…".
  click 70 251; xdotool key Tab Tab Tab; sleep 1; shot tastatur-downloads
  click 70 291; xdotool key Tab Tab Tab Tab; sleep 1; shot tastatur-setup-medium
  # "Installations-Stick schreiben": the last Tools link. Wine shows no USB disks, so the page
  # writes an image file of the unpacked files; the log while the writer works.
  click 70 331; click 200 352; sleep 2; shot stick-seite
  click 229 187; click 329 335; sleep 8; click 70 371; shot log-beim-stick-schreiben
  # Ended with the program: the writer finds its output pipe closed, stops and removes the image.
  wine taskkill /im zhfWinMediforge.exe >/dev/null 2>&1 || true
  sleep 2
  wineserver -k 2>/dev/null || true
' _ "$app" "$out"
ls -l "$out"
