#!/usr/bin/env python3
"""Splits WIM files made by wimlib-imagex (no compression with three images, LZX with two)
with the split command into parts of at most 2 MiB and checks the parts with wimlib-imagex:
one new GUID and the part numbers in every part, `verify` of the set, and `apply` of every
image byte-equal to the tree it was captured from. The split's own check passes on the set
and fails on a part with a changed byte (as wimlib-imagex verify does); a solid file is told apart and not split.
    wimlib_readback_test.py <wim_split_tool> <work folder>"""
import filecmp
import os
import random
import re
import shutil
import struct
import subprocess
import sys

TOOL, WORK = sys.argv[1], sys.argv[2]
LIMIT = 2 << 20
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def run(*args, ok=True):
    result = subprocess.run(args, capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    if ok and result.returncode != 0:
        raise SystemExit(f"{' '.join(args)} failed:\n{result.stdout}\n{result.stderr}")
    return result


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_trees(rng):
    """Three trees: random (incompressible) files, one larger than a part, text that
    compresses, an empty file, umlauts, deep folders; the second and third differ a little."""
    trees = [os.path.join(WORK, f"tree{i}") for i in (1, 2, 3)]
    base = trees[0]
    write(os.path.join(base, "sources", "groß.bin"), rng.randbytes(2_600_000))
    write(os.path.join(base, "sources", "mittel.bin"), rng.randbytes(1_500_000))
    for i in range(6):
        write(os.path.join(base, "Windows", "System32", f"teil{i}.dll"), rng.randbytes(300_000 + i * 1000))
    write(os.path.join(base, "Windows", "Größe äöü.txt"), "Grüße aus dem Abbild\r\n".encode() * 20_000)
    write(os.path.join(base, "leer.txt"), b"")
    write(os.path.join(base, "a", "b", "c", "d", "tief.txt"), b"tief\n")
    os.makedirs(os.path.join(base, "leerer Ordner"))
    shutil.copytree(base, trees[1])
    write(os.path.join(trees[1], "Windows", "neu.bin"), rng.randbytes(800_000))
    write(os.path.join(trees[1], "sources", "mittel.bin"), rng.randbytes(1_400_000))
    shutil.copytree(base, trees[2])
    os.remove(os.path.join(trees[2], "sources", "groß.bin"))
    shutil.rmtree(os.path.join(trees[2], "a"))
    return trees


def capture(trees, name, compress, solid=False):
    path = os.path.join(WORK, name)
    extra = ["--solid"] if solid else [f"--compress={compress}"]
    run("wimlib-imagex", "capture", trees[0], path, "Eins", *extra)
    for i, tree in enumerate(trees[1:], start=2):
        run("wimlib-imagex", "append", tree, path, ["Zwei", "Drei"][i - 2], *(["--boot"] if i == 2 else []))
    return path


def table(path):
    """The resource table by the format's layout: (stored size, flags) of each entry."""
    with open(path, "rb") as f:
        data = f.read()
    size = int.from_bytes(data[48:55], "little")
    offset = struct.unpack_from("<Q", data, 56)[0]
    entries = []
    for at in range(offset, offset + size, 50):
        entries.append((int.from_bytes(data[at:at + 7], "little"), data[at + 7], struct.unpack_from("<Q", data, at + 8)[0]))
    return entries


def info(path):
    text = run("wimlib-imagex", "info", path).stdout
    return {key: value.strip() for key, value in re.findall(r"^(GUID|Part Number|Image Count|Boot Index):\s*(.*)$",
                                                            text, re.M)}


def same_tree(a, b):
    cmp = filecmp.dircmp(a, b)
    if cmp.left_only or cmp.right_only or cmp.funny_files:
        return False
    _, mismatch, errors = filecmp.cmpfiles(a, b, cmp.common_files, shallow=False)
    return not mismatch and not errors and all(same_tree(os.path.join(a, d), os.path.join(b, d)) for d in cmp.common_dirs)


def split_and_check(source, trees, label):
    out = os.path.join(WORK, f"{label}-parts")
    os.makedirs(out)
    run(TOOL, "split", source, out, str(LIMIT))
    parts = sorted((p for p in os.listdir(out)), key=lambda p: int(re.sub(r"\D", "", p) or 1))
    paths = [os.path.join(out, p) for p in parts]
    check(len(parts) >= 4 and parts[0] == "install.swm" and parts[1] == "install2.swm", f"{label}: parts {parts}")

    source_info = info(source)
    guids = set()
    for number, path in enumerate(paths, start=1):
        facts = info(path)
        guids.add(facts["GUID"])
        check(facts["Part Number"] == f"{number}/{len(paths)}", f"{label}: {parts[number - 1]} part {facts}")
        check(facts["Image Count"] == source_info["Image Count"], f"{label}: image count {facts}")
        entries = table(path)
        files = [e for e in entries if not e[1] & 0x02]
        check(number == 1 or len(files) == len(entries), f"{label}: metadata outside part 1")
        check(os.path.getsize(path) <= LIMIT or len(files) == 1, f"{label}: {parts[number - 1]} over the limit")
    check(len(guids) == 1 and source_info["GUID"] not in guids, f"{label}: GUIDs {guids} (source {source_info['GUID']})")
    check(info(paths[0])["Boot Index"] == source_info["Boot Index"] == "2", f"{label}: boot index")

    ref = f"--ref={os.path.join(out, 'install*.swm')}"
    verified = run("wimlib-imagex", "verify", paths[0], ref, ok=False)
    check(verified.returncode == 0, f"{label}: wimlib-imagex verify: {verified.stdout[-300:]} {verified.stderr[-300:]}")
    for index, tree in enumerate(trees, start=1):
        target = os.path.join(WORK, f"{label}-apply{index}")
        run("wimlib-imagex", "apply", paths[0], str(index), target, ref)
        check(same_tree(tree, target), f"{label}: image {index} applied differs from its tree")

    check(run(TOOL, "verify", source, *paths, ok=False).returncode == 0, f"{label}: own check of a good set")
    size, _, offset = table(paths[1])[0]
    with open(paths[1], "r+b") as f:
        f.seek(offset + size // 2)
        byte = f.read(1)
        f.seek(offset + size // 2)
        f.write(bytes([byte[0] ^ 0x20]))
    changed = run(TOOL, "verify", source, *paths, ok=False)
    check(changed.returncode != 0 and "Teil 2" in changed.stderr, f"{label}: changed byte not found: {changed.stderr}")
    check(run("wimlib-imagex", "verify", paths[0], ref, ok=False).returncode != 0, f"{label}: wimlib sees the change too")


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    trees = make_trees(random.Random(31))
    plain = capture(trees, "plain.wim", "none")
    lzx = capture(trees[:2], "lzx.wim", "lzx")
    solid = capture(trees[:1], "solid.wim", None, solid=True)
    check(any(flags & 0x04 for _, flags, _ in table(lzx)), "the LZX file holds compressed resources")

    split_and_check(plain, trees, "none")
    split_and_check(lzx, trees[:2], "lzx")

    check(run(TOOL, "probe", plain).stdout.strip() == "Plain", "probe of a plain file")
    check(run(TOOL, "probe", solid).stdout.strip() == "Solid", "probe of a solid file")
    refused = run(TOOL, "split", solid, WORK, str(LIMIT), ok=False)
    check(refused.returncode != 0 and "exportiert" in refused.stderr, f"a solid file is not split: {refused.stderr}")
    write(os.path.join(WORK, "kein.wim"), b"PK\x03\x04" + bytes(500))
    refused = run(TOOL, "probe", os.path.join(WORK, "kein.wim"), ok=False)
    check(refused.returncode != 0 and "keine WIM-Datei" in refused.stderr, f"no WIM: {refused.stderr}")

    if failures:
        raise SystemExit(f"{len(failures)} checks failed")
    print("all checks passed")


main()
