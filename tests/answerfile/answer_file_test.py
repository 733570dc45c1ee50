#!/usr/bin/env python3
"""The answer file of every combination of the five choices, read by parsers we did not
write: Python's xml.etree and xmllint. Each file must parse and hold exactly the passes and
components its choices need, each setting where Windows Setup looks for it, and carry the
checksum of the rest of the file in its first comment. Then the account names that are
refused, Setup's display language where the image lacks the PC's, and a file changed by
hand.

    answer_file_test.py <answer_file_cli>
"""
import base64
import itertools
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

NS = "{urn:schemas-microsoft-com:unattend}"
WCM = "{http://schemas.microsoft.com/WMIConfig/2002/State}"
REGION = ("0407:00000407", "de-DE", "de-AT", "de-CH")
NAMES = ["Jörg & Söhne", "O'Brien Admin", "Ünal.", "a"]
LAB = r"HKLM\SYSTEM\Setup\LabConfig"
OOBE_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\OOBE"
BITLOCKER_KEY = r"HKLM\SYSTEM\CurrentControlSet\Control\BitLocker"
COMMAND = re.compile(r'^reg add "([^"]+)" /v (\w+) /t REG_DWORD /d 1 /f$')

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def expected_components(mask):
    parts = set()
    if mask & 1:
        parts.add(("windowsPE", "Microsoft-Windows-Setup"))
    if mask & 2:
        parts |= {("specialize", "Microsoft-Windows-Deployment"), ("oobeSystem", "Microsoft-Windows-Shell-Setup")}
    if mask & 4:
        parts.add(("oobeSystem", "Microsoft-Windows-Shell-Setup"))
    if mask & 8:
        parts.add(("oobeSystem", "Microsoft-Windows-International-Core"))
    if mask & 16:
        parts.add(("specialize", "Microsoft-Windows-Deployment"))
    return parts


def dword_commands(component, label):
    """The registry values a component's RunSynchronous sets, checking the Order numbers."""
    runs = component.findall(NS + "RunSynchronous")
    check(len(runs) <= 1, f"{label}: one RunSynchronous")
    values = []
    for run in runs:
        entries = run.findall(NS + "RunSynchronousCommand")
        orders = [e.findtext(NS + "Order") for e in entries]
        check(orders == [str(i) for i in range(1, len(entries) + 1)], f"{label}: Order {orders}")
        for e in entries:
            check(e.get(WCM + "action") == "add", f"{label}: wcm:action")
            match = COMMAND.match(e.findtext(NS + "Path") or "")
            check(match is not None, f"{label}: command {e.findtext(NS + 'Path')!r}")
            if match:
                values.append((match.group(1), match.group(2)))
    return values


def check_file(data, mask, arch, name):
    label = f"choices {mask:05b}, {arch}, {name!r}"
    lines = data.decode("utf-8").split("\r\n")
    check(lines[0] == '<?xml version="1.0" encoding="UTF-8"?>', f"{label}: declaration")
    check(lines[1].startswith("<!--") and "Windows-Mediforge" in lines[1], f"{label}: the program's comment first")
    checksum = re.fullmatch(r"<!-- .*; Prüfsumme ([0-9a-f]{16}) -->", lines[1])
    check(checksum is not None and checksum.group(1) == fnv1a("\r\n".join(lines[:1] + lines[2:]).encode("utf-8")),
          f"{label}: the checksum of the rest: {lines[1]!r}")
    with tempfile.NamedTemporaryFile(suffix=".xml") as f:
        f.write(data)
        f.flush()
        lint = subprocess.run(["xmllint", "--noout", f.name], capture_output=True, text=True)
        check(lint.returncode == 0, f"{label}: xmllint: {lint.stderr}")
    root = ET.fromstring(data)
    check(root.tag == NS + "unattend", f"{label}: root {root.tag}")

    found = {}
    passes = [s.get("pass") for s in root.findall(NS + "settings")]
    check(len(passes) == len(set(passes)), f"{label}: each pass once: {passes}")
    for settings in root.findall(NS + "settings"):
        check(len(settings) > 0, f"{label}: pass {settings.get('pass')} without components")
        for component in settings:
            check(component.tag == NS + "component", f"{label}: {component.tag} in a pass")
            key = (settings.get("pass"), component.get("name"))
            check(key not in found, f"{label}: {key} twice")
            found[key] = component
            check(component.attrib == {"name": key[1], "processorArchitecture": arch,
                                       "publicKeyToken": "31bf3856ad364e35", "language": "neutral",
                                       "versionScope": "nonSxS"}, f"{label}: attributes {component.attrib}")
    check(set(found) == expected_components(mask), f"{label}: components {sorted(found)}")

    setup = found.get(("windowsPE", "Microsoft-Windows-Setup"))
    if setup is not None:
        check(setup.find(f"{NS}UserData") is None, f"{label}: no UserData (an empty Key is not allowed)")
        check(dword_commands(setup, label) == [(LAB, "BypassTPMCheck"), (LAB, "BypassSecureBootCheck"),
                                              (LAB, "BypassRAMCheck")], f"{label}: LabConfig values")

    deployment = found.get(("specialize", "Microsoft-Windows-Deployment"))
    if deployment is not None:
        wanted = ([(OOBE_KEY, "BypassNRO")] if mask & 2 else []) + \
                 ([(BITLOCKER_KEY, "PreventDeviceEncryption")] if mask & 16 else [])
        check(dword_commands(deployment, label) == wanted, f"{label}: specialize values")

    international = found.get(("oobeSystem", "Microsoft-Windows-International-Core"))
    if international is not None:
        got = tuple(international.findtext(NS + t) for t in ("InputLocale", "SystemLocale", "UserLocale", "UILanguage"))
        check(got == REGION, f"{label}: region {got}")

    shell = found.get(("oobeSystem", "Microsoft-Windows-Shell-Setup"))
    if shell is not None:
        privacy = shell.findtext(f"{NS}OOBE/{NS}ProtectYourPC")
        check(privacy == ("3" if mask & 4 else None), f"{label}: ProtectYourPC {privacy}")
        accounts = shell.findall(f"{NS}UserAccounts/{NS}LocalAccounts/{NS}LocalAccount")
        check(len(accounts) == (1 if mask & 2 else 0), f"{label}: {len(accounts)} local accounts")
        for account in accounts:
            check(account.findtext(NS + "Name") == name, f"{label}: Name {account.findtext(NS + 'Name')!r}")
            check(account.findtext(NS + "DisplayName") == name, f"{label}: DisplayName")
            check(account.findtext(NS + "Group") == "Administrators", f"{label}: Group")
            check(account.findtext(f"{NS}Password/{NS}PlainText") == "false", f"{label}: PlainText")
        commands = shell.findall(f"{NS}FirstLogonCommands/{NS}SynchronousCommand")
        check([(c.findtext(NS + "Order"), c.findtext(NS + "CommandLine")) for c in commands] ==
              ([("1", f'net user "{name}" /logonpasswordchg:yes')] if mask & 2 else []), f"{label}: first logon")

    # No password anywhere: every Password value stands for the empty one.
    for password in root.iter(NS + "Password"):
        value = base64.b64decode(password.findtext(NS + "Value") or "").decode("utf-16-le")
        check(value == "Password", f"{label}: a password {value!r}")
    for forbidden in ("AdministratorPassword", "AutoLogon"):
        check(next(root.iter(NS + forbidden), None) is None, f"{label}: {forbidden}")


