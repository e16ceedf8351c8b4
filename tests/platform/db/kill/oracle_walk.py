# For each folder given, every tag's keys as the table's records make them
# (python3-dbf reads the records and memos), in key order: "folder|TAG|key|recno".
import sys
import dbf


def dtos(d):
    return d.strftime('%Y%m%d') if d else ' ' * 8


def text(value, width):
    return (value or '').ljust(width)[:width]


def keys(rows, tags):
    for name, make in tags:
        entries = sorted((make(r), n) for n, r in rows)
        for key, n in entries:
            yield '%s|%s|%d' % (name, key.rstrip(' '), n)


for folder in sys.argv[1:]:
    try:
        out = []
        t = dbf.Table(folder + '/cotacao.dbf', codepage='cp1252')
        t.open(dbf.READ_ONLY)
        rows = [(i + 1, (text(r.cdindx, 2), r.dtcota, r.vlcota or 0.0)) for i, r in enumerate(t)]
        t.close()
        out += keys(rows, [
            ('COTACAO1', lambda r: r[0] + dtos(r[1])),
            ('DATA', lambda r: dtos(r[1]) + r[0]),
            ('VALOR', lambda r: '%12.4f' % r[2] + r[0]),
        ])
        t = dbf.Table(folder + '/NOTAS.DBF', codepage='cp1252')
        t.open(dbf.READ_ONLY)
        rows = []
        for i, r in enumerate(t):
            len(r.obs or '')  # every memo must be readable
            rows.append((i + 1, (text(r.codigo, 8), r.data, r.valor or 0.0)))
        t.close()
        out += keys(rows, [
            ('CODIGO', lambda r: r[0]),
            ('DATA', lambda r: dtos(r[1]) + r[0]),
            ('VALOR', lambda r: '%12.2f' % r[2] + r[0]),
        ])
        for line in out:
            print(folder + '|' + line)
    except Exception as e:  # reported, the harness fails on it
        print(folder + '|ERROR|' + repr(e).replace('\n', ' '))
