#!/usr/bin/env bash
# The public-welfare refill (the work table 公益林: a row per vertex and per
# co-owner of every patch, in one transaction) on a synthetic county made by
# tools/mkcounty (kept under $DATA), beside Python's sqlite3 module writing
# the same rows into the same table of the same project file:
#   ours refill   the program's own refill, from reading the register to the
#                 commit (bench_registers refill);
#   ours inserts  only the writing: the rows a refill wrote, written again as
#                 the refill writes them (one insert text with bound values
#                 per row through the data-access class, in one transaction;
#                 the rows read before the clock starts);
#   peer          python3's sqlite3 writing those rows: one transaction, one
#                 prepared INSERT, executemany (its best fair setting; the rows
#                 read before the clock starts), the same SQLite library, the
#                 file's own journal and sync settings on both sides.
# Every run writes a fresh copy of the county's project, whose work table is
# empty. Rounds alternate the sides (ours, peer, peer, ours, …); the medians,
# the ratios ours / peer and uptime's load are printed, and the table each
# side wrote is checked to hold the same rows. Everything runs on one core
# (taskset -c $CORE).
# 5,000 households (about 10,000 patches, 800,000 rows) by default; the
# county of 50,000 households (about 100,000 patches, 7.9 million rows) with
# HOUSEHOLDS=50000 INSERTS=0 (the rows that "ours inserts" holds would take
# some 8 GB; the peer's take about 3 GB).
# Usage: bench/bench-refill.sh [build folder]
#        (HOUSEHOLDS=5000, ROUNDS=3, SEED=20240601, CORE=2, INSERTS=1)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-peers/register}
HOUSEHOLDS=${HOUSEHOLDS:-5000}
SEED=${SEED:-20240601}
ROUNDS=${ROUNDS:-3}
CORE=${CORE:-2}
INSERTS=${INSERTS:-1}
export QT_QPA_PLATFORM=offscreen
for exe in tools/mkcounty bench/bench_registers; do
  [ -x "$BUILD/$exe" ] || { echo "build $exe first (scripts/build --target $(basename $exe))"; exit 1; }
done
# shellcheck source=bench/county.sh
source "$ROOT/bench/county.sh"
make_county
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
pin=(taskset -c "$CORE")
fresh() { rm -rf "$WORK/$1" && cp -r "$county" "$WORK/$1"; }
seconds() { sed -n 's/.* \([0-9.]*\) s.*/\1/p' <<<"$1"; }

# The rows both writers write: those of a first refill.
fresh rows
"$BUILD/bench/bench_registers" refill "$WORK/rows" 2>/dev/null >/dev/null
refill=() inserts=() peer=() loads=()
run_ours() {
  fresh ours
  line=$("${pin[@]}" "$BUILD/bench/bench_registers" refill "$WORK/ours" 2>/dev/null); echo "  $line"
  refill+=("$(seconds "$line")")
  [ "$INSERTS" = 1 ] || return 0
  fresh inserts
  line=$("${pin[@]}" "$BUILD/bench/bench_registers" inserts "$WORK/rows" "$WORK/inserts" 2>/dev/null); echo "  $line"
  inserts+=("$(seconds "$line")")
}
run_peer() {
  fresh peer
  line=$("${pin[@]}" /usr/bin/python3 "$ROOT/bench/peer_sqlite3_refill.py" "$WORK/rows/林权.fpd" "$WORK/peer/林权.fpd")
  echo "  $line"
  peer+=("$(seconds "$line")")
}
for r in $(seq "$ROUNDS"); do
  loads+=("$(cut -d' ' -f1 /proc/loadavg)")
  echo "round $r (load ${loads[-1]})"
  if (( r % 2 )); then run_ours; run_peer; else run_peer; run_ours; fi
done
# The tables of the last round's runs hold the same rows.
written=("$WORK"/{rows,ours,peer}/林权.fpd)
[ "$INSERTS" = 1 ] && written+=("$WORK/inserts/林权.fpd")
/usr/bin/python3 - "${written[@]}" <<'PY'
import hashlib, sqlite3, sys
def digest(path):
    h = hashlib.sha256()
    n = 0
    for row in sqlite3.connect(path).execute("select * from 公益林 order by rowid"):
        h.update(repr(row).encode())
        n += 1
    return n, h.hexdigest()
d = [digest(p) for p in sys.argv[1:]]
print("rows written: %d, the same on every side: %s" % (d[0][0], "yes" if len(set(d)) == 1 else "NO"))
PY
/usr/bin/python3 - "${refill[*]}" "${inserts[*]}" "${peer[*]}" "${loads[*]}" "$CORE" <<'PY'
import statistics, sys
refill, inserts, peer = ([float(x) for x in a.split()] for a in sys.argv[1:4])
p = statistics.median(peer)
print("medians of %d rounds on core %s; load (1 min) at the rounds' starts: %s" % (len(peer), sys.argv[5], sys.argv[4]))
print("  %-40s %8.2f s   <- peer" % ("python3 sqlite3 executemany", p))
for name, xs in (("ours refill (whole)", refill), ("ours inserts (the writing only)", inserts)):
    if not xs:
        continue
    m = statistics.median(xs)
    print("  %-40s %8.2f s   ratio %.2f   (samples: %s)" % (name, m, m / p, ", ".join("%.2f" % x for x in xs)))
PY
