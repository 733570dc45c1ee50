#!/usr/bin/env bash
# The build stops when the boot code outgrows its room: nasm refuses each part grown by
# filler bytes, and the embedding script refuses binaries of the wrong size or without 55 AA;
# nasm also refuses the FAT32 boot code when the build does not tell it its second sector.
#   oversized_code_test.sh SOURCE_DIR (src/usbwriter/boot)
set -uo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
# The build passes the writer's sector for the boot code's second part; any will do here.
nasm=(nasm -f bin -w+error -DBOOT_CODE_SECTOR=2)

# Copies SOURCE with 300 filler bytes after the line matching LABEL; nasm must refuse it.
grown_part_refused() {
  local source="$1" label="$2"
  sed "/^$label\$/a\\        times 300 nop" "$src/$source" > "$work/grown.asm"
  if ! grep -q 'times 300 nop' "$work/grown.asm"; then
    echo "FAILED: no line $label in $source"
    failures=$((failures + 1))
    return
  fi
  if "${nasm[@]}" -o "$work/grown.bin" "$work/grown.asm" 2> "$work/nasm.log"; then
    echo "FAILED: nasm took $source grown after $label ($(stat -c %s "$work/grown.bin") bytes)"
    failures=$((failures + 1))
  else
    echo "ok: $source grown after $label: $(head -1 "$work/nasm.log")"
  fi
}
grown_part_refused mbr.asm 'moved:'
# Without the writer's sector for its second part, the FAT32 boot code does not assemble.
if nasm -f bin -w+error -o "$work/unplaced.bin" "$src/fat32_boot.asm" 2> "$work/nasm.log"; then
  echo "FAILED: nasm took fat32_boot.asm without BOOT_CODE_SECTOR"
  failures=$((failures + 1))
else
  echo "ok: fat32_boot.asm without BOOT_CODE_SECTOR: $(head -1 "$work/nasm.log")"
fi
grown_part_refused fat32_boot.asm 'start:'
grown_part_refused fat32_boot.asm 'part2_start:'

"${nasm[@]}" -o "$work/mbr.bin" "$src/mbr.asm" && "${nasm[@]}" -o "$work/fat32_boot.bin" "$src/fat32_boot.asm" || exit 1
# Runs the embedding script on MBR and FAT32 binaries; it must refuse them.
embed_refused() {
  local what="$1" mbr="$2" fat32="$3"
  if cmake -DMBR="$mbr" -DFAT32="$fat32" -DOUTPUT="$work/boot_code.cpp" -P "$src/embed_boot_code.cmake" \
       > "$work/cmake.log" 2>&1; then
    echo "FAILED: the embedding took $what"
    failures=$((failures + 1))
  else
    echo "ok: $what refused"
  fi
}
{ cat "$work/mbr.bin"; printf 'x'; } > "$work/long-mbr.bin"
embed_refused "a 441-byte MBR" "$work/long-mbr.bin" "$work/fat32_boot.bin"
head -c 1022 "$work/fat32_boot.bin" > "$work/unsigned.bin"
printf '\0\0' >> "$work/unsigned.bin"
embed_refused "a sector 2 without 55 AA" "$work/mbr.bin" "$work/unsigned.bin"
{ printf '\xEB\x57\x90'; tail -c +4 "$work/fat32_boot.bin"; } > "$work/jump.bin"
embed_refused "a boot sector whose code does not start at byte 90" "$work/mbr.bin" "$work/jump.bin"
if ! cmake -DMBR="$work/mbr.bin" -DFAT32="$work/fat32_boot.bin" -DOUTPUT="$work/boot_code.cpp" \
     -P "$src/embed_boot_code.cmake"; then
  echo "FAILED: the embedding refused the real boot code"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