def fnv1a(data):
    value = 0xCBF29CE484222325
    for byte in data:
        value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return f"{value:016x}"


def check_names(cli):
    """Names the account may have and those refused, the one as the other never changed."""
    cases = [("Anna", True), ("Jörg & Söhne", True), ("😀 Emoji", True), ("a" * 20, True),
             ("a" * 21, False), ("Anna\tBerg", False), ("Anna\nBerg", False), ("Anna\rBerg", False),
             ("\x00Anna", False), ("Anna\x1f", False), ("Anna\x7f", False), ("Anna\x85", False),
             ("100%", False), ("%USERNAME%", False), ("Anna\ufffe", False), ("Anna\uffff", False),
             ("Anna\ud800", False), ("\udc00Anna", False), ("Anna\udc00\ud800", False), ("Anna@Berg", False)]
    for name, valid in cases:
        units = name.encode("utf-16-le", "surrogatepass")
        hexed = "".join(f"{int.from_bytes(units[i:i + 2], 'little'):04x}" for i in range(0, len(units), 2))
        said = subprocess.run([cli, "name", hexed], check=True, capture_output=True, text=True).stdout.strip()
        check(said == ("valid" if valid else "refused"), f"name {name!r}: {said}")


def check_language_fallback(cli):
    """Setup's display language falls back to the image's default; keyboard and region stay."""
    cases = [("en-US,fr-FR", "en-US", True), ("fr-FR,de-DE", "fr-FR", True), ("fr-FR,de-CH", "de-CH", False), ("fr-FR,DE-ch", "de-CH", False),
             ("", "de-CH", False)]
    for languages, ui, note in cases:
        run = subprocess.run([cli, "8", "amd64", "a", *REGION, languages], check=True, capture_output=True)
        international = ET.fromstring(run.stdout).find(f".//{NS}component[@name='Microsoft-Windows-International-Core']")
        got = tuple(international.findtext(NS + t) for t in ("InputLocale", "SystemLocale", "UserLocale", "UILanguage"))
        check(got == REGION[:3] + (ui,), f"languages {languages!r}: {got}")
        check(bool(run.stderr) == note, f"languages {languages!r}: note {run.stderr!r}")


def check_edited_file(cli):
    """A file changed by hand, by one byte anywhere, is no longer the program's own."""
    data = subprocess.run([cli, "31", "amd64", "Anna", *REGION], check=True, capture_output=True).stdout
    comment_end = data.index(b"-->")
    edits = {"as written": data, "a value changed": data.replace(b"<ProtectYourPC>3<", b"<ProtectYourPC>1<"),
             "a line added": data + b"<!-- mein Zusatz -->\r\n",
             "the declaration changed": data.replace(b'encoding="UTF-8"', b'encoding="utf-8"'),
             "the checksum changed": data[:comment_end - 2] + bytes([data[comment_end - 2] ^ 1]) + data[comment_end - 1:]}
    for what, bytes_ in edits.items():
        with tempfile.NamedTemporaryFile(suffix=".xml") as f:
            f.write(bytes_)
            f.flush()
            said = subprocess.run([cli, "own", f.name], check=True, capture_output=True, text=True).stdout.strip()
        check(said == ("own" if what == "as written" else "foreign"), f"{what}: {said}")


def main():
    cli = sys.argv[1]
    check_names(cli)
    check_language_fallback(cli)
    check_edited_file(cli)
    count = 0
    for mask, (arch, name) in zip(range(32), itertools.cycle(itertools.product(("amd64", "x86", "arm64"), NAMES))):
        data = subprocess.run([cli, str(mask), arch, name, *REGION], check=True, capture_output=True).stdout
        check_file(data, mask, arch, name)
        count += 1
    for mask in (2, 31):  # every name with the account
        for name in NAMES:
            data = subprocess.run([cli, str(mask), "amd64", name, *REGION], check=True, capture_output=True).stdout
            check_file(data, mask, "amd64", name)
            count += 1
    for f in failures[:40]:
        print("FAIL:", f)
    print(f"{count} answer files read, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
