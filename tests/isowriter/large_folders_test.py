#!/usr/bin/python3
"""200,000 files in one folder and in 200 folders: the writer's peak memory (as /usr/bin/time -v
reports it, printed) stays under 64 MB, and 7-Zip and isoinfo find every file in both trees.

    large_folders_test.py <mkisofs> <work folder>

The trees are made once in the work folder and kept for later runs.
"""
import os
import re
import shutil
import subprocess
import unittest

import writer_test_main

WRITER = WORK = None
COUNT = 200_000
# The ISO page's option string B: upper case gives every entry an identifier of its own.
OPTIONS = ['-iso-level', '4', '-udf', '-r', '-force-uppercase', '-duplicates-once', '-volid', 'WinSetup']


def make_tree(root, folders):
    if os.path.exists(root + '.complete'):
        return
    shutil.rmtree(root, ignore_errors=True)
    for i in range(COUNT):
        folder = os.path.join(root, 'ordner%03d' % (i % folders)) if folders > 1 else root
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'datei_mit_einem_laengeren_namen_%06d.txt' % i), 'wb') as f:
            f.write(b'%d' % i)
    open(root + '.complete', 'w').close()


class LargeFolders(unittest.TestCase):
    def test_memory_stays_bounded_and_every_file_is_found(self):
        for folders in (1, 200):
            with self.subTest(folders=folders):
                root = os.path.join(WORK, 'viele-%d' % folders)
                make_tree(root, folders)
                image = os.path.join(WORK, 'viele.iso')
                result = subprocess.run(['/usr/bin/time', '-v', WRITER] + OPTIONS + ['-o', image, root],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                peak_kb = int(re.search(r'Maximum resident set size \(kbytes\): (\d+)', result.stderr).group(1))
                print('\n%d files in %d folder(s): peak %.1f MB (%d KiB)' % (COUNT, folders, peak_kb * 1024 / 1e6,
                                                                        peak_kb), flush=True)
                self.assertLess(peak_kb * 1024, 64_000_000)
                try:
                    listing = subprocess.run(['7zz', 'l', '-tudf', image], stdout=subprocess.PIPE, text=True).stdout
                    self.assertEqual(listing.count('DATEI_MIT') + listing.count('datei_mit'), COUNT)
                    iso = subprocess.run(['isoinfo', '-l', '-i', image], stdout=subprocess.PIPE, text=True).stdout
                    self.assertEqual(iso.count('DATEI_MIT_EINEM_LAENGEREN_NAMEN_'), COUNT)
                finally:
                    os.remove(image)


if __name__ == '__main__':
    writer_test_main.main(globals())
