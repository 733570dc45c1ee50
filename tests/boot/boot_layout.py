#!/usr/bin/python3
"""Prints where an image's boot catalog and boot images lie, and fails unless the boot images
come before the data of every other file, as the common writers place them (read with pycdlib).

    boot_layout.py <image>
"""
import sys

import pycdlib

iso = pycdlib.PyCdlib()
iso.open(sys.argv[1])
catalog = iso.eltorito_boot_catalog
boot = [catalog.initial_entry.load_rba] + [e.load_rba for s in catalog.sections for e in s.section_entries]
others = []
for folder, _, files in iso.walk(iso_path='/'):
    for name in files:
        record = iso.get_record(iso_path=folder.rstrip('/') + '/' + name)
        if record.data_length > 0 and record.extent_location() not in boot:
            others.append(record.extent_location())
iso.close()
first = min(others)
print('boot images at sectors %s, the first other file at sector %d' % (', '.join(map(str, boot)), first))
if max(boot) >= first:
    print('FAILED: a boot image lies after other file data')
    sys.exit(1)
