#!/usr/bin/env python3
# The peer of the public-welfare refill's writing (bench/bench-refill.sh):
# Python's sqlite3 module writing the rows of a refilled project's work table
# 公益林 into another project file of the same schema, as the refill does: in
# one transaction, the table emptied, then one prepared INSERT with bound
# values for every row (executemany). The rows are read, each repeated text
# shared, before the clock starts; the file keeps its own journal settings,
# as the program leaves them.
# Usage: peer_sqlite3_refill.py <refilled project.fpd> <project.fpd>
import sqlite3
import sys
import time

source, target = sys.argv[1], sys.argv[2]

db = sqlite3.connect(source)
columns = [r[1] for r in db.execute("pragma table_info(公益林)")]
texts = {}
rows = [tuple(texts.setdefault(v, v) if isinstance(v, str) else v for v in row)
        for row in db.execute("select %s from 公益林 order by rowid" % ",".join(columns))]
db.close()
del texts

insert = "insert into 公益林 (%s) values (%s)" % (",".join(columns), ",".join("?" * len(columns)))
db = sqlite3.connect(target, isolation_level=None)
t = time.perf_counter()
db.execute("begin")
db.execute("delete from 公益林")
db.executemany(insert, rows)
db.execute("commit")
elapsed = time.perf_counter() - t
db.close()
print("peer sqlite3 executemany: %d rows, %.2f s" % (len(rows), elapsed))
