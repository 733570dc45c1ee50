#!/usr/bin/python3
"""The stick writer against a plain copy of the same bytes into one file on the same disk.

    usb_writer_bench.py <native usbwriter> <work folder>

The tree: a sources/install.wim of 4.5 GiB (three images of uncompressible data, captured
uncompressed with wimlib-imagex at the first run and kept), which the writer splits into two
parts on the way, a thousand small files and a boot tree. The writer makes a new sparse stick
image of 8 GiB; the plain copy is cat of every file of the tree into one file. Both end with
their data on the disk (the writer syncs its image at the end; the copy is followed by
`sync FILE`, which syncs that file alone). Prints the median of five alternating runs, the
ratio (goal at most 1.2) and the writer's peak memory (goal under 64 MB). Then the read-back:
the writer with --verify against the writer alone, and `cat` of the written image (one read
of the stick, the floor of any read-back): the time --verify adds, over that one read (goal:
at most one read of the stick, a ratio of about 1).
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

MIB = 1 << 20


def make_tree(root):
    if os.path.exists(os.path.join(root, '.complete')):
        return
    shutil.rmtree(root, ignore_errors=True)
    data = os.path.join(root, '..', 'bench-wim-data')
    for i, mib in enumerate((1600, 1500, 1508)):
        folder = os.path.join(data, str(i))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'gross.bin'), 'wb') as f:
            for _ in range(mib // 4):
                f.write(os.urandom(4 * MIB))
    os.makedirs(os.path.join(root, 'sources'))
    wim = os.path.join(root, 'sources', 'install.wim')
    for i in range(3):
        verb = 'capture' if i == 0 else 'append'
        subprocess.run(['wimlib-imagex', verb, os.path.join(data, str(i)), wim, 'Bild %d' % i] +
                       (['--compress=none'] if i == 0 else []), check=True, stdout=subprocess.DEVNULL)
    shutil.rmtree(data)
    for name, size in (('bootmgr', 450_000), ('efi/boot/bootx64.efi', 2_000_000), ('sources/boot.wim', 500 * MIB)):
        os.makedirs(os.path.dirname(os.path.join(root, name)) or root, exist_ok=True)
        with open(os.path.join(root, name), 'wb') as f:
            f.write(os.urandom(size))
    for i in range(1000):
        folder = os.path.join(root, 'sources', 'sprache%02d' % (i % 40))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'datei%04d.mui' % i), 'wb') as f:
            f.write(os.urandom(1000 + i * 37))
    open(os.path.join(root, '.complete'), 'w').close()


def files_of(root):
    found = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        found += [os.path.join(folder, f) for f in sorted(files) if f != '.complete']
    return found


def timed(args, **kwargs):
    """Seconds and the child's peak resident memory in MiB. The child starts as a copy of this
    process, so its peak counts this process's size too: the measuring runs in a fresh, small
    interpreter (see main)."""
    start = time.perf_counter()
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError('%s failed' % args[0])
    return seconds, usage.ru_maxrss / 1024, usage.ru_utime + usage.ru_stime


def main():
    writer, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    tree = os.path.join(work, 'tree')
    if not os.path.exists(os.path.join(tree, '.complete')):
        make_tree(tree)
        # Making the tree leaves this interpreter large; measure in a fresh one.
        os.execv(sys.executable, [sys.executable] + sys.argv)
    files = files_of(tree)
    total = sum(os.path.getsize(f) for f in files)
    image = os.path.join(work, 'stick.img')
    copy = os.path.join(work, 'copy.bin')
    # Warm the page cache once, as both read it alike.
    subprocess.run(['cat'] + files, stdout=subprocess.DEVNULL, check=True)
    writer_runs, copy_runs, peaks, writer_cpu, copy_cpu = [], [], [], [], []
    verify_runs, read_runs, verify_peaks = [], [], []
    for _ in range(5):
        for path in (image, copy):
            if os.path.exists(path):
                os.unlink(path)
        seconds, peak, cpu = timed([writer, '--size', str(8 << 30), tree, image])
        writer_runs.append(seconds)
        peaks.append(peak)
        writer_cpu.append(cpu)
        os.unlink(image)
        seconds, peak, _ = timed([writer, '--verify', '--size', str(8 << 30), tree, image])
        verify_runs.append(seconds)
        verify_peaks.append(peak)
        seconds, _, _ = timed(['sh', '-c', 'cat "$1" > /dev/null', 'sh', image])
        read_runs.append(seconds)
        os.unlink(image)
        seconds, _, cpu = timed(['sh', '-c', 'out="$1"; shift; cat "$@" > "$out" && sync "$out"', 'sh', copy] + files)
        copy_runs.append(seconds)
        copy_cpu.append(cpu)
        os.unlink(copy)
    w, c = statistics.median(writer_runs), statistics.median(copy_runs)
    print('USB) %.2f GB in %d files, install.wim of %.2f GiB split on the way (median of 5):' %
          (total / 1e9, len(files), os.path.getsize(os.path.join(tree, 'sources/install.wim')) / (1 << 30)))
    print('     writer %.1f s, plain copy into one file %.1f s, ratio %.2f (goal at most 1.2)' % (w, c, w / c))
    print('     runs: writer %s s, copy %s s' % (' '.join('%.1f' % r for r in writer_runs),
                                              ' '.join('%.1f' % r for r in copy_runs)))
    print('     processor time (user and system, median): writer %.1f s, copy %.1f s' %
          (statistics.median(writer_cpu), statistics.median(copy_cpu)))
    print('     writer peak memory %.1f MB (goal under 64 MB; it counts the 13 MB of the Python that starts it)' %
          (max(peaks) * 1.048576))
    v, r = statistics.median(verify_runs), statistics.median(read_runs)
    print('     --verify: writer and read-back %.1f s against the writer alone %.1f s: it adds %.1f s; cat of the '
          'image %.1f s (one read of the stick, the floor); added over one read %.2f (goal: about 1, one read)' %
          (v, w, v - w, r, (v - w) / r))
    print('     runs: --verify %s s, cat of the image %s s; peak memory with --verify %.1f MB' %
          (' '.join('%.1f' % x for x in verify_runs), ' '.join('%.1f' % x for x in read_runs),
           max(verify_peaks) * 1.048576))


if __name__ == '__main__':
    main()
