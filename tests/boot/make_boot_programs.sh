#!/usr/bin/env bash
# Usage: make_boot_programs.sh OUTDIR
#
# Writes into OUTDIR the two boot programs of a Windows installation tree, made from GRUB,
# and the deep file they read at boot (see deep_file.sh):
#   OUTDIR/boot/etfsboot.com              BIOS, El Torito without emulation: our own first
#                                         sector (etfsboot.asm), then GRUB's El Torito image
#   OUTDIR/efi/microsoft/boot/efisys.bin  UEFI: a 1.44 MB FAT image holding
#                                         EFI/BOOT/BOOTX64.EFI, a GRUB image
#   OUTDIR/$BOOT_DEEP_FILE                holding $BOOT_DEEP_CONTENT and a line break
#
# Both GRUB images carry the UDF reader and no ISO 9660 reader, so whatever they read comes
# from the image's UDF tree. Their built-in configuration finds the disc holding the deep
# file, prints the file system it found it on and the file's content to the first serial
# port, and switches the machine off.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=deep_file.sh
source "$here/deep_file.sh"

[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
out="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The configuration is run by GRUB's rescue parser (there is no "normal" module on the
# disc), so it is a plain list of commands. GRUB writes UTF-8 to the serial line with -u.
cat > "$work/grub.cfg" <<EOF
serial --unit=0 --speed=115200
terminal_output serial
terminfo -u -g 400x50 serial
echo "Startprobe: suche /$BOOT_DEEP_FILE"
search --no-floppy --file --set=root "/$BOOT_DEEP_FILE"
probe --set=found_fs --fs "(\$root)"
echo "Startprobe: Dateisystem \$found_fs auf \$root"
cat "/$BOOT_DEEP_FILE"
echo "Startprobe: Ende"
halt
EOF
# No iso9660 here, on purpose. Dependencies (fshelp and the like) are added by grub-mkimage.
# "normal" is there only for its UTF-8 output; without it GRUB prints a "?" for every byte
# above 127.
modules=(normal udf search search_fs_file probe cat echo halt serial terminal terminfo)

# Runs grub-mkimage and makes sure the UDF reader went into the image and the ISO 9660
# reader did not (modules come in through dependencies, too).
mkimage() {
  grub-mkimage -v "$@" 2> "$work/mkimage.log" || { cat "$work/mkimage.log" >&2; exit 1; }
  grep -q '/udf\.mod\.$' "$work/mkimage.log" || { echo "grub-mkimage took no udf.mod" >&2; exit 1; }
  if grep -q '/iso9660\.mod\.$' "$work/mkimage.log"; then
    echo "grub-mkimage took iso9660.mod" >&2; exit 1
  fi
}

# BIOS: GRUB's El Torito image (its first sector cdboot.img, then its core) behind our own
# first sector, which finds the file on the disc and fills in what cdboot.img expects.
mkimage -O i386-pc-eltorito -p /boot/grub -c "$work/grub.cfg" -o "$work/grub-eltorito.img" \
  biosdisk "${modules[@]}"
mkdir -p "$out/boot"
nasm -f bin -DGRUB_IMAGE="'$work/grub-eltorito.img'" -o "$out/boot/etfsboot.com" "$here/etfsboot.asm"

# UEFI: the removable-media loader path inside a 1.44 MB FAT floppy image.
mkimage -O x86_64-efi -p /EFI/BOOT -c "$work/grub.cfg" -o "$work/BOOTX64.EFI" "${modules[@]}"
efisys="$out/efi/microsoft/boot/efisys.bin"
mkdir -p "$(dirname "$efisys")"
rm -f "$efisys"
mformat -C -i "$efisys" -f 1440 -v EFISYS ::
mmd -i "$efisys" ::/EFI ::/EFI/BOOT
mcopy -i "$efisys" "$work/BOOTX64.EFI" ::/EFI/BOOT/BOOTX64.EFI
size=$(stat -c %s "$efisys")
[ "$size" -eq $((2880 * 512)) ] || { echo "efisys.bin has $size bytes, not 2880 sectors" >&2; exit 1; }

mkdir -p "$(dirname "$out/$BOOT_DEEP_FILE")"
printf '%s\n' "$BOOT_DEEP_CONTENT" > "$out/$BOOT_DEEP_FILE"
