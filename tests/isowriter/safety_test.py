#!/usr/bin/python3
"""The native writer, run as a process on trees made at test time, where a careless run would
lose data or put the wrong bytes into the image: an old image kept through a failed rebuild,
an output that is a source file refused, links out of the source folder left out, a file
swapped for a FIFO, a run ended by a signal.

    safety_test.py <mkisofs> <work folder>
"""
import io
import os
import shutil
import signal
import subprocess
import time
import unittest

import pycdlib

import writer_test_main

WRITER = None
WORK = None

BOOT = ['-b', 'boot/etfsboot.com', '-no-emul-boot', '-boot-load-size', '8']
OPTIONS = ['-iso-level', '4', '-r', '-udf', '-duplicates-once', '-volid', 'WinSetup',
           '-hide', 'boot.catalog', '-hide-udf', 'boot.catalog'] + BOOT


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def run(args, **kwargs):
    return subprocess.run([WRITER] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120,
                          **kwargs)


def fresh(name):
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    write(os.path.join(folder, 'src', 'boot', 'etfsboot.com'), b'\xEB' * 4096)
    write(os.path.join(folder, 'src', 'sources', 'boot.wim'), b'boot.wim ' * 5000)
    return folder, os.path.join(folder, 'src')


def files_in_image(image):
    """Every file of the UDF and the Rock Ridge tree, with its content."""
    iso = pycdlib.PyCdlib()
    iso.open(image)
    found = {}
    for kind in ('udf_path', 'rr_path'):
        for folder, _, files in iso.walk(**{kind: '/'}):
            for name in files:
                path = folder.rstrip('/') + '/' + name
                out = io.BytesIO()
                iso.get_file_from_iso_fp(out, **{kind: path})
                found[(kind[:-5], path.lstrip('/'))] = out.getvalue()
    iso.close()
    return found


class OldImageAndSourceFiles(unittest.TestCase):
    def test_a_failing_rebuild_keeps_the_old_image_byte_for_byte(self):
        folder, src = fresh('rebuild')
        image = os.path.join(folder, 'Windows.iso')
        first = run(OPTIONS + ['-o', image, src])
        self.assertEqual(first.returncode, 0, first.stderr)
        old = read(image)
        os.remove(os.path.join(src, 'boot', 'etfsboot.com'))  # the rebuild fails late, after the listing
        second = run(OPTIONS + ['-o', image, src])
        self.assertEqual(second.returncode, 1)
        self.assertIn('Die Startdatei fehlt im Quellordner.', second.stderr)
        self.assertEqual(read(image), old)
        self.assertEqual(sorted(os.listdir(folder)), ['Windows.iso', 'src'], 'no temporary file stays')

    def test_an_output_that_is_a_source_file_is_refused_and_the_source_stays(self):
        cases = {
            'the file itself': lambda src: os.path.join(src, 'sources', 'boot.wim'),
            'another spelling': lambda src: os.path.join(src, 'boot', '..', 'sources', '.', 'boot.wim'),
            'a hard link': lambda src: (os.link(os.path.join(src, 'sources', 'boot.wim'),
                                                os.path.join(os.path.dirname(src), 'hart.iso'))
                                        or os.path.join(os.path.dirname(src), 'hart.iso')),
            'a symbolic link': lambda src: (os.symlink(os.path.join(src, 'sources', 'boot.wim'),
                                                       os.path.join(os.path.dirname(src), 'weich.iso'))
                                            or os.path.join(os.path.dirname(src), 'weich.iso')),
        }
        for what, output_of in cases.items():
            with self.subTest(output=what):
                folder, src = fresh('refused')
                source_file = os.path.join(src, 'sources', 'boot.wim')
                before = read(source_file)
                output = output_of(src)
                result = run(OPTIONS + ['-o', output, src])
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn('Fehler: Die Ausgabedatei ist eine Datei des Quellordners; sie wird nicht '
                              'überschrieben. Datei: ' + source_file, result.stderr)
                self.assertEqual(read(source_file), before)
                self.assertEqual(os.path.islink(output), what == 'a symbolic link')
                self.assertFalse(os.path.exists(output + '.tmp'))

    def test_a_new_image_replaces_a_link_not_the_file_it_leads_to(self):
        folder, src = fresh('replaced-link')
        elsewhere = os.path.join(folder, 'anderswo.txt')
        write(elsewhere, b'bleibt')
        output = os.path.join(folder, 'Windows.iso')
        os.symlink(elsewhere, output)
        result = run(OPTIONS + ['-o', output, src])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read(elsewhere), b'bleibt')
        self.assertFalse(os.path.islink(output))
        self.assertIn(('udf', 'sources/boot.wim'), files_in_image(output))

    def test_the_image_inside_the_source_folder_is_not_taken_into_itself(self):
        folder, src = fresh('inside')
        output = os.path.join(src, 'ISO', 'Windows.iso')
        os.makedirs(os.path.dirname(output))
        # Reached through a linked folder: another spelling of the same place.
        os.symlink(os.path.join(src, 'ISO'), os.path.join(folder, 'iso-link'))
        result = run(OPTIONS + ['-o', os.path.join(folder, 'iso-link', 'Windows.iso'), src])
        self.assertEqual(result.returncode, 0, result.stderr)
        names = {path for _, path in files_in_image(output)}
        self.assertEqual(names, {'boot/etfsboot.com', 'sources/boot.wim'})


