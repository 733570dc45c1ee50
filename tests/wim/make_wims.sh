#!/usr/bin/env bash
# WIM files made by an independent writer (wimlib-imagex), for the tests of the editions
# reader: two images with Windows properties, the same as a solid (ESD) file and as a split
# set, what `wimlib-imagex info` says of each, and broken files.
#   make_wims.sh <output folder>
set -euo pipefail
out="$1"
rm -rf "$out"
mkdir -p "$out/tree/Windows/System32"
head -c 400000 /dev/urandom >"$out/tree/Windows/System32/zufall.bin"
printf 'Grüße\r\n' >"$out/tree/Windows/liesmich.txt"
cd "$out"

wimlib-imagex capture tree install.wim "Windows 11 Pro für Büro" "Zwei Bilder" \
  --image-property "DISPLAYNAME=Windows 11 Pro (Größe & Art)" \
  --image-property WINDOWS/EDITIONID=Professional --image-property WINDOWS/ARCH=9 \
  --image-property WINDOWS/LANGUAGES/LANGUAGE=de-DE --image-property WINDOWS/LANGUAGES/DEFAULT=de-DE \
  --image-property WINDOWS/VERSION/MAJOR=10 --image-property WINDOWS/VERSION/MINOR=0 \
  --image-property WINDOWS/VERSION/BUILD=26100 --image-property WINDOWS/VERSION/SPBUILD=1742 >/dev/null
wimlib-imagex append tree install.wim "Windows 11 Home ARM64 – Österreich" \
  --image-property WINDOWS/EDITIONID=Core --image-property WINDOWS/ARCH=12 \
  --image-property WINDOWS/LANGUAGES/LANGUAGE=de-AT --image-property WINDOWS/LANGUAGES/DEFAULT=de-AT \
  --image-property WINDOWS/VERSION/MAJOR=10 --image-property WINDOWS/VERSION/MINOR=0 \
  --image-property WINDOWS/VERSION/BUILD=22631 --image-property WINDOWS/VERSION/SPBUILD=2428 >/dev/null
# One architecture for all images, for the answer file's components.
wimlib-imagex capture tree x64.wim "Windows 11 Pro" --image-property WINDOWS/ARCH=9 >/dev/null
wimlib-imagex append tree x64.wim "Windows 11 Education" --image-property WINDOWS/ARCH=9 >/dev/null
wimlib-imagex export install.wim all install.esd --solid >/dev/null
wimlib-imagex split install.wim install.swm 0.15 >/dev/null
[ -f install2.swm ] || { echo "the split set has a single part" >&2; exit 1; }
for f in install.wim install.esd install.swm; do LC_ALL=C.UTF-8 wimlib-imagex info "$f" >"$f.info"; done

# Broken files: cut inside the header, the description beyond the end, a description larger
# than 16 MB (in a sparse file that large), a description that is not XML, not a WIM at all.
head -c 100 install.wim >cut-header.wim
python3 - <<'PY'
import struct
good = open("install.wim", "rb").read()
size = int.from_bytes(good[72:79], "little")
offset = struct.unpack_from("<Q", good, 80)[0]

def patched(name, data, **fields):
    data = bytearray(data)
    if "size" in fields:
        data[72:79] = fields["size"].to_bytes(7, "little")
    if "offset" in fields:
        struct.pack_into("<Q", data, 80, fields["offset"])
    open(name, "wb").write(data)

patched("offset-beyond-end.wim", good, offset=len(good) + 4096)
patched("size-beyond-end.wim", good, size=len(good))
text = ("\ufeffDies ist keine Beschreibung, nur Text. " * 200).encode("utf-16-le")[: size]
patched("not-xml.wim", good[:offset] + text.ljust(size, b" ") + good[offset + size :])
big = 17 << 20
patched("too-large.wim", good[:208], size=big, offset=208)
with open("too-large.wim", "r+b") as f:
    f.truncate(208 + big + 4096)
open("not-a-wim.wim", "wb").write(b"PK\x03\x04 ein ZIP-Archiv, keine WIM-Datei " * 20)
PY
rm -rf tree
