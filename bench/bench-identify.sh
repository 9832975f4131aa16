#!/usr/bin/env bash
# One identify click on the synthetic 100k county at 1:2,000, beside OGR's
# spatial filter on the same file in the same run (bench_identify). The
# county is made with the shared script when it is missing. Repeats the run
# ROUNDS times; read the median counters and their ratio.
# Usage: bench/bench-identify.sh [build folder]   (default: build; ROUNDS=5)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_identify
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
DATA=${DATA:-/tmp/tarvokin-peers/county}
BIN=${BIN:-/tmp/tarvokin-peers/bin}
ROUNDS=${ROUNDS:-5}
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_identify first ($BENCH)"; exit 1; }
[ -f "$DATA/plain/county100k.shp" ] || CHECK=0 DATA=$DATA BIN=$BIN bash "$SHARED/make-county.sh"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
BENCH_LAYER=$DATA/plain/county100k.shp "$BENCH" --benchmark_repetitions="$ROUNDS" \
  --benchmark_report_aggregates_only=true
