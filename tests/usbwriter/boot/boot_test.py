"""Boots stick images in QEMU: SeaBIOS through our MBR and FAT32 boot code into a stand-in
BOOTMGR that sums all of its bytes as loaded, also with a test MBR in front that lowers the
memory INT 12h reports; OVMF into a stand-in bootx64.efi; and the boot code's messages where
it must stop.

  boot_test.py --boot-code DIR --writer USBWRITER WORK

Most images come from the stick writer USBWRITER. The cases it never makes (clusters out of
order, a broken chain, no active partition, ...) use images of mkfs.fat and mtools with our
boot code put in from DIR (mbr.bin and fat32_boot.bin, as assembled)."""
import argparse
import os
import shutil
import subprocess
import sys
import time

import own_images
import qemu_boot
import standins

GiB = 1 << 30
LOAD_ADDRESS = 0x20000  # 2000:0000
LARGEST_BOOTMGR = 0x9F000 - LOAD_ADDRESS  # up to 9F000h (SeaBIOS reports 639 KiB)
# A PC whose BIOS keeps 31 KiB below 640 KiB for itself: INT 12h reports 609 KiB. The largest
# BOOTMGR then ends exactly there, with a quarter of its last 4 KiB cluster used, so a loader
# that read whole clusters would write past the end.
LOWERED_KIB = 609
LOWERED_LARGEST = LOWERED_KIB * 1024 - LOAD_ADDRESS
REAL_MBR_SECTOR = 1  # where the lowered-memory MBR finds the writer's sector 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--boot-code', required=True)
    parser.add_argument('--writer', required=True)
    parser.add_argument('work')
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    images = Images(args.work, (os.path.join(args.boot_code, 'mbr.bin'),
                                os.path.join(args.boot_code, 'fat32_boot.bin')), args.writer)
    failures = 0
    for title, firmware, image, expect in CASES:
        started = time.monotonic()
        try:
            made = images.get(image)
            problems = expect(images, made, firmware)
        except (qemu_boot.BootFailed, subprocess.CalledProcessError, AssertionError) as error:
            problems = [str(error)]
        seconds = time.monotonic() - started
        if problems:
            failures += 1
            print(f'FAILED: {title} ({firmware}, {seconds:.1f} s)')
            for problem in problems:
                print('   ', problem)
        else:
            print(f'ok: {title} ({firmware}, {seconds:.1f} s)')
        sys.stdout.flush()
    return 1 if failures else 0


class Made:
    """An image, the BOOTMGR bytes its folder holds (None: no BOOTMGR) and, where the case
    needs it, the partition table entry the MBR must hand over."""

    def __init__(self, path, bootmgr, entry=None):
        self.path = path
        self.bootmgr = bootmgr
        self.entry = entry


class Images:
    """Makes each image of IMAGES once, on first use."""

    def __init__(self, work, boot_bins, writer):
        self.work = work
        self.boot_bins = boot_bins
        self.writer = writer
        self.made = {}

    def bootx64(self):
        path = os.path.join(self.work, 'bootx64.efi')
        if not os.path.exists(path):
            standins.make_bootx64(path)
        return path

    def get(self, name):
        if name not in self.made:
            self.made[name] = IMAGES[name](self, name)
        return self.made[name]

    def folder(self, name, bootmgr_size, seed=1, extra=()):
        """An installation folder: bootmgr (none where BOOTMGR_SIZE is None), sources/boot.wim,
        efi/boot/bootx64.efi."""
        folder = os.path.join(self.work, name + '.folder')
        os.makedirs(os.path.join(folder, 'sources'))
        with open(os.path.join(folder, 'sources', 'boot.wim'), 'wb') as f:
            f.write(os.urandom(100_000))
        os.makedirs(os.path.join(folder, 'efi', 'boot'))
        shutil.copyfile(self.bootx64(), os.path.join(folder, 'efi', 'boot', 'bootx64.efi'))
        data = None
        if bootmgr_size is not None:
            data = standins.bootmgr_bytes(bootmgr_size, seed) if bootmgr_size else b''
            with open(os.path.join(folder, 'bootmgr'), 'wb') as f:
                f.write(data)
        for relative, content in extra:
            os.makedirs(os.path.dirname(os.path.join(folder, relative)), exist_ok=True)
            with open(os.path.join(folder, relative), 'wb') as f:
                f.write(content)
        return folder, data

    def by_writer(self, name, scheme, size, bootmgr_size, seed=1, cluster_size=None):
        folder, data = self.folder(name, bootmgr_size, seed)
        path = os.path.join(self.work, name + '.img')
        subprocess.run([self.writer, '--scheme', scheme, '--size', str(size), folder, path],
                       check=True, capture_output=True)
        if cluster_size:
            volume = own_images.Volume(path)
            volume.close()
            if volume.cluster_size != cluster_size:
                raise AssertionError(f'{name}: clusters of {volume.cluster_size} bytes, not {cluster_size}')
        return Made(path, data)

    def own(self, name, folder, data, **options):
        path = os.path.join(self.work, name + '.img')
        own_images.make(path, folder, self.boot_bins, **options)
        return Made(path, data)


