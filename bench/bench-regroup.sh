#!/usr/bin/env bash
# The regroup of every household (certificates and contracts, as an import
# batch runs it: one transaction, each household a savepoint in it) on the
# synthetic counties of 5,000 and 50,000 households (about 10,000 and
# 100,000 patches; made once by tools/mkcounty, kept under $DATA, the same
# counties as bench-register.sh). There is no peer program for the register's
# own rules, so the bound is the goal: at most 3 s for the larger county, and
# a growth of at most 1.1 x the growth of the county (linear). Both sizes run
# in alternated rounds; the best round of each is printed with the load.
# Run time: about 2 minutes on a quiet machine once the counties exist
# (making them takes about 3 minutes more the first time).
# Usage: bench/bench-regroup.sh [build folder]
#   SIZES="5000 50000" the counties (households), SEED=20240601, ROUNDS=2,
#   CORE=N pins both to one core (taskset -c N).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-peers/register}
SIZES=${SIZES:-5000 50000}
SEED=${SEED:-20240601}
ROUNDS=${ROUNDS:-2}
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
    ms=$("${PIN[@]}" "$BUILD/bench/bench_register" "$county" --benchmark_filter=BM_RegroupAll \
           --benchmark_format=json 2>/dev/null |
         /usr/bin/python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(b["real_time"]*{"ms":1,"us":1e-3,"ns":1e-6,"s":1e3}[b["time_unit"]], int(b["households"]))')
    echo "$n $ms" >>"$results"
  done
done
echo "load: $(uptime | sed 's/.*load average: //')"
/usr/bin/python3 - "$results" <<'PY'
import sys
best = {}
for line in open(sys.argv[1]):
    n, ms, households = line.split()
    n, ms = int(n), float(ms)
    best[n] = min(best.get(n, (ms, households))[0], ms), households
sizes = sorted(best)
print(f"{'households':>10s} {'ours ms':>10s} {'us/household':>13s} {'bound':>12s} {'ratio':>6s}")
first = sizes[0]
for n in sizes:
    ms, households = best[n]
    line = f"{n:10d} {ms:10.1f} {1000 * ms / int(households):13.1f}"
    if n == sizes[-1]:
        line += f" {'3000 ms':>12s} {ms / 3000:6.2f}"
    print(line)
    if n != first:
        growth = ms / best[first][0]
        print(f"{'':10s} growth x{growth:.2f} for x{n / first:.0f} households "
              f"(bound x{1.1 * n / first:.1f}; ratio {growth / (1.1 * n / first):.2f})")
PY
