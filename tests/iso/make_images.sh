#!/usr/bin/env bash
# Makes the small ISO images the tests of the boot check read, with xorriso:
#   bios-uefi.iso  El Torito entries for BIOS (no emulation) and UEFI
#   bios.iso       the BIOS entry only
#   uefi.iso       the UEFI entry only
#   plain.iso      no boot record at all
#   cut.iso        bios-uefi.iso cut off before its boot catalog
#   cut-after-catalog.iso  bios-uefi.iso cut off right after its boot catalog
#   uefi-no-boot-sector.iso  BIOS and UEFI entries, the UEFI image without a boot sector
#   umlaut.iso     the tree umlaut-tree (umlauts in names, a deep path), Joliet and Rock Ridge
#   umlaut-cut.iso umlaut.iso cut off in the middle of its data
set -euo pipefail
out="$1"
tree="$out/tree"
rm -rf "$out"
mkdir -p "$tree/boot" "$tree/efi/microsoft/boot" "$tree/sources"
head -c 2048 /dev/zero | tr '\0' 'B' > "$tree/boot/etfsboot.com"
head -c 65536 /dev/zero > "$tree/efi/microsoft/boot/efisys.bin"
# The UEFI image is a FAT image: it begins with a boot sector, which ends in 55 AA.
printf '\x55\xaa' | dd of="$tree/efi/microsoft/boot/efisys.bin" bs=1 seek=510 conv=notrunc status=none
printf 'boot image' > "$tree/sources/boot.wim"
mk() { xorriso -as mkisofs -quiet -V WINDOWS -o "$out/$1" "${@:2}" "$tree" 2>/dev/null; }
bios=(-b boot/etfsboot.com -no-emul-boot -boot-load-size 4)
uefi=(-e efi/microsoft/boot/efisys.bin -no-emul-boot)
mk bios-uefi.iso "${bios[@]}" -eltorito-alt-boot "${uefi[@]}"
mk bios.iso "${bios[@]}"
mk uefi.iso "${uefi[@]}"
mk plain.iso
head -c $((20 * 2048)) "$out/bios-uefi.iso" > "$out/cut.iso"
# The boot record (sector 17) names the catalog's sector at byte 0x47.
catalog=$(od -An -t u4 -j $((17 * 2048 + 0x47)) -N 4 "$out/bios-uefi.iso" | tr -d ' ')
head -c $(((catalog + 1) * 2048)) "$out/bios-uefi.iso" > "$out/cut-after-catalog.iso"
head -c 65536 /dev/zero > "$tree/efi/microsoft/boot/efisys.bin"
mk uefi-no-boot-sector.iso "${bios[@]}" -eltorito-alt-boot "${uefi[@]}"
rm -rf "$tree"

names="$out/umlaut-tree"
deep="$names/sources/Ünterordner/tief/tiefer/noch tiefer/ganz unten"
mkdir -p "$deep"
printf 'Grüße aus der Tiefe' > "$deep/Datei mit Ümläut.txt"
head -c 300000 /dev/urandom > "$names/sources/boot.wim"
printf 'ÄÖÜ äöü ß' > "$names/äöüß.txt"
xorriso -as mkisofs -quiet -J -joliet-long -r -V UMLAUT -o "$out/umlaut.iso" "$names" 2>/dev/null
head -c 200000 "$out/umlaut.iso" > "$out/umlaut-cut.iso"