def shuffled(images, name):
    """512-byte clusters; a root folder of many clusters, full of long names and deleted
    entries, before BOOTMGR's entry; BOOTMGR's clusters in random order on the disk."""
    long_names = [(f'Langer Dateiname Nummer {n:03}.txt', b'x' * 100) for n in range(80)]
    folder, data = images.folder(name, 450 * 1024, seed=3, extra=long_names)
    made = images.own(name, folder, data)
    partition = f'{made.path}@@{own_images.PARTITION_START * own_images.SECTOR}'
    subprocess.run(['mdel', '-i', partition] + [f'::/{n}' for n, _ in long_names[::3]], check=True)
    own_images.shuffle_file(made.path, b'BOOTMGR    ', seed=4)
    # An independent reader must still find the same file: the chain was rewritten soundly.
    read_back = subprocess.run(['mtype', '-i', partition, '::/bootmgr'], check=True,
                               capture_output=True).stdout
    if read_back != data:
        raise AssertionError('mtype reads another BOOTMGR after the shuffle')
    return made


def second_fat(images, name):
    folder, data = images.folder(name, 200 * 1024, seed=5)
    made = images.own(name, folder, data, size=128 << 20, cluster_sectors=2)
    own_images.use_second_fat_only(made.path, b'BOOTMGR    ')
    return made


def cut_chain(images, name):
    folder, data = images.folder(name, 200 * 1024, seed=6)
    made = images.own(name, folder, data)
    own_images.cut_file(made.path, b'BOOTMGR    ', keep_clusters=200)
    return made


def beyond_disk_end(images, name):
    folder, data = images.folder(name, 200 * 1024, seed=7, extra=[('a-first.bin', b'\0' * (4 << 20))])
    made = images.own(name, folder, data)
    with open(made.path, 'r+b') as f:
        f.truncate(own_images.file_offset(made.path, b'BOOTMGR    ') + 8192)
    return made


def no_bootmgr_file(images, name):
    """Only entries named like it: the volume label BOOTMGR, a folder BOOTMGR, BOOTMGR.EFI."""
    folder, _ = images.folder(name, None, extra=[('BOOTMGR/inside', b'x'), ('bootmgr.efi', b'x')])
    return images.own(name, folder, None, label='BOOTMGR')


def inactive(images, name):
    folder, data = images.folder(name, 100 * 1024)
    return images.own(name, folder, data, active=False)


def unsigned(images, name):
    folder, data = images.folder(name, 100 * 1024)
    made = images.own(name, folder, data)
    with open(made.path, 'r+b') as f:
        f.seek(own_images.PARTITION_START * own_images.SECTOR + 510)
        f.write(b'\0\0')
    return made


def second_partition_active(images, name):
    path = os.path.join(images.work, name + '.img')
    boot_sector = standins.assemble('standin_partition_boot.asm')
    return Made(path, None, own_images.two_partitions(path, images.boot_bins[0], boot_sector))


def partition_beyond_disk_end(images, name):
    folder, data = images.folder(name, 100 * 1024)
    made = images.own(name, folder, data)
    with open(made.path, 'r+b') as f:
        f.seek(446 + 8)
        f.write((1 << 31).to_bytes(4, 'little'))
    return made


