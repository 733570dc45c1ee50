#!/usr/bin/python3
"""The stick writer's images, checked by tools we did not write.

    image_test.py <usbwriter> <work folder>

One tree is made at test time: umlauts and other letters beyond ASCII, long names (up to
FAT's 255 characters), names that become the same 8.3 name, folders 40 levels deep, empty
files and folders, 1,000 small files in one folder, a boot tree (bootmgr, efi\\boot\\bootx64.efi).
It is written into sparse images of 1 GB, 8 GB, 64 GiB, 256 GiB and 2 TiB, with MBR and with
GPT, and each image is checked by:
  sfdisk --dump (and sgdisk --verify for GPT): the partition table;
  fsck.fat -n on the partition (copied out of the image with its holes kept, since fsck.fat
    takes no offset and a loop device needs root): the file system;
  mtools (mcopy -i image@@offset): every file read back byte-equal to its source;
  a small reader of our own: cluster size, the data region on a whole MiB, the reserved
    sectors and their backups, FSInfo's free count, the label, the case flags.
Names that differ only in case are refused (FAT keeps names without regard to case, as
Windows does): a test of its own.
"""
import os
import shutil
import struct
import unittest

import stick_tools
from stick_tools import GIB, MIB, run, write

WRITER = None
WORK = None

# mtools shows a character beyond the Basic Multilingual Plane as one "_" for each UTF-16 unit;
# such a name is checked raw by our reader, its content through the name mtools shows.
NON_BMP = 'Emoji 😀 Datei.txt'


def make_tree(root):
    shutil.rmtree(root, ignore_errors=True)
    write(os.path.join(root, 'bootmgr'), os.urandom(450_000))
    write(os.path.join(root, 'efi/boot/bootx64.efi'), b'MZ' + os.urandom(100_000))
    write(os.path.join(root, 'efi/microsoft/boot/BCD'), os.urandom(16384))
    write(os.path.join(root, 'sources/boot.wim'), os.urandom(3 * MIB + 17))
    write(os.path.join(root, 'setup.exe'), b'MZ setup')
    write(os.path.join(root, 'Setup.ini'), b'[setup]')
    for name in ['Übergröße.txt', 'Ärger/Öl ß.txt', 'ζωή/Привет/日本語.txt', 'café ñ/€uro.txt', NON_BMP]:
        write(os.path.join(root, name), name.encode() * 3)
    write(os.path.join(root, 'lang', 'a' * 251 + '.txt'), b'255 characters')
    write(os.path.join(root, 'lang', 'ä' * 120 + '.txt'), b'latin')
    write(os.path.join(root, 'lang', '語' * 80), b'cjk')
    for i in range(12):  # one basis name, many tails
        write(os.path.join(root, 'lang', 'Programmdatei Nummer %d.dat' % i), b'%d' % i)
    write(os.path.join(root, '.versteckt'), b'dot')
    write(os.path.join(root, 'x.tar.gz'), b'gz')
    deep = os.path.join(root, *['Ebene %02d mit Namen' % i for i in range(40)])
    write(os.path.join(deep, 'Grüße aus der Tiefe.txt'), b'tief unten\n')
    write(os.path.join(root, 'leer/leere Datei.txt'), b'')
    os.makedirs(os.path.join(root, 'leer/leerer Ordner'))
    os.makedirs(os.path.join(root, 'ganz leer'))
    for i in range(1000):
        write(os.path.join(root, 'viele', 'datei_%04d.dat' % i), b'%d' % i * (1 + i % 7))
    os.utime(os.path.join(root, 'setup.exe'), (0, 0))  # 1970: kept as 1980
    os.utime(os.path.join(root, 'Setup.ini'), (5_000_000_000, 5_000_000_000))  # 2128: kept as 2107


def as_mtools_shows(path):
    return path.replace('😀', '__')


