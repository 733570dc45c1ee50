#!/usr/bin/python3
"""The ISO writer's images, read back by readers we did not write.

    readback_test.py <mkisofs> <work folder>

Trees are made at test time: non-ASCII and long names, a path deeper than eight levels and
longer than 260 characters, empty files and folders, a thousand small files, duplicates,
names that only differ in case, and (in tests of their own) a file of 4.5 GiB and names and
times that stretch the standards. Each image is read by 7-Zip (UDF and ISO 9660 trees,
extracted and compared byte for byte), pycdlib (which checks the UDF tags' checksums and
CRCs and the boot catalog), xorriso and dumpet (the El Torito entries), udfinfo (UDF revision
and label) and isoinfo (the order of directory records).
"""
import io
import os
import random
import shutil
import subprocess
import time
import unittest

import pycdlib

import writer_test_main

WRITER = None
WORK = None

BOOT_ARGS = ['-hide', 'boot.catalog', '-hide-udf', 'boot.catalog', '-b', 'boot/etfsboot.com', '-no-emul-boot',
             '-boot-load-size', '8', '-eltorito-platform', 'efi', '-b', 'efi/microsoft/boot/efisys.bin',
             '-no-emul-boot']
# The ISO page's option strings A (a folder source) and B (copied or unpacked files).
OPTIONS_A = ['-iso-level', '4', '-r', '-udf', '-duplicates-once', '-volid', 'WinSetup'] + BOOT_ARGS
OPTIONS_B = ['-iso-level', '4', '-udf', '-r', '-force-uppercase', '-duplicates-once', '-volid', 'WinSetup'] + BOOT_ARGS

DUPLICATE = bytes(random.Random(7).getrandbits(8) for _ in range(100_000))
DUPLICATE_PLACES = ['sources/dup%d.bin' % i for i in range(5)] + ['Ärger/dup.bin', 'viele/dup.bin',
                                                                   'efi/dup.bin', 'dup.bin', 'leer/../dup2.bin']


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def make_media_tree(root):
    rng = random.Random(1)
    write(os.path.join(root, 'boot/etfsboot.com'), rng.randbytes(4096))
    write(os.path.join(root, 'efi/microsoft/boot/efisys.bin'), rng.randbytes(1474560))
    write(os.path.join(root, 'sources/boot.wim'), rng.randbytes(300_000))
    write(os.path.join(root, 'setup.exe'), b'MZ setup')
    for name in ['Übergröße.txt', 'Ärger/Öl ß.txt', 'ζωή/Привет/日本語.txt', 'café ñ/€uro.txt', 'emoji 😀.txt']:
        write(os.path.join(root, name), name.encode() * 3)
    # Long names: Latin-1 (two bytes a letter in UTF-8), ASCII of the longest length, CJK.
    write(os.path.join(root, 'lang', 'ä' * 120 + '.txt'), b'latin')
    write(os.path.join(root, 'lang', 'a' * 250 + '.txt'), b'ascii')  # 254 letters: the most UDF records
    write(os.path.join(root, 'lang', '語' * 85), b'cjk')
    # Names that still fit in their directory record beside Rock Ridge's other entries.
    write(os.path.join(root, 'mittel', 'm' * 143 + '.txt'), b'medium ascii')
    write(os.path.join(root, 'mittel', 'ö' * 70 + '.txt'), b'medium latin')
    # Two long names that only differ at their end: cut, they would be equal.
    write(os.path.join(root, 'lang', 'gleicher_anfang_' * 12 + 'eins.cab'), b'1')
    write(os.path.join(root, 'lang', 'gleicher_anfang_' * 12 + 'zwei.cab'), b'2')
    # Names that only differ in case: equal once upper case.
    write(os.path.join(root, 'fall/readme.txt'), b'lower')
    write(os.path.join(root, 'fall/README.txt'), b'upper')
    write(os.path.join(root, 'fall/ReadMe.TXT'), b'mixed')
    # Deeper than eight levels and longer than 260 characters.
    deep = os.path.join(root, *['Ebene_mit_längerem_Namen_%02d' % i for i in range(14)])
    write(os.path.join(deep, 'Grüße aus der Tiefe.txt'), b'tief unten\n')
    assert len(os.path.relpath(deep, root)) > 260
    # Empty file and folders.
    write(os.path.join(root, 'leer/leere Datei.txt'), b'')
    os.makedirs(os.path.join(root, 'leer/leerer Ordner'), exist_ok=True)
    os.makedirs(os.path.join(root, 'ganz leer'), exist_ok=True)
    # A thousand small files, with sizes that repeat but contents that do not.
    for i in range(1000):
        write(os.path.join(root, 'viele', 'datei_%04d.dat' % i), b'%d' % i * (1 + i % 7))
    for place in DUPLICATE_PLACES:
        write(os.path.normpath(os.path.join(root, place)), DUPLICATE)


