"""Disk images made without the stick writer, for the boot cases it never makes: sfdisk
writes the partition table, mkfs.fat the file system and mtools the files; then the boot
code's bytes go in around the parameter block, as the writer puts them, and the cases
change the file system where they need to (clusters out of order, a FAT not in use, ...)."""
import json
import os
import random
import struct
import subprocess

SECTOR = 512
PARTITION_START = 2048
END_OF_CHAIN = 0x0FFFFFFF


def _partition(image):
    table = json.loads(subprocess.run(['/usr/sbin/sfdisk', '--json', image], check=True,
                                      capture_output=True, text=True).stdout)
    return table['partitiontable']['partitions'][0]


def partition_start(image):
    """The first sector of the image's first partition, as sfdisk reads the table."""
    return _partition(image)['start']


def make(image, folder, boot_bins, size=64 << 20, cluster_sectors=1, active=True, label='WINSETUP'):
    """An MBR image of SIZE bytes with one FAT32 partition from sector 2048 holding FOLDER's
    files, our MBR code and our volume boot code (BOOT_BINS: mbr.bin, fat32_boot.bin)."""
    with open(image, 'wb') as f:
        f.truncate(size)
    table = f'label: dos\nstart={PARTITION_START}, type=c{", bootable" if active else ""}\n'
    subprocess.run(['/usr/sbin/sfdisk', '-q', image], input=table, text=True, check=True)
    blocks = _partition(image)['size'] * SECTOR // 1024
    subprocess.run(['/usr/sbin/mkfs.fat', '-F', '32', '-s', str(cluster_sectors), '-h', str(PARTITION_START),
                    '--offset', str(PARTITION_START), '-n', label, image, str(blocks)],
                   check=True, capture_output=True)
    names = sorted(os.listdir(folder))
    if names:
        subprocess.run(['mcopy', '-s', '-i', f'{image}@@{PARTITION_START * SECTOR}']
                       + [os.path.join(folder, n) for n in names] + ['::/'], check=True)
    put_boot_code(image, boot_bins)


def two_partitions(image, mbr_bin, boot_sector):
    """A 16 MiB image with our MBR code, an inactive first partition and an active second one
    that starts with BOOT_SECTOR; returns the second partition's table entry."""
    with open(image, 'wb') as f:
        f.truncate(16 << 20)
    subprocess.run(['/usr/sbin/sfdisk', '-q', image], text=True, check=True,
                   input='label: dos\nstart=2048, size=8192, type=c\nstart=10240, type=c, bootable\n')
    with open(mbr_bin, 'rb') as f:
        mbr_code = f.read()
    with open(image, 'r+b') as f:
        f.write(mbr_code)
        f.seek(10240 * SECTOR)
        f.write(boot_sector)
        f.seek(446 + 16)
        return f.read(16)


def put_boot_code(image, boot_bins):
    mbr_bin, fat32_bin = boot_bins
    with open(mbr_bin, 'rb') as f:
        mbr_code = f.read()
    with open(fat32_bin, 'rb') as f:
        fat32 = f.read()
    base = PARTITION_START * SECTOR
    with open(image, 'r+b') as f:
        f.seek(0)
        f.write(mbr_code)
        for sector in (0, 6):
            f.seek(base + sector * SECTOR)
            f.write(b'\xEB\x58\x90')
            f.seek(base + sector * SECTOR + 90)
            f.write(fat32[90:512])
        for sector in (2, 8):
            f.seek(base + sector * SECTOR)
            f.write(fat32[512:])


class Volume:
    """The FAT32 volume of partition 1, read and changed in place."""

    def __init__(self, image):
        self.file = open(image, 'r+b')
        self.base = PARTITION_START * SECTOR
        boot = self.read(0, SECTOR)
        (self.sector_size, self.cluster_sectors, self.reserved, self.fats) = struct.unpack_from('<HBHB', boot, 11)
        (self.fat_sectors,) = struct.unpack_from('<I', boot, 0x24)
        (self.root,) = struct.unpack_from('<I', boot, 0x2C)
        self.cluster_size = self.sector_size * self.cluster_sectors
        self.data = (self.reserved + self.fats * self.fat_sectors) * self.sector_size

    def close(self):
        self.file.close()

    def read(self, offset, count):
        self.file.seek(self.base + offset)
        return self.file.read(count)

    def write(self, offset, data):
        self.file.seek(self.base + offset)
        self.file.write(data)

    def _fat_entry_offset(self, fat, cluster):
        return (self.reserved + fat * self.fat_sectors) * self.sector_size + cluster * 4

    def next(self, cluster, fat=0):
        return struct.unpack('<I', self.read(self._fat_entry_offset(fat, cluster), 4))[0] & 0x0FFFFFFF

    def set_next(self, cluster, value, fats=None):
        for fat in range(self.fats) if fats is None else fats:
            self.write(self._fat_entry_offset(fat, cluster), struct.pack('<I', value))

    def chain(self, first):
        clusters = [first]
        while (following := self.next(clusters[-1])) < 0x0FFFFFF8:
            clusters.append(following)
        return clusters

    def cluster_offset(self, cluster):
        return self.data + (cluster - 2) * self.cluster_size

    def first_cluster(self, name83):
        """The first cluster of the root entry with the 8.3 name NAME83 (11 bytes)."""
        for cluster in self.chain(self.root):
            block = self.read(self.cluster_offset(cluster), self.cluster_size)
            for at in range(0, len(block), 32):
                if block[at:at + 11] == name83 and not block[at + 11] & 0x18:
                    (high,) = struct.unpack_from('<H', block, at + 0x14)
                    (low,) = struct.unpack_from('<H', block, at + 0x1A)
                    return high << 16 | low
        raise KeyError(name83)


def shuffle_file(image, name83, seed):
    """Puts the file's clusters in a random order on the disk (same clusters, new chain)."""
    volume = Volume(image)
    clusters = volume.chain(volume.first_cluster(name83))
    contents = [volume.read(volume.cluster_offset(c), volume.cluster_size) for c in clusters]
    places = clusters[1:]
    random.Random(seed).shuffle(places)
    places.insert(0, clusters[0])  # the directory entry keeps its first cluster
    for index, place in enumerate(places):
        volume.write(volume.cluster_offset(place), contents[index])
        volume.set_next(place, places[index + 1] if index + 1 < len(places) else END_OF_CHAIN)
    volume.close()
    return places


def use_second_fat_only(image, name83):
    """Switches FAT mirroring off with FAT 1 in use, and spoils the file's chain in FAT 0."""
    volume = Volume(image)
    for cluster in volume.chain(volume.first_cluster(name83)):
        volume.set_next(cluster, 0, fats=[0])
    for sector in (0, 6):
        volume.write(sector * SECTOR + 0x28, struct.pack('<H', 0x0081))
    volume.close()


def cut_file(image, name83, keep_clusters):
    """Ends the file's chain after KEEP_CLUSTERS clusters, in every FAT."""
    volume = Volume(image)
    clusters = volume.chain(volume.first_cluster(name83))
    volume.set_next(clusters[keep_clusters - 1], END_OF_CHAIN)
    for cluster in clusters[keep_clusters:]:
        volume.set_next(cluster, 0)
    volume.close()


def file_offset(image, name83):
    """The byte offset in the image where the file's first cluster lies."""
    volume = Volume(image)
    offset = volume.base + volume.cluster_offset(volume.first_cluster(name83))
    volume.close()
    return offset
