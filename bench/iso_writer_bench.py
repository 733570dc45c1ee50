#!/usr/bin/python3
"""The ISO writer against plain copying and against genisoimage, on a tree of about 1 GB read
from the page cache: one 900 MB file, a thousand small files and a hundred duplicates.

    iso_writer_bench.py <native mkisofs> <work folder> [<mkisofs.exe> <wine-run.sh>]

Prints the writer's time divided by cat's (the same files into one file; goal at most 1.2)
and by genisoimage -udf's with the nearest options (goal at most 1.0), and its peak memory
(goal under 64 MB, whatever the tree's size), each the median of five alternating runs;
then the duplicate search on 400 files of one size crafted to share a 64-bit hash against
400 ordinary ones, and time and peak memory on 200,000 small files in one folder and in 200
folders, beside genisoimage's.
With the Windows build given, its time under Wine is printed too, for information.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import time


def make_tree(root):
    if os.path.exists(os.path.join(root, '.complete')):
        return
    shutil.rmtree(root, ignore_errors=True)
    rng = random.Random(3)
    os.makedirs(os.path.join(root, 'sources'))
    os.makedirs(os.path.join(root, 'boot'))
    os.makedirs(os.path.join(root, 'efi/microsoft/boot'))
    with open(os.path.join(root, 'boot/etfsboot.com'), 'wb') as f:
        f.write(rng.randbytes(4096))
    with open(os.path.join(root, 'efi/microsoft/boot/efisys.bin'), 'wb') as f:
        f.write(rng.randbytes(1474560))
    with open(os.path.join(root, 'sources/install.wim'), 'wb') as f:
        for _ in range(900):
            f.write(os.urandom(1 << 20))
    for i in range(1000):
        folder = os.path.join(root, 'sources', 'teil%02d' % (i % 40))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'datei%04d.mui' % i), 'wb') as f:
            f.write(rng.randbytes(1000 + i * 37))
    twin = rng.randbytes(500_000)
    for i in range(100):
        folder = os.path.join(root, 'lang', 'sprache%02d' % i)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'gemeinsam.dll'), 'wb') as f:
            f.write(twin)
    open(os.path.join(root, '.complete'), 'w').close()


def files_of(root):
    found = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        found += [os.path.join(folder, f) for f in sorted(files) if f != '.complete']
    return found


def timed(args):
    """Seconds and the child's own peak resident memory in MiB."""
    start = time.perf_counter()
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise RuntimeError('%s ended with %d' % (args[0], child.returncode))
    return seconds, usage.ru_maxrss / 1024


MASK = (1 << 64) - 1


def colliding_tail(body, target):
    """The last 8 bytes that give body + tail the 64-bit content hash `target` of the writer's
    first version (multiply by 0x100000001B3 and shift-xor by 29 for each 8-byte word)."""
    prime = 0x100000001B3
    size = len(body) + 8
    h = 0x9E3779B97F4A7C15 ^ size
    for i in range(0, len(body), 8):
        h = ((h ^ int.from_bytes(body[i:i + 8], 'little')) * prime) & MASK
        h ^= h >> 29
    x = target
    for _ in range(3):  # undo the shift-xor
        x = target ^ (x >> 29)
    y = (x * pow(prime, -1, 1 << 64)) & MASK
    return (h ^ y).to_bytes(8, 'little')


def make_equal_size_files(root, crafted):
    """400 files of 256 KiB, different in content, with (crafted) or without one 64-bit hash."""
    if os.path.exists(os.path.join(root, '.complete')):
        return
    shutil.rmtree(root, ignore_errors=True)
    rng = random.Random(5 if crafted else 6)
    for i in range(400):
        folder = os.path.join(root, 'teil%d' % (i % 10))
        os.makedirs(folder, exist_ok=True)
        body = rng.randbytes((256 << 10) - 8)
        tail = colliding_tail(body, 0x0123456789ABCDEF) if crafted else rng.randbytes(8)
        with open(os.path.join(folder, 'datei%03d.bin' % i), 'wb') as f:
            f.write(body + tail)
    open(os.path.join(root, '.complete'), 'w').close()


def equal_size_files(writer, work, out):
    """Duplicate search over 400 files of one size: crafted to share a 64-bit hash, and not."""
    seconds = {}
    for crafted in (True, False):
        root = os.path.join(work, 'equal-size-%s' % ('crafted' if crafted else 'plain'))
        make_equal_size_files(root, crafted)
        runs = []
        for _ in range(3):
            runs.append(timed([writer, '-iso-level', '4', '-r', '-udf', '-duplicates-once', '-o', out, root])[0])
            os.remove(out)
        seconds[crafted] = statistics.median(runs)
    print('     400 files of 256 KiB, one size (median of 3): crafted to share a 64-bit hash %.2f s, '
          'ordinary %.2f s, ratio %.2f (goal near 1)' % (seconds[True], seconds[False], seconds[True] / seconds[False]))