def tree_of(root, skip_top=()):
    """Every folder and file under root, with the file contents' sizes and hashes."""
    entries = {}
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if rel == '.':
            dirs[:] = [d for d in dirs if d not in skip_top]
            files = [f for f in files if f not in skip_top]
        for d in dirs:
            entries[os.path.normpath(os.path.join(rel, d))] = 'folder'
        for f in files:
            path = os.path.join(folder, f)
            with open(path, 'rb') as handle:
                data = handle.read()
            entries[os.path.normpath(os.path.join(rel, f))] = (len(data), hash(data))
    return entries


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)


def udf_walk(iso):
    """The UDF tree read through pycdlib's descriptors (its own walk cannot follow names
    recorded with 16 bits a character)."""
    found = {}
    pending = [('', iso.udf_root)]
    while pending:
        path, entry = pending.pop()
        for fid in entry.fi_descs:
            if fid.is_parent():
                continue
            name = fid.fi.decode(fid.encoding)
            child = path + '/' + name
            found[child.lstrip('/')] = fid
            if fid.is_dir():
                pending.append((child, fid.file_entry))
    return found


class Images(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.source = os.path.join(WORK, 'media')
        shutil.rmtree(cls.source, ignore_errors=True)
        make_media_tree(cls.source)
        cls.expected = tree_of(cls.source)
        cls.images = {}
        for name, options in (('A', OPTIONS_A), ('B', OPTIONS_B)):
            image = os.path.join(WORK, 'media-%s.iso' % name)
            result = run([WRITER] + options + ['-o', image, cls.source])
            assert result.returncode == 0, result.stderr
            cls.images[name] = image

    def extract(self, image, kind):
        out = os.path.join(WORK, 'out-' + kind)
        shutil.rmtree(out, ignore_errors=True)
        result = run(['7zz', 'x', '-t' + kind, '-o' + out, image])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # 7-Zip shows El Torito boot images in a folder of its own, [BOOT].
        found = tree_of(out, skip_top=('[BOOT]',))
        shutil.rmtree(out)
        return found

    def test_7zip_extracts_both_trees_byte_for_byte(self):
        for name, image in self.images.items():
            with self.subTest(options=name, tree='udf'):
                self.assertEqual(self.extract(image, 'udf'), self.expected)
            with self.subTest(options=name, tree='iso'):
                # 7-Zip takes a Rock Ridge name from the directory record only, not from a
                # continuation area. Names too long for the record (over 151 bytes) so come
                # out under their ISO 9660 identifier, with their content.
                found = self.extract(image, 'iso')
                long_names = {p for p in self.expected if len(os.path.basename(p).encode()) > 151}
                self.assertTrue(long_names)
                self.assertEqual({p: v for p, v in found.items() if p in self.expected},
                                 {p: v for p, v in self.expected.items() if p not in long_names})
                self.assertEqual(sorted(v for p, v in found.items() if p not in self.expected),
                                 sorted(self.expected[p] for p in long_names))

    def test_pycdlib_reads_every_tree_and_the_boot_catalog(self):
        for name, image in self.images.items():
            with self.subTest(options=name):
                iso = pycdlib.PyCdlib()
                iso.open(image)  # checks every UDF tag's checksum and CRC as it reads
                self.assertTrue(iso.has_rock_ridge())
                self.assertTrue(iso.has_udf())
                catalog = iso.eltorito_boot_catalog
                self.assertEqual(catalog.validation_entry.platform_id, 0)
                self.assertEqual(catalog.initial_entry.boot_indicator, 0x88)
                self.assertEqual(catalog.initial_entry.boot_media_type, 0)
                self.assertEqual(catalog.initial_entry.sector_count, 8)
                self.assertEqual([s.platform_id for s in catalog.sections], [0xEF])
                efi = catalog.sections[0].section_entries[0]
                self.assertEqual((efi.boot_media_type, efi.sector_count), (0, 2880))

                udf = udf_walk(iso)
                self.assertEqual(set(udf), set(self.expected))
                rr = set()
                iso_names = []
                for folder, dirs, files in iso.walk(rr_path='/'):
                    for entry in dirs + files:
                        rr.add((folder.rstrip('/') + '/' + entry).lstrip('/'))
                for folder, dirs, files in iso.walk(iso_path='/'):
                    iso_names.append(dirs + files)
                self.assertEqual(rr, set(self.expected))
                for names in iso_names:
                    self.assertEqual(len(names), len(set(names)), names)
                    for n in names:
                        self.assertFalse(n.endswith(';1'), n)
                        if name == 'B':
                            self.assertEqual(n, n.upper() if n.isascii() else n, n)
                            self.assertFalse(any('a' <= c <= 'z' for c in n), n)
                # Upper case in the ISO 9660 names of option string B; ß has no capital of its own.
                self.assertIn('Übergröße.txt' if name == 'A' else 'ÜBERGRÖßE.TXT', iso_names[0])

                # Duplicates take space once, in both trees.
                iso_extents = {iso.get_record(rr_path='/' + p).extent_location() for p in DUPLICATE_PLACES
                               if '..' not in p}
                udf_extents = {udf[p].file_entry.alloc_descs[0].log_block_num for p in DUPLICATE_PLACES
                               if '..' not in p}
                self.assertEqual(len(iso_extents), 1)
                self.assertEqual(len(udf_extents), 1)
                # Rock Ridge: read rights for all, execute rights for folders, no write rights,
                # owner and group 0, and the source's modification time; UDF has that time too.
                self.assertEqual(iso.pvd.volume_identifier.rstrip(b' '), b'WinSetup')
                for path in ('setup.exe', 'Ärger', 'Ärger/Öl ß.txt', 'leer/leerer Ordner'):
                    record = iso.get_record(rr_path='/' + path)
                    entries = record.rock_ridge.dr_entries
                    folder = os.path.isdir(os.path.join(self.source, path))
                    self.assertEqual(entries.px_record.posix_file_mode, 0o40555 if folder else 0o100444, path)
                    self.assertEqual((entries.px_record.posix_user_id, entries.px_record.posix_group_id), (0, 0))
                    # Bit 1 of TF is the modification time (pycdlib names that field access_time).
                    self.assertEqual(entries.tf_record.time_flags, 0x02)
                    stamp = entries.tf_record.access_time
                    mtime = time.gmtime(os.stat(os.path.join(self.source, path)).st_mtime)
                    self.assertEqual((1900 + stamp.years_since_1900, stamp.month, stamp.day_of_month, stamp.hour,
                                      stamp.minute, stamp.second, stamp.gmtoffset), tuple(mtime[:6]) + (0,), path)
                    udf_time = udf[path].file_entry.mod_time
                    self.assertEqual((udf_time.year, udf_time.month, udf_time.day, udf_time.hour, udf_time.minute,
                                      udf_time.second), tuple(mtime[:6]), path)
                # Domain identifiers with both write-protect flags; a volume set identifier that
                # starts with 16 hex digits of its own (the time in microseconds).
                for domain in (iso.udf_main_descs.logical_volumes[0].domain_ident, iso.udf_file_set.domain_ident):
                    self.assertEqual(domain.identifier.rstrip(b'\0'), b'*OSTA UDF Compliant')
                    self.assertEqual(domain.suffix[:3], b'\x02\x01\x03')
                volume_set = iso.udf_main_descs.pvds[0].vol_set_ident
                self.assertEqual(volume_set[0], 8)
                unique = volume_set[1:17].decode()
                int(unique, 16)
                self.assertNotEqual(unique[:8], '00000000')
                self.assertEqual(volume_set[17:25], b'WinSetup')
                deep = [p for p in udf if p.endswith('Grüße aus der Tiefe.txt')][0]
                content = io.BytesIO()
                iso.get_file_from_iso_fp(content, udf_path='/' + deep)
                self.assertEqual(content.getvalue(), b'tief unten\n')
                iso.close()

    def test_the_boot_catalog_is_in_neither_tree(self):
        for image in self.images.values():
            for kind in ('udf', 'iso'):
                out = os.path.join(WORK, 'listing')
                result = run(['7zz', 'l', '-t' + kind, image])
                self.assertNotIn('boot.catalog', result.stdout)

    def test_xorriso_and_dumpet_show_the_two_boot_entries(self):
        for image in self.images.values():
            report = run(['xorriso', '-indev', image, '-report_el_torito', 'plain']).stdout
            entries = [line.split() for line in report.splitlines() if line.startswith('El Torito boot img :')]
            self.assertEqual([e[5:9] + [e[11]] for e in entries],
                             [['1', 'BIOS', 'y', 'none', '8'], ['2', 'UEFI', 'y', 'none', '2880']], report)
            dump = run(['dumpet', '-i', image]).stdout
            self.assertIn('PlatformId: 0x00 (80x86)', dump)
            self.assertIn('PlatformId: 0xef (EFI)', dump)
            self.assertEqual(dump.count('Boot Media emulation type: no emulation'), 2, dump)

    def test_udfinfo_reports_revision_and_label(self):
        for image in self.images.values():
            info = dict(line.split('=', 1) for line in run(['udfinfo', image]).stdout.splitlines() if '=' in line)
            self.assertEqual(info['udfrev'], '1.02')
            self.assertEqual(info['label'], 'WinSetup')
            self.assertEqual(info['integrity'], 'closed')
            self.assertEqual(info['accesstype'], 'readonly')


class Standards(unittest.TestCase):
    """Identifiers and times where a reader holds the image to the standards."""

    def test_control_characters_order_and_a_time_after_9999(self):
        # tmpfs keeps times past 9999; ext4 stops at 2446.
        base = '/dev/shm' if os.path.isdir('/dev/shm') else WORK
        source = os.path.join(base, 'readback-standards-%d' % os.getpid())
        shutil.rmtree(source, ignore_errors=True)
        try:
            write(os.path.join(source, 'boot/etfsboot.com'), b'\xEB' * 2048)
            for name in ('\x01', 'a.txt', 'a-b.txt', 'a_b.txt', 'b\x7f.txt', 'zukunft.txt'):
                write(os.path.join(source, name), name.encode() * 2)
            future = 253402300800 + 400 * 86400  # February 10000
            try:
                os.utime(os.path.join(source, 'zukunft.txt'), (future, future))
            except OverflowError:
                self.skipTest('the file system keeps no time past 9999')
            if os.stat(os.path.join(source, 'zukunft.txt')).st_mtime != future:
                self.skipTest('the file system keeps no time past 9999')
            image = os.path.join(WORK, 'standards.iso')
            result = run([WRITER, '-iso-level', '4', '-r', '-udf', '-b', 'boot/etfsboot.com', '-no-emul-boot',
                          '-o', image, source])
            self.assertEqual(result.returncode, 0, result.stderr)
            # isoinfo lists the root's records in their order on the disc (pycdlib sorts them).
            listing = run(['isoinfo', '-l', '-i', image]).stdout.split('\n\n')[0]
            ids = [line.split(']  ', 1)[1].rstrip() for line in listing.splitlines() if ']  ' in line]
            self.assertEqual([i for i in ids if i not in ('.', '..', 'boot', 'boot.catalog')],
                             ['_', 'a.txt', 'a-b.txt', 'a_b.txt', 'b_.txt', 'zukunft.txt'])
            iso = pycdlib.PyCdlib()
            iso.open(image)  # refuses a UDF time past 9999
            udf_time = udf_walk(iso)['zukunft.txt'].file_entry.mod_time
            self.assertEqual((udf_time.year, udf_time.month, udf_time.day), (9999, 12, 31))
            rr = {(folder.rstrip('/') + '/' + f).lstrip('/') for folder, _, files in iso.walk(rr_path='/')
                  for f in files}
            self.assertIn('\x01', rr)  # Rock Ridge keeps the name as it is
            self.assertIn('b\x7f.txt', rr)
            iso.close()
            os.remove(image)
        finally:
            shutil.rmtree(source, ignore_errors=True)


class LargeFile(unittest.TestCase):
    """A file of 4.5 GiB: several file sections in the ISO 9660 tree, extents below 1 GiB in UDF."""

    def test_a_file_beyond_4_gib_is_read_back_whole(self):
        # The image and one extraction of it are on the disk at once: 9 GiB, with some room.
        free = shutil.disk_usage(WORK).free
        if free < 10 * 1024 ** 3:
            self.skipTest('only %.1f GiB free beside %s; the 4.5 GiB image and its extraction need 10'
                          % (free / 1024 ** 3, WORK))
        source = os.path.join(WORK, 'large')
        shutil.rmtree(source, ignore_errors=True)
        os.makedirs(os.path.join(source, 'sources'))
        write(os.path.join(source, 'boot/etfsboot.com'), b'\xEB' * 2048)
        write(os.path.join(source, 'efi/microsoft/boot/efisys.bin'), b'\xEF' * 1474560)
        big = os.path.join(source, 'sources', 'install.wim')
        size = 4 * 1024 ** 3 + 512 * 1024 ** 2
        with open(big, 'wb') as f:  # sparse, with marks where extents meet and at the end
            f.truncate(size)
            for offset in (0, 2 ** 30 - 2048, 2 ** 30, 0xFFFFF800 - 5, 0xFFFFF800, 2 ** 32, size - 17):
                f.seek(offset)
                f.write(b'mark@%012d' % offset)
        image = os.path.join(WORK, 'large.iso')
        result = run([WRITER] + OPTIONS_A + ['-o', image, source])
        self.assertEqual(result.returncode, 0, result.stderr)
        try:
            iso = pycdlib.PyCdlib()
            iso.open(image)
            record = [r for r in iso.list_children(iso_path='/sources') if r.file_identifier() == b'install.wim'][0]
            sections = []
            while record is not None:  # pycdlib chains the file sections of one file
                sections.append(record)
                record = record.data_continuation
            self.assertEqual([r.file_flags & 0x80 for r in sections], [0x80, 0], 'two file sections')
            self.assertEqual(sum(r.data_length for r in sections), size)
            udf = udf_walk(iso)
            self.assertEqual(udf['sources/install.wim'].file_entry.info_len, size)
            self.assertTrue(all(ad.extent_length <= 0x3FFFF800
                                for ad in udf['sources/install.wim'].file_entry.alloc_descs))
            iso.close()
            for kind in ('udf', 'iso'):
                with self.subTest(tree=kind):
                    out = os.path.join(WORK, 'large-out')
                    shutil.rmtree(out, ignore_errors=True)
                    result = run(['7zz', 'x', '-t' + kind, '-o' + out, image])
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertEqual(run(['cmp', big, os.path.join(out, 'sources', 'install.wim')]).returncode, 0)
                    shutil.rmtree(out)
        finally:
            os.remove(image)
            shutil.rmtree(source)


if __name__ == '__main__':
    writer_test_main.main(globals())
