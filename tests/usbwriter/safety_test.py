#!/usr/bin/python3
"""The stick writer as a process where a careless run would do harm or waste a stick.

    safety_test.py <usbwriter> <work folder>

A run stopped while writing leaves no partition table (the first and last MiB are cleared
first, the table comes last); everything refused is refused before the first byte: a target
inside the source folder (by file identity, whatever path reaches it), a new image without a
size, names that differ only in case, a stick too small (with both sizes); links out of the
folder are left out with a remark, as the ISO writer leaves them; and on a tree of 100,000
files in 100 folders the writer's peak memory stays below 64 MB and fsck.fat finds nothing.
"""
import os
import resource
import shutil
import signal
import subprocess
import time
import unittest

import stick_tools
from stick_tools import GIB, MIB, run, write

WRITER = None
WORK = None


def small_tree(root):
    shutil.rmtree(root, ignore_errors=True)
    write(os.path.join(root, 'bootmgr'), b'B' * 1000)
    write(os.path.join(root, 'efi/boot/bootx64.efi'), b'MZ')
    write(os.path.join(root, 'sources/boot.wim'), b'W' * 5000)


class Safety(unittest.TestCase):
    def setUp(self):
        self.folder = os.path.join(WORK, self._testMethodName)
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        self.source = os.path.join(self.folder, 'src')
        small_tree(self.source)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_a_run_stopped_while_writing_leaves_no_partition_table(self):
        image = os.path.join(self.folder, 'stick.img')
        self.assertEqual(run([WRITER, '--size', str(8 * GIB), self.source, image]).returncode, 0)
        self.assertEqual(stick_tools.read_at(image, 510, 2), b'\x55\xaa', 'a finished stick has its table')
        # Now a second run with 3 GiB of data, stopped at its first progress line.
        with open(os.path.join(self.source, 'sources', 'groß.bin'), 'wb') as f:
            for _ in range(3 * 64):
                f.write(os.urandom(16 * MIB))
        writer = subprocess.Popen([WRITER, self.source, image], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True, env=stick_tools.ENV)
        for line in writer.stdout:
            if '% done' in line:
                break
        writer.send_signal(signal.SIGKILL)
        writer.wait()
        writer.stdout.close()
        self.assertEqual(writer.returncode, -signal.SIGKILL, 'stopped while writing')
        self.assertEqual(stick_tools.read_at(image, 0, MIB), b'\0' * MIB, 'no table, no GPT, no boot code')
        self.assertEqual(stick_tools.read_at(image, 8 * GIB - MIB, MIB), b'\0' * MIB)
        dump = run(['sfdisk', '--dump', image])
        self.assertNotIn('start=', dump.stdout)

    def test_a_target_inside_the_source_folder_is_refused_by_its_identity(self):
        image = os.path.join(self.source, 'stick.img')
        with open(image, 'wb') as f:
            f.truncate(GIB)
        os.symlink(self.source, os.path.join(self.folder, 'link'))
        for target in (image, os.path.join(self.folder, 'link', 'stick.img')):
            result = run([WRITER, self.source, target])
            self.assertEqual(result.returncode, 1, result.stdout)
            self.assertIn('Das Ziel ist eine Datei des Quellordners', result.stderr)
            self.assertEqual(stick_tools.read_at(image, 0, MIB), b'\0' * MIB, 'not one byte written')

    def test_a_new_image_needs_a_size_and_a_refused_run_makes_none(self):
        image = os.path.join(self.folder, 'neu.img')
        result = run([WRITER, self.source, image])
        self.assertEqual(result.returncode, 1)
        self.assertIn('ihre Größe fehlt (--size BYTES)', result.stderr)
        self.assertFalse(os.path.exists(image))
        # Larger than any file this file system holds: the new file cannot be made at its size
        # and goes, so a next run does not find a stick of 0 bytes.
        result = run([WRITER, '--size', str(1 << 62), self.source, image])
        self.assertEqual(result.returncode, 1)
        self.assertIn('Die Abbilddatei kann nicht in ihrer Größe angelegt werden', result.stderr)
        self.assertIn('Der Stick wurde nicht beschrieben.', result.stderr)
        self.assertFalse(os.path.exists(image))
        write(os.path.join(self.source, 'Liesmich.txt'), b'1')
        write(os.path.join(self.source, 'LIESMICH.TXT'), b'2')
        result = run([WRITER, '--size', str(GIB), self.source, image])
        self.assertEqual(result.returncode, 1)
        self.assertIn('unterscheiden sich nur in Groß- und Kleinschreibung', result.stderr)
        self.assertIn('umbenennen. Der Stick wurde nicht beschrieben. Ordner: ' + self.source + '\n', result.stderr,
                      'the folder named as one, after the one closing sentence of a refusal before writing')
        self.assertFalse(os.path.exists(image))

    def test_a_stick_too_small_is_refused_with_both_sizes(self):
        with open(os.path.join(self.source, 'sources', 'install.wim'), 'wb') as f:
            f.truncate(3 * GIB)  # sparse: the size counts, not the bytes
        image = os.path.join(self.folder, 'klein.img')
        result = run([WRITER, '--size', str(2 * GIB), self.source, image])
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r'Der Stick ist zu klein: Die Dateien brauchen auf ihm 3\.22[0-9.]* Bytes '
                                        r'\(3,2 GB\), er hat 2\.147\.483\.648 Bytes \(2,1 GB\)\.')
        self.assertFalse(os.path.exists(image))

    def test_links_out_of_the_folder_and_special_files_are_left_out_with_a_remark(self):
        outside = os.path.join(self.folder, 'geheim.txt')
        write(outside, b'secret')
        os.symlink(outside, os.path.join(self.source, 'hinaus.txt'))
        os.symlink(os.path.join(self.source, 'bootmgr'), os.path.join(self.source, 'drinnen.txt'))
        os.symlink(os.path.join(self.source, 'sources'), os.path.join(self.source, 'ordnerlink'))
        os.mkfifo(os.path.join(self.source, 'fifo'))
        image = os.path.join(self.folder, 'stick.img')
        result = run([WRITER, '--size', str(GIB), self.source, image])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn('Hinweis: Verknüpfung aus dem Quellordner hinaus ausgelassen: ' +
                      os.path.join(self.source, 'hinaus.txt'), result.stdout)
        self.assertIn('Hinweis: Verknüpfung ausgelassen: ' + os.path.join(self.source, 'ordnerlink'), result.stdout)
        self.assertIn('Hinweis: Sonderdatei ausgelassen: ' + os.path.join(self.source, 'fifo'), result.stdout)
        listing = run(['mdir', '-b', '-i', image + '@@1M', '::/'])
        self.assertIn('drinnen.txt', listing.stdout, 'a link to a file inside is that file')
        for left_out in ('hinaus.txt', 'ordnerlink', 'fifo'):
            self.assertNotIn(left_out, listing.stdout)

    def test_memory_stays_below_64_mb_on_100000_files(self):
        for folder in range(100):
            base = os.path.join(self.source, 'Ordner mit vielen Dateien %03d' % folder)
            os.makedirs(base)
            for i in range(1000):
                with open(os.path.join(base, 'Eine Datei mit langem Namen %04d.txt' % i), 'wb') as f:
                    f.write(b'%d' % i)
        image = os.path.join(self.folder, 'stick.img')
        start = time.monotonic()
        log = os.path.join(self.folder, 'log.txt')
        with open(log, 'wb') as out:
            writer = subprocess.Popen([WRITER, '--verify', '--size', str(4 * GIB), self.source, image], stdout=out,
                                      stderr=subprocess.STDOUT, env=stick_tools.ENV)
            _, status, usage = os.wait4(writer.pid, 0)
            writer.returncode = os.waitstatus_to_exitcode(status)
        with open(log) as f:
            self.assertEqual(writer.returncode, 0, f.read())
        peak = usage.ru_maxrss * 1024
        print('\n100,000 files: %.1f s, peak memory %.1f MB' % (time.monotonic() - start, peak / 1e6))
        self.assertLess(peak, 64e6)
        part = os.path.join(self.folder, 'part.img')
        stick_tools.extract_partition(image, MIB, 4 * GIB - MIB, part)
        fsck = run(['fsck.fat', '-n', part])
        self.assertEqual(fsck.returncode, 0, fsck.stdout)
        self.assertIn('100107 files', fsck.stdout.replace(',', ''))  # and 6 of the small tree, and the root


if __name__ == '__main__':
    stick_tools.main(globals())
