#!/usr/bin/env bash
# Builds the pure logic natively with clang, AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer, and runs every harness, side by side, for the given seconds (default 30). A
# finding fails the run and leaves its input in build/fuzz/findings.
#   bash scripts/fuzz.sh [seconds-per-harness]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"

bash "$root/scripts/install-deps.sh" --fuzz

out="$root/build/fuzz"
mkdir -p "$out/findings"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/src" -I"$root/tests/fuzz")
logic=("$root/src/platform/utf8.cpp")

declare -A sources=(
  [settings]="src/platform/settings_document.cpp src/platform/xml_reader.cpp src/platform/xml_encoding.cpp"
  [console_lines]="src/platform/console_lines.cpp src/exec/log_progress.cpp"
  [utf8]=""
  [command_line]="src/platform/command_line.cpp src/media/media_commands.cpp src/imaging/imaging_commands.cpp src/host/app_paths.cpp"
  [vhd_name]="src/platform/command_line.cpp src/imaging/imaging_commands.cpp src/host/app_paths.cpp"
  [boot_catalog]="src/media/boot_catalog.cpp"
  [isowriter_options]="src/isowriter/options.cpp src/isowriter/names.cpp src/writer_common/text.cpp src/media/media_commands.cpp src/platform/command_line.cpp src/host/app_paths.cpp"
  [isowriter_names]="src/isowriter/names.cpp src/isowriter/iso9660.cpp src/writer_common/text.cpp"
  [usbwriter_names]="src/usbwriter/fat_names.cpp src/writer_common/text.cpp src/writer_common/windows_names.cpp"
  [wim_description]="src/media/wim_description.cpp src/usbwriter/wim/wim_format.cpp src/platform/settings_document.cpp src/platform/xml_reader.cpp src/platform/xml_encoding.cpp src/sysinfo/windows11_check.cpp"
  [wim_split]="src/usbwriter/wim/wim_format.cpp src/usbwriter/wim/wim_source.cpp src/usbwriter/wim/wim_split_plan.cpp src/usbwriter/wim/wim_part_writer.cpp src/usbwriter/wim/wim_split_verify.cpp"
  [usb_disks]="src/media/usb_disks.cpp src/media/usb_stick_commands.cpp src/platform/command_line.cpp"
)
harnesses=(settings console_lines utf8 command_line vhd_name boot_catalog isowriter_options isowriter_names usbwriter_names
           wim_description wim_split usb_disks)

for h in "${harnesses[@]}"; do
  extra=()
  for s in ${sources[$h]}; do extra+=("$root/$s"); done
  clang++ "${flags[@]}" -o "$out/${h}_fuzz" "$root/tests/fuzz/${h}_fuzz.cpp" "${logic[@]}" "${extra[@]}"
done

# The harnesses run side by side; each gets the given seconds.
run_one() {
  local h="$1" corpus="$out/corpus/$1"
  rm -f "$out/findings/$h-"*
  mkdir -p "$corpus"
  ASAN_OPTIONS=detect_leaks=1 "$out/${h}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$out/findings/$h-" -max_len=8192 "$corpus" >"$out/$h.log" 2>&1
  echo $? >"$out/$h.rc"
}
for h in "${harnesses[@]}"; do run_one "$h" & done
wait

failed=0
printf '%-18s %12s %8s %9s\n' harness executions seconds findings
for h in "${harnesses[@]}"; do
  log="$out/$h.log"
  rc=$(cat "$out/$h.rc")
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  took=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || echo "$seconds")
  found=$(ls "$out/findings" | grep -c "^$h-" || true)
  printf '%-18s %12s %8s %9s\n' "$h" "$runs" "$took" "$found"
  if [ "$rc" -ne 0 ]; then
    failed=1
    echo "--- $h found a fault (input in $out/findings):"
    grep -E 'finding:|ERROR:|SUMMARY:|runtime error' "$log" | head -5
  fi
done
exit $failed
