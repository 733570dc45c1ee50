#!/usr/bin/env bash
# Usage: boot_image.sh ISO bios|uefi
#
# Boots ISO as a CD in QEMU (TCG): "bios" with QEMU's default firmware (SeaBIOS), "uefi"
# with OVMF. The image's boot programs are those of make_boot_programs.sh; they print the
# deep file of deep_file.sh, read from the image's UDF tree, to the serial port and switch
# the machine off. Succeeds only when the serial output holds that content and names UDF
# as the file system it came from; then prints the boot time, else the serial output.
# BOOT_TIMEOUT (seconds, default 60) bounds the run; BOOT_SERIAL_LOG, when set, names a file
# that gets a copy of the serial output.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=deep_file.sh
source "$here/deep_file.sh"

[ $# -eq 2 ] || { echo "usage: $0 ISO bios|uefi" >&2; exit 2; }
iso="$1"
firmware="$2"
timeout_s="${BOOT_TIMEOUT:-60}"
[ -f "$iso" ] || { echo "no image: $iso" >&2; exit 2; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
log="$tmp/serial.log"

qemu=(qemu-system-x86_64 -machine pc -accel tcg -m 512 -display none -no-reboot
      -monitor none -serial "file:$log" -drive "file=$iso,media=cdrom,readonly=on,format=raw"
      -boot d)
case "$firmware" in
  bios) ;;
  uefi)
    code=/usr/share/OVMF/OVMF_CODE_4M.fd
    vars=/usr/share/OVMF/OVMF_VARS_4M.fd
    [ -f "$code" ] && [ -f "$vars" ] || { echo "OVMF not found in /usr/share/OVMF" >&2; exit 2; }
    cp "$vars" "$tmp/vars.fd"
    qemu+=(-drive "if=pflash,format=raw,unit=0,readonly=on,file=$code"
           -drive "if=pflash,format=raw,unit=1,file=$tmp/vars.fd")
    ;;
  *) echo "usage: $0 ISO bios|uefi" >&2; exit 2 ;;
esac

start=$(date +%s.%N)
rc=0
timeout "$timeout_s" "${qemu[@]}" </dev/null || rc=$?
end=$(date +%s.%N)
[ -z "${BOOT_SERIAL_LOG:-}" ] || cp "$log" "$BOOT_SERIAL_LOG"

# GRUB puts terminal control sequences and carriage returns around its lines; without
# them, one line must be the file's content, whole.
sed 's/\x1b\[[0-9;?=]*[A-Za-z]//g; s/\r//g' "$log" > "$tmp/plain.log"
if [ "$rc" -eq 0 ] && grep -qxF -- "$BOOT_DEEP_CONTENT" "$tmp/plain.log" \
   && grep -qF -- "Startprobe: Dateisystem udf " "$tmp/plain.log"; then
  awk -v s="$start" -v e="$end" -v f="$firmware" -v i="$(basename "$iso")" \
    'BEGIN { printf "%s boot of %s read the deep file from UDF in %.1f s\n", f, i, e - s }'
  exit 0
fi
if [ "$rc" -eq 124 ]; then
  echo "$firmware boot of $iso: QEMU did not end within $timeout_s s" >&2
else
  echo "$firmware boot of $iso: QEMU ended with $rc" >&2
fi
echo "Expected on the serial port: $BOOT_DEEP_CONTENT (read from udf)" >&2
echo "----- serial output -----" >&2
cat "$tmp/plain.log" >&2
echo "-------------------------" >&2
exit 1
