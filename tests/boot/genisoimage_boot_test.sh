#!/usr/bin/env bash
# Tests the boot test itself on images made by genisoimage: a small installation tree with
# the test boot programs and the deep file, written once with a UDF tree and once without.
# With UDF both firmwares must boot and print the deep file; without UDF the same boot
# programs must not find it, which shows that they read the UDF tree and nothing else; and a
# deep file of other content must not pass either.
#
# genisoimage takes UTF-8 names only through iconv, and not together with Rock Ridge or
# ISO 9660:1999, so these images carry Joliet beside UDF, at ISO level 3 without
# relocation of deep folders.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

tree="$work/tree"
bash "$here/make_boot_programs.sh" "$tree"
mkdir -p "$tree/sources"
printf 'setup' > "$tree/setup.exe"
head -c 300000 /dev/urandom > "$tree/sources/boot.wim"

common=(-quiet -input-charset utf-8 -iso-level 3 -D -J -joliet-long -V WinSetup
        -b boot/etfsboot.com -no-emul-boot -boot-load-size 8
        -eltorito-alt-boot -e efi/microsoft/boot/efisys.bin -no-emul-boot
        -hide boot.catalog -hide-joliet boot.catalog)
genisoimage "${common[@]}" -udf -o "$work/udf.iso" "$tree"
genisoimage "${common[@]}" -o "$work/no-udf.iso" "$tree"
# The deep file with one more word in its line: found, but not the expected content.
source "$here/deep_file.sh"
printf 'Anders: %s\n' "$BOOT_DEEP_CONTENT" > "$tree/$BOOT_DEEP_FILE"
genisoimage "${common[@]}" -udf -o "$work/changed.iso" "$tree"

failures=0
# Where genisoimage puts the boot images, for comparison with the program's own writer.
/usr/bin/python3 "$here/boot_layout.py" "$work/udf.iso" || failures=$((failures + 1))
# image        firmware  expected outcome of boot_image.sh
while read -r image firmware expect; do
  rc=0
  out="$(bash "$here/boot_image.sh" "$work/$image" "$firmware" 2>&1)" || rc=$?
  # "rejected": GRUB started and ran its script to the end, and the check said no.
  if { [ "$expect" = boots ] && [ "$rc" -eq 0 ]; } ||
     { [ "$expect" = rejected ] && [ "$rc" -eq 1 ] && grep -q "QEMU ended with 0" <<<"$out" &&
       grep -q "Startprobe: Ende" <<<"$out"; }; then
    echo "ok: $image $firmware $expect: ${out%%$'\n'*}"
  else
    echo "FAILED: $image with $firmware should have $expect, boot_image.sh ended with $rc:"
    echo "$out"
    failures=$((failures + 1))
  fi
done <<'EOF'
udf.iso     bios  boots
udf.iso     uefi  boots
no-udf.iso  bios  rejected
no-udf.iso  uefi  rejected
changed.iso bios  rejected
EOF
[ "$failures" -eq 0 ]
