"""The stand-in boot programs of the boot tests, made at test time:
BOOTMGR (standin_bootmgr.asm, nasm) padded with random bytes to a given size,
efi\\boot\\bootx64.efi (standin_bootx64.c, the MinGW cross compiler), and the MBR that lowers
the BIOS's count of conventional memory before the writer's MBR runs (lowered_memory_mbr.asm)."""
import os
import random
import re
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LENGTH_OFFSET = 4
PROBE_LINE = (r'BOOTMGR-PROBE DL=(?P<DL>\w+) DS=(?P<DS>\w+) ES=(?P<ES>\w+) SS=(?P<SS>\w+) '
              r'SP=(?P<SP>\w+) HIDDEN=(?P<HIDDEN>\w+) SIG=(?P<SIG>\w+) LENGTH=(?P<LENGTH>\w+) '
              r'SUM1=(?P<SUM1>\w+) SUM2=(?P<SUM2>\w+) END')
PARTITION_LINE = r'PARTITION-PROBE DL=(?P<DL>\w+) DS=(?P<DS>\w+) SI=(?P<SI>\w+) ENTRY=(?P<ENTRY>\w+) END'
BOOTX64_LINE = r'BOOTX64-PROBE started by the firmware END'
LOWERED_LINE = r'LOWERED-MEMORY INT12=(?P<INT12>\w+) END'
# What the lowered-memory MBR says when it cannot go on or catches a read into its memory.
LOWERED_ALARMS = [r'LOWERED-MEMORY read error', r'WATCH: a disk read reaches the reserved memory']
# Every message of the MBR and the FAT32 boot code.
BOOT_CODE_MESSAGES = ['Keine aktive Partition', 'Kein LBA-Zugriff', 'Lesefehler', 'Kein Startsektor',
                      'Startcode fehlt', 'BOOTMGR fehlt', 'BOOTMGR zu gross', 'Dateisystem defekt']


def assemble(source, **defines):
    """The bytes of one of our stand-in .asm files, with DEFINES as nasm's -D."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'code.bin')
        subprocess.run(['nasm', '-f', 'bin', '-w+error', '-i', HERE + os.sep, '-o', out]
                       + [f'-D{name}={value}' for name, value in defines.items()]
                       + [os.path.join(HERE, source)], check=True)
        with open(out, 'rb') as f:
            return f.read()


def sums(data):
    """What the stand-in prints: the sum of the bytes, and the sum of the running sums."""
    sum1 = sum2 = 0
    for byte in data:
        sum1 = (sum1 + byte) & 0xFFFFFFFF
        sum2 = (sum2 + sum1) & 0xFFFFFFFF
    return sum1, sum2


def bootmgr_bytes(size, seed):
    """The stand-in BOOTMGR of SIZE bytes: its code, then random bytes."""
    code = assemble('standin_bootmgr.asm')
    data = bytearray(code + random.Random(seed).randbytes(size - len(code)))
    struct.pack_into('<I', data, LENGTH_OFFSET, size)
    return bytes(data)


def check_probe(found, data, hidden_sectors):
    """Compares the stand-in's line (a match of PROBE_LINE) with what it must say when the
    boot code loaded DATA and handed over as bootmgr expects; returns the differences."""
    sum1, sum2 = sums(data)
    expected = {'DL': 0x80, 'DS': 0, 'ES': 0, 'SS': 0, 'SP': 0x7C00, 'HIDDEN': hidden_sectors,
                'SIG': 0xAA55, 'LENGTH': len(data), 'SUM1': sum1, 'SUM2': sum2}
    return [f'{name}={found[name]}, expected {value:X}' for name, value in expected.items()
            if int(found[name], 16) != value]


def check_partition_probe(found, entry):
    """Compares the partition boot stand-in's line with the table ENTRY (16 bytes) it must
    have been handed, with the boot drive; returns the differences."""
    problems = [] if int(found['DL'], 16) == 0x80 else [f'DL={found["DL"]}, expected 80']
    if bytes.fromhex(found['ENTRY']) != entry:
        problems.append(f'DS:SI={found["DS"]}:{found["SI"]} holds {found["ENTRY"]}, expected {entry.hex().upper()}')
    return problems


def make_bootx64(path):
    subprocess.run(['x86_64-w64-mingw32-gcc-posix', '-std=c11', '-Wall', '-Wextra', '-Werror', '-O2',
                    '-nostdlib', '-ffreestanding', '-mno-red-zone', '-Wl,--subsystem,10',
                    '-e', 'efi_main', '-o', path, os.path.join(HERE, 'standin_bootx64.c')],
                   check=True)


def message_pattern(message):
    return '^' + re.escape(message) + '$'


def other_lines(expected):
    """What else the boot could print instead of EXPECTED: ends a run early."""
    return [message_pattern(m) for m in BOOT_CODE_MESSAGES if m != expected] + [PROBE_LINE]
