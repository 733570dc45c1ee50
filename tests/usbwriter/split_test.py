#!/usr/bin/python3
"""A large install.wim on the stick: split below FAT32's 4 GiB into install.swm, install2.swm, ...

    split_test.py <usbwriter> <work folder>

At test time, wimlib-imagex captures three images of uncompressible data (4.6 GiB in all)
into a plain WIM, uncompressed; later a fourth small image is appended with --solid, which
makes it a WIM with solid resources that cannot be split as it is (compressing 4.6 GiB into
a solid ESD would cost the test minutes without testing more). The writer
writes each to a sparse stick image with --verify; the parts, copied out with mtools, must
carry one GUID, the spanned flag, their numbers and the total, stay below the split size (or
4 GiB where one resource is larger), pass `wimlib-imagex verify`, and give back every image's
files byte-equal through `wimlib-imagex apply`. The solid file goes through a stand-in for
dism.exe (a script that checks the command line Windows' dism.exe is given and exports with
wimlib-imagex), named by USBWRITER_DISM, which only the native build reads; without it the
run stops before writing and says dism.exe is missing. It needs 20 GiB free and steps aside,
saying so, where there is less.
"""
import glob
import hashlib
import os
import shutil
import struct
import sys
import unittest

import stick_tools
from stick_tools import GIB, MIB, run, write

WRITER = None
WORK = None

IMAGES = [  # image name, its large file's MiB
    ('Windows Eins', 1600),
    ('Windows Zwei', 1600),
    ('Windows Drei', 1400),
]

STAND_IN = '''#!/usr/bin/python3
# A stand-in for Windows' dism.exe: takes exactly the command line the stick writer gives
# the real one, logs it, and exports with wimlib-imagex (uncompressed, to stay quick).
import subprocess, sys
args = sys.argv[1:]
with open(%(log)r, 'a') as log:
    log.write('\\t'.join(args) + '\\n')
if len(args) != 5 or args[0] != '/Export-Image' or args[4] != '/Compress:max':
    sys.exit(87)
source = args[1].split(':', 1)[1] if args[1].startswith('/SourceImageFile:') else sys.exit(87)
index = args[2].split(':', 1)[1] if args[2].startswith('/SourceIndex:') else sys.exit(87)
target = args[3].split(':', 1)[1] if args[3].startswith('/DestinationImageFile:') else sys.exit(87)
sys.exit(subprocess.run(['wimlib-imagex', 'export', source, index, target, '--compress=none'],
                        stdout=subprocess.DEVNULL).returncode)
'''


