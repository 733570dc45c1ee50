#!/usr/bin/python3
"""The Windows build of the stick writer under Wine writes the same image as the native build.

    windows_writer_test.py <usbwriter.exe> <native usbwriter> <work folder>

One tree (umlauts, long names, names Windows keeps in one folder, deep and empty folders,
old and new times) is written by both builds into new image files, with MBR and with GPT.
The images must be equal byte for byte once the fields each run draws at random are set to
zero: the disk signature (MBR), the volume ID (boot sector and its copy), and with GPT the
disk and partition GUIDs and the CRCs over them (primary and backup). The Windows build also
reads its image back (--verify), refuses a target inside the source folder, and lists no
USB disks where Wine has none. Runs in a Wine prefix of its own beside the work folder.
"""
import os
import shutil
import struct
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, '..', '..', 'scripts', 'wine-run.sh')
WINDOWS_WRITER = NATIVE_WRITER = WORK = None
ENV = dict(os.environ, TZ='Europe/Berlin')
MIB = 1 << 20


def windows(path):
    return 'Z:' + path.replace('/', '\\')


def wine(args):
    return subprocess.run(['bash', WINE_RUN] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENV,
                          timeout=600)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def make_tree(root):
    shutil.rmtree(root, ignore_errors=True)
    write(os.path.join(root, 'bootmgr'), bytes(range(256)) * 1700)
    write(os.path.join(root, 'efi/boot/bootx64.efi'), b'MZ' * 5000)
    write(os.path.join(root, 'sources/boot.wim'), b'boot.wim ' * 100000)
    for name in ['Übergröße.txt', 'Ärger/Öl ß.txt', 'ζωή/Привет/日本語.txt', 'lang/' + 'a' * 200 + '.txt',
                 'Program Files/Eine Datei.txt', 'Programme/Zweite Datei.txt', '.versteckt', 'setup.exe']:
        write(os.path.join(root, name), name.encode() * 7)
    deep = os.path.join(root, *['Ebene %02d' % i for i in range(30)])
    write(os.path.join(deep, 'tief.txt'), b'tief')
    os.makedirs(os.path.join(root, 'leer/leerer Ordner'))
    write(os.path.join(root, 'leer/leere Datei'), b'')
    for i in range(200):
        write(os.path.join(root, 'viele', 'datei mit langem Namen %03d.dat' % i), b'%d' % i)
    # Times in summer and winter (local time differs by an hour), and beyond FAT's years.
    os.utime(os.path.join(root, 'setup.exe'), (1_700_000_000, 1_700_000_000))
    os.utime(os.path.join(root, 'bootmgr'), (1_690_000_000, 1_690_000_000))
    os.utime(os.path.join(root, '.versteckt'), (0, 0))


def read(path, size=-1):
    with open(path, 'rb') as f:
        return f.read(size)


def without_random_fields(path, scheme):
    data = bytearray(read(path))
    volume = MIB
    for at in (volume + 67, volume + 6 * 512 + 67):  # volume ID, boot sector and its copy
        data[at:at + 4] = bytes(4)
    if scheme == 'mbr':
        data[440:444] = bytes(4)
        return bytes(data)
    disk = len(data) // 512
    for header in (512, (disk - 1) * 512):
        entries = struct.unpack_from('<Q', data, header + 72)[0] * 512
        data[header + 16:header + 20] = bytes(4)  # header CRC
        data[header + 56:header + 72] = bytes(16)  # disk GUID
        data[header + 88:header + 92] = bytes(4)  # entries CRC
        data[entries + 16:entries + 32] = bytes(16)  # partition GUID
    return bytes(data)


class WindowsBuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.source = os.path.join(WORK, 'Quelle mit Ümlaut')
        make_tree(cls.source)

    def both(self, scheme):
        native = os.path.join(WORK, 'native-%s.img' % scheme)
        win = os.path.join(WORK, 'windows-%s.img' % scheme)
        for path in (native, win):
            if os.path.exists(path):
                os.unlink(path)
        size = str(200 * MIB)
        result = subprocess.run([NATIVE_WRITER, '--scheme', scheme, '--size', size, self.source, native],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=ENV)
        self.assertEqual(result.returncode, 0, result.stderr)
        result = wine([WINDOWS_WRITER, '--verify', '--scheme', scheme, '--size', size, windows(self.source),
                       windows(win)])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(b'100.00% done', result.stdout)
        return native, win

    def test_mbr_images_are_equal_but_for_the_random_fields(self):
        native, win = self.both('mbr')
        self.assertNotEqual(read(native, 512), read(win, 512), 'each run draws its own')
        self.assertEqual(without_random_fields(native, 'mbr'), without_random_fields(win, 'mbr'))

    def test_gpt_images_are_equal_but_for_the_random_fields(self):
        native, win = self.both('gpt')
        self.assertEqual(without_random_fields(native, 'gpt'), without_random_fields(win, 'gpt'))

    def test_a_target_inside_the_source_folder_is_refused(self):
        target = os.path.join(self.source, 'stick.img')
        with open(target, 'wb') as f:
            f.truncate(100 * MIB)
        try:
            result = wine([WINDOWS_WRITER, windows(self.source), windows(target)])
            self.assertEqual(result.returncode, 1)
            self.assertIn(b'Das Ziel ist eine Datei des Quellordners', result.stderr)
            self.assertEqual(read(target, MIB), bytes(MIB))
        finally:
            os.unlink(target)

    def test_list_prints_no_disk_where_there_is_no_usb_disk(self):
        result = wine([WINDOWS_WRITER, '--list'])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), b'', 'the list itself stays lines of disks only')
        self.assertIn(b'Keine USB-Datentr', result.stderr, 'a line that says there is none')


if __name__ == '__main__':
    WINDOWS_WRITER, NATIVE_WRITER, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
    if not os.path.exists(NATIVE_WRITER):  # the native build, made here when scripts/test.sh has not made it
        build = os.path.dirname(os.path.dirname(NATIVE_WRITER))
        subprocess.run(['cmake', '-S', os.path.join(HERE), '-B', build, '-DCMAKE_BUILD_TYPE=Release'], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(['cmake', '--build', build, '--target', 'usbwriter', '-j2'], check=True, stdout=subprocess.DEVNULL)
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    ENV['WINEPREFIX'] = os.path.join(os.path.dirname(WORK), 'wineprefix-usbwriter')
    if not os.path.isfile(os.path.join(ENV['WINEPREFIX'], 'system.reg')):
        wine(['cmd', '/c', 'exit'])
    unittest.main(argv=[sys.argv[0], '-v'] + sys.argv[4:])
