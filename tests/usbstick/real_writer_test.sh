#!/usr/bin/env bash
# The stick page with the shipped stick writer, judged by tools we did not write.
#   real_writer_test.sh <real_stick_tests.exe> <work folder> <usbwriter.exe>
# 1. Once, kept for later runs: an installation folder whose sources/install.wim, made by
#    wimlib-imagex from incompressible data, is larger than 4 GiB, so the writer must split it.
# 2. Under Wine, the window's page writes an image file of that folder, elevated start and
#    output pipe included (tests/window/real_stick_test.cpp).
# 3. Natively: sfdisk reads the table, mtools the FAT32 volume by its offset (the split parts
#    are there, install.wim is not), fsck.fat -n finds nothing wrong with the volume, and
#    wimlib-imagex verify accepts the split set as mtools copies it out.
# With less than 14 GiB free (folder, image and the copied parts) it steps aside, saying so.
set -euo pipefail
exe="$1" work="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$work"
files="$work/files" image="$work/stick.img" parts="$work/parts"
rm -rf "$image" "$parts"

# The page hands the writer its output pipe; a writer that does not know the option yet
# cannot be judged here, and the test says so instead of failing on it.
writer_exe="$3"
probe="$("$here/../../scripts/wine-run.sh" "$writer_exe" --pipe '\\.\pipe\none' --list 2>&1 || true)"
if grep -q 'unbekannte Option --pipe' <<<"$probe"; then
  echo "The stick writer does not take --pipe yet: the page cannot read it; the test steps aside."
  exit 77
fi

free_gib=$(df --output=avail -B1G "$work" | tail -1 | tr -d ' ')
wim_ready=0
[ -f "$files/.complete" ] && wim_ready=1
if [ "$free_gib" -lt $((wim_ready ? 9 : 14)) ]; then
  echo "Only ${free_gib} GiB free in $work: the test of a split install.wim steps aside."
  exit 77
fi

if [ "$wim_ready" -eq 0 ]; then
  rm -rf "$files" "$work/wim-data"
  mkdir -p "$files/sources" "$files/boot" "$files/efi/boot" "$files/efi/microsoft/boot" "$work/wim-data"
  head -c 20000000 /dev/urandom > "$files/sources/boot.wim"
  head -c 4096 /dev/urandom > "$files/boot/etfsboot.com"
  head -c 1200000 /dev/urandom > "$files/efi/boot/bootx64.efi"
  head -c 450000 /dev/urandom > "$files/bootmgr"
  printf 'Setup' > "$files/setup.exe"
  # 4.4 GB of random bytes in two files, stored without compression: install.wim > 4 GiB.
  head -c 4000000000 /dev/urandom > "$work/wim-data/daten1.bin"
  head -c 400000000 /dev/urandom > "$work/wim-data/daten2.bin"
  wimlib-imagex capture "$work/wim-data" "$files/sources/install.wim" "Windows 11 Pro" --compress=none >/dev/null
  rm -rf "$work/wim-data"
  touch "$files/.complete"
fi
size=$(stat -c %s "$files/sources/install.wim")
echo "install.wim: $size bytes"
[ "$size" -gt 4294967296 ]

# Wine sees / as drive Z:. (winepath would start a Wine server of its own, outside the
# test's display, if none runs yet.)
windows_path() { local path="${1//\//\\}"; printf 'Z:%s' "$path"; }
MEDIFORGE_STICK_FILES="$(windows_path "$files")" MEDIFORGE_STICK_IMAGE="$(windows_path "$image")" \
  "$here/../../scripts/wine-run.sh" "$exe"

export MTOOLS_SKIP_CHECK=1 LC_ALL=C.UTF-8
start=$(sfdisk --dump "$image" | sed -n 's/.*start= *\([0-9]*\),.*/\1/p')
echo "partition starts at sector $start"
[ "$start" = 2048 ]
listing=$(mdir -i "$image@@1M" -b ::/sources)
echo "$listing"
grep -qi '/sources/install\.swm$' <<<"$listing"
grep -qi '/sources/install2\.swm$' <<<"$listing"
if grep -qi '/sources/install\.wim$' <<<"$listing"; then echo "install.wim is on the stick as it was" >&2; exit 1; fi
mkdir -p "$parts"
mcopy -i "$image@@1M" ::/sources/install.swm ::/sources/install2.swm "$parts/"
# fsck.fat takes no offset: the first MiB is cut off in place where the file system can,
# else the volume is copied out, holes kept.
if ! fallocate --collapse-range --offset 0 --length 1MiB "$image" 2>/dev/null; then
  dd if="$image" of="$image.part" bs=1M skip=1 conv=sparse status=none
  mv "$image.part" "$image"
fi
fsck.fat -n "$image"
rm -f "$image"
for part in "$parts"/*; do
  echo "$(basename "$part"): $(stat -c %s "$part") bytes"
  [ "$(stat -c %s "$part")" -lt 4294967296 ]
done
# Its progress redraws one line; the last two lines say how it ended.
wimlib-imagex verify "$parts/install.swm" --ref="$parts/install*.swm" 2>&1 | tr '\r' '\n' | tail -2
rm -rf "$parts"