def lowered_memory(bootmgr_size):
    """The writer's MBR image with the lowered-memory MBR in front of its own MBR code."""
    def make(images, name):
        made = images.by_writer(name, 'mbr', GiB, bootmgr_size, seed=8)
        code = standins.assemble('lowered_memory_mbr.asm', MEMORY_KIB=LOWERED_KIB,
                                 REAL_MBR_SECTOR=REAL_MBR_SECTOR)
        with open(made.path, 'r+b') as f:
            writers = f.read(own_images.SECTOR)
            f.seek(REAL_MBR_SECTOR * own_images.SECTOR)
            if f.read(own_images.SECTOR) != bytes(own_images.SECTOR):
                raise AssertionError(f'{name}: sector {REAL_MBR_SECTOR} of the writer\'s image is not free')
            f.seek(REAL_MBR_SECTOR * own_images.SECTOR)
            f.write(writers)
            f.seek(0)
            f.write(code)  # 440 bytes: the writer's table and 55 AA stay
        return made
    return make


def second_sector_unsigned(images, name):
    folder, data = images.folder(name, 100 * 1024)
    made = images.own(name, folder, data)
    with open(made.path, 'r+b') as f:
        f.seek((own_images.PARTITION_START + 2) * own_images.SECTOR + 510)
        f.write(b'\0\0')
    return made


IMAGES = {
    'mbr': lambda i, n: i.by_writer(n, 'mbr', GiB, 450 * 1024),
    'gpt': lambda i, n: i.by_writer(n, 'gpt', GiB, 450 * 1024),
    'mbr-32k-clusters': lambda i, n: i.by_writer(n, 'mbr', 64 * GiB, 450 * 1024, seed=2, cluster_size=32768),
    'mbr-largest': lambda i, n: i.by_writer(n, 'mbr', GiB, LARGEST_BOOTMGR),
    'mbr-too-large': lambda i, n: i.by_writer(n, 'mbr', GiB, LARGEST_BOOTMGR + 1),
    'mbr-missing': lambda i, n: i.by_writer(n, 'mbr', GiB, None),
    'mbr-empty': lambda i, n: i.by_writer(n, 'mbr', GiB, 0),
    'mbr-lowered-largest': lowered_memory(LOWERED_LARGEST),
    'mbr-lowered-too-large': lowered_memory(LOWERED_LARGEST + 1),
    'own-shuffled': shuffled,
    'own-second-fat': second_fat,
    'own-cut-chain': cut_chain,
    'own-beyond-end': beyond_disk_end,
    'own-no-bootmgr-file': no_bootmgr_file,
    'own-inactive': inactive,
    'own-second-partition-active': second_partition_active,
    'own-partition-beyond-end': partition_beyond_disk_end,
    'own-sector-2-unsigned': second_sector_unsigned,
    'own-unsigned': unsigned,
}


def loads_bootmgr(images, made, firmware):
    found = qemu_boot.boot(made.path, firmware, standins.PROBE_LINE, standins.other_lines(None))
    return standins.check_probe(found, made.bootmgr, own_images.partition_start(made.path))


def says(message):
    def check(images, made, firmware):
        qemu_boot.boot(made.path, firmware, standins.message_pattern(message),
                       standins.other_lines(message))
        return []
    return check


def under_lowered_memory(message=None):
    """A boot through the lowered-memory MBR: its line first (what INT 12h now reports), then
    MESSAGE, or without one the stand-in's line for the whole file; and no disk read into the
    memory the BIOS reports as taken."""
    def check(images, made, firmware):
        expected = standins.message_pattern(message) if message else standins.PROBE_LINE
        found = qemu_boot.boot(made.path, firmware, standins.LOWERED_LINE + r'[\s\S]*' + expected,
                               standins.other_lines(message) + standins.LOWERED_ALARMS)
        problems = [] if int(found['INT12'], 16) == LOWERED_KIB else [
            f'INT 12h reports {found["INT12"]}h KiB after the lowering, expected {LOWERED_KIB:X}h']
        if not message:
            problems += standins.check_probe(found, made.bootmgr, own_images.partition_start(made.path))
        return problems
    return check