def make_many_files(root, folders):
    """200,000 small files, in one folder or spread over `folders` folders."""
    if os.path.exists(os.path.join(root, '.complete')):
        return
    shutil.rmtree(root, ignore_errors=True)
    for i in range(200_000):
        folder = os.path.join(root, 'ordner%03d' % (i % folders)) if folders > 1 else root
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'datei_mit_einem_laengeren_namen_%06d.txt' % i), 'wb') as f:
            f.write(b'%d' % i)
    open(os.path.join(root, '.complete'), 'w').close()


def many_files(writer, work, out):
    """Time and peak memory on 200,000 files, writer and genisoimage side by side."""
    for folders in (1, 200):
        root = os.path.join(work, 'many-%d' % folders)
        make_many_files(root, folders)
        figures = {}
        for name, args in (('writer', [writer, '-iso-level', '4', '-r', '-udf', '-duplicates-once', '-force-uppercase',
                                       '-o', out, root]),
                           ('genisoimage', ['genisoimage', '-quiet', '-iso-level', '4', '-R', '-udf', '-o', out,
                                            root])):
            runs = []
            for _ in range(3):
                runs.append(timed(args))
                os.remove(out)
            figures[name] = (statistics.median(r[0] for r in runs), max(r[1] for r in runs))
        print('     200,000 files in %d folder%s (median of 3): writer %.1f s, %.1f MiB peak (goal under 64 MB); '
              'genisoimage %.1f s, %.1f MiB peak' % ((folders, '' if folders == 1 else 's') + figures['writer'] +
                                                   figures['genisoimage']))


def main():
    writer, work = sys.argv[1], sys.argv[2]
    windows = sys.argv[3:5]
    os.makedirs(work, exist_ok=True)
    tree = os.path.join(work, 'tree')
    make_tree(tree)
    files = files_of(tree)
    # Output into memory where there is room, so the disk's write-back does not decide.
    shm = '/dev/shm'
    roomy = os.path.isdir(shm) and shutil.disk_usage(shm).free > (6 << 30)
    out = os.path.join(shm if roomy else work, 'iso-writer-bench.out')
    for f in files:  # into the page cache
        with open(f, 'rb') as handle:
            while handle.read(1 << 20):
                pass
    boot = ['-b', 'boot/etfsboot.com', '-no-emul-boot', '-boot-load-size', '8']
    ours = [writer, '-iso-level', '4', '-r', '-udf', '-duplicates-once', '-volid', 'WinSetup', '-hide',
            'boot.catalog', '-hide-udf', 'boot.catalog'] + boot + [
            '-eltorito-platform', 'efi', '-b', 'efi/microsoft/boot/efisys.bin', '-no-emul-boot', '-o', out, tree]
    genisoimage = ['genisoimage', '-quiet', '-iso-level', '4', '-R', '-udf', '-V', 'WinSetup', '-hide', 'boot.catalog',
                   '-cache-inodes'] + boot + [
                   '-eltorito-alt-boot', '-e', 'efi/microsoft/boot/efisys.bin', '-no-emul-boot', '-o', out, tree]
    cat = ['sh', '-c', 'cat "$@" > "%s"' % out, 'cat'] + files
    runs = {'writer': [], 'cat': [], 'genisoimage': []}
    memory = []
    for _ in range(5):
        for name, args in (('writer', ours), ('cat', cat), ('genisoimage', genisoimage)):
            seconds, peak = timed(args)
            runs[name].append(seconds)
            if name == 'writer':
                memory.append(peak)
            os.remove(out)
    w, c, g = (statistics.median(runs[k]) for k in ('writer', 'cat', 'genisoimage'))
    size = sum(os.path.getsize(f) for f in files) / 1e6
    print('ISO) %.0f MB in %d files (median of 5, alternating): writer %.2f s, cat %.2f s, genisoimage -udf %.2f s'
          % (size, len(files), w, c, g))
    print('     writer / cat %.2f (goal at most 1.2), writer / genisoimage %.2f (goal at most 1.0)' % (w / c, w / g))

    # The same writer on a tree whose one file is 4.5 GiB (sparse on the disk): memory must not follow.
    large = os.path.join(work, 'large')
    shutil.rmtree(large, ignore_errors=True)
    os.makedirs(large)
    with open(os.path.join(large, 'install.wim'), 'wb') as f:
        f.truncate(4608 << 20)
    _, large_peak = timed([writer, '-iso-level', '4', '-r', '-udf', '-o', out, large])
    os.remove(out)
    shutil.rmtree(large)
    print('     writer peak memory %.1f MiB on the 1 GB tree, %.1f MiB on a 4.5 GiB file (goal under 64)'
          % (max(memory), large_peak))

    equal_size_files(writer, work, out)
    many_files(writer, work, out)

    if windows:
        exe, wine = windows
        def z(path):
            return 'Z:' + path.replace('/', '\\')
        args = [wine, exe] + ours[1:-3] + ['-o', z(out), z(tree)]
        timed(args)  # the first start of Wine's server is not the writer's
        os.remove(out)
        seconds = []
        for _ in range(3):
            seconds.append(timed(args)[0])
            os.remove(out)
        print('     Windows build under Wine (for information): %.2f s, / cat %.2f'
              % (statistics.median(seconds), statistics.median(seconds) / c))


if __name__ == '__main__':
    main()
