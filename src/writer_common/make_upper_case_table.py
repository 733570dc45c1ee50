#!/usr/bin/env python3
"""Writes upper_case_table.h, the simple upper-case mapping of the Basic Multilingual Plane
as both writers compare names, from the Unicode Character Database's UnicodeData.txt
(Debian's unicode-data package puts it in /usr/share/unicode).

    python3 src/writer_common/make_upper_case_table.py [UnicodeData.txt] > src/writer_common/upper_case_table.h

The table is kept in the source tree, so a build needs no Unicode data; run this again when
the Unicode version should move on.

Each character whose twelfth field (Simple_Uppercase_Mapping) names another character
becomes part of a run: characters `first`, `first + step`, ... up to `last`, each mapped by
adding `delta` modulo 0x10000. A run of step 2 covers letters that alternate with their own
upper-case forms (A-macron, a-macron, A-breve, ...); the characters it steps over map to
themselves.
"""
import os
import re
import sys


def mappings(path):
    upper = {}
    for line in open(path, encoding='ascii'):
        fields = line.rstrip('\n').split(';')
        code = int(fields[0], 16)
        if code > 0xFFFF or not fields[12]:
            continue
        target = int(fields[12], 16)
        if target > 0xFFFF:
            sys.exit('U+%04X maps outside the Basic Multilingual Plane' % code)
        if target != code:
            upper[code] = target
    return upper


def runs(upper):
    def delta(code):
        return (upper[code] - code) & 0xFFFF

    codes = sorted(upper)
    out = []
    i = 0
    while i < len(codes):
        first = codes[i]
        step = 1
        # A run goes on while the next mapped character follows at the same step with the same
        # delta; its step is set by its second character.
        if i + 1 < len(codes) and codes[i + 1] - first in (1, 2) and delta(codes[i + 1]) == delta(first):
            step = codes[i + 1] - first
        j = i
        while (j + 1 < len(codes) and codes[j + 1] - codes[j] == step and delta(codes[j + 1]) == delta(first)):
            j += 1
        out.append((first, codes[j], delta(first), step))
        i = j + 1
    return out


def version(path):
    # The release of the data, from the ReadMe beside it where there is one.
    readme = os.path.join(os.path.dirname(path), 'ReadMe.txt')
    if os.path.exists(readme):
        found = re.search(r'Version (\d+\.\d+\.\d+)', open(readme, encoding='utf-8').read())
        if found:
            return found.group(1)
    return 'unknown'


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/unicode/UnicodeData.txt'
    upper = mappings(path)
    table = runs(upper)
    print('#pragma once')
    print('// Made by make_upper_case_table.py from UnicodeData.txt of Unicode %s: the simple' % version(path))
    print('// upper-case mapping of the Basic Multilingual Plane, %d characters in %d runs.' % (len(upper), len(table)))
    print('// Edit the script, not this file.')
    print('#include <cstdint>')
    print()
    print('namespace writer::upper_case_table {')
    print()
    print('// Characters first, first + step, ... last map to themselves plus delta (modulo 0x10000);')
    print('// the characters a run of step 2 skips, and all not in a run, map to themselves.')
    print('struct Run {')
    print('  std::uint16_t first, last, delta, step;')
    print('};')
    print()
    print('inline constexpr Run kRuns[] = {')
    row = []
    for first, last, delta, step in table:
        row.append('{0x%04X, 0x%04X, 0x%04X, %d},' % (first, last, delta, step))
        if len(row) == 4:
            print('    ' + ' '.join(row))
            row = []
    if row:
        print('    ' + ' '.join(row))
    print('};')
    print()
    print('}  // namespace writer::upper_case_table')


if __name__ == '__main__':
    main()
