#!/usr/bin/env bash
# The program's own ISO writer, as the release ships it (the Windows build, under Wine),
# started with the command lines the ISO page builds for option strings A and B, writes an
# image of a small installation tree with the test boot programs. Each image must boot with
# SeaBIOS and with OVMF, and its boot program must read the deep file from the UDF tree. The
# boot images' sectors are printed; they must come before all other file data.
#   own_writer_boot_test.sh <iso_page_command.exe> <mkisofs.exe>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$here/../.."
command_exe="$1"
writer="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

windows() { printf 'Z:%s' "$1" | tr / '\\'; }

mkdir -p "$work/app/Tools" "$work/ISO"
cp "$writer" "$work/app/Tools/mkisofs.exe"
tree="$work/Windows Quelle"
bash "$here/make_boot_programs.sh" "$tree"
mkdir -p "$tree/sources"
printf 'setup' > "$tree/setup.exe"
head -c 300000 /dev/urandom > "$tree/sources/boot.wim"
cp "$tree/sources/boot.wim" "$tree/sources/copy of boot.wim"  # a duplicate
# Folders before "boot" in the tree's order: the boot images still come first.
mkdir -p "$tree/Aaa zuerst"
head -c 3000000 /dev/urandom > "$tree/Aaa zuerst/gross.bin"

failures=0
for options in A B; do
  rm -f "$work/ISO/Windows.iso"
  if ! "$root/scripts/wine-run.sh" "$command_exe" "$options" "$(windows "$work/app")" "$(windows "$work/ISO")" \
       "$(windows "$tree")" > "$work/writer.log" 2>&1; then
    echo "FAILED: the writer with option string $options:"
    cat "$work/writer.log"
    failures=$((failures + 1))
    continue
  fi
  head -1 "$work/writer.log"
  cp "$work/ISO/Windows.iso" "$work/$options.iso"
  if ! /usr/bin/python3 "$here/boot_layout.py" "$work/$options.iso"; then
    failures=$((failures + 1))
  fi
  for firmware in bios uefi; do
    if out="$(bash "$here/boot_image.sh" "$work/$options.iso" "$firmware" 2>&1)"; then
      echo "ok: option string $options, $firmware: ${out%%$'\n'*}"
    else
      echo "FAILED: option string $options with $firmware:"
      echo "$out"
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ]
