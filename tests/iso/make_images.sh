#!/usr/bin/env bash
# Makes the small ISO images the tests of the boot check read, with xorriso:
#   bios-uefi.iso  El Torito entries for BIOS (no emulation) and UEFI
#   bios.iso       the BIOS entry only
#   uefi.iso       the UEFI entry only
#   plain.iso      no boot record at all
#   cut.iso        bios-uefi.iso cut off before its boot catalog
#   umlaut.iso     the tree umlaut-tree (umlauts in names, a deep path), Joliet and Rock Ridge
#   umlaut-cut.iso umlaut.iso cut off in the middle of its data
set -euo pipefail
out="$1"
tree="$out/tree"
rm -rf "$out"
mkdir -p "$tree/boot" "$tree/efi/microsoft/boot" "$tree/sources"
head -c 2048 /dev/zero | tr '\0' 'B' > "$tree/boot/etfsboot.com"
head -c 65536 /dev/zero > "$tree/efi/microsoft/boot/efisys.bin"
printf 'boot image' > "$tree/sources/boot.wim"
mk() { xorriso -as mkisofs -quiet -V WINDOWS -o "$out/$1" "${@:2}" "$tree" 2>/dev/null; }
bios=(-b boot/etfsboot.com -no-emul-boot -boot-load-size 4)
uefi=(-e efi/microsoft/boot/efisys.bin -no-emul-boot)
mk bios-uefi.iso "${bios[@]}" -eltorito-alt-boot "${uefi[@]}"
mk bios.iso "${bios[@]}"
mk uefi.iso "${uefi[@]}"
mk plain.iso
head -c $((20 * 2048)) "$out/bios-uefi.iso" > "$out/cut.iso"
rm -rf "$tree"

names="$out/umlaut-tree"
deep="$names/sources/Ünterordner/tief/tiefer/noch tiefer/ganz unten"
mkdir -p "$deep"
printf 'Grüße aus der Tiefe' > "$deep/Datei mit Ümläut.txt"
head -c 300000 /dev/urandom > "$names/sources/boot.wim"
printf 'ÄÖÜ äöü ß' > "$names/äöüß.txt"
xorriso -as mkisofs -quiet -J -joliet-long -r -V UMLAUT -o "$out/umlaut.iso" "$names" 2>/dev/null
head -c 200000 "$out/umlaut.iso" > "$out/umlaut-cut.iso"
