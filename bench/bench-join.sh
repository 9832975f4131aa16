#!/usr/bin/env bash
# The attribute joins (fixed and dynamic) over every patch of the synthetic
# county at 10k and 100k patches, on a plain layer and on a project's patch
# layer, beside ogr2ogr writing the same field (bench_join; goals 5 s and
# 50 s). The county is made with the shared script when it is missing.
# Usage: bench/bench-join.sh [build folder]   (default: build; ROUNDS=3)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_join
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
DATA=${DATA:-/tmp/tarvokin-peers/county}
BIN=${BIN:-/tmp/tarvokin-peers/bin}
ROUNDS=${ROUNDS:-3}
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_join first ($BENCH)"; exit 1; }
[ -f "$DATA/plain/county100k.shp" ] && [ -f "$DATA/plain/county10k.shp" ] ||
  CHECK=0 DATA=$DATA BIN=$BIN bash "$SHARED/make-county.sh"
uptime
"$BENCH" "$DATA/plain" "$ROUNDS"
uptime
