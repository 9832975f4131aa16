#!/usr/bin/env bash
# The data-access class against the SQLite library it runs on, at 100,000 and
# 400,000 rows (bench_dbwrite):
#   insert: EditInsert row by row in one transaction into a Jet (SQLite) file,
#           beside one prepared statement with the values bound, in one
#           transaction, on a fresh file of the same table (the C API's best
#           fair setting: same library, same journal and sync defaults, the
#           connection opened for one thread as ours is);
#           both sides' rows are made before the clock starts (the texts a
#           caller hands EditInsert, the C strings the direct side binds);
#   select: "select *" of that file into one recordset, beside stepping every
#           column of every row of the same file by its storage class;
#           for reference also the same select with every value then read
#           once through its field (values are made when they are read).
# The sqlite3 shell running the same statements is timed beside them as well
# (its best of stdin, -batch and .read for the inserts; of list, .output
# /dev/null and -csv for the select), at 100,000 rows.
#
# Rounds alternate the sides (ours, peers, peers, ours, …); each row prints the
# medians, the ratio ours / C API, and uptime's load. A second build folder,
# when given, is timed in the same rounds (e.g. a build of an older commit).
# Everything runs on one core (taskset -c $CORE, default 2).
# Run time: about 2 minutes with ROUNDS=5 on a quiet machine.
#
# Usage: bench/bench-dbwrite.sh [build folder] [other build folder]
#        (default: $TARVOKIN_BUILD_DIR or build; ROUNDS=5, CORE=2)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
OTHER=${2:-}
ROUNDS=${ROUNDS:-5}
CORE=${CORE:-2}
for b in "$BUILD" ${OTHER:+"$OTHER"}; do
  [ -x "$b/bench/bench_dbwrite" ] || { echo "build bench_dbwrite first ($b/bench/bench_dbwrite)"; exit 1; }
done
if ! command -v sqlite3 >/dev/null; then
  if [ "$(id -u)" = 0 ]; then apt-get install -y sqlite3 >/dev/null; else sudo apt-get install -y sqlite3 >/dev/null; fi
