#!/usr/bin/env bash
# The regroup of every household (certificates and contracts, as an import
# batch runs it: one transaction, each household a savepoint in it) on the
# synthetic counties of 5,000, 50,000 and 150,000 households (about 10,000,
# 100,000 and 300,000 patches; made once by tools/mkcounty, kept under $DATA,
# the same counties as bench-register.sh), beside its floor: the statements
# the regroup runs for each household (savepoint, the household's one query,
# release), prepared once and run through the SQLite C API on the same file
# in the same process, every column of every row read. The counties are
# grouped already, so the regroup reads and writes nothing else. Goals: at
# most 2 s for the county of 50,000 households, and the time a household
# flat across the sizes (linear). Each round runs ours, then the floor, on
# every size; the best round of each is printed with the load.
# Run time: about 2 minutes on a quiet machine once the counties exist
# (making them takes about 7 minutes more the first time, most of it the
# county of 150,000).
# Usage: bench/bench-regroup.sh [build folder]
#   SIZES="5000 50000 150000" the counties (households), SEED=20240601,
#   ROUNDS=3, CORE=N pins both to one core (taskset -c N).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-peers/register}
SIZES=${SIZES:-5000 50000 150000}
SEED=${SEED:-20240601}
ROUNDS=${ROUNDS:-3}
PIN=()
[ -n "${CORE:-}" ] && PIN=(taskset -c "$CORE")
export QT_QPA_PLATFORM=offscreen
for exe in tools/mkcounty bench/bench_register; do
  [ -x "$BUILD/$exe" ] || { echo "build $exe first (scripts/build --target $(basename $exe))"; exit 1; }
done
mkdir -p "$DATA"
for n in $SIZES; do
  county=$DATA/county-$n-$SEED
  if [ ! -f "$county/林权.fpd" ]; then
    echo "== making the county of $n households"
    "$BUILD/tools/mkcounty" "$county" --households "$n" --seed "$SEED" >/dev/null 2>&1
  fi
done
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for round in $(seq "$ROUNDS"); do
  for n in $SIZES; do
    county=$DATA/county-$n-$SEED
    "${PIN[@]}" "$BUILD/bench/bench_register" "$county" --benchmark_filter='BM_RegroupAll' \
        --benchmark_format=json 2>/dev/null |
      /usr/bin/python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    ms = b["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
    who = "floor" if b["name"].startswith("BM_RegroupAllFloor") else "ours"
    print(sys.argv[1], who, ms, int(b["households"]))' "$n" >>"$results"
  done
done
echo "load: $(uptime | sed 's/.*load average: //')"
/usr/bin/python3 - "$results" <<'PY'
import sys
best, households = {}, {}
for line in open(sys.argv[1]):
    n, who, ms, count = line.split()
    key = (int(n), who)
    best[key] = min(best.get(key, float("inf")), float(ms))
    households[int(n)] = int(count)
sizes = sorted(households)
us = lambda n, who: 1000 * best[(n, who)] / households[n]
print(f"{'households':>10s} {'ours ms':>9s} {'us/hh':>6s} {'floor ms':>9s} {'us/hh':>6s} "
      f"{'ours/floor':>10s} {'us/hh vs ' + str(sizes[0]):>14s}")
for n in sizes:
    growth = f"x{us(n, 'ours') / us(sizes[0], 'ours'):.2f} (floor x{us(n, 'floor') / us(sizes[0], 'floor'):.2f})"
    print(f"{n:10d} {best[(n, 'ours')]:9.1f} {us(n, 'ours'):6.1f} {best[(n, 'floor')]:9.1f} "
          f"{us(n, 'floor'):6.1f} {best[(n, 'ours')] / best[(n, 'floor')]:10.2f} {growth:>14s}")
if 50000 in households:
    print(f"goal: at most 2000 ms for 50000 households: {best[(50000, 'ours')]:.0f} ms "
          f"(ratio {best[(50000, 'ours')] / 2000:.2f})")
PY
