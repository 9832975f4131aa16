#!/usr/bin/env bash
# The registration application forms of one whole village of the synthetic
# county of 10,000 households (made once by tools/mkcounty, kept under
# $DATA, shared with bench-register.sh): each form with its neighbour sketch
# and boundary points, written through 导出林权登记申请表 (bench_patchforms).
# Goal: 50 ms per form or less.
# Usage: bench/bench-patchforms.sh [build folder]   (default: build)
#   HOUSEHOLDS=10000, SEED=20240601, BENCH_VILLAGE=<嘎查村>.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-peers/register}
HOUSEHOLDS=${HOUSEHOLDS:-10000}
SEED=${SEED:-20240601}
export QT_QPA_PLATFORM=offscreen
for exe in tools/mkcounty bench/bench_patchforms; do
  [ -x "$BUILD/$exe" ] || { echo "build $exe first (scripts/build --target $(basename $exe))"; exit 1; }
done
county=$DATA/county-$HOUSEHOLDS-$SEED
if [ ! -f "$county/林权.fpd" ]; then
  echo "== making the county of $HOUSEHOLDS households"
  mkdir -p "$DATA"
  "$BUILD/tools/mkcounty" "$county" --households "$HOUSEHOLDS" --seed "$SEED" 2>/dev/null
fi
"$BUILD/bench/bench_patchforms" "$county" 2>/dev/null
