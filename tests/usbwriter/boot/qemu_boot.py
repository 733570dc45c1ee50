"""Boots a disk image in QEMU (TCG) and watches the first serial port for an expected line.

SeaBIOS is told to copy the screen to COM1 (its "etc/sercon-port" file), so what the boot
code prints through the video BIOS reaches the serial log too; OVMF copies its text output
there by itself. QEMU runs with -snapshot: nothing of a run reaches the image file.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time

OVMF_CODE = '/usr/share/OVMF/OVMF_CODE_4M.fd'
OVMF_VARS = '/usr/share/OVMF/OVMF_VARS_4M.fd'
COM1 = 0x3F8
_TERMINAL_CODES = re.compile(r'\x1b\[[0-9;?=]*[A-Za-z]|\r')


class BootFailed(Exception):
    pass


def _command(image, firmware, tmp, log):
    command = ['qemu-system-x86_64', '-machine', 'pc', '-accel', 'tcg', '-m', '256',
               '-display', 'none', '-no-reboot', '-monitor', 'none', '-snapshot',
               '-serial', f'file:{log}', '-drive', f'file={image},format=raw']
    if firmware == 'seabios':
        port = os.path.join(tmp, 'sercon-port')
        with open(port, 'wb') as f:
            f.write(COM1.to_bytes(2, 'little'))
        return command + ['-fw_cfg', f'name=etc/sercon-port,file={port}']
    if firmware == 'ovmf':
        variables = os.path.join(tmp, 'vars.fd')
        shutil.copyfile(OVMF_VARS, variables)
        return command + ['-drive', f'if=pflash,format=raw,unit=0,readonly=on,file={OVMF_CODE}',
                          '-drive', f'if=pflash,format=raw,unit=1,file={variables}']
    raise ValueError(firmware)


def _serial_text(log):
    try:
        with open(log, 'rb') as f:
            return _TERMINAL_CODES.sub('', f.read().decode('latin-1'))
    except FileNotFoundError:
        return ''


def boot(image, firmware, pattern, stop_patterns=(), timeout=60):
    """Boots IMAGE with 'seabios' or 'ovmf' until a serial line matches the regular expression
    PATTERN; returns that match and stops QEMU. Raises BootFailed with the serial output when
    a line matches one of STOP_PATTERNS, QEMU ends or TIMEOUT seconds pass first."""
    expected = re.compile(pattern, re.MULTILINE)
    stops = [re.compile(stop, re.MULTILINE) for stop in stop_patterns]
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, 'serial.log')
        qemu = subprocess.Popen(_command(image, firmware, tmp, log), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + timeout
        try:
            while True:
                ended = qemu.poll() is not None
                text = _serial_text(log)
                found = expected.search(text)
                if found:
                    return found
                stopped = next((stop.pattern for stop in stops if stop.search(text)), None)
                if stopped or ended or time.monotonic() > deadline:
                    break
                time.sleep(0.2)
        finally:
            qemu.kill()
            _, errors = qemu.communicate()
        reason = (f'it said /{stopped}/' if stopped else f'QEMU ended ({qemu.returncode})' if ended
                  else f'nothing within {timeout} s')
        raise BootFailed(f'{firmware}: {reason}; expected /{pattern}/\n--- serial ---\n{text}\n'
                         f'--- QEMU ---\n{errors.decode(errors="replace")}')
