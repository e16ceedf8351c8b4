#!/usr/bin/env python3
"""What a demo run changed in the demo tree, read straight from the files.

  demo_report.py snapshot TREE OUT        record every table's rows and every file
  demo_report.py diff BEFORE AFTER        print "<rows written> <files saved>"
  demo_report.py row TABLE.DBF FIELD VALUE  print the row whose FIELD is VALUE

Rows are compared as the bytes of each record, so a row counts as written
when any of its bytes changed or it is new. Files exclude the tables and
their indexes.
"""
import datetime
import json
import os
import struct
import sys


def read_table(path):
    with open(path, 'rb') as f:
        data = f.read()
    count, header_len, record_len = struct.unpack('<IHH', data[4:12])
    fields = []
    pos = 32
    while data[pos] != 0x0D:
        name = data[pos:pos + 11].split(b'\0')[0].decode('ascii')
        fields.append((name, chr(data[pos + 11]), data[pos + 16]))
        pos += 32
    records = []
    for i in range(count):
        start = header_len + i * record_len
        records.append(data[start:start + record_len])
    return fields, records


def decode(kind, raw):
    if kind == 'T':
        day, ms = struct.unpack('<ii', raw)
        if day == 0:
            return ''
        moment = datetime.datetime(1, 1, 1) + datetime.timedelta(days=day - 1721426, milliseconds=ms)
        return moment.strftime('%d/%m/%Y %H:%M:%S')
    if kind == 'D':
        text = raw.decode('ascii').strip()
        return '%s/%s/%s' % (text[6:], text[4:6], text[:4]) if text else ''
    if kind in 'IBY':
        return raw.hex()
    return raw.decode('cp1252').rstrip()


def snapshot(tree, out):
    tables, files = {}, {}
    for folder, _, names in os.walk(tree):
        for name in names:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, tree)
            lower = name.lower()
            if lower.endswith('.dbf'):
                tables[rel] = [r.hex() for r in read_table(path)[1]]
            elif not lower.endswith(('.cdx', '.fpt', '.log')) and 'pki' not in rel.split(os.sep)[:1]:
                files[rel] = os.path.getsize(path)
    with open(out, 'w') as f:
        json.dump({'tables': tables, 'files': files}, f)


def diff(before_path, after_path):
    with open(before_path) as f:
        before = json.load(f)
    with open(after_path) as f:
        after = json.load(f)
    rows = 0
    for name, records in after['tables'].items():
        old = before['tables'].get(name, [])
        rows += sum(1 for i, r in enumerate(records) if i >= len(old) or old[i] != r)
    files = sum(1 for name in after['files'] if name not in before['files'])
    print(rows, files)


def row(path, field, value):
    fields, records = read_table(path)
    for record in records:
        pos, values = 1, {}
        for name, kind, width in fields:
            values[name] = decode(kind, record[pos:pos + width])
            pos += width
        if values.get(field, '').strip() == value and record[:1] != b'*':
            for name, _, _ in fields:
                print('  %-10s %s' % (name, values[name]))
            return
    print('  (no row with %s = %s)' % (field, value))


if __name__ == '__main__':
    command, args = sys.argv[1], sys.argv[2:]
    {'snapshot': snapshot, 'diff': diff, 'row': row}[command](*args)
