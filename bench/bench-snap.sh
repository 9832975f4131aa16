#!/usr/bin/env bash
# The snapper on the synthetic 100k county: one SearchSnapPoint per mouse
# move at 1:2,000 and at full extent, cursor anywhere and along edges,
# without and with the repaint that follows (bench_snap). The county is made with the shared script when it is
# missing. Repeats the run ROUNDS times; read the median_us counters.
# Usage: bench/bench-snap.sh [build folder]   (default: build; ROUNDS=5)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_snap
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
DATA=${DATA:-/tmp/tarvokin-peers/county}
BIN=${BIN:-/tmp/tarvokin-peers/bin}
ROUNDS=${ROUNDS:-5}
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_snap first ($BENCH)"; exit 1; }
[ -f "$DATA/plain/county100k.shp" ] || CHECK=0 DATA=$DATA BIN=$BIN bash "$SHARED/make-county.sh"
BENCH_LAYER=$DATA/plain/county100k.shp "$BENCH" --benchmark_repetitions="$ROUNDS" \
  --benchmark_report_aggregates_only=true