fi
command -v python3 >/dev/null || { echo "python3 missing"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

python3 - "$WORK" "$ROUNDS" "$CORE" "$BUILD" "$OTHER" <<'PY'
import json, os, statistics, subprocess, sys, time

work, rounds, core, build, other = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
sizes = [100000, 400000]
shell_rows = 100000
pin = ["taskset", "-c", core]

def load():
    return open("/proc/loadavg").read().split()[0]

def bench(bench_dir, name, prefix):
    env = dict(os.environ, BENCH_DBWRITE_FILE=prefix)
    out = subprocess.run(pin + [os.path.join(bench_dir, "bench", "bench_dbwrite"),
                                "--benchmark_filter=^" + name + "$", "--benchmark_format=json"],
                         env=env, check=True, capture_output=True, text=True).stdout
    b = json.loads(out)["benchmarks"][0]
    if b.get("error_occurred"):
        sys.exit("bench_dbwrite: %s: %s" % (name, b.get("error_message")))
    return float(b["real_time"])  # ms per iteration

# The table and the statements EditInsert sends for the rows of bench_dbwrite
# (numbers as QString::number writes them: %g, 6 digits).
schema = "create table 图斑 (编号 VarChar(50), 序号 Long, 面积 Double, 备注 VarChar(255), 调查时间 DateTime);\n"
with open(os.path.join(work, "schema.sql"), "w", encoding="utf-8") as f:
    f.write(schema)
insert_sql = os.path.join(work, "insert.sql")
with open(insert_sql, "w", encoding="utf-8") as f:
    f.write("begin;\n")
    for i in range(shell_rows):
        f.write("insert into [图斑] ([编号],[序号],[面积],[备注],[调查时间])values('P%08d',%d,%s,'小班 %d 的备注','2009-5-1');\n"
                % (i, i, "%g" % (i * 0.25 + 0.5), i))
    f.write("commit;\n")

def shell(args, stdin=None):
    t0 = time.perf_counter()
    with open(stdin, "rb") if stdin else open(os.devnull, "rb") as i, open(os.devnull, "wb") as o:
        subprocess.run(pin + ["sqlite3"] + args, stdin=i, stdout=o, check=True)
    return (time.perf_counter() - t0) * 1000

def fresh_shell_db():
    db = os.path.join(work, "shell.db")
    for p in (db, db + "-journal"):
        if os.path.exists(p): os.remove(p)
    subprocess.run(["sqlite3", db], stdin=open(os.path.join(work, "schema.sql"), "rb"), check=True)
    return db

shell_inserts = {
    "stdin": lambda db: shell([db], insert_sql),
    "-batch": lambda db: shell(["-batch", db], insert_sql),
    ".read": lambda db: shell([db, ".read " + insert_sql]),
}
select = "select * from 图斑"
shell_selects = {
    "list": lambda db: shell([db, select]),
    ".output /dev/null": lambda db: shell([db, ".output /dev/null", select]),
    "-csv": lambda db: shell(["-csv", db, select]),
}
builds = {"ours": build}
if other: builds["other build"] = other

samples, loads = {}, []
def add(key, ms): samples.setdefault(key, []).append(ms)

for r in range(rounds):
    order = ["ours", "peers"] if r % 2 == 0 else ["peers", "ours"]
    loads.append(load())
    for side in order:
        for n in sizes:
            if side == "ours":
                for label, b in builds.items():
                    prefix = os.path.join(work, label.replace(" ", "_"))
                    add(("insert", n, label), bench(b, "BM_EditInsert/%d/iterations:1/real_time" % n, prefix))
                    add(("select", n, label), bench(b, "BM_QueryRead/%d/iterations:3/real_time" % n, prefix))
                    add(("values", n, label), bench(b, "BM_QueryReadValues/%d/iterations:3/real_time" % n, prefix))
            else:
                # The direct reads read the file ours wrote (the same rows).
                prefix = os.path.join(work, "ours")
                if not os.path.exists(prefix + ".%d.mdb" % n):
                    bench(build, "BM_EditInsert/%d/iterations:1/real_time" % n, prefix)
                add(("insert", n, "C API"), bench(build, "BM_CApiInsert/%d/iterations:1/real_time" % n, prefix))
                add(("select", n, "C API"), bench(build, "BM_CApiSelect/%d/iterations:3/real_time" % n, prefix))
                if n == shell_rows:
                    for name, run in shell_inserts.items():
                        add(("insert", n, "shell " + name), run(fresh_shell_db()))
                    db = os.path.join(work, "shell.db")
                    for name, run in shell_selects.items():
                        add(("select", n, "shell " + name), run(db))
    sys.stderr.write("round %d of %d done (load %s)\n" % (r + 1, rounds, load()))

med = {k: statistics.median(v) for k, v in samples.items()}
print("medians of %d rounds on core %s; load (1 min) at the rounds' starts: %s"
      % (rounds, core, " ".join(loads)))
titles = {"insert": "EditInsert in one transaction", "select": "select * into a recordset",
          "values": "select * into a recordset, then every value read once (for reference)"}
for row, title in titles.items():
    for n in sizes:
        peer = med[("select" if row == "values" else row, n, "C API")]
        print("%s, %d rows" % (title, n))
        print("  %-34s %8.1f ms   <- peer" % ("SQLite C API", peer))
        shells = {k[2]: v for k, v in med.items() if k[0] == row and k[1] == n and k[2].startswith("shell ")}
        if shells:
            best = min(shells, key=shells.get)
            print("  %-34s %8.1f ms   (ours / shell %.2f)"
                  % ("sqlite3 " + best[6:] + " (best setting)", shells[best], med[(row, n, "ours")] / shells[best]))
        for label in builds:
            ms = med[(row, n, label)]
            print("  %-34s %8.1f ms   ratio %.2f   (samples: %s)"
                  % (label, ms, ms / peer, ", ".join("%.0f" % x for x in samples[(row, n, label)])))
PY
