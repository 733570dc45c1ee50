#!/usr/bin/python3
"""The Windows build of the writer under Wine, where names, identities and messages are those
of Windows: an upper-case boot tree from the ISO page's command line, the output reached
through a second drive letter, an output that is a source file, a Unix link out of the tree,
and a message naming a folder outside the ANSI code page.

    windows_writer_test.py <iso_page_command.exe> <mkisofs.exe> <work folder>

Runs in a Wine prefix of its own in the work folder; its drive Y: is the work folder.
"""
import io
import os
import shutil
import subprocess
import sys
import unittest

import pycdlib

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, '..', '..', 'scripts', 'wine-run.sh')
COMMAND = WRITER = WORK = None
ENV = dict(os.environ)
PLAIN = ['-iso-level', '4', '-r', '-udf', '-hide', 'boot.catalog', '-hide-udf', 'boot.catalog', '-b', 'boot/etfsboot.com', '-no-emul-boot']


def windows(path):
    return 'Z:' + path.replace('/', '\\')


def second_letter(path):
    """The same place through drive Y:, which leads to the work folder."""
    return 'Y:\\' + os.path.relpath(path, WORK).replace('/', '\\')


def wine(args):
    return subprocess.run(['bash', WINE_RUN] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENV,
                          timeout=300)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def make_tree(root, boot='boot/etfsboot.com', efi='efi/microsoft/boot/efisys.bin'):
    shutil.rmtree(root, ignore_errors=True)
    write(os.path.join(root, boot), b'\xEB' * 4096)
    write(os.path.join(root, efi), b'\xEF' * 1474560)
    write(os.path.join(root, 'sources', 'boot.wim'), b'boot.wim ' * 1000)


def udf_files(image):
    iso = pycdlib.PyCdlib()
    iso.open(image)
    found = {}
    for folder, _, files in iso.walk(udf_path='/'):
        for name in files:
            out = io.BytesIO()
            path = folder.rstrip('/') + '/' + name
            iso.get_file_from_iso_fp(out, udf_path=path)
            found[path.lstrip('/')] = out.getvalue()
    catalog = iso.eltorito_boot_catalog
    boot_sectors = [catalog.initial_entry.load_rba] + [s.section_entries[0].load_rba for s in catalog.sections]
    iso.close()
    return found, boot_sectors


class WindowsBuild(unittest.TestCase):
    def test_an_upper_case_boot_tree_from_the_iso_page_keeps_its_names(self):
        # As Tools\toupper.exe leaves a tree: every name in capitals.
        app, iso_folder = os.path.join(WORK, 'app'), os.path.join(WORK, 'ISO')
        tree = os.path.join(WORK, 'GROSS')
        make_tree(tree, 'BOOT/ETFSBOOT.COM', 'EFI/MICROSOFT/BOOT/EFISYS.BIN')
        os.makedirs(os.path.join(app, 'Tools'), exist_ok=True)
        os.makedirs(iso_folder, exist_ok=True)
        shutil.copy(WRITER, os.path.join(app, 'Tools', 'mkisofs.exe'))
        for options in ('A', 'B'):
            with self.subTest(options=options):
                result = wine([COMMAND, options, windows(app), windows(iso_folder), windows(tree)])
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                found, boot_sectors = udf_files(os.path.join(iso_folder, 'Windows.iso'))
                self.assertEqual(set(found), {'BOOT/ETFSBOOT.COM', 'EFI/MICROSOFT/BOOT/EFISYS.BIN',
                                              'sources/boot.wim'})
                with open(os.path.join(iso_folder, 'Windows.iso'), 'rb') as f:
                    for sector, byte in zip(boot_sectors, (b'\xEB', b'\xEF')):
                        f.seek(sector * 2048)
                        self.assertEqual(f.read(2048), byte * 2048)

    def test_the_output_folder_through_a_second_drive_letter_is_not_taken_into_the_image(self):
        tree = os.path.join(WORK, 'innen')
        make_tree(tree)
        os.makedirs(os.path.join(tree, 'ISO'))
        result = wine([WRITER] + PLAIN + ['-o', second_letter(os.path.join(tree, 'ISO', 'Windows.iso')),
                       windows(tree)])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        found, _ = udf_files(os.path.join(tree, 'ISO', 'Windows.iso'))
        self.assertEqual(set(found), {'boot/etfsboot.com', 'efi/microsoft/boot/efisys.bin', 'sources/boot.wim'})

    def test_an_output_that_is_a_source_file_is_refused(self):
        tree = os.path.join(WORK, 'quelle')
        make_tree(tree)
        source_file = os.path.join(tree, 'sources', 'boot.wim')
        hard_link = os.path.join(WORK, 'hart.iso')
        if os.path.lexists(hard_link):
            os.remove(hard_link)
        os.link(source_file, hard_link)
        for output in (windows(source_file), second_letter(source_file), windows(hard_link)):
            with self.subTest(output=output):
                result = wine([WRITER] + PLAIN + ['-o', output, windows(tree)])
                self.assertEqual(result.returncode, 1)
                self.assertIn(b'Die Ausgabedatei ist eine Datei des Quellordners', result.stderr.replace(b'\xfc', b'u'))
                with open(source_file, 'rb') as f:
                    self.assertEqual(f.read(), b'boot.wim ' * 1000)
                self.assertEqual(sorted(os.listdir(os.path.dirname(source_file))), ['boot.wim'])

    def test_a_unix_link_out_of_the_tree_is_left_out(self):
        tree = os.path.join(WORK, 'verknuepft')
        make_tree(tree)
        write(os.path.join(WORK, 'geheim.txt'), b'nicht ins Abbild')
        os.symlink(os.path.join(WORK, 'geheim.txt'), os.path.join(tree, 'nach-aussen.txt'))
        os.symlink('sources/boot.wim', os.path.join(tree, 'nach-innen.wim'))
        image = os.path.join(WORK, 'verknuepft.iso')
        result = wine([WRITER] + PLAIN + ['-o', windows(image), windows(tree)])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(b'aus dem Quellordner hinaus ausgelassen: ' + windows(tree).encode() + b'\\nach-aussen.txt',
                      result.stdout)
        found, _ = udf_files(image)
        self.assertNotIn('nach-aussen.txt', found)
        self.assertEqual(found['nach-innen.wim'], b'boot.wim ' * 1000)

    def test_a_folder_outside_the_code_page_is_named_with_question_marks_only(self):
        tree = os.path.join(WORK, 'Образ-αβγ')
        make_tree(tree)
        os.remove(os.path.join(tree, 'boot', 'etfsboot.com'))
        result = wine([WRITER] + PLAIN + ['-o',
                       windows(os.path.join(WORK, 'griechisch.iso')), windows(tree)])
        self.assertEqual(result.returncode, 1)
        # Best fit would print a Latin a and ß for α and β: letters the folder does not have.
        self.assertIn(b'\\?????-???\\boot\\etfsboot.com', result.stderr)


if __name__ == '__main__':
    COMMAND, WRITER, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    prefix = os.path.join(os.path.dirname(WORK), 'wineprefix-isowriter')
    ENV['WINEPREFIX'] = prefix
    if not os.path.isfile(os.path.join(prefix, 'system.reg')):
        wine(['cmd', '/c', 'exit'])
    letter = os.path.join(prefix, 'dosdevices', 'y:')
    if os.path.lexists(letter):
        os.remove(letter)
    os.symlink(WORK, letter)
    unittest.main(argv=[sys.argv[0], '-v'] + sys.argv[4:])
