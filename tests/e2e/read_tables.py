# python3-dbf's view of a company's tables: reads every row of every table
# named and prints "TABLE rows" per table, or fails on the first unreadable one.
import sys

import dbf

folder = sys.argv[1]
for name in sys.argv[2:]:
    table = dbf.Table('%s/%s.DBF' % (folder, name), codepage='cp1252')
    table.open(dbf.READ_ONLY)
    count = 0
    for record in table:
        for field in table.field_names:
            record[field]
        count += 1
    table.close()
    print(name, count)
