#!/usr/bin/env bash
# 100,000 rows written in one transaction and read back: the data-access
# class (bench_dbwrite) beside the sqlite3 shell doing the same work on the
# same machine. Prints rows per second of each and the ratio.
# Usage: bench/bench-dbwrite.sh [build folder]   (default: build)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_dbwrite
[ -x "$BENCH" ] || { echo "build bench_dbwrite first ($BENCH)"; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 shell missing"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

ROWS=100000
# Ours.
BENCH_DBWRITE_FILE=$WORK/ours.mdb "$BENCH" --benchmark_format=json >"$WORK/ours.json"
read -r OUR_WRITE OUR_READ < <(python3 - "$WORK/ours.json" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
print(runs["BM_EditInsert"]["rows_per_second"], runs["BM_QueryRead"]["rows_per_second"])
PY
)

# The sqlite3 shell: the same table, the same statements in one transaction.
python3 - "$WORK/insert.sql" "$ROWS" <<'PY'
import sys
path, rows = sys.argv[1], int(sys.argv[2])
with open(path, "w", encoding="utf-8") as f:
    f.write("create table 图斑 (编号 VarChar(50), 序号 Long, 面积 Double, 备注 VarChar(255), 调查时间 DateTime);\n")
    f.write("begin;\n")
    for i in range(rows):
        f.write("insert into [图斑] ([编号],[序号],[面积],[备注],[调查时间])values('P%08d',%d,%r,'小班 %d 的备注','2009-05-01 00:00:00');\n"
                % (i, i, i * 0.25 + 0.5, i))
    f.write("commit;\n")
PY
now() { date +%s.%N; }
t0=$(now); sqlite3 "$WORK/shell.db" <"$WORK/insert.sql"; t1=$(now)
sqlite3 "$WORK/shell.db" "select * from 图斑" >/dev/null; t2=$(now)

python3 - "$OUR_WRITE" "$OUR_READ" "$t0" "$t1" "$t2" "$ROWS" <<'PY'
import sys
ow, orr, t0, t1, t2, rows = map(float, sys.argv[1:])
sw, sr = rows / (t1 - t0), rows / (t2 - t1)
print(f"write: ours {ow:12.0f} rows/s   sqlite3 shell {sw:12.0f} rows/s   ratio {ow / sw:.2f}")
print(f"read:  ours {orr:12.0f} rows/s   sqlite3 shell {sr:12.0f} rows/s   ratio {orr / sr:.2f}")
PY
