#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine in a virtual display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
# The ISO writer built natively, its unit tests and the read-back of its images by
# independent readers. Their result counts after the Windows tests have run too.
cmake -S "$root/tests/isowriter" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/native" -j"$(nproc)"
native=0
ctest --test-dir "$root/build/native" --output-on-failure --timeout 1800 || native=$?
# The stick writer built natively: its unit tests and its images checked by independent tools
# (dosfstools, mtools, sfdisk, sgdisk, wimlib-imagex).
cmake -S "$root/tests/usbwriter" -B "$root/build/native-usb" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/native-usb" -j"$(nproc)"
ctest --test-dir "$root/build/native-usb" --output-on-failure --timeout 1800 || native=$?
# The answer file of every choice, built natively and read by xml.etree and xmllint.
cmake -S "$root/tests/answerfile" -B "$root/build/native-answerfile" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/native-answerfile" -j"$(nproc)"
ctest --test-dir "$root/build/native-answerfile" --output-on-failure || native=$?
# The 7-Zip the release ships, for the tests that unpack with the real thing.
bash "$root/scripts/fetch-7zip.sh" "$root/build/real-7zip"

export WINEPREFIX="$root/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# Create the test prefix once, before the tests start in it.
"$root/scripts/wine-run.sh" cmd.exe /c exit 0 >/dev/null 2>&1 || true

# A CD/DVD drive Q: holding a small Windows installation disc, for the DVD source. Wine
# reads the drive types when its server starts, so the server is restarted afterwards.
disc="$root/build/test-disc"
mkdir -p "$disc/sources" "$disc/boot"
printf 'boot image' > "$disc/sources/boot.wim"
printf 'setup' > "$disc/setup.exe"
printf 'boot sector' > "$disc/boot/etfsboot.com"
ln -sfn "$disc" "$WINEPREFIX/dosdevices/q:"
wine reg add 'HKLM\Software\Wine\Drives' /v 'q:' /d cdrom /f >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

wine_tests=0
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  wineserver -p 2>/dev/null || true
  # Start Wine'"'"'s background processes here, so they do not hold on to ctest'"'"'s output pipes.
  "$1/scripts/wine-run.sh" cmd.exe /c exit 0 >/dev/null 2>&1 || true
  ctest --test-dir "$1/build" --output-on-failure --timeout 300
  rc=$?
  wineserver -k 2>/dev/null || true
  exit $rc
' _ "$root" || wine_tests=$?
[ "$native" -eq 0 ] || { echo "The native tests (ISO writer, stick writer, answer file) failed." >&2; exit "$native"; }
exit "$wine_tests"
