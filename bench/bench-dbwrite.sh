#!/usr/bin/env bash
# 100,000 rows written in one transaction and read back: the data-access class
# (bench_dbwrite: EditInsert row by row, then "select *" into one recordset)
# beside the sqlite3 shell running the same statements on the same table.
#
# Rounds alternate the sides (ours, shell, ours, shell, …); each row prints the
# medians and the ratio our time / shell time. The shell is timed in several
# settings (statements on stdin, -batch, .read; output to /dev/null as list,
# with .output /dev/null, as csv) and its best one is the peer. A second build
# folder, when given, is timed in the same rounds (e.g. a build of an older
# commit), so that its ratios compare with ours.
#
# Usage: bench/bench-dbwrite.sh [build folder] [other build folder]
#        (default: $TARVOKIN_BUILD_DIR or build; ROUNDS=5)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
OTHER=${2:-}
ROUNDS=${ROUNDS:-5}
for b in "$BUILD" ${OTHER:+"$OTHER"}; do
  [ -x "$b/bench/bench_dbwrite" ] || { echo "build bench_dbwrite first ($b/bench/bench_dbwrite)"; exit 1; }
done
if ! command -v sqlite3 >/dev/null; then
  if [ "$(id -u)" = 0 ]; then apt-get install -y sqlite3 >/dev/null; else sudo apt-get install -y sqlite3 >/dev/null; fi
fi
command -v python3 >/dev/null || { echo "python3 missing"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

python3 - "$WORK" "$ROUNDS" "$BUILD" "$OTHER" <<'PY'
import json, os, statistics, subprocess, sys, time

work, rounds, build, other = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
rows = 100000

# The table and the statements EditInsert sends for the rows of bench_dbwrite
# (numbers as QString::number writes them: %g, 6 digits).
schema = "create table 图斑 (编号 VarChar(50), 序号 Long, 面积 Double, 备注 VarChar(255), 调查时间 DateTime);\n"
with open(os.path.join(work, "schema.sql"), "w", encoding="utf-8") as f:
    f.write(schema)
with open(os.path.join(work, "insert.sql"), "w", encoding="utf-8") as f:
    f.write("begin;\n")
    for i in range(rows):
        f.write("insert into [图斑] ([编号],[序号],[面积],[备注],[调查时间])values('P%08d',%d,%s,'小班 %d 的备注','2009-5-1');\n"
                % (i, i, "%g" % (i * 0.25 + 0.5), i))
    f.write("commit;\n")

def ours(bench_dir, name, db):
    env = dict(os.environ, BENCH_DBWRITE_FILE=db)
    out = subprocess.run([os.path.join(bench_dir, "bench", "bench_dbwrite"), "--benchmark_filter=" + name,
                          "--benchmark_format=json"], env=env, check=True, capture_output=True, text=True).stdout
    b = json.loads(out)["benchmarks"][0]
    if b.get("error_occurred"):
        sys.exit("bench_dbwrite: %s: %s" % (name, b.get("error_message")))
    return float(b["real_time"])  # ms per iteration

def shell(args, stdin=None):
    t0 = time.perf_counter()
    with open(stdin, "rb") if stdin else open(os.devnull, "rb") as i, open(os.devnull, "wb") as o:
        subprocess.run(["sqlite3"] + args, stdin=i, stdout=o, check=True)
    return (time.perf_counter() - t0) * 1000

def fresh_shell_db():
    db = os.path.join(work, "shell.db")
    for p in (db, db + "-journal"):
        if os.path.exists(p): os.remove(p)
    subprocess.run(["sqlite3", db], stdin=open(os.path.join(work, "schema.sql"), "rb"), check=True)
    return db

insert_sql = os.path.join(work, "insert.sql")
shell_inserts = {
    "statements on stdin": lambda db: shell([db], insert_sql),
    "-batch": lambda db: shell(["-batch", db], insert_sql),
    ".read": lambda db: shell([db, ".read " + insert_sql]),
}
select = "select * from 图斑"
shell_selects = {
    "list to /dev/null": lambda db: shell([db, select]),
    "-batch": lambda db: shell(["-batch", db, select]),
    ".output /dev/null": lambda db: shell([db, ".output /dev/null", select]),
    "-csv": lambda db: shell(["-csv", db, select]),
}
builds = {"ours": build}
if other: builds["other build"] = other

samples = {}
def add(key, ms): samples.setdefault(key, []).append(ms)

for r in range(rounds):
    # Alternate which side goes first from round to round.
    order = ["ours", "shell"] if r % 2 == 0 else ["shell", "ours"]
    for side in order:
        if side == "ours":
            for label, b in builds.items():
                db = os.path.join(work, label.replace(" ", "_") + ".mdb")
                if os.path.exists(db): os.remove(db)
                add(("insert", label), ours(b, "BM_EditInsert", db))
                add(("select", label), ours(b, "BM_QueryRead", db))
        else:
            for name, run in shell_inserts.items():
                add(("insert", "shell " + name), run(fresh_shell_db()))
            db = os.path.join(work, "shell.db")
            for name, run in shell_selects.items():
                add(("select", "shell " + name), run(db))
    sys.stderr.write("round %d of %d done\n" % (r + 1, rounds))

med = {k: statistics.median(v) for k, v in samples.items()}
titles = {"insert": "100k EditInsert in one transaction", "select": "select * of 100k rows into a recordset"}
for row, title in titles.items():
    peers = {k[1]: v for k, v in med.items() if k[0] == row and k[1].startswith("shell ")}
    best = min(peers, key=peers.get)
    print("%s (medians of %d rounds)" % (title, rounds))
    for name, ms in sorted(peers.items(), key=lambda kv: kv[1]):
        print("  sqlite3 %-28s %8.1f ms%s" % (name[6:], ms, "   <- peer" if name == best else ""))
    for label in builds:
        ms = med[(row, label)]
        print("  %-36s %8.1f ms   ratio %.2f   (samples: %s)"
              % (label, ms, ms / peers[best], ", ".join("%.0f" % x for x in samples[(row, label)])))
PY
