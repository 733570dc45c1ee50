#!/usr/bin/env python3
"""The answer file of every combination of the five choices, read by parsers we did not
write: Python's xml.etree and xmllint. Each file must parse and hold exactly the passes and
components its choices need, each setting where Windows Setup looks for it.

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
        key = setup.find(f"{NS}UserData/{NS}ProductKey/{NS}Key")
        check(key is not None and not (key.text or ""), f"{label}: an empty product key")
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


def main():
    cli = sys.argv[1]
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
