#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the run script need
# and is still missing (with --fuzz also what scripts/fuzz.sh needs). Safe to run again: it
# does nothing when all is there.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_cmd x86_64-w64-mingw32-g++-posix || need+=(g++-mingw-w64-x86-64-posix mingw-w64-tools)
have_cmd cmake    || need+=(cmake)
have_cmd make     || need+=(make)
have_cmd wine     || need+=(wine)
[ -x /usr/lib/wine/wine64 ] || need+=(wine64)
have_cmd xvfb-run || need+=(xvfb)
have_cmd xauth    || need+=(xauth)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
have_cmd import   || need+=(imagemagick)
have_cmd xwininfo || need+=(x11-utils)
have_cmd xdotool  || need+=(xdotool)
have_cmd xorriso  || need+=(xorriso)   # boot images for the tests of the ISO check
# Independent readers of the images the program's own ISO writer makes, and a native compiler
# for the writer's tests.
have_cmd g++      || need+=(g++)
have_cmd 7zz      || need+=(7zip)
have_cmd udfinfo  || need+=(udftools)
have_cmd dumpet   || need+=(dumpet)
/usr/bin/python3 -c 'import pycdlib' >/dev/null 2>&1 || need+=(python3-pycdlib)
# The boot test: GRUB boot programs made at test time, booted in QEMU with SeaBIOS and OVMF.
have_cmd qemu-system-x86_64 || need+=(qemu-system-x86)
[ -f /usr/share/OVMF/OVMF_CODE_4M.fd ] || need+=(ovmf)
have_cmd grub-mkimage || need+=(grub-common)
[ -f /usr/lib/grub/i386-pc/cdboot.img ] || need+=(grub-pc-bin)
[ -f /usr/lib/grub/x86_64-efi/udf.mod ] || need+=(grub-efi-amd64-bin)
have_cmd nasm     || need+=(nasm)
have_cmd mformat  || need+=(mtools)
have_cmd genisoimage || need+=(genisoimage)
have_cmd npm      || need+=(npm)       # fetches 7-Zip for the program folder and the release
have_cmd zip      || need+=(zip)
have_cmd wimlib-imagex || need+=(wimtools)  # WIM files made at test time for the edition reader, the split and the stick writer
# Independent checks of the stick writer's images (the file system, the partition tables), and
# for its boot tests images of mkfs.fat and sfdisk for the cases the writer never makes.
[ -x /usr/sbin/fsck.fat ] && [ -x /usr/sbin/mkfs.fat ] || need+=(dosfstools)
[ -x /usr/sbin/sfdisk ] || need+=(fdisk)
[ -x /usr/sbin/sgdisk ] || need+=(gdisk)
have_cmd xmllint  || need+=(libxml2-utils)  # an independent reader of the answer file
# Unicode's character data, against which the writers' upper-case table is tested.
[ -f /usr/share/unicode/UnicodeData.txt ] || need+=(unicode-data)
if [ "${1:-}" = "--fuzz" ]; then  # scripts/fuzz.sh: clang with the sanitizers and libFuzzer
  have_cmd clang++ || need+=(clang)
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
fi

if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}"
fi
