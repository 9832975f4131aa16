#!/usr/bin/env bash
# The registration application forms of one whole village, each with its
# neighbour sketch and boundary points, written through 导出林权登记申请表
# (bench_patchforms), on the synthetic county of 10,000 households (about
# 20,000 patches) and on that of 50,000 (100,000 patches), both made once by
# tools/mkcounty and kept under $DATA (shared with bench-register.sh). There
# is no peer: the time a form takes is set beside its goal, 20 ms a form at
# any county size, and the two counties side by side show whether it holds
# with the county's size.
# Run time: about 10-20 s a county a round once they exist (making them
# takes several minutes each, once).
# Usage: bench/bench-patchforms.sh [build folder]   (default: build)
#   SIZES="10000 50000" the counties, SEED=20240601, ROUNDS=3 (alternated,
#   the median of each county's rounds), BENCH_VILLAGE=<嘎查村>, CPU=<core>
#   to pin each run to one core ("" for none, the default).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-peers/register}
SIZES=${SIZES:-10000 50000}
SEED=${SEED:-20240601}
ROUNDS=${ROUNDS:-3}
CPU=${CPU-}
export QT_QPA_PLATFORM=offscreen
for exe in tools/mkcounty bench/bench_patchforms; do
  [ -x "$BUILD/$exe" ] || { echo "build $exe first (scripts/build --target $(basename $exe))"; exit 1; }
done
mkdir -p "$DATA"
PIN=()
[ -z "$CPU" ] || PIN=(taskset -c "$CPU")
for n in $SIZES; do
  county=$DATA/county-$n-$SEED
  if [ ! -f "$county/林权.fpd" ]; then
    echo "== making the county of $n households" >&2
    "$BUILD/tools/mkcounty" "$county" --households "$n" --seed "$SEED" >/dev/null 2>&1
  fi
done

declare -A MS FORMS
for round in $(seq "$ROUNDS"); do
  for n in $SIZES; do
    read -r ms forms < <("${PIN[@]}" "$BUILD/bench/bench_patchforms" "$DATA/county-$n-$SEED" \
                           --benchmark_format=json 2>/dev/null |
                         python3 -c 'import json,sys
b = json.load(sys.stdin)["benchmarks"][0]
if b.get("error_occurred"): sys.exit("bench_patchforms: " + b.get("error_message", "failed"))
print(b["ms_per_form"], int(b["forms"]))')
    [ -n "$ms" ] || { echo "bench_patchforms failed on the county of $n households"; exit 1; }
    MS[$n]="${MS[$n]:-} $ms"
    FORMS[$n]=$forms
  done
done
echo "load: $(uptime | sed 's/.*load average: //')"
args=()
for n in $SIZES; do args+=("$n" "${FORMS[$n]}" "${MS[$n]}"); done
python3 - "${args[@]}" <<'PY'
import statistics, sys
goal = 20.0
a = sys.argv[1:]
rows = [(int(a[i]), int(a[i + 1]), statistics.median(map(float, a[i + 2].split()))) for i in range(0, len(a), 3)]
print(f"{'village application forms':34} {'forms':>6} {'ms/form':>8} {'goal':>6} {'ratio':>6}")
for n, forms, ms in rows:
    print(f"{f'{n:,} households':34} {forms:6d} {ms:8.1f} {goal:6.1f} {ms / goal:6.2f}")
if len(rows) > 1:
    print(f"{'  growth small -> big':34} {'':6} {'x%.2f' % (rows[-1][2] / rows[0][2]):>8}")
PY
