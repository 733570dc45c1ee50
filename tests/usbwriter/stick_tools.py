"""What the stick writer's Python tests share: their command line, trees, and looks at an
image with tools we did not write (sfdisk, sgdisk, fsck.fat, mtools) and a small reader of
our own for the raw directory entries those tools do not show.

    <test>.py <usbwriter> <work folder> [unittest options]
"""
import hashlib
import os
import struct
import subprocess
import sys
import unittest

MIB = 1 << 20
GIB = 1 << 30

ENV = dict(os.environ, LC_ALL='C.UTF-8', MTOOLS_SKIP_CHECK='1', MTOOLS_NO_VFAT='0')


def main(module):
    """Sets the test module's WRITER and WORK from the command line and runs its tests."""
    module['WRITER'] = os.path.abspath(sys.argv[1])
    module['WORK'] = os.path.abspath(sys.argv[2])
    os.makedirs(module['WORK'], exist_ok=True)
    unittest.main(argv=[sys.argv[0], '-v'] + sys.argv[3:])


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=kwargs.pop('env', ENV),
                          **kwargs)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def tree_of(root):
    """Every folder and file under root: 'folder', or the file's size and SHA-256."""
    entries = {}
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        for d in dirs:
            entries[os.path.normpath(os.path.join(rel, d))] = 'folder'
        for f in files:
            digest = hashlib.sha256()
            size = 0
            with open(os.path.join(folder, f), 'rb') as handle:
                while True:
                    block = handle.read(1 << 20)
                    if not block:
                        break
                    digest.update(block)
                    size += len(block)
            entries[os.path.normpath(os.path.join(rel, f))] = (size, digest.hexdigest())
    return entries


def read_at(path, offset, size):
    with open(path, 'rb') as f:
        f.seek(offset)
        return f.read(size)


def partition_of(image):
    """(first byte, length in bytes) of the image's one partition, as sfdisk reads the table."""
    result = run(['sfdisk', '--json', image])
    assert result.returncode == 0, result.stderr
    import json
    table = json.loads(result.stdout)['partitiontable']
    assert len(table['partitions']) == 1, table
    part = table['partitions'][0]
    return part['start'] * 512, part['size'] * 512


def extract_partition(image, offset, length, out):
    """Copies the partition into a file of its own for fsck.fat (which takes no offset),
    keeping holes as holes: only the data extents are copied, so a 2 TiB image costs what its
    data costs."""
    with open(image, 'rb') as src, open(out, 'wb') as dst:
        dst.truncate(length)
        fd = src.fileno()
        at = offset
        end = offset + length
        while at < end:
            try:
                data = os.lseek(fd, at, os.SEEK_DATA)
            except OSError:
                break
            if data >= end:
                break
            hole = min(os.lseek(fd, data, os.SEEK_HOLE), end)
            src.seek(data)
            dst.seek(data - offset)
            remaining = hole - data
            while remaining:
                block = src.read(min(remaining, 16 * MIB))
                dst.write(block)
                remaining -= len(block)
            at = hole


class Fat32:
    """The raw facts of a FAT32 volume in an image: our own small reader, for the fields the
    independent tools do not show (case flags, entry order, the reserved sectors)."""

    def __init__(self, image, offset):
        self.image = image
        self.offset = offset
        boot = read_at(image, offset, 512)
        self.boot = boot
        (self.bytes_per_sector, self.per_cluster, self.reserved, self.fats) = struct.unpack_from('<HBHB', boot, 11)
        self.hidden, self.total, self.fat_sectors = struct.unpack_from('<III', boot, 28)
        self.root = struct.unpack_from('<I', boot, 44)[0]
        self.data_start = self.reserved + self.fats * self.fat_sectors
        self.clusters = (self.total - self.data_start) // self.per_cluster
        self.cluster_bytes = self.per_cluster * 512

    def sector(self, number, count=1):
        return read_at(self.image, self.offset + number * 512, 512 * count)

    def next(self, cluster):
        return struct.unpack('<I', read_at(self.image, self.offset + self.reserved * 512 + cluster * 4, 4))[0] & 0x0FFFFFFF

    def chain(self, cluster):
        clusters = []
        while 2 <= cluster < 0x0FFFFFF8:
            clusters.append(cluster)
            cluster = self.next(cluster)
        return clusters

    def entries(self, cluster):
        """The short entries of a folder, each with its long name: dicts in the folder's order."""
        data = b''.join(read_at(self.image, self.offset + (self.data_start + (c - 2) * self.per_cluster) * 512,
                                self.cluster_bytes) for c in self.chain(cluster))
        found, parts = [], []
        for at in range(0, len(data), 32):
            e = data[at:at + 32]
            if e[0] == 0:
                break
            if e[11] == 0x0F:
                units = e[1:11] + e[14:26] + e[28:32]
                parts.insert(0, units)
                continue
            long_name = b''.join(parts).decode('utf-16-le').split('\0')[0] if parts else None
            parts = []
            found.append({'short': e[:11].decode('latin-1'), 'attr': e[11], 'case': e[12],
                          'cluster': (struct.unpack_from('<H', e, 20)[0] << 16) | struct.unpack_from('<H', e, 26)[0],
                          'size': struct.unpack_from('<I', e, 28)[0], 'long': long_name,
                          'date': struct.unpack_from('<H', e, 24)[0]})
        return found

    def find(self, path):
        """The entry of a path ('efi/boot'), found by long names."""
        cluster, entry = self.root, None
        for part in path.split('/'):
            entry = next(e for e in self.entries(cluster) if e['long'] == part)
            cluster = entry['cluster']
        return entry


def mtools_copy_out(image, offset, out):
    """Every file and folder of the volume, copied out by mtools."""
    os.makedirs(out, exist_ok=True)
    result = run(['mcopy', '-s', '-n', '-m', '-i', '%s@@%d' % (image, offset), '::/*', out + '/'])
    assert result.returncode == 0, result.stderr
