#!/usr/bin/env bash
# Builds and runs the benchmarks under Wine in a virtual display; prints their figures.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
winepath_of() { echo "Z:${1//\//\\}"; }
xvfb-run -a -s "-screen 0 1280x1024x24" "$root/scripts/wine-run.sh" "$root/build/runner_benchmark.exe" "$@"
# d) runs in a process of its own, so its peak memory is its own.
xvfb-run -a -s "-screen 0 1280x1024x24" "$root/scripts/wine-run.sh" "$root/build/runner_benchmark.exe" --no-line-feeds
# P3: start-up of the program, in a program folder of its own, against a bare window.
app="$root/build/bench-app"
rm -rf "$app" && mkdir -p "$app/Tools"
cp "$root/build/zhfWinMediforge.exe" "$root/build/Hilfe.html" "$app/"
cp "$root/build/bare_window.exe" "$app/Tools/"
xvfb-run -a -s "-screen 0 1280x1024x24" "$root/scripts/wine-run.sh" "$root/build/startup_benchmark.exe" \
  "$(winepath_of "$app/zhfWinMediforge.exe")" "$(winepath_of "$app/Tools/bare_window.exe")" 7
# ISO) The program's own ISO writer, built natively, against cat and genisoimage on a tree of
# about 1 GB; the Windows build under Wine for information.
cmake -S "$root/tests/isowriter" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/native" -j"$(nproc)" >/dev/null
/usr/bin/python3 "$root/bench/iso_writer_bench.py" "$root/build/native/isowriter/mkisofs" "$root/build/bench-iso" \
  "$root/build/src/isowriter/mkisofs.exe" "$root/scripts/wine-run.sh"
# USB) The program's own stick writer, built natively, against a plain copy of the same bytes
# into one file, on a tree with a 4.5 GiB install.wim that it splits.
cmake -S "$root/tests/usbwriter" -B "$root/build/native-usb" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/native-usb" -j"$(nproc)" >/dev/null
/usr/bin/python3 "$root/bench/usb_writer_bench.py" "$root/build/native-usb/usbwriter/usbwriter" "$root/build/bench-usb"