class Links(unittest.TestCase):
    def test_a_file_link_out_of_the_source_folder_is_left_out_with_a_note(self):
        folder, src = fresh('links')
        secret = os.path.join(folder, 'geheim.txt')
        write(secret, b'nicht ins Abbild')
        write(os.path.join(src, 'sources', 'innen.txt'), b'drinnen')
        os.symlink(secret, os.path.join(src, 'sources', 'nach-aussen.txt'))
        os.symlink('/etc/passwd', os.path.join(src, 'passwd'))
        os.symlink('../sources/innen.txt', os.path.join(src, 'boot', 'nach-innen.txt'))
        # A link through a linked folder that leads back in counts as inside.
        os.symlink(src, os.path.join(folder, 'quelle-link'))
        os.symlink(os.path.join(folder, 'quelle-link', 'sources', 'innen.txt'), os.path.join(src, 'umweg.txt'))
        image = os.path.join(folder, 'links.iso')
        result = run(OPTIONS + ['-o', image, src])
        self.assertEqual(result.returncode, 0, result.stderr)
        for name in ('sources/nach-aussen.txt', 'passwd'):
            self.assertIn('Hinweis: Verknüpfung aus dem Quellordner hinaus ausgelassen: ' + os.path.join(src, name),
                          result.stdout)
        found = files_in_image(image)
        for tree in ('udf', 'rr'):
            self.assertEqual(found[(tree, 'boot/nach-innen.txt')], b'drinnen')
            self.assertEqual(found[(tree, 'umweg.txt')], b'drinnen')
            self.assertNotIn((tree, 'sources/nach-aussen.txt'), found)
            self.assertNotIn((tree, 'passwd'), found)
        self.assertNotIn(b'nicht ins Abbild', read(image))


class WhileWriting(unittest.TestCase):
    """The writer is stopped once it writes file data, the source or the run is changed, and
    it goes on."""

    def start_and_stop_in_data(self, folder, src, image):
        # A large file first in the data's order gives time to act while it is copied.
        with open(os.path.join(src, 'aaa-gross.bin'), 'wb') as f:
            f.truncate(768 << 20)
        writer = subprocess.Popen([WRITER] + OPTIONS + ['-o', image, src], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True)
        temporary = image + '.tmp'
        deadline = time.monotonic() + 60
        while not (os.path.exists(temporary) and os.path.getsize(temporary) > 0):
            self.assertIsNone(writer.poll(), 'the writer ended before writing data')
            self.assertLess(time.monotonic(), deadline)
        writer.send_signal(signal.SIGSTOP)
        return writer

    def swap_while_writing(self, name, swap):
        """Stops the writer in its data, has `swap` replace the source file zzz.txt, lets it go
        on: its exit code, its standard error and the file's path."""
        folder, src = fresh(name)
        swapped = os.path.join(src, 'zzz.txt')
        write(swapped, b'noch eine Datei')
        writer = self.start_and_stop_in_data(folder, src, os.path.join(folder, name + '.iso'))
        os.remove(swapped)
        swap(swapped)
        writer.send_signal(signal.SIGCONT)
        try:
            _, err = writer.communicate(timeout=60)
        finally:
            writer.kill()
        return writer.returncode, err, swapped, folder

    def test_a_file_swapped_for_a_fifo_after_the_listing_ends_the_run_without_hanging(self):
        code, err, swapped, folder = self.swap_while_writing('fifo', os.mkfifo)
        self.assertEqual(code, 1)
        self.assertIn('Die Datei ist keine gewöhnliche Datei mehr. Datei: ' + swapped, err)
        self.assertEqual(os.listdir(folder), ['src'])

    def test_a_file_swapped_for_a_link_out_of_the_folder_after_the_listing_is_not_read(self):
        secret = os.path.join(WORK, 'geheim.txt')
        write(secret, b'GEHEIM-NUR-FUER-ADMINS')
        code, err, swapped, folder = self.swap_while_writing('link-swap', lambda path: os.symlink(secret, path))
        self.assertEqual(code, 1)
        self.assertIn('Die Datei wurde während des Schreibens ersetzt. Datei: ' + swapped, err)
        self.assertEqual(os.listdir(folder), ['src'], 'no image, no half image')

    def test_a_signal_removes_the_temporary_image_and_keeps_the_old_one(self):
        for sig in (signal.SIGTERM, signal.SIGPIPE, signal.SIGXFSZ):
            with self.subTest(signal=sig.name):
                folder, src = fresh('signal')
                image = os.path.join(folder, 'Windows.iso')
                write(image, b'das alte Abbild')
                writer = self.start_and_stop_in_data(folder, src, image)
                writer.send_signal(sig)
                writer.send_signal(signal.SIGCONT)
                _, err = writer.communicate(timeout=60)
                self.assertEqual(writer.returncode, 1)
                self.assertTrue(err.strip().startswith('Fehler: '), err)
                self.assertIn('Das unvollständige Abbild wurde gelöscht.', err)
                self.assertEqual(sorted(os.listdir(folder)), ['Windows.iso', 'src'])
                self.assertEqual(read(image), b'das alte Abbild')


if __name__ == '__main__':
    writer_test_main.main(globals())