class Images(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.source = os.path.join(WORK, 'tree')
        make_tree(cls.source)
        cls.expected = {as_mtools_shows(k): v for k, v in stick_tools.tree_of(cls.source).items()}

    def write_image(self, size, scheme, *extra):
        image = os.path.join(WORK, 'stick-%s-%d.img' % (scheme, size))
        if os.path.exists(image):
            os.unlink(image)
        result = run([WRITER, '--scheme', scheme, '--size', str(size), *extra, self.source, image])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn('Warnung', result.stdout)
        return image, result

    def check_image(self, size, scheme, cluster_bytes):
        image, result = self.write_image(size, scheme)
        try:
            self.assertLess(os.stat(image).st_blocks * 512, 64 * MIB, 'the image stays sparse')
            # The partition table, as sfdisk and sgdisk read it.
            dump = run(['sfdisk', '--dump', image])
            self.assertEqual(dump.returncode, 0, dump.stderr)
            offset, length = stick_tools.partition_of(image)
            self.assertEqual(offset, MIB)
            if scheme == 'mbr':
                self.assertIn('label: dos', dump.stdout)
                self.assertRegex(dump.stdout, r'start=\s*2048, size=\s*%d, type=c, bootable' %
                                 ((min(size, 2 << 40) - MIB) // 512))
            else:
                self.assertIn('label: gpt', dump.stdout)
                self.assertIn('type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7', dump.stdout)
                verify = run(['sgdisk', '--verify', image])
                self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
                self.assertIn('No problems found', verify.stdout)
                self.assertEqual((offset + length) % MIB, 0)
                self.assertGreater(offset + length + MIB, size - 33 * 512)
            # The file system, as fsck.fat finds it.
            part = os.path.join(WORK, 'partition.img')
            stick_tools.extract_partition(image, offset, length, part)
            try:
                fsck = run(['fsck.fat', '-n', '-v', part])
                self.assertEqual(fsck.returncode, 0, fsck.stdout + fsck.stderr)
                for complaint in ('differ', 'wrong', 'Free cluster summary', 'invalid', 'bad', 'Cluster', 'Fix'):
                    self.assertNotIn(complaint, fsck.stdout.split('Checking for unused clusters.')[-1])
                self.assertIn('%d bytes per cluster' % cluster_bytes, fsck.stdout)
            finally:
                os.unlink(part)
            fat = stick_tools.Fat32(image, offset)
            self.check_volume(fat, cluster_bytes, offset)
            # Every file back through mtools, byte for byte.
            out = os.path.join(WORK, 'out')
            shutil.rmtree(out, ignore_errors=True)
            stick_tools.mtools_copy_out(image, offset, out)
            self.assertEqual(stick_tools.tree_of(out), self.expected)
            shutil.rmtree(out)
        finally:
            os.unlink(image)

    def check_volume(self, fat, cluster_bytes, offset):
        self.assertEqual(fat.cluster_bytes, cluster_bytes)
        self.assertEqual(fat.reserved, 32)
        self.assertEqual(fat.fats, 2)
        self.assertEqual(fat.hidden, 2048)
        self.assertEqual((offset + fat.data_start * 512) % MIB, 0, 'the data region on a whole MiB')
        self.assertGreaterEqual(fat.clusters, 65525)
        self.assertEqual(fat.sector(6), fat.sector(0), 'backup boot sector')
        self.assertEqual(fat.sector(7), fat.sector(1), 'backup FSInfo')
        self.assertEqual(fat.sector(8), fat.sector(2), 'copy of sector 2')
        self.assertEqual(fat.sector(2)[510:], b'\x55\xaa')
        info = fat.sector(1)
        self.assertEqual(struct.unpack_from('<I', info, 0)[0], 0x41615252)
        free = struct.unpack_from('<I', info, 488)[0]
        fat_bytes = stick_tools.read_at(fat.image, offset + 32 * 512, (fat.clusters + 2) * 4)
        used = sum(1 for i in range(2, fat.clusters + 2) if fat_bytes[4 * i:4 * i + 4] != b'\0\0\0\0')
        self.assertEqual(free, fat.clusters - used)
        self.assertEqual(fat.boot[71:82], b'WINSETUP   ')
        root = fat.entries(fat.root)
        self.assertEqual(root[0]['short'], 'WINSETUP   ')
        self.assertEqual(root[0]['attr'], 0x08)
        # Folders in the source's order as Windows lists it: by name without regard to case.
        names = [e['long'] for e in root[1:]]
        self.assertEqual(names, sorted(names, key=lambda n: (n.upper(), n)))
        self.assertTrue(all(e['long'] for e in root[1:]), 'a long name for every name')
        efi = fat.find('efi')
        self.assertEqual((efi['short'], efi['case']), ('EFI        ', 0x08))
        self.assertEqual(fat.find('efi/boot/bootx64.efi')['case'], 0x18)
        self.assertEqual(fat.find('bootmgr')['short'], 'BOOTMGR    ')
        self.assertEqual(fat.find(NON_BMP)['long'], NON_BMP, 'UTF-16 with its surrogate pair')
        self.assertEqual(fat.find('setup.exe')['date'] >> 9, 0, '1970 kept as 1980')
        self.assertEqual(fat.find('Setup.ini')['date'] >> 9, 127, '2128 kept as 2107')
        subfolder = fat.entries(efi['cluster'])
        self.assertEqual([e['short'] for e in subfolder[:2]], ['.          ', '..         '])
        self.assertEqual(subfolder[0]['cluster'], efi['cluster'])
        self.assertEqual(subfolder[1]['cluster'], 0)
        shorts = [e['short'] for e in fat.entries(fat.find('lang')['cluster'])]
        self.assertEqual(len(shorts), len(set(shorts)), 'unique 8.3 names')

    def test_1_gb(self):
        self.check_image(1_000_000_000, 'mbr', 4096)

    def test_1_gb_gpt(self):
        self.check_image(1_000_000_000, 'gpt', 4096)

    def test_8_gb(self):
        self.check_image(8_000_000_000, 'mbr', 4096)

    def test_12_gib_and_24_gib_take_8_and_16_kib(self):
        self.check_image(12 * GIB, 'mbr', 8192)
        self.check_image(24 * GIB, 'gpt', 16384)

    def test_64_gib(self):
        self.check_image(64 * GIB, 'mbr', 32768)

    def test_256_gib_gpt(self):
        self.check_image(256 * GIB, 'gpt', 32768)

    def test_2_tib(self):
        self.check_image(2048 * GIB, 'mbr', 32768)

    def test_2_tib_gpt(self):
        self.check_image(2048 * GIB, 'gpt', 32768)

    def test_a_small_stick_takes_small_clusters(self):
        self.check_image(100 * MIB, "mbr", 1024)

    def test_read_back_after_writing_passes(self):
        image, result = self.write_image(1_000_000_000, 'mbr', '--verify')
        os.unlink(image)
        self.assertIn('zurückgelesen und gleich', result.stdout)

    def test_an_existing_image_keeps_its_size_and_loses_its_old_tables(self):
        image = os.path.join(WORK, 'old.img')
        with open(image, 'wb') as f:
            f.truncate(300 * MIB)
        self.assertEqual(run(['sgdisk', '-o', '-n', '1:2048:+100M', image]).returncode, 0)  # an old GPT
        with open(image, 'r+b') as f:
            f.seek(-4096, os.SEEK_END)
            f.write(b'\xAA' * 4096)
        result = run([WRITER, '--size', str(GIB), self.source, image])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn('behält ihre Größe', result.stdout)
        self.assertEqual(os.path.getsize(image), 300 * MIB)
        self.assertEqual(stick_tools.read_at(image, 512, 8), b'\0' * 8, 'no GPT header left')
        self.assertEqual(stick_tools.read_at(image, 300 * MIB - 4096, 4096), b'\0' * 4096, 'last MiB cleared')
        dump = run(['sfdisk', '--dump', image])
        self.assertIn('label: dos', dump.stdout)
        os.unlink(image)


if __name__ == '__main__':
    stick_tools.main(globals())