def hands_over_entry(images, made, firmware):
    found = qemu_boot.boot(made.path, firmware, standins.PARTITION_LINE, standins.other_lines(None))
    return standins.check_partition_probe(found, made.entry)


def code_in_place(images, made, firmware):
    """The writer's image holds our bytes where the boot needs them, and their copies."""
    mbr_bin, fat32_bin = images.boot_bins
    with open(mbr_bin, 'rb') as f:
        mbr = f.read()
    with open(fat32_bin, 'rb') as f:
        fat32 = f.read()
    base = own_images.partition_start(made.path) * own_images.SECTOR
    with open(made.path, 'rb') as f:
        disk = f.read(440)
        f.seek(base)
        volume = f.read(9 * own_images.SECTOR)
    sector = [volume[n * 512:(n + 1) * 512] for n in range(9)]
    expected = [('MBR code', disk, mbr),
                ('boot sector jump', sector[0][:3], fat32[:3]),
                ('boot sector code and 55 AA', sector[0][90:], fat32[90:512]),
                ('sector 2', sector[2], fat32[512:]),
                ('backup boot sector (6)', sector[6], sector[0]),
                ('backup of sector 2 (8)', sector[8], sector[2])]
    return [f'{what} differs' for what, actual, wanted in expected if actual != wanted]


def starts_bootx64(images, made, firmware):
    qemu_boot.boot(made.path, firmware, standins.BOOTX64_LINE, standins.other_lines(None))
    return []


CASES = [
    ('the writer puts the boot code and its copies in place', 'no boot', 'mbr', code_in_place),
    ('450 KB BOOTMGR loaded whole and started as bootmgr expects', 'seabios', 'mbr', loads_bootmgr),
    ('the same with 32 KiB clusters (64 GiB image)', 'seabios', 'mbr-32k-clusters', loads_bootmgr),
    ('the largest BOOTMGR that fits below 9F000h', 'seabios', 'mbr-largest', loads_bootmgr),
    ('a BOOTMGR one byte larger', 'seabios', 'mbr-too-large', says('BOOTMGR zu gross')),
    (f'INT 12h reports {LOWERED_KIB} KiB: the largest BOOTMGR that fits ({LOWERED_LARGEST} bytes)', 'seabios',
     'mbr-lowered-largest', under_lowered_memory()),
    (f'INT 12h reports {LOWERED_KIB} KiB: a BOOTMGR one byte larger', 'seabios', 'mbr-lowered-too-large',
     under_lowered_memory('BOOTMGR zu gross')),
    ('no BOOTMGR', 'seabios', 'mbr-missing', says('BOOTMGR fehlt')),
    ('an empty BOOTMGR', 'seabios', 'mbr-empty', says('BOOTMGR fehlt')),
    ('UEFI starts bootx64.efi from the MBR image', 'ovmf', 'mbr', starts_bootx64),
    ('UEFI starts bootx64.efi from the GPT image', 'ovmf', 'gpt', starts_bootx64),
    ('BOOTMGR in shuffled 512-byte clusters after a long root folder', 'seabios', 'own-shuffled',
     loads_bootmgr),
    ('FAT mirroring off, the second FAT in use', 'seabios', 'own-second-fat', loads_bootmgr),
    ('a chain shorter than the file', 'seabios', 'own-cut-chain', says('Dateisystem defekt')),
    ('BOOTMGR beyond the end of the disk', 'seabios', 'own-beyond-end', says('Lesefehler')),
    ('a label, a folder and BOOTMGR.EFI, but no file BOOTMGR', 'seabios', 'own-no-bootmgr-file',
     says('BOOTMGR fehlt')),
    ('the MBR starts the active second partition with DL and DS:SI at its entry', 'seabios',
     'own-second-partition-active', hands_over_entry),
    ('no active partition', 'seabios', 'own-inactive', says('Keine aktive Partition')),
    ('an active partition beyond the end of the disk', 'seabios', 'own-partition-beyond-end',
     says('Lesefehler')),
    ('a reserved sector 2 without 55 AA', 'seabios', 'own-sector-2-unsigned', says('Startcode fehlt')),
    ('a partition boot sector without 55 AA', 'seabios', 'own-unsigned', says('Kein Startsektor')),
]

if __name__ == '__main__':
    sys.exit(main())