def fill(path, mib, seed):
    """Uncompressible bytes, and their hash."""
    digest = hashlib.sha256()
    with open(path, 'wb') as f:
        for _ in range(mib // 16):
            block = os.urandom(16 * MIB)
            digest.update(block)
            f.write(block)
    return (mib * MIB, digest.hexdigest())


def header(path):
    data = stick_tools.read_at(path, 0, 48)
    return {'magic': data[:8], 'flags': struct.unpack_from('<I', data, 16)[0], 'guid': data[24:40],
            'part': struct.unpack_from('<H', data, 40)[0], 'total': struct.unpack_from('<H', data, 42)[0],
            'images': struct.unpack_from('<I', data, 44)[0]}


class Split(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(WORK, exist_ok=True)
        free = shutil.disk_usage(WORK).free
        if free < 20 * GIB:  # the WIM, the stick image, the parts copied out and one applied image
            raise unittest.SkipTest('the split test needs 20 GiB free beside %s, there are %.1f GiB' % (WORK, free / GIB))
        cls.expected = []
        cls.source = os.path.join(WORK, 'src')
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        write(os.path.join(cls.source, 'bootmgr'), os.urandom(450_000))
        write(os.path.join(cls.source, 'efi/boot/bootx64.efi'), b'MZ' + os.urandom(1000))
        write(os.path.join(cls.source, 'sources/boot.wim'), os.urandom(MIB))
        data = os.path.join(WORK, 'data')
        for i, (name, mib) in enumerate(IMAGES):
            folder = os.path.join(data, str(i))
            write(os.path.join(folder, 'Windows/System32/klein.txt'), name.encode())
            write(os.path.join(folder, 'gemeinsam.txt'), b'in every image')  # one resource for all
            fill(os.path.join(folder, 'Windows/groß.bin'), mib, i)
            cls.expected.append(stick_tools.tree_of(folder))
        cls.wim = os.path.join(WORK, 'install.wim')
        for i, (name, _) in enumerate(IMAGES):
            folder = os.path.join(data, str(i))
            verb = 'capture' if i == 0 else 'append'
            result = run(['wimlib-imagex', verb, folder, cls.wim, name] + (['--compress=none'] if i == 0 else []))
            assert result.returncode == 0, result.stderr
        shutil.rmtree(data)  # their hashes are kept
        assert os.path.getsize(cls.wim) > 4 * GIB

    @classmethod
    def make_solid(cls):
        """The plain WIM with a fourth image in a solid resource: a solid file of 4 GiB or more."""
        if len(cls.expected) > len(IMAGES):
            return
        folder = os.path.join(WORK, 'data', 'solid')
        write(os.path.join(folder, 'Windows/solide.txt'), os.urandom(100_000))
        cls.expected.append(stick_tools.tree_of(folder))
        result = run(['wimlib-imagex', 'append', folder, cls.wim, 'Windows Vier', '--solid'])
        assert result.returncode == 0, result.stderr
        shutil.rmtree(folder)

    def stick(self, image_file, name, *extra, env=None):
        sources = os.path.join(self.source, 'sources')
        for old in glob.glob(os.path.join(sources, 'install.*')):
            os.unlink(old)
        os.link(image_file, os.path.join(sources, name))
        image = os.path.join(WORK, 'stick.img')
        if os.path.exists(image):
            os.unlink(image)
        result = run([WRITER, '--size', str(8 * GIB), *extra, self.source, image], env=env or stick_tools.ENV)
        return image, result

    def parts_of(self, image):
        offset, _ = stick_tools.partition_of(image)
        out = os.path.join(WORK, 'parts')
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        copied = run(['mcopy', '-n', '-i', '%s@@%d' % (image, offset), '::/sources/install*.swm', out + '/'])
        self.assertEqual(copied.returncode, 0, copied.stderr)
        listing = run(['mdir', '-b', '-i', '%s@@%d' % (image, offset), '::/sources'])
        self.assertNotIn('install.wim', listing.stdout)
        self.assertNotIn('install.esd', listing.stdout)
        return out, sorted(os.listdir(out), key=lambda n: (len(n), n))

    def check_set(self, out, names, limit, images_to_apply):
        self.assertEqual(names[0], 'install.swm')
        self.assertEqual(names[1:], ['install%d.swm' % (i + 2) for i in range(len(names) - 1)])
        headers = [header(os.path.join(out, n)) for n in names]
        for number, h in enumerate(headers, 1):
            self.assertEqual(h['magic'], b'MSWIM\0\0\0')
            self.assertEqual(h['guid'], headers[0]['guid'], 'one GUID for all parts')
            self.assertTrue(h['flags'] & 0x08, 'spanned')
            self.assertEqual((h['part'], h['total']), (number, len(names)))
            self.assertLess(os.path.getsize(os.path.join(out, names[number - 1])), limit)
        verify = run(['wimlib-imagex', 'verify', os.path.join(out, 'install.swm'), '--ref=' + os.path.join(out, 'install*.swm')])
        self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
        for index in images_to_apply:
            target = os.path.join(WORK, 'applied')
            shutil.rmtree(target, ignore_errors=True)
            applied = run(['wimlib-imagex', 'apply', os.path.join(out, 'install.swm'), str(index + 1), target,
                           '--ref=' + os.path.join(out, 'install*.swm')])
            self.assertEqual(applied.returncode, 0, applied.stderr)
            self.assertEqual(stick_tools.tree_of(target), self.expected[index], 'image %d' % (index + 1))
            shutil.rmtree(target)

    def test_1_plain_wim_becomes_parts_below_the_limit_that_give_back_every_image(self):
        image, result = self.stick(self.wim, 'install.wim', '--verify')
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn('zurückgelesen und gleich', result.stdout)
        self.assertIn('install.wim in 2 Teilen', result.stdout)
        out, names = self.parts_of(image)
        os.unlink(image)
        self.assertEqual(len(names), 2)
        self.assertLessEqual(os.path.getsize(os.path.join(out, 'install.swm')), 4000 * MIB)
        self.check_set(out, names, 4 * GIB, range(len(IMAGES)))
        shutil.rmtree(out)

    def test_2_resources_larger_than_the_split_size_make_their_parts_larger(self):
        image, result = self.stick(self.wim, 'install.wim', '--split-size', '1000')
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        out, names = self.parts_of(image)
        os.unlink(image)
        self.assertGreaterEqual(len(names), 3)
        sizes = [os.path.getsize(os.path.join(out, n)) for n in names]
        self.assertTrue(any(size > 1000 * MIB for size in sizes), sizes)  # a 1.6 GiB resource
        self.check_set(out, names, 4 * GIB, [])
        shutil.rmtree(out)

    def test_3_solid_file_without_dism_stops_before_writing(self):
        self.make_solid()
        env = dict(stick_tools.ENV)
        env.pop('USBWRITER_DISM', None)
        image, result = self.stick(self.wim, 'install.esd', env=env)
        self.assertEqual(result.returncode, 1)
        self.assertIn('dism.exe fehlt', result.stderr)
        self.assertIn('Der Stick wurde nicht beschrieben', result.stderr)
        self.assertFalse(os.path.exists(image), 'no image made')

    def test_4_solid_file_goes_through_dism_and_is_split(self):
        self.make_solid()
        log = os.path.join(WORK, 'dism.log')
        dism = os.path.join(WORK, 'dism')
        with open(dism, 'w') as f:
            f.write(STAND_IN % {'log': log})
        os.chmod(dism, 0o755)
        temporary = os.path.join(WORK, 'tmp')
        os.makedirs(temporary, exist_ok=True)
        env = dict(stick_tools.ENV, USBWRITER_DISM=dism, TMPDIR=temporary)
        image, result = self.stick(self.wim, 'install.esd', '--verify', env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn('dism.exe exportiert Abbild 4 von 4', result.stdout)
        with open(log) as f:
            calls = [line.rstrip('\n').split('\t') for line in f]
        self.assertEqual(len(calls), 4)
        for index, call in enumerate(calls, 1):
            self.assertEqual(call[0], '/Export-Image')
            self.assertEqual(call[1], '/SourceImageFile:' + os.path.join(self.source, 'sources', 'install.esd'))
            self.assertEqual(call[2], '/SourceIndex:%d' % index)
            self.assertTrue(call[3].startswith('/DestinationImageFile:' + temporary))
            self.assertEqual(call[4], '/Compress:max')
        self.assertEqual(os.listdir(temporary), [], 'the temporary export is removed')
        out, names = self.parts_of(image)
        os.unlink(image)
        self.assertEqual(len(names), 2)
        self.check_set(out, names, 4 * GIB, [0, 3])
        shutil.rmtree(out)

    def test_5_any_other_file_of_4_gib_stops_the_run_before_writing(self):
        sources = os.path.join(self.source, 'sources')
        for old in glob.glob(os.path.join(sources, 'install.*')):
            os.unlink(old)
        large = os.path.join(self.source, 'sources', 'Treiber.cab')
        with open(large, 'wb') as f:
            f.truncate(4 * GIB)
        image = os.path.join(WORK, 'refused.img')
        try:
            result = run([WRITER, '--size', str(8 * GIB), self.source, image])
        finally:
            os.unlink(large)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, 'Fehler: Die Datei %s ist 4 GB oder größer und passt nicht auf FAT32. '
                                        'Der Stick wurde nicht beschrieben.\n' % large)
        self.assertFalse(os.path.exists(image))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == '__main__':
    stick_tools.main(globals())
